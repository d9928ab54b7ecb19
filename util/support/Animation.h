#pragma once
// A property animation that can move a point along an ellipse instead of a
// straight line: the ellipse is inscribed in the rectangle spanned by the start
// and end values.
#include <QByteArray>
#include <QPainterPath>
#include <QPropertyAnimation>

class Animation : public QPropertyAnimation
{
public:
    enum PathType : int
    {
        StraightPath = 0,
        EllipsePath = 1
    };

    Animation(QObject* target, const QByteArray& prop);

    void setPathType(PathType pathType);
    PathType pathType() const { return _pathType; }

protected:
    void updateCurrentTime(int currentTime) override;

private:
    QPainterPath _path;
    PathType _pathType;
};
