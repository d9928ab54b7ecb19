/*
 * Changes feature geometries in place to point sets, lines or polygons. push() reduces the
 * configured type to one of these three and calls convert(), which builds a new geometry or
 * returns null. On null the feature keeps its old geometry and is counted for a single warning at
 * the end. The Config constructor and getConfig() use the same three type words.
 */
#include <osgEarthFeatures/ConvertFilter>

#include <osgEarth/Notify>

namespace osgEarth {
namespace Features {

namespace {

// Rings may leave out the closing point, but a line must repeat it to draw the last edge: A,B,C
// becomes A,B,C,A. A ring that already ends on its first point, or has fewer than three points, is
// copied unchanged. The caller owns the result.
LineString* closedLine(const Geometry& ring)
{
    auto* line = new LineString(&ring.asVector());
    if (line->size() > 2 && line->front() != line->back())
        line->push_back(line->front());
    return line;
}

// A new geometry of the kind, or null when the geometry cannot become it.
Geometry* convert(const Geometry* g, Geometry::Type to)
{
    // Parts are converted recursively, and one null or unconvertible part fails the whole, so a
    // feature never loses only some of its parts. The ref_ptr frees what was gathered so far on
    // that early return.
    if (g->getType() == Geometry::TYPE_MULTI) {
        osg::ref_ptr<MultiGeometry> multi = new MultiGeometry();
        for (const auto& part : static_cast<const MultiGeometry*>(g)->getComponents()) {
            Geometry* converted = part.valid() ? convert(part.get(), to) : nullptr;
            if (!converted)
                return nullptr;
            multi->add(converted);
        }
        return multi.release();
    }
    // Only rings and polygons enclose an area and need closing when they become lines. The Polygon
    // cast for holes is made only after the type check.
    const bool area = g->getType() == Geometry::TYPE_RING || g->getType() == Geometry::TYPE_POLYGON;
    const RingCollection* holes =
        g->getType() == Geometry::TYPE_POLYGON ? &static_cast<const Polygon*>(g)->getHoles() : nullptr;

    switch (to) {
    case Geometry::TYPE_POINTSET: {
        if (g->getType() == Geometry::TYPE_POINT || g->getType() == Geometry::TYPE_POINTSET)
            return g->clone();
        auto* points = new PointSet(&g->asVector());
        // asVector() gives just the outer ring, so hole points are appended separately.
        if (holes) {
            for (const auto& hole : *holes)
                points->insert(points->end(), hole->begin(), hole->end());
        }
        return points;
    }
    case Geometry::TYPE_LINESTRING: {
        if (g->size() < 2)
            return nullptr;
        if (!area)
            return new LineString(&g->asVector());
        // An area without holes gives one closed line; one with holes gives a multi-geometry of
        // the outer line plus one line per hole. A polygon with two holes yields three lines.
        if (!holes || holes->empty())
            return closedLine(*g);
        auto* multi = new MultiGeometry();
        multi->add(closedLine(*g));
        for (const auto& hole : *holes)
            multi->add(closedLine(*hole));
        return multi;
    }
    case Geometry::TYPE_POLYGON: {
        if (g->getType() == Geometry::TYPE_POLYGON)
            return g->clone();
        osg::ref_ptr<Polygon> poly = new Polygon(&g->asVector());
        poly->open();
        // Counted after open(), so that a repeated closing point is not taken for a third corner:
        // A,B,A is refused, while A,B,C,A passes.
        if (poly->size() < 3)
            return nullptr;
        return poly.release();
    }
    default:
        return nullptr;
    }
}

} // namespace

ConvertFilter::ConvertFilter() = default;

ConvertFilter::ConvertFilter(Geometry::Type toType)
{
    _toType = toType;
}

ConvertFilter::ConvertFilter(const Config& conf)
{
    conf.get("type", "point", _toType, Geometry::TYPE_POINTSET);
    conf.get("type", "line", _toType, Geometry::TYPE_LINESTRING);
    conf.get("type", "polygon", _toType, Geometry::TYPE_POLYGON);
    if (conf.hasValue("type") && !_toType.isSet())
        OE_WARN << "convert: unknown type \"" << conf.value("type") << "\"; converting to points" << std::endl;
}

Config ConvertFilter::getConfig() const
{
    Config conf("convert");
    conf.set("type", "point", _toType, Geometry::TYPE_POINTSET);
    conf.set("type", "line", _toType, Geometry::TYPE_LINESTRING);
    conf.set("type", "polygon", _toType, Geometry::TYPE_POLYGON);
    return conf;
}

FilterContext ConvertFilter::push(FeatureList& input, FilterContext& context)
{
    // convert() has no case for single points or rings and would return null for them, so they are
    // mapped to the nearest type it handles.
    Geometry::Type to = _toType.get();
    if (to == Geometry::TYPE_POINT)
        to = Geometry::TYPE_POINTSET;
    if (to == Geometry::TYPE_RING)
        to = Geometry::TYPE_POLYGON;
    unsigned kept = 0;
    for (const auto& feature : input) {
        if (!feature.valid() || !feature->getGeometry())
            continue;
        osg::ref_ptr<Geometry> converted = convert(feature->getGeometry(), to);
        if (converted.valid())
            feature->setGeometry(converted.get());
        else
            ++kept;
    }
    if (kept > 0)
        OE_WARN << "convert: " << kept << " feature(s) cannot become " << Geometry::toString(to)
                << " and are kept as they were" << std::endl;
    return context;
}

} // namespace Features
} // namespace osgEarth
