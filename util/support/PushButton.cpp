/*
 * Draws a button from a picture chosen by its mouse state and raises the click itself. The mouse
 * handlers do not call QPushButton, so its own pressed state and click logic take no part.
 */
#include "PushButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

PushButton::PushButton(QWidget* parent) : QPushButton(parent), status(Normal), mousePressed(false)
{
    // In a QDialog push buttons are auto-default, so Enter could otherwise trigger this one.
    setAutoDefault(false);
}

PushButton::PushButton(const QString& name, QWidget* parent)
    : QPushButton(parent), status(Normal), picName(name), mousePressed(false)
{
    setFixedSize(QPixmap(picName).size());
}

PushButton::~PushButton() = default;

void PushButton::setPicName(const QString& name)
{
    picName = name;
    // The normal picture sets the size; the hover and pressed ones are stretched to it.
    setFixedSize(QPixmap(picName).size());
}

QString PushButton::currentPictureName() const
{
    switch (status) {
    case Hover:
        return picName + QLatin1String("_hover");
    case Pressed:
        return picName + QLatin1String("_pressed");
    default:
        return picName;
    }
}

void PushButton::enterEvent(QEvent*)
{
    status = Hover;
    update();
}

void PushButton::leaveEvent(QEvent*)
{
    status = Normal;
    update();
}

void PushButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        mousePressed = true;
        status = Pressed;
        update();
    }
}

void PushButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A release counts as a click only if the press began here and the cursor is still inside.
    if (mousePressed && rect().contains(event->pos())) {
        mousePressed = false;
        status = Hover;
        update();
        emit clicked(false);
    }
}

void PushButton::paintEvent(QPaintEvent*)
{
    QPixmap pixmap;
    pixmap.load(currentPictureName());
    QPainter painter(this);
    painter.drawPixmap(rect(), pixmap);
}
