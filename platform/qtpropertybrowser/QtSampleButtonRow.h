#pragma once
// The row shared by the colour and font editors: a small sample, its text
// taking the room left, and a narrow button (which holds the focus) opening
// the editor's chooser dialog (buttonClicked).
#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

class QtSampleButtonRow : public QWidget
{
public:
    QtSampleButtonRow(QWidget* parent, const QString& buttonText);

protected:
    QLabel* sample() const { return m_sample; }
    QLabel* text() const { return m_text; }

    // The button was clicked: each editor opens its chooser here.
    virtual void buttonClicked() = 0;

private:
    QLabel* m_sample;
    QLabel* m_text;
    QToolButton* m_button;
};
