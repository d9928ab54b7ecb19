#pragma once
// An empty titled dock that the library offers the host for a time line.
#include <QDockWidget>

class QMainWindow;

class TimeLineWidget : public QDockWidget
{
    Q_OBJECT
public:
    TimeLineWidget(const QString& title, QMainWindow* mainWindow, Qt::WindowFlags flags = Qt::WindowFlags());

    QMainWindow* mainWindow() const { return window; }

private:
    QMainWindow* window;
};
