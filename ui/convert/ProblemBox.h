#pragma once
// The warning a tool dialog shows when a run could not do all it was asked:
// a message box over the dialog that does not block (what it tells is over,
// nothing waits for an answer) and deletes itself when closed.
#include <QString>

class QWidget;

class ProblemBox
{
public:
    static void open(QWidget* parent, const QString& title, const QString& text, const QString& objectName);
};
