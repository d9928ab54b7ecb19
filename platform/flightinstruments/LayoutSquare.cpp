/*
 * Owns at most one layout item and gives it the largest centred square that fits inside the
 * margins. The size hints are squared in the same way, and replacing or taking the item
 * invalidates the layout.
 */
#include "LayoutSquare.h"

#include <QWidget>
#include <algorithm>

LayoutSquare::LayoutSquare(QWidget* parent, int spacing) : QLayout(parent)
{
    if (spacing >= 0) {
        setSpacing(spacing);
    }
}

LayoutSquare::~LayoutSquare()
{
    delete item;
}

void LayoutSquare::addItem(QLayoutItem* newItem)
{
    // Adding the held item again must stop here, or the delete below would leave a dangling
    // pointer.
    if (newItem == item) {
        return;
    }
    delete item;
    item = newItem;
    invalidate();
}

int LayoutSquare::count() const
{
    return item ? 1 : 0;
}

QLayoutItem* LayoutSquare::itemAt(int index) const
{
    return index == 0 ? item : nullptr;
}

QLayoutItem* LayoutSquare::takeAt(int index)
{
    if (index != 0 || !item) {
        return nullptr;
    }
    QLayoutItem* taken = item;
    // Ownership passes to the caller, so the destructor must no longer see the item.
    item = nullptr;
    invalidate();
    return taken;
}

void LayoutSquare::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    // Margins larger than rect would give a negative side; it becomes 0.
    const int side = std::max(0, std::min(area.width(), area.height()));
    // An area of 100 x 60 gives side 60, shifted right by 20.
    square = QRect(area.x() + (area.width() - side) / 2, area.y() + (area.height() - side) / 2, side, side);
    if (item) {
        item->setGeometry(square);
    }
}

QSize LayoutSquare::sizeHint() const
{
    const QMargins m = contentsMargins();
    const QSize inner = item ? item->sizeHint() : QSize(0, 0);
    // The longer side counts, so the square holds both dimensions.
    const int side = std::max(inner.width(), inner.height());
    return QSize(side + m.left() + m.right(), side + m.top() + m.bottom());
}

QSize LayoutSquare::minimumSize() const
{
    const QMargins m = contentsMargins();
    const QSize inner = item ? item->minimumSize() : QSize(0, 0);
    const int side = std::max(inner.width(), inner.height());
    return QSize(side + m.left() + m.right(), side + m.top() + m.bottom());
}

Qt::Orientations LayoutSquare::expandingDirections() const
{
    return Qt::Horizontal | Qt::Vertical;
}
