/*
 * Paints the display with nested painter states: the card is rotated by the heading, and the bug,
 * bearing pointer and course pointer are rotated again inside it, so each is placed by its
 * absolute direction. Restoring the state returns to fixed scene coordinates for the aircraft
 * symbol, lubber line and readouts. The setters only store values and visibility flags, which the
 * drawing reads to skip hidden parts.
 */
#include "qfi_NAV.h"

#include "InstrumentPainting.h"

#include <QPainter>
#include <cmath>

namespace {
const QRectF kScene = InstrumentView::sceneArea();
const QPointF kCentre(120, 128);
const double kRadius = 95;
} // namespace

qfi_NAV::qfi_NAV(QWidget* parent) : InstrumentView(parent) {}

qfi_NAV::~qfi_NAV() = default;

void qfi_NAV::setBearing(float degrees, bool visible)
{
    m_bearing = InstrumentPainting::wrapDegrees(degrees, 0.0f);
    m_bearingVisible = visible;
}

// Stored as given: the range is limited only when the bar is drawn, so deviation() returns the raw
// value.
void qfi_NAV::setDeviation(float value, bool visible)
{
    m_deviation = value;
    m_deviationVisible = visible;
}

void qfi_NAV::setDistance(float value, bool visible)
{
    m_distance = value;
    m_distanceVisible = visible;
}

void qfi_NAV::drawBackground(QPainter* p, const QRectF& /*rect*/)
{
    p->save();
    p->fillRect(kScene, Qt::black);

    // Compass card: north turns away from the lubber line as the heading grows.
    p->save();
    p->translate(kCentre);
    // QPainter turns clockwise for positive angles, so the minus sign turns the card left: at
    // heading 90 the E comes to the top.
    p->rotate(-m_heading);
    p->setPen(QPen(Qt::white, 1.2));
    p->setFont(InstrumentPainting::font(8));
    for (int deg = 0; deg < 360; deg += 5) {
        p->save();
        p->rotate(deg);
        p->drawLine(QPointF(0, -kRadius), QPointF(0, -kRadius + (deg % 10 == 0 ? 9 : 5)));
        if (deg % 30 == 0) {
            static const char* cardinal[] = {"N", "", "", "E", "", "", "S", "", "", "W", "", ""};
            // The slots are 30 degrees apart, so 90 gives index 3, the E. Numeric labels are in
            // tens of degrees.
            const QString label = *cardinal[deg / 30] ? QString(cardinal[deg / 30]) : QString::number(deg / 10);
            p->drawText(QRectF(-12, -kRadius + 10, 24, 12), Qt::AlignCenter, label);
        }
        p->restore();
    }
    // Heading bug.
    p->save();
    // Adds to the card's rotation: a bug at 120 with heading 90 stands 30 degrees right of the
    // top.
    p->rotate(m_headingBug);
    p->setPen(Qt::NoPen);
    p->setBrush(Qt::magenta);
    p->drawPolygon(QPolygonF({QPointF(-7, -kRadius - 1), QPointF(-7, -kRadius + 5), QPointF(-3, -kRadius + 5),
                              QPointF(0, -kRadius + 1), QPointF(3, -kRadius + 5), QPointF(7, -kRadius + 5),
                              QPointF(7, -kRadius - 1)}));
    p->restore();
    // Bearing pointer.
    if (m_bearingVisible) {
        p->save();
        p->rotate(m_bearing);
        p->setPen(QPen(Qt::cyan, 2));
        p->drawLine(QPointF(0, -kRadius + 22), QPointF(0, kRadius - 22));
        p->setBrush(Qt::cyan);
        p->drawPolygon(QPolygonF({QPointF(0, -kRadius + 16), QPointF(-5, -kRadius + 26), QPointF(5, -kRadius + 26)}));
        p->restore();
    }
    // Course pointer with its deviation bar.
    p->save();
    p->rotate(m_course);
    p->setPen(QPen(Qt::green, 3));
    p->drawLine(QPointF(0, -kRadius + 30), QPointF(0, -32));
    p->drawLine(QPointF(0, 32), QPointF(0, kRadius - 30));
    p->setPen(QPen(Qt::white, 1));
    for (int dot : {-2, -1, 1, 2}) {
        p->drawEllipse(QPointF(dot * 14, 0), 2.5, 2.5);
    }
    if (m_deviationVisible) {
        p->setPen(QPen(Qt::green, 3));
        // A deviation of 0.5 gives 14, the inner dot, and 1 gives 28, the outer dot; larger values
        // stay there.
        const double x = InstrumentPainting::unit(m_deviation) * 28;
        p->drawLine(QPointF(x, -28), QPointF(x, 28));
    }
    p->restore();
    // Ends the card's translation and rotation, which is why the fixed symbols below add kCentre
    // themselves.
    p->restore();

    // Fixed aircraft symbol, lubber line and readouts.
    p->setPen(QPen(QColor(255, 210, 0), 2));
    p->drawLine(kCentre + QPointF(0, -10), kCentre + QPointF(0, 12));
    p->drawLine(kCentre + QPointF(-10, 0), kCentre + QPointF(10, 0));
    p->drawLine(kCentre + QPointF(-5, 10), kCentre + QPointF(5, 10));
    p->setPen(QPen(Qt::white, 2));
    p->drawLine(QPointF(kCentre.x(), kCentre.y() - kRadius - 6), QPointF(kCentre.x(), kCentre.y() - kRadius + 2));
    p->setFont(InstrumentPainting::font(9));
    // A heading of 359.7 rounds to 360, which the modulo turns into 000.
    const int h = ((int(std::lround(m_heading)) % 360) + 360) % 360;
    p->drawText(QRectF(100, 4, 40, 16), Qt::AlignCenter, QString("%1").arg(h, 3, 10, QChar('0')));
    if (m_distanceVisible) {
        p->setPen(Qt::cyan);
        p->drawText(QRectF(4, 4, 80, 16), Qt::AlignLeft | Qt::AlignVCenter,
                    QString("%1 NM").arg(m_distance, 0, 'f', 1));
    }
    p->setPen(Qt::green);
    const int crs = ((int(std::lround(m_course)) % 360) + 360) % 360;
    p->drawText(QRectF(160, 4, 76, 16), Qt::AlignRight | Qt::AlignVCenter,
                QString("CRS %1").arg(crs, 3, 10, QChar('0')));
    p->restore();
}
