/*
 * Static factories for form controls. Each returned widget belongs to its Qt parent, or to the
 * caller when the parent is null, and carries an object name by which findChild can locate it.
 */
#pragma once
// The named controls the placing dialogs build their forms from.
#include <QString>

class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QPushButton;
class QWidget;

class PlacementWidgets
{
public:
    static QPushButton* button(const char* name, const QString& text, bool autoDefault, QWidget* parent);
    static QDoubleSpinBox* spin(const char* name, double minimum, double maximum, double step, int decimals,
                                double value, QWidget* parent);
    static QGroupBox* group(const char* name, const QString& title, QWidget* parent);
    static QCheckBox* check(const char* name, const QString& text, bool checked, QWidget* parent);
};
