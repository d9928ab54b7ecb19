#pragma once
// Where a dialog asked to open at a point lands: there, or as near as keeps
// its whole frame inside the available area of its screen (the offscreen
// test screen is 800 x 600, smaller than the dialogs' places assume).
#include <QGuiApplication>
#include <QPoint>
#include <QScreen>
#include <QWidget>

namespace quorvia_test {

inline QPoint onScreen(const QWidget* dialog, const QPoint& wanted)
{
    QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen->availableGeometry();
    const QSize size = dialog->frameGeometry().size();
    return QPoint(qMax(room.left(), qMin(wanted.x(), room.right() + 1 - size.width())),
                  qMax(room.top(), qMin(wanted.y(), room.bottom() + 1 - size.height())));
}

} // namespace quorvia_test
