/*
 * Shows a button as one picture out of a list, loaded from separate files or cut from a single
 * image. Mouse events set the index and ask for a repaint, and painting draws the picture at that
 * index. The events also go on to QPushButton, which keeps its normal click handling.
 */
#include "IconPushButton.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

IconPushButton::IconPushButton(QVector<QString>& picFiles, QWidget* parent, const QString& iconFile)
    : QPushButton(parent), iconPixmap(nullptr), curIndex(0)
{
    for (const QString& file : picFiles) {
        pixmapList.append(QPixmap(file));
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (!iconFile.isEmpty()) {
        iconPixmap = new QPixmap(iconFile);
    }
}

IconPushButton::IconPushButton(const QString& imageFile, int columns, QWidget* parent, int rows,
                               const QString& iconFile)
    : QPushButton(parent), iconPixmap(nullptr), curIndex(0)
{
    const QPixmap image(imageFile);
    // An image that fails to load, or a count below 1, leaves the list empty: the size hint is
    // then 0 x 0 unless there is an icon, and nothing is painted.
    if (!image.isNull() && columns > 0 && rows > 0) {
        const int tileWidth = image.width() / columns;
        const int tileHeight = image.height() / rows;
        for (int i = 0; i < columns; ++i) {
            for (int j = 0; j < rows; ++j) {
                // With one row, a 90 x 30 image in 3 columns gives 30 x 30 tiles from x = 0, 30
                // and 60, which become index 0, 1 and 2.
                pixmapList.append(image.copy(i * tileWidth, j * tileHeight, tileWidth, tileHeight));
            }
        }
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (!iconFile.isEmpty()) {
        iconPixmap = new QPixmap(iconFile);
    }
}

IconPushButton::~IconPushButton()
{
    delete iconPixmap;
}

void IconPushButton::setcurIndex(int index)
{
    curIndex = index;
    update();
}

QSize IconPushButton::sizeHint() const
{
    // The icon's size goes before that of the pictures.
    if (iconPixmap) {
        return iconPixmap->size();
    }
    if (pixmapList.isEmpty()) {
        return QSize(0, 0);
    }
    return pixmapList.first().size();
}

void IconPushButton::enterEvent(QEvent* event)
{
    // With a single picture the button keeps showing it under the mouse.
    curIndex = pixmapList.size() > 1 ? 1 : 0;
    update();
    QPushButton::enterEvent(event);
}

void IconPushButton::leaveEvent(QEvent* event)
{
    curIndex = 0;
    update();
    QPushButton::leaveEvent(event);
}

void IconPushButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Without a third picture the index stays as it is while pressed.
        if (pixmapList.size() > 2) {
            curIndex = 2;
        }
        update();
    }
    QPushButton::mousePressEvent(event);
}

void IconPushButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (pixmapList.size() > 1) {
            curIndex = 1;
        }
        update();
    }
    QPushButton::mouseReleaseEvent(event);
}

void IconPushButton::paintEvent(QPaintEvent* event)
{
    // An index outside the list draws nothing.
    if (curIndex < 0 || curIndex >= pixmapList.size()) {
        return;
    }
    QPainter painter(this);
    painter.drawPixmap(event->rect(), pixmapList.at(curIndex));
}
