/*
 * Lets a property animation walk along an ellipse instead of interpolating straight between its
 * end values. The ellipse is built from those values on a tick that finds no path, then kept until
 * setPathType clears it.
 */
#include "Animation.h"
#include "UtilLog.h"

#include <QEasingCurve>
#include <QPointF>
#include <QRectF>
#include <QtGlobal>

Animation::Animation(QObject* target, const QByteArray& prop)
    : QPropertyAnimation(target, prop), _pathType(StraightPath)
{
}

void Animation::setPathType(PathType pathType)
{
    if (int(pathType) >= 2) {
        qCWarning(lcSupport, "Unknown pathType %d", int(pathType));
    }
    _pathType = pathType;
    _path = QPainterPath();
}

void Animation::updateCurrentTime(int currentTime)
{
    if (_pathType != EllipsePath) {
        QPropertyAnimation::updateCurrentTime(currentTime);
        return;
    }
    if (_path.isEmpty()) {
        const QPointF start = startValue().toPointF();
        const QPointF end = endValue().toPointF();
        _path.moveTo(start);
        _path.addEllipse(QRectF(start, end));
    }
    const int d = duration();
    // The shift by one makes the end of a loop 1 instead of 0: with d = 1000, time 1000 gives 1.0
    // and time 1001 gives 0.001.
    const qreal progress = d == 0 ? qreal(1) : qreal(((currentTime - 1) % d) + 1) / qreal(d);
    qreal eased = easingCurve().valueForProgress(progress);
    if (eased > 1.0) {
        eased -= 1.0;
    } else if (eased < 0.0) {
        eased += 1.0;
    }
    const QPointF point = _path.pointAtPercent(eased);
    updateCurrentValue(point);
    emit valueChanged(point);
}
