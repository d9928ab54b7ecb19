/*
 * Creates dialog controls in one call each: construct under the given parent, set the object name,
 * then apply the initial state. Nothing is kept here between calls.
 */
#include "PlacementWidgets.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QPushButton>

QPushButton* PlacementWidgets::button(const char* name, const QString& text, bool autoDefault, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(autoDefault);
    return b;
}

QDoubleSpinBox* PlacementWidgets::spin(const char* name, double minimum, double maximum, double step, int decimals,
                                       double value, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    // Precision and range go in before the value, because setValue rounds and clamps to whatever
    // is in force. With Qt's default range of 0 to 99.99, a value of 250 set first would end up as
    // 99.99.
    box->setDecimals(decimals);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    box->setValue(value);
    return box;
}

QGroupBox* PlacementWidgets::group(const char* name, const QString& title, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    return box;
}

QCheckBox* PlacementWidgets::check(const char* name, const QString& text, bool checked, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}
