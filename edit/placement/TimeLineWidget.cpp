/*
 * Parents the dock to the main window and keeps that pointer.
 */
#include "TimeLineWidget.h"

#include <QMainWindow>

TimeLineWidget::TimeLineWidget(const QString& title, QMainWindow* mainWindow, Qt::WindowFlags flags)
    : QDockWidget(mainWindow, flags), window(mainWindow)
{
    setWindowTitle(title);
}
