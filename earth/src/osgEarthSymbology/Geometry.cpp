/*
 * Implements geometries as lists of double-precision points, with measuring, winding, containment
 * and type conversion. The base versions treat the points as an open path; rings add the closing
 * segment and an area, polygons extend ring operations to their holes, and collections combine the
 * answers of their parts. Ring length and area come out the same whether or not the first vertex
 * is repeated at the end. Copying a polygon or a collection clones its holes or parts.
 */
#include <osgEarthSymbology/Geometry>

#include <osgEarth/GeoMath>

#include <algorithm>
#include <cmath>

using namespace osgEarth;
using namespace osgEarth::Symbology;

Geometry::Geometry(int capacity)
{
    // A negative capacity would turn into a huge unsigned size in reserve, so it is ignored like
    // zero.
    if (capacity > 0)
        reserve(capacity);
}

// Referenced is default-constructed on purpose: the copy needs its own reference count, not that
// of the source.
Geometry::Geometry(const Geometry& rhs) : osg::Referenced(), osg::MixinVector<osg::Vec3d>(rhs) {}

Geometry::Geometry(const Vec3dVector* toCopy)
{
    if (toCopy)
        insert(end(), toCopy->begin(), toCopy->end());
}

// Returns a new object for the caller to hold. TYPE_MULTI and unknown types give null, which is
// why cloneAs handles TYPE_MULTI before calling this.
Geometry* Geometry::create(Type type, const Vec3dVector* toCopy)
{
    switch (type) {
    case TYPE_POINT:
        return new Point(toCopy);
    case TYPE_POINTSET:
        return new PointSet(toCopy);
    case TYPE_LINESTRING:
        return new LineString(toCopy);
    case TYPE_RING:
        return new Ring(toCopy);
    case TYPE_POLYGON:
        return new Polygon(toCopy);
    default:
        return nullptr;
    }
}

std::string Geometry::toString(Type type)
{
    switch (type) {
    case TYPE_POINT:
        return "Point";
    case TYPE_POINTSET:
        return "PointSet";
    case TYPE_LINESTRING:
        return "LineString";
    case TYPE_RING:
        return "Ring";
    case TYPE_POLYGON:
        return "Polygon";
    case TYPE_MULTI:
        return "MultiGeometry";
    default:
        return "Unknown";
    }
}

Geometry* Geometry::cloneAs(const Type& newType) const
{
    if (newType == getType())
        return clone();
    // Only this object's own points are carried over, so a polygon turned into a line string keeps
    // its outer ring and loses its holes.
    const Vec3dVector points(begin(), end());
    if (newType == TYPE_MULTI) {
        MultiGeometry* multi = new MultiGeometry();
        multi->add(clone());
        return multi;
    }
    return create(newType, &points);
}

Bounds Geometry::getBounds() const
{
    Bounds b;
    for (const osg::Vec3d& p : *this)
        b.expandBy(p);
    return b;
}

double Geometry::getLength() const
{
    double total = 0.0;
    // Starting at 1 makes empty and single-point geometries measure zero without a special case.
    for (size_t i = 1; i < size(); ++i)
        total += ((*this)[i] - (*this)[i - 1]).length();
    return total;
}

bool Geometry::contains2D(double, double) const
{
    return false;
}

void Geometry::removeDuplicates()
{
    if (size() < 2)
        return;
    // Only neighbouring repeats collapse: A, A, B, A becomes A, B, A, so a ring's closing vertex
    // survives.
    auto last = std::unique(begin(), end());
    erase(last, end());
}

Geometry::Orientation Geometry::getOrientation() const
{
    return ORIENTATION_DEGENERATE;
}

osg::Vec3Array* Geometry::createVec3Array() const
{
    osg::Vec3Array* out = new osg::Vec3Array();
    out->reserve(size());
    // Narrowing to float costs precision on large coordinates: 6378137.3 is stored as 6378137.5.
    for (const osg::Vec3d& p : *this)
        out->push_back(osg::Vec3(p));
    return out;
}

void Point::set(const osg::Vec3d& point)
{
    clear();
    push_back(point);
}

double Ring::getLength() const
{
    double total = Geometry::getLength();
    // Adds the closing segment only if the ring is open. A unit square with four points gets 3 + 1
    // = 4; with the first point repeated, the base sum is already 4.
    if (size() > 1 && front() != back())
        total += (front() - back()).length();
    return total;
}

double Ring::getSignedArea2D() const
{
    // Shoelace formula, positive for counter-clockwise. For (0,0), (2,0), (2,2), (0,2) the terms
    // are 0, 4, 4, 0, giving 0.5 * 8 = 4. The modulo joins the last point to the first; in a
    // closed ring that extra term is zero.
    double sum = 0.0;
    const size_t n = size();
    for (size_t i = 0; i < n; ++i) {
        const osg::Vec3d& a = (*this)[i];
        const osg::Vec3d& b = (*this)[(i + 1) % n];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return 0.5 * sum;
}

Geometry::Orientation Ring::getOrientation() const
{
    const double area = getSignedArea2D();
    if (size() < 3 || area == 0.0)
        return ORIENTATION_DEGENERATE;
    return area > 0.0 ? ORIENTATION_CCW : ORIENTATION_CW;
}

void Ring::rewind(Orientation orientation)
{
    const Orientation current = getOrientation();
    // Reversing flips the sign of the area. A degenerate ring has no winding to change, and a
    // degenerate request names none, so both leave the order alone.
    if (current != orientation && current != ORIENTATION_DEGENERATE && orientation != ORIENTATION_DEGENERATE)
        std::reverse(begin(), end());
}

bool Ring::contains2D(double x, double y) const
{
    return GeoMath::ringContains(*this, x, y, GeoMath::BOUNDARY_LOWER_LEFT);
}

void Ring::close()
{
    if (!empty() && front() != back())
        push_back(front());
}

void Ring::open()
{
    // Loops because several copies of the first point may trail the ring. The size test keeps one
    // point when all are equal.
    while (size() > 1 && front() == back())
        pop_back();
}

bool Ring::isOpen() const
{
    // The size test comes first because front and back are undefined on an empty vector; rings of
    // zero or one point count as open.
    return size() < 2 || front() != back();
}

Polygon::Polygon(const Polygon& rhs) : Ring(rhs)
{
    // Cloning keeps edits to the copy's holes from reaching the source. Null holes are dropped
    // here.
    for (const osg::ref_ptr<Ring>& hole : rhs._holes)
        if (hole.valid())
            _holes.push_back(static_cast<Ring*>(hole->clone()));
}

int Polygon::getTotalPointCount() const
{
    int total = Ring::getTotalPointCount();
    for (const osg::ref_ptr<Ring>& hole : _holes)
        if (hole.valid())
            total += hole->getTotalPointCount();
    return total;
}

bool Polygon::isValid() const
{
    if (!Ring::isValid())
        return false;
    // Stricter than the other loops over holes, which skip a null entry: here it makes the polygon
    // invalid.
    for (const osg::ref_ptr<Ring>& hole : _holes)
        if (!hole.valid() || !hole->isValid())
            return false;
    return true;
}

bool Polygon::contains2D(double x, double y) const
{
    if (!Ring::contains2D(x, y))
        return false;
    // Being inside any hole puts the point outside the polygon, even though the outer ring
    // contains it.
    for (const osg::ref_ptr<Ring>& hole : _holes)
        if (hole.valid() && hole->contains2D(x, y))
            return false;
    return true;
}

void Polygon::removeDuplicates()
{
    Ring::removeDuplicates();
    for (osg::ref_ptr<Ring>& hole : _holes)
        if (hole.valid())
            hole->removeDuplicates();
}

void Polygon::close()
{
    Ring::close();
    for (osg::ref_ptr<Ring>& hole : _holes)
        if (hole.valid())
            hole->close();
}

void Polygon::open()
{
    Ring::open();
    for (osg::ref_ptr<Ring>& hole : _holes)
        if (hole.valid())
            hole->open();
}

MultiGeometry::MultiGeometry(const GeometryCollection& parts)
{
    // Shares the given parts instead of cloning them, unlike the copy constructor below, so
    // changes to a part show in both collections.
    for (const osg::ref_ptr<Geometry>& part : parts)
        add(part.get());
}

MultiGeometry::MultiGeometry(const MultiGeometry& rhs) : Geometry(rhs)
{
    for (const osg::ref_ptr<Geometry>& part : rhs._parts)
        if (part.valid())
            _parts.push_back(part->clone());
}

void MultiGeometry::add(Geometry* geometry)
{
    // Null is dropped here because most loops over the parts dereference them without a check.
    if (geometry)
        _parts.push_back(geometry);
}

Geometry::Type MultiGeometry::getComponentType() const
{
    // Judged by the first part alone; a mixed collection reports whatever type comes first.
    return _parts.empty() ? TYPE_UNKNOWN : _parts.front()->getType();
}

Geometry* MultiGeometry::cloneAs(const Type& newType) const
{
    MultiGeometry* multi = new MultiGeometry();
    for (const osg::ref_ptr<Geometry>& part : _parts) {
        // For TYPE_MULTI the parts are cloned as they are, since cloneAs would wrap each simple
        // part in a collection of its own. A part that cannot be converted yields null, which add
        // discards.
        Geometry* copy = newType == TYPE_MULTI ? part->clone() : part->cloneAs(newType);
        multi->add(copy);
    }
    return multi;
}

int MultiGeometry::getTotalPointCount() const
{
    int total = 0;
    for (const osg::ref_ptr<Geometry>& part : _parts)
        total += part->getTotalPointCount();
    return total;
}

Bounds MultiGeometry::getBounds() const
{
    Bounds b;
    for (const osg::ref_ptr<Geometry>& part : _parts) {
        const Bounds pb = part->getBounds();
        // A part without points has no usable corners, and folding them in would corrupt the
        // combined box.
        if (pb.isValid()) {
            b.expandBy(pb._min);
            b.expandBy(pb._max);
        }
    }
    return b;
}

bool MultiGeometry::isValid() const
{
    // Without this test the loop below would report an empty collection as valid.
    if (_parts.empty())
        return false;
    for (const osg::ref_ptr<Geometry>& part : _parts)
        if (!part->isValid())
            return false;
    return true;
}

double MultiGeometry::getLength() const
{
    double total = 0.0;
    for (const osg::ref_ptr<Geometry>& part : _parts)
        total += part->getLength();
    return total;
}

bool MultiGeometry::contains2D(double x, double y) const
{
    for (const osg::ref_ptr<Geometry>& part : _parts)
        if (part->contains2D(x, y))
            return true;
    return false;
}

void MultiGeometry::removeDuplicates()
{
    for (osg::ref_ptr<Geometry>& part : _parts)
        part->removeDuplicates();
}
