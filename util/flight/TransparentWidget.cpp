/*
 * Places a frameless, single-coloured tool window against its parent's geometry and lets the user
 * drag it. Each constructor passes a rectangle to init, which applies colour, opacity and
 * position. Showing the widget records its whole area as the drag area; a press, the moves and the
 * release then share moving and pressPos.
 */
#include "TransparentWidget.h"

#include <QMouseEvent>

namespace {
const QColor kDefaultColour = QColor::fromRgb(65535); // rgb(0, 255, 255)
// Given at construction already, so the widget joins its parent as a window:
// a layout-managing parent (a splitter) never takes it for a pane.
const Qt::WindowFlags kFlags = Qt::Tool | Qt::FramelessWindowHint;

QRect parentGeometry(const QWidget* parent)
{
    return parent ? parent->geometry() : QRect(0, 0, 0, 0);
}
} // namespace

TransparentWidget::TransparentWidget(int width, int height, TWidgetPostion horizontal, TWidgetPostion vertical,
                                     double opacity, const QColor& colour, QWidget* parent)
    : QWidget(parent, kFlags)
{
    init(placement(width, height, horizontal, vertical, parentGeometry(parent)), opacity, colour);
}

TransparentWidget::TransparentWidget(int width, int height, TWidgetPostion horizontal, TWidgetPostion vertical,
                                     QWidget* parent)
    : QWidget(parent, kFlags)
{
    init(placement(width, height, horizontal, vertical, parentGeometry(parent)), 1.0, kDefaultColour);
}

TransparentWidget::TransparentWidget(QWidget* parent) : QWidget(parent, kFlags)
{
    init(QRect(0, 0, 300, 300), 1.0, kDefaultColour);
}

TransparentWidget::TransparentWidget(const QRect& rect, double opacity, const QColor& colour, QWidget* parent)
    : QWidget(parent, kFlags)
{
    init(rect, opacity, colour);
}

TransparentWidget::~TransparentWidget() = default;

// For a parent at x 100 and 800 wide and a widget 300 wide, Right gives 600 and Center gives 350.
// A value meant for the other axis aligns with the parent's left or top edge, and an unknown one
// gives 0.
QRect TransparentWidget::placement(int width, int height, int horizontal, int vertical, const QRect& parent)
{
    int x = 0;
    switch (horizontal) {
    case Left:
    case Top:
    case Bottom:
        x = parent.x();
        break;
    case Right:
        x = parent.x() + parent.width() - width;
        break;
    case Center:
        x = parent.x() + parent.width() / 2 - width / 2;
        break;
    default:
        break;
    }
    int y = 0;
    switch (vertical) {
    case Left:
    case Right:
    case Top:
        y = parent.y();
        break;
    case Bottom:
        y = parent.y() + parent.height() - height;
        break;
    case Center:
        y = parent.y() + parent.height() / 2 - height / 2;
        break;
    default:
        break;
    }
    return QRect(x, y, width, height);
}

void TransparentWidget::init(const QRect& rect, double opacity, const QColor& colour)
{
    setWindowFlags(kFlags);
    // The colour's alpha is not used; see-through comes from the window opacity alone.
    setStyleSheet(QString::asprintf("background-color: rgb(%d,%d,%d)", colour.red(), colour.green(), colour.blue()));
    moving = false;
    setWindowOpacity(opacity);
    setGeometry(rect);
}

void TransparentWidget::setAreaMovable(const QRect& rect)
{
    if (areaMovable != rect) {
        areaMovable = rect;
    }
}

void TransparentWidget::showEvent(QShowEvent* event)
{
    // rect() is in the widget's own coordinates, like the mouse positions tested against it.
    setAreaMovable(rect());
    QWidget::showEvent(event);
}

void TransparentWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        pressPos = event->pos();
        // The press is tested against the area recorded earlier, which is then refreshed for the
        // next press.
        moving = areaMovable.contains(pressPos);
        setAreaMovable(rect());
    }
}

void TransparentWidget::mouseReleaseEvent(QMouseEvent* /*event*/)
{
    moving = false;
}

void TransparentWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (moving) {
        // pressPos stays fixed because the window follows the pointer. Pressed at (10, 10) and
        // moved to (15, 12), the window shifts by (5, 2), which puts the pointer back at (10, 10)
        // within it.
        move(pos() + (event->pos() - pressPos));
    }
}
