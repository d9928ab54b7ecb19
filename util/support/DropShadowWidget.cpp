/*
 * Paints a soft border inside the window's own area and moves the frameless window by mouse, as
 * there is no system title bar to drag. A press records where the window was grabbed, and moves
 * follow until a release.
 */
#include "DropShadowWidget.h"

#include <QColor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

DropShadowWidget::DropShadowWidget(QWidget* parent) : QDialog(parent), movePoint(0, 0), mousePressed(false)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

DropShadowWidget::~DropShadowWidget() = default;

void DropShadowWidget::paintShadow(QPainter& painter)
{
    const int w = width();
    const int h = height();
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRect(10, 10, w - 20, h - 20);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(path, QBrush(Qt::white));

    QColor color(0, 0, 0, 50);
    for (int i = 0; i < 10; ++i) {
        QPainterPath ring;
        ring.setFillRule(Qt::WindingFill);
        ring.addRect(10 - i, 10 - i, w - (10 - i) * 2, h - (10 - i) * 2);
        // The rings grow outwards and fade: alpha is 150 at i = 0, 100 at i = 1, 50 at i = 4 and 0
        // at i = 9.
        color.setAlpha(int(150 - std::sqrt(double(i)) * 50));
        painter.setPen(QPen(color, 1));
        painter.drawPath(ring);
    }
}

void DropShadowWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintShadow(painter);
}

void DropShadowWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        mousePressed = true;
    }
    // The offset from the window's corner to the cursor; subtracting it in mouseMoveEvent keeps
    // the grabbed point under the cursor.
    movePoint = event->globalPos() - pos();
}

void DropShadowWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (mousePressed && !isMaximized() && !isFullScreen()) {
        move(event->globalPos() - movePoint);
    }
}

void DropShadowWidget::mouseReleaseEvent(QMouseEvent*)
{
    mousePressed = false;
}

void DropShadowWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // QDialog would reject the dialog on Escape.
        return;
    }
    QDialog::keyPressEvent(event);
}
