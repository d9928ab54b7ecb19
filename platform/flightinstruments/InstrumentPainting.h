#pragma once
// Drawing helpers shared by the instrument displays.
#include <QFont>
#include <QRectF>

class QPainter;

class InstrumentPainting
{
public:
    // The instruments' font at a point size in scene units.
    static QFont font(double pointSize);
    // value limited to -1..1.
    static double unit(double value);
    // An angle in degrees turned into [low, low + 360); an angle that is no
    // finite number gives 0.
    static float wrapDegrees(float degrees, float low);
    // A tape or dial value that is no finite number gives 0; others are
    // limited to +-limit.
    static double bounded(double value, double limit = 1.0e9);
    // A vertical tape centred on value: a tick every step, a label every
    // labelEvery, pixelsPerUnit scene units per unit of value, and the value
    // itself in a box across the middle.
    static void drawTape(QPainter* p, const QRectF& rect, double value, double step, double pixelsPerUnit,
                         int labelEvery, bool ticksRight);
};
