/*
 * Paints the display from stored values, one area after another on a black ground. The setters
 * here only store what they are given; scaling and limiting happen while drawing, mostly through
 * InstrumentPainting::unit, which pins a pointer at its end stop. drawBackground is the single
 * entry to the drawing functions, and each of them leaves the painter as it found it, so none
 * depends on the transform, clip or pen of the one before.
 */
#include "qfi_PFD.h"

#include "InstrumentPainting.h"

#include <QPainter>
#include <cmath>

namespace {
// The display is drawn in a 240 x 240 scene; the attitude indicator fills the
// middle, the tapes stand left and right and the heading scale at the bottom.
const QRectF kScene = InstrumentView::sceneArea();
const QRectF kAttitude(45, 30, 150, 150);
const QRectF kAirspeed(5, 30, 36, 150);
const QRectF kAltitude(199, 30, 30, 150);
const QRectF kClimb(230, 45, 9, 120);
const QRectF kHeading(45, 200, 150, 34);
// The 150 units of the attitude area therefore span 50 degrees of pitch. The flight path marker
// uses the same scale.
const double kPixelsPerPitchDegree = 3.0;
const QColor kSky(40, 110, 220);
const QColor kGround(150, 90, 30);
} // namespace

qfi_PFD::qfi_PFD(QWidget* parent) : InstrumentView(parent) {}

qfi_PFD::~qfi_PFD() = default;

void qfi_PFD::setFlightPathMarker(float angleOfAttack, float sideslip, bool visible)
{
    m_aoa = angleOfAttack;
    m_sideslip = sideslip;
    m_fpmVisible = visible;
}

void qfi_PFD::setBarH(float value, bool visible)
{
    m_barH = value;
    m_barHVisible = visible;
}

void qfi_PFD::setBarV(float value, bool visible)
{
    m_barV = value;
    m_barVVisible = visible;
}

void qfi_PFD::setDotH(float value, bool visible)
{
    m_dotH = value;
    m_dotHVisible = visible;
}

void qfi_PFD::setDotV(float value, bool visible)
{
    m_dotV = value;
    m_dotVVisible = visible;
}

// The value is not converted: the unit only selects how drawTexts formats it, so both must belong
// together.
void qfi_PFD::setPressure(float value, PressureUnit unit)
{
    m_pressure = value;
    m_pressureUnit = unit;
}

void qfi_PFD::setIdentifier(const QString& text, bool visible)
{
    m_identifier = text;
    m_identifierVisible = visible;
}

void qfi_PFD::setDistance(float value, bool visible)
{
    m_distance = value;
    m_distanceVisible = visible;
}

void qfi_PFD::drawBackground(QPainter* p, const QRectF& /*rect*/)
{
    p->save();
    p->fillRect(kScene, Qt::black);
    drawAttitude(p);
    drawAirspeed(p);
    drawAltitude(p);
    drawClimbRate(p);
    drawHeading(p);
    drawTexts(p);
    p->restore();
}

void qfi_PFD::drawAttitude(QPainter* p) const
{
    p->save();
    p->setClipRect(kAttitude);
    const QPointF c = kAttitude.center();
    p->translate(c);
    p->rotate(-m_roll); // the horizon turns against the bank
    // Applied after the rotation, so the horizon shifts along the banked axis. Pitch 10 moves it
    // 30 units down, which brings the +10 rung, drawn at y = -30, to the centre.
    p->translate(0, m_pitch * kPixelsPerPitchDegree);
    // The oversized halves still cover the clip when banked, as its corners lie only about 106
    // units from the centre.
    p->fillRect(QRectF(-400, -800, 800, 800), kSky);
    p->fillRect(QRectF(-400, 0, 800, 800), kGround);
    p->setPen(QPen(Qt::white, 1.5));
    p->drawLine(QPointF(-400, 0), QPointF(400, 0));
    p->setFont(InstrumentPainting::font(7));
    for (int deg = -90; deg <= 90; deg += 5) {
        if (deg == 0) {
            continue;
        }
        const double y = -deg * kPixelsPerPitchDegree;
        const double half = deg % 10 == 0 ? 22 : 10;
        p->drawLine(QPointF(-half, y), QPointF(half, y));
        if (deg % 10 == 0) {
            const QString label = QString::number(std::abs(deg));
            p->drawText(QRectF(half + 2, y - 6, 20, 12), Qt::AlignLeft | Qt::AlignVCenter, label);
            p->drawText(QRectF(-half - 22, y - 6, 20, 12), Qt::AlignRight | Qt::AlignVCenter, label);
        }
    }
    p->restore();

    // Bank scale and pointer.
    p->save();
    p->translate(c);
    p->setPen(QPen(Qt::white, 1.5));
    for (int deg : {-60, -45, -30, -20, -10, 0, 10, 20, 30, 45, 60}) {
        p->save();
        p->rotate(deg);
        // Multiples of 30, including 0, get the long tick; 10, 20 and 45 get the short one.
        p->drawLine(QPointF(0, -70), QPointF(0, deg % 30 == 0 ? -62 : -66));
        p->restore();
    }
    // The same rotation as the horizon: at roll 30 the pointer stands at the tick 30 degrees left
    // of the top. Its tip at -61 ends just inside the long ticks.
    p->rotate(-m_roll);
    p->setBrush(Qt::white);
    p->drawPolygon(QPolygonF({QPointF(0, -61), QPointF(-4, -54), QPointF(4, -54)}));
    p->restore();

    // Flight path marker, deviation bars and dots move with the values; the
    // aircraft symbol stays fixed.
    p->save();
    // The restore calls above dropped the earlier clip and the bank rotation, so what follows does
    // not tilt with the roll.
    p->setClipRect(kAttitude);
    p->translate(c);
    if (m_fpmVisible) {
        // Scene y grows downwards, so a positive angle of attack puts the marker below the
        // aircraft symbol: 4 degrees gives 12 units.
        const QPointF fpm(m_sideslip * kPixelsPerPitchDegree, m_aoa * kPixelsPerPitchDegree);
        p->setPen(QPen(Qt::green, 1.5));
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(fpm, 5, 5);
        p->drawLine(fpm + QPointF(-12, 0), fpm + QPointF(-5, 0));
        p->drawLine(fpm + QPointF(5, 0), fpm + QPointF(12, 0));
        p->drawLine(fpm + QPointF(0, -5), fpm + QPointF(0, -10));
    }
    p->setPen(QPen(Qt::magenta, 2));
    if (m_barHVisible) {
        // The H value moves a vertical bar sideways, up to 50 units at 1 or beyond.
        const double x = InstrumentPainting::unit(m_barH) * 50;
        p->drawLine(QPointF(x, -45), QPointF(x, 45));
    }
    if (m_barVVisible) {
        // The V value moves a horizontal bar, and a positive value moves it down.
        const double y = InstrumentPainting::unit(m_barV) * 50;
        p->drawLine(QPointF(-45, y), QPointF(45, y));
    }
    p->setBrush(Qt::magenta);
    if (m_dotHVisible) {
        // The dots run along the bottom and right edges, 68 units from the centre, with the same
        // 50-unit travel as the bars.
        p->drawEllipse(QPointF(InstrumentPainting::unit(m_dotH) * 50, 68), 3, 3);
    }
    if (m_dotVVisible) {
        p->drawEllipse(QPointF(68, InstrumentPainting::unit(m_dotV) * 50), 3, 3);
    }
    p->setPen(QPen(Qt::black, 1));
    p->setBrush(QColor(255, 210, 0));
    p->drawRect(QRectF(-40, -2, 25, 4));
    p->drawRect(QRectF(15, -2, 25, 4));
    p->drawRect(QRectF(-2, -2, 4, 4));
    // Slip ball and turn rate.
    p->setBrush(Qt::white);
    p->drawEllipse(QPointF(InstrumentPainting::unit(m_slipSkid) * 20, 58), 3.5, 3.5);
    p->setPen(QPen(Qt::green, 2));
    p->drawLine(QPointF(0, 74), QPointF(InstrumentPainting::unit(m_turnRate / 6.0f) * 60, 74));
    p->restore();
}

void qfi_PFD::drawAirspeed(QPainter* p) const
{
    // At 2 units per step of 1, the tape shows a range of 75. Its ticks face the attitude area.
    InstrumentPainting::drawTape(p, kAirspeed, m_airspeed, 10.0, 2.0, 20, true);
}

void qfi_PFD::drawAltitude(QPainter* p) const
{
    // A range of 750 is visible, more than the label spacing of 500, so at least one labelled
    // altitude lies within the tape.
    InstrumentPainting::drawTape(p, kAltitude, m_altitude, 100.0, 0.2, 500, false);
}

void qfi_PFD::drawClimbRate(QPainter* p) const
{
    p->save();
    p->fillRect(kClimb, QColor(60, 60, 60));
    const QPointF mid(kClimb.center());
    // Full scale is 6 either way. The middle is y = 105, so a climb rate of 3 gives 75 and one of
    // 6 or more stays at the top, 45.
    const double y = mid.y() - InstrumentPainting::unit(m_climbRate / 6.0f) * kClimb.height() / 2;
    p->setPen(QPen(Qt::white, 2));
    p->drawLine(QPointF(kClimb.left(), mid.y()), QPointF(kClimb.right(), mid.y()));
    p->setPen(QPen(Qt::green, 3));
    p->drawLine(QPointF(kClimb.left(), y), QPointF(kClimb.right(), y));
    p->restore();
}

void qfi_PFD::drawHeading(QPainter* p) const
{
    p->save();
    p->setClipRect(kHeading);
    p->fillRect(kHeading, QColor(60, 60, 60));
    p->setPen(QPen(Qt::white, 1));
    p->setFont(InstrumentPainting::font(7));
    const double pixelsPerDegree = 2.5;
    const double centreX = kHeading.center().x();
    // Starts on a multiple of 5, which the modulo tests below rely on; floor also holds for
    // negative results, so heading 2 starts at -40. The 40 degrees each way are 100 units, beyond
    // the 75 visible, so ticks and labels appear and vanish outside the clip.
    const int first = int(std::floor((m_heading - 40) / 5.0)) * 5;
    for (int deg = first; deg <= m_heading + 40; deg += 5) {
        const double x = centreX + (deg - m_heading) * pixelsPerDegree;
        const bool major = deg % 10 == 0;
        p->drawLine(QPointF(x, kHeading.top()), QPointF(x, kHeading.top() + (major ? 8 : 4)));
        if (deg % 30 == 0) {
            // Near north deg leaves 0..359: -30 is shown as 33 and 390 as 3.
            const int shown = ((deg % 360) + 360) % 360;
            p->drawText(QRectF(x - 12, kHeading.top() + 9, 24, 10), Qt::AlignCenter, QString::number(shown / 10));
        }
    }
    p->restore();
    p->save();
    p->setPen(QPen(Qt::white, 1));
    p->setBrush(Qt::black);
    // Sits at the bottom of the scale, below the ticks and labels, so it hides neither.
    const QRectF box(kHeading.center().x() - 16, kHeading.bottom() - 13, 32, 13);
    p->drawRect(box);
    p->setFont(InstrumentPainting::font(8));
    // Rounding can reach 360, as with 359.6, and this shows it as 000.
    const int h = ((int(std::lround(m_heading)) % 360) + 360) % 360;
    p->drawText(box, Qt::AlignCenter, QString("%1").arg(h, 3, 10, QChar('0')));
    p->restore();
}

void qfi_PFD::drawTexts(QPainter* p) const
{
    p->save();
    p->setPen(Qt::white);
    p->setFont(InstrumentPainting::font(8));
    p->drawText(QRectF(2, 183, 44, 12), Qt::AlignCenter, QString("M %1").arg(m_machNo, 0, 'f', 2));
    // With STD the stored pressure is ignored. Otherwise IN shows two decimals, such as 29.92, and
    // the other unit none, so 1013.25 reads 1013 MB.
    if (m_pressureUnit != STD) {
        const QString unit = m_pressureUnit == IN ? "IN" : "MB";
        const int decimals = m_pressureUnit == IN ? 2 : 0;
        p->drawText(QRectF(192, 183, 48, 12), Qt::AlignCenter,
                    QString("%1 %2").arg(m_pressure, 0, 'f', decimals).arg(unit));
    } else {
        p->drawText(QRectF(192, 183, 48, 12), Qt::AlignCenter, "STD");
    }
    p->setPen(Qt::magenta);
    if (m_identifierVisible) {
        p->drawText(QRectF(45, 2, 70, 12), Qt::AlignLeft | Qt::AlignVCenter, m_identifier);
    }
    if (m_distanceVisible) {
        p->drawText(QRectF(45, 14, 70, 12), Qt::AlignLeft | Qt::AlignVCenter,
                    QString("DME %1").arg(m_distance, 0, 'f', 1));
    }
    p->restore();
}
