/*
 * Keeps an axis-aligned box of doubles whose validity, containment and overlap tests look at x and
 * y alone, while z is carried along by the box-to-box operations. A box with min above max is
 * invalid; the queries answer false or zero area for it, and a union skips it. Edges belong to the
 * box, so a single point is a valid box of zero area.
 */
#include <osgEarth/Bounds>

#include <osgEarth/SpatialReference>
#include <osgEarth/StringUtils>

#include <algorithm>
#include <cfloat>

using namespace osgEarth;

Bounds::Bounds() : osg::BoundingBoxImpl<osg::Vec3d>() {}

// Leaves z open over the whole double range, so intersecting with a box that has finite z limits
// keeps those limits.
Bounds::Bounds(double xmin, double ymin, double xmax, double ymax)
    : osg::BoundingBoxImpl<osg::Vec3d>(xmin, ymin, -DBL_MAX, xmax, ymax, DBL_MAX)
{
}

Bounds::Bounds(const osg::Vec3d& min, const osg::Vec3d& max) : osg::BoundingBoxImpl<osg::Vec3d>(min, max) {}

bool Bounds::isValid() const
{
    return xMin() <= xMax() && yMin() <= yMax();
}

bool Bounds::contains(double x, double y) const
{
    return isValid() && x >= xMin() && x <= xMax() && y >= yMin() && y <= yMax();
}

bool Bounds::contains(const Bounds& rhs) const
{
    return isValid() && rhs.isValid() && rhs.xMin() >= xMin() && rhs.xMax() <= xMax() && rhs.yMin() >= yMin() &&
           rhs.yMax() <= yMax();
}

bool Bounds::intersects(const Bounds& rhs) const
{
    return isValid() && rhs.isValid() && rhs.xMin() <= xMax() && rhs.xMax() >= xMin() && rhs.yMin() <= yMax() &&
           rhs.yMax() >= yMin();
}

void Bounds::expandBy(double x, double y)
{
    // Must be read before the writes below, since they change what isValid() returns. An invalid
    // box collapses onto the point: (5, 7) gives x 5..5 and y 7..7. z stays as it was.
    const bool wasValid = isValid();
    xMin() = wasValid ? std::min(xMin(), x) : x;
    xMax() = wasValid ? std::max(xMax(), x) : x;
    yMin() = wasValid ? std::min(yMin(), y) : y;
    yMax() = wasValid ? std::max(yMax(), y) : y;
}

void Bounds::expandBy(double x, double y, double z)
{
    osg::BoundingBoxImpl<osg::Vec3d>::expandBy(x, y, z);
}

void Bounds::expandBy(const osg::Vec3d& v)
{
    osg::BoundingBoxImpl<osg::Vec3d>::expandBy(v);
}

void Bounds::expandBy(const Bounds& rhs)
{
    if (!rhs.isValid())
        return;
    // Copying takes over the z range of rhs too, and keeps the inverted limits of an empty box out
    // of the min/max below.
    if (!isValid()) {
        *this = rhs;
        return;
    }
    xMin() = std::min(xMin(), rhs.xMin());
    xMax() = std::max(xMax(), rhs.xMax());
    yMin() = std::min(yMin(), rhs.yMin());
    yMax() = std::max(yMax(), rhs.yMax());
    zMin() = std::min(zMin(), rhs.zMin());
    zMax() = std::max(zMax(), rhs.zMax());
}

Bounds Bounds::unionWith(const Bounds& rhs) const
{
    Bounds out = *this;
    out.expandBy(rhs);
    return out;
}

Bounds Bounds::intersectionWith(const Bounds& rhs) const
{
    // Boxes that only share an edge pass this test: x 0..10 and 10..20 give a valid result of zero
    // width, not the invalid default box.
    if (!intersects(rhs))
        return Bounds();
    Bounds out(std::max(xMin(), rhs.xMin()), std::max(yMin(), rhs.yMin()), std::min(xMax(), rhs.xMax()),
               std::min(yMax(), rhs.yMax()));
    out.zMin() = std::max(zMin(), rhs.zMin());
    out.zMax() = std::min(zMax(), rhs.zMax());
    return out;
}

osg::Vec2d Bounds::center2d() const
{
    return osg::Vec2d(0.5 * (xMin() + xMax()), 0.5 * (yMin() + yMax()));
}

double Bounds::radius2d() const
{
    // Half the diagonal, the radius of the circle through the corners: a 6 x 8 box gives 5.
    return 0.5 * (osg::Vec2d(xMax(), yMax()) - osg::Vec2d(xMin(), yMin())).length();
}

double Bounds::area2d() const
{
    return isValid() ? width() * height() : 0.0;
}

bool Bounds::transform(const SpatialReference* fromSRS, const SpatialReference* toSRS)
{
    if (!fromSRS || !toSRS || !isValid())
        return false;
    // Works on copies, so a failed transform leaves the box unchanged. z is not converted.
    double x0 = xMin(), y0 = yMin(), x1 = xMax(), y1 = yMax();
    if (!fromSRS->transformExtentToMBR(toSRS, x0, y0, x1, y1))
        return false;
    xMin() = x0;
    yMin() = y0;
    xMax() = x1;
    yMax() = y1;
    return true;
}

std::string Bounds::toString() const
{
    return Stringify() << "(" << xMin() << ", " << yMin() << ") => (" << xMax() << ", " << yMax() << ")";
}
