#pragma once
// The row shared by the colour and font editors: a small sample, its text
// taking the room left, and a narrow button (which holds the focus) opening
// the chooser dialog.
#include <QString>

class QLabel;
class QToolButton;
class QWidget;

class QtSampleButtonRow
{
public:
    // Lays the three children of owner out in owner.
    static void setUp(QWidget* owner, QLabel* sample, QLabel* text, QToolButton* button, const QString& buttonText);
};
