/*
 * Opens the warning on the heap, because open() returns at once and the box must outlive the call.
 */
#include "ProblemBox.h"

#include <QMessageBox>

void ProblemBox::open(QWidget* parent, const QString& title, const QString& text, const QString& objectName)
{
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box->setObjectName(objectName);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
