/*
 * Supplies the number limiting and the scrolling tape that the displays build on. The helpers keep
 * no state, and drawTape restores the painter it is given, so calls can come in any order.
 */
#include "InstrumentPainting.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

QFont InstrumentPainting::font(double pointSize)
{
    QFont f("DejaVu Sans");
    f.setPointSizeF(pointSize);
    return f;
}

double InstrumentPainting::unit(double value)
{
    return std::max(-1.0, std::min(1.0, value));
}

float InstrumentPainting::wrapDegrees(float degrees, float low)
{
    if (!std::isfinite(degrees)) {
        return 0.0f;
    }
    // fmod keeps the sign of its first operand, hence the correction below: with low 0, -30 stays
    // -30 and then becomes 330.
    double d = std::fmod(double(degrees) - low, 360.0);
    if (d < 0.0) {
        d += 360.0;
    }
    const float wrapped = float(d + low);
    // Rounding may land on the upper end.
    return wrapped >= low + 360.0f ? low : wrapped;
}

double InstrumentPainting::bounded(double value, double limit)
{
    return std::isfinite(value) ? std::max(-limit, std::min(limit, value)) : 0.0;
}

void InstrumentPainting::drawTape(QPainter* p, const QRectF& rect, double value, double step, double pixelsPerUnit,
                                  int labelEvery, bool ticksRight)
{
    p->save();
    p->setClipRect(rect);
    p->fillRect(rect, QColor(60, 60, 60));
    p->setPen(QPen(Qt::white, 1));
    p->setFont(font(6));
    // Needed before the casts to long long below, which are undefined for values that are not
    // finite or do not fit.
    value = bounded(value);
    const double mid = rect.center().y();
    const double span = rect.height() / 2 / pixelsPerUnit;
    // Rounds outwards so partly visible ticks are drawn too; the clip cuts the excess. Value 123,
    // step 10 and a span of 37.5 give ticks from 80 to 170.
    const long long first = static_cast<long long>(std::floor((value - span) / step));
    const long long last = static_cast<long long>(std::ceil((value + span) / step));
    for (long long k = first; k <= last; ++k) {
        const double v = k * step;
        const double y = mid - (v - value) * pixelsPerUnit;
        const double x0 = ticksRight ? rect.right() - 5 : rect.left();
        p->drawLine(QPointF(x0, y), QPointF(x0 + 5, y));
        if (labelEvery > 0 && std::llround(v) % labelEvery == 0) {
            const QRectF box = ticksRight ? QRectF(rect.left(), y - 5, rect.width() - 6, 10)
                                          : QRectF(rect.left() + 6, y - 5, rect.width() - 6, 10);
            p->drawText(box, (ticksRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                        QString::number(std::llround(v)));
        }
    }
    // Lifts the clip so the box outline, which straddles the edges of rect, is not cut.
    p->setClipping(false);
    const QRectF box(rect.left(), mid - 7, rect.width(), 14);
    p->setBrush(Qt::black);
    p->drawRect(box);
    p->setFont(font(7));
    p->drawText(box, Qt::AlignCenter, QString::number(std::lround(value)));
    p->restore();
}
