/*
 * Reads and writes the positions, measures and arcs of annotation elements and builds the OSG
 * drawables, groups and state that show them. An icon goes from loadIconImage() through
 * readIconFile() and makeIcon() to a quad shared by all places with the same image and scale,
 * whose texture state comes from iconState(). The maps behind this hold observers, not references,
 * so they keep nothing alive, and each has its own mutex. Functions that return a newly made
 * object as a plain pointer hold no reference to it, so the caller has to take one.
 */
#include "AnnotationDrawing.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>

#include <osgEarth/DeclutterBin>
#include <osgEarth/MapNode>
#include <osgEarth/StringUtils>
#include <osgEarth/VirtualProgram>
#include <osgEarthSymbology/IconSymbol>
#include <osgEarthSymbology/LineSymbol>
#include <osgEarthSymbology/PointSymbol>
#include <osgEarthSymbology/PolygonSymbol>
#include <osgEarthSymbology/TextSymbol>

#include <osg/AutoTransform>
#include <osg/BlendFunc>
#include <osg/ClusterCullingCallback>
#include <osg/CullStack>
#include <osg/Depth>
#include <osg/Geode>
#include <osg/LineStipple>
#include <osg/LineWidth>
#include <osg/Point>
#include <osg/Texture2D>
#include <osg/Transform>
#include <osg/Viewport>
#include <osg/observer_ptr>
#include <osgDB/FileNameUtils>
#include <osgDB/FileUtils>
#include <osgDB/ReadFile>
#include <osgText/Text>
#include <osgUtil/Tessellator>

namespace osgEarth {
namespace Annotation {
namespace detail {

using namespace Symbology;

// A missing map node, or one without an SRS, gives WGS84, so an annotation can be placed before it
// belongs to a map.
const SpatialReference* mapSRS(const MapNode* mapNode)
{
    if (mapNode && mapNode->getMapSRS())
        return mapNode->getMapSRS();
    return SpatialReference::create("wgs84");
}

namespace {
// Every spelling readPosition() accepts for a coordinate. writePosition() clears them all before
// writing, so a key added there belongs here too.
const char* const kPositionKeys[] = {"long", "lat", "x", "y", "alt", "z", "hat"};

bool hasOwnPositionKeys(const Config& element)
{
    return element.hasValue("long") || element.hasValue("x") || element.hasValue("lat") || element.hasValue("y");
}
} // namespace

bool hasPosition(const Config& element)
{
    return element.hasChild("position") || hasOwnPositionKeys(element);
}

// A "position" child takes precedence over keys on the element itself, and missing coordinates
// count as 0. A point that cannot be transformed comes back in its own SRS and a null mapSrs gives
// a default point, so callers cannot take the map's SRS for granted.
GeoPoint readPosition(const Config& element, const SpatialReference* mapSrs)
{
    if (!mapSrs)
        return GeoPoint();
    const Config* pos = element.child_ptr("position");
    const Config& conf = pos ? *pos : element;

    // The first name wins when both are present: with "long" and "x" given, "x" is not looked at.
    // The result is false when neither is there, which lets "hat" be tried below.
    auto number = [&conf](const char* a, const char* b, double& out) {
        if (conf.hasValue(a))
            return conf.get(a, out);
        if (b && conf.hasValue(b))
            return conf.get(b, out);
        return false;
    };
    double x = 0.0, y = 0.0, z = 0.0;
    number("long", "x", x);
    number("lat", "y", y);
    AltitudeMode mode = ALTMODE_ABSOLUTE;
    // "hat" counts only without "alt" or "z" and makes the height relative to the terrain. An
    // explicit "mode" is read afterwards and overrides either choice; other words in it change
    // nothing.
    if (!number("alt", "z", z) && conf.hasValue("hat")) {
        conf.get("hat", z);
        mode = ALTMODE_RELATIVE;
    }
    const std::string modeText = conf.value("mode");
    if (ciEquals(modeText, "relative") || ciEquals(modeText, "relative_to_terrain"))
        mode = ALTMODE_RELATIVE;
    else if (ciEquals(modeText, "absolute"))
        mode = ALTMODE_ABSOLUTE;

    // A feature element's "srs" names its geometry's SRS, not a position's.
    const SpatialReference* srs = nullptr;
    if (pos && conf.hasValue("srs"))
        srs = SpatialReference::create(conf.value("srs"), conf.value("vdatum"));
    if (!srs)
        srs = mapSrs->getGeographicSRS();
    GeoPoint point(srs, x, y, z, mode);
    GeoPoint out;
    if (point.transform(mapSrs, out))
        return out;
    return point;
}

Config positionConfig(const GeoPoint& point)
{
    Config conf("position");
    if (!point.isValid())
        return conf;
    const SpatialReference* geo = point.getSRS()->getGeographicSRS();
    GeoPoint g;
    if (!point.transform(geo, g))
        g = point;
    conf.add("long", g.x());
    conf.add("lat", g.y());
    conf.add(g.isRelative() ? "hat" : "alt", g.z());
    conf.add("srs", geo->getHorizInitString());
    conf.add("mode", g.isRelative() ? "relative" : "absolute");
    return conf;
}

// Keeps the form the element already has: coordinates on the element itself stay there, anything
// else gets a "position" child. An invalid point leaves the element untouched.
void writePosition(Config& element, const GeoPoint& point)
{
    if (!point.isValid())
        return;
    const Config pos = positionConfig(point);
    if (!element.hasChild("position") && hasOwnPositionKeys(element)) {
        // Old keys have to go first. An element with "alt" that receives a relative point would
        // otherwise hold "alt" beside "hat", and reading prefers "alt".
        for (const char* key : kPositionKeys) {
            if (element.hasChild(key))
                element.remove(key);
        }
        for (const Config& c : pos.children()) {
            if (c.key() != "srs" || element.hasChild("srs"))
                element.set(c.key(), c.value());
        }
        return;
    }
    element.set(pos);
}

namespace {
// Accepts a child with "value" and optional "units", or plain text that Units::parse() can split.
// Whatever is absent or cannot be parsed gives the fallback, whose units also serve a "value" that
// names none: with a fallback in metres, a value of 5 alone means 5 m.
template <class T>
T readMeasure(const Config& element, const std::string& key, const T& fallback)
{
    const Config* c = element.child_ptr(key);
    if (!c)
        return fallback;
    if (c->hasValue("value")) {
        Units units = fallback.getUnits();
        if (c->hasValue("units"))
            Units::parse(c->value("units"), units);
        return T(c->value("value", fallback.getValue()), units);
    }
    if (c->value().empty())
        return fallback;
    double value = fallback.getValue();
    Units units = fallback.getUnits();
    if (!Units::parse(c->value(), value, units, fallback.getUnits()))
        return fallback;
    return T(value, units);
}
} // namespace

Distance readDistance(const Config& element, const std::string& key, const Distance& fallback)
{
    return readMeasure<Distance>(element, key, fallback);
}

Angle readAngle(const Config& element, const std::string& key, const Angle& fallback)
{
    return readMeasure<Angle>(element, key, fallback);
}

Config measureConfig(const std::string& key, double value, const Units& units)
{
    Config c(key);
    c.add("value", value);
    c.add("units", units.getAbbr());
    return c;
}

osg::Vec4 lineColor(const Style& style, const osg::Vec4& fallback)
{
    const LineSymbol* line = style.get<LineSymbol>();
    if (line && line->stroke().isSet())
        return line->stroke()->color();
    return fallback;
}

float lineWidth(const Style& style, float fallback)
{
    const LineSymbol* line = style.get<LineSymbol>();
    if (line && line->stroke().isSet() && line->stroke()->width().isSet())
        return line->stroke()->width().get();
    return fallback;
}

osg::Vec4 fillColor(const Style& style, const osg::Vec4& fallback)
{
    const PolygonSymbol* poly = style.get<PolygonSymbol>();
    if (poly && poly->fill().isSet())
        return poly->fill()->color();
    return fallback;
}

bool hasFill(const Style& style)
{
    return style.get<PolygonSymbol>() != nullptr;
}

bool hasLine(const Style& style)
{
    return style.get<LineSymbol>() != nullptr;
}

osg::Geometry* makeLine(const std::vector<osg::Vec3>& vertices, bool closed, const Style& style,
                        const osg::Vec4& defaultColor)
{
    osg::ref_ptr<osg::Geometry> geom = new osg::Geometry();
    geom->setUseVertexBufferObjects(true);
    geom->setVertexArray(new osg::Vec3Array(vertices.begin(), vertices.end()));
    osg::ref_ptr<osg::Vec4Array> colors = new osg::Vec4Array(1);
    (*colors)[0] = lineColor(style, defaultColor);
    geom->setColorArray(colors.get(), osg::Array::BIND_OVERALL);
    geom->addPrimitiveSet(new osg::DrawArrays(closed ? GL_LINE_LOOP : GL_LINE_STRIP, 0, int(vertices.size())));
    osg::StateSet* ss = geom->getOrCreateStateSet();
    ss->setAttributeAndModes(new osg::LineWidth(lineWidth(style, 2.0f)));
    const LineSymbol* line = style.get<LineSymbol>();
    if (line && line->stroke().isSet() && line->stroke()->stipplePattern().isSet()) {
        const unsigned factor = line->stroke()->stippleFactor().getOrUse(1u);
        ss->setAttributeAndModes(new osg::LineStipple(GLint(factor), line->stroke()->stipplePattern().get()));
    }
    return geom.release();
}

osg::Geometry* makeFill(const std::vector<std::vector<osg::Vec3>>& rings, const osg::Vec4& color)
{
    osg::ref_ptr<osg::Geometry> geom = new osg::Geometry();
    osg::ref_ptr<osg::Vec3Array> verts = new osg::Vec3Array();
    for (const auto& ring : rings) {
        if (ring.size() < 3)
            continue;
        const unsigned first = verts->size();
        verts->insert(verts->end(), ring.begin(), ring.end());
        geom->addPrimitiveSet(new osg::DrawArrays(GL_POLYGON, int(first), int(ring.size())));
    }
    geom->setVertexArray(verts.get());
    osg::ref_ptr<osg::Vec4Array> colors = new osg::Vec4Array(1);
    (*colors)[0] = color;
    geom->setColorArray(colors.get(), osg::Array::BIND_OVERALL);
    if (geom->getNumPrimitiveSets() > 0) {
        osg::ref_ptr<osgUtil::Tessellator> tess = new osgUtil::Tessellator();
        tess->setTessellationType(osgUtil::Tessellator::TESS_TYPE_GEOMETRY);
        // With the odd rule an area is filled when an odd number of rings surrounds it. Inside a
        // hole that number is 2, so the hole stays open whichever way its points run. This works
        // because all rings are tessellated together.
        tess->setWindingType(osgUtil::Tessellator::TESS_WINDING_ODD);
        tess->setBoundaryOnly(false);
        tess->retessellatePolygons(*geom);
    }
    geom->setUseVertexBufferObjects(true);
    return geom.release();
}

osg::Geometry* makePoints(const std::vector<osg::Vec3>& vertices, const osg::Vec4& color, float size)
{
    osg::ref_ptr<osg::Geometry> geom = new osg::Geometry();
    geom->setUseVertexBufferObjects(true);
    geom->setVertexArray(new osg::Vec3Array(vertices.begin(), vertices.end()));
    osg::ref_ptr<osg::Vec4Array> colors = new osg::Vec4Array(1);
    (*colors)[0] = color;
    geom->setColorArray(colors.get(), osg::Array::BIND_OVERALL);
    geom->addPrimitiveSet(new osg::DrawArrays(GL_POINTS, 0, int(vertices.size())));
    geom->getOrCreateStateSet()->setAttributeAndModes(new osg::Point(size));
    return geom.release();
}

// Sizes of zero or less fall back to 16. The text begins at offset and is centred on it
// vertically. Being marked dynamic, it is drawn by OSG before the next update may alter it.
osg::Drawable* makeText(const std::string& text, const Style& style, const osg::Vec3& offset)
{
    osg::ref_ptr<osgText::Text> t = new osgText::Text();
    t->setText(text, osgText::String::ENCODING_UTF8);
    const TextSymbol* symbol = style.get<TextSymbol>();
    float size = 16.0f;
    osg::Vec4 color(1, 1, 1, 1);
    if (symbol) {
        if (symbol->size().isSet())
            size = float(symbol->size()->eval());
        if (symbol->fill().isSet())
            color = symbol->fill()->color();
        if (symbol->halo().isSet()) {
            t->setBackdropType(osgText::Text::OUTLINE);
            t->setBackdropColor(symbol->halo()->color());
        }
    }
    t->setCharacterSize(size > 0.0f ? size : 16.0f);
    t->setColor(color);
    t->setAlignment(osgText::Text::LEFT_CENTER);
    t->setPosition(offset);
    t->setDataVariance(osg::Object::DYNAMIC);
    return t.release();
}

namespace {
osg::StateSet* iconState(osg::Image* image);
osg::Drawable* sharedIconQuad(osg::Image* image, float scale);
} // namespace

// The drawable is shared with other icons of the same image and scale, so it must not be changed
// for one of them. A null image or one without pixels gives null.
osg::Drawable* makeIcon(osg::Image* image, float scale)
{
    if (!image || image->s() <= 0 || image->t() <= 0)
        return nullptr;
    return sharedIconQuad(image, scale);
}

namespace {

// Shifts its children on the screen so that their box keeps a margin from the viewport's edges.
// The shift exists during cull only, where the view's matrices are known; other traversals see the
// children unshifted.
class KeepInViewTransform : public osg::Transform
{
public:
    explicit KeepInViewTransform(float margin) : _margin(margin) {}

    bool computeLocalToWorldMatrix(osg::Matrix& matrix, osg::NodeVisitor* nv) const override
    {
        const osg::Vec2d shift = shiftFor(matrix, nv);
        matrix.preMultTranslate(osg::Vec3d(shift.x(), shift.y(), 0.0));
        return true;
    }
    // The shift depends on the model view before this transform, which the
    // inverse does not know: it is given without the shift, as every
    // traversal but the cull sees it.
    bool computeWorldToLocalMatrix(osg::Matrix&, osg::NodeVisitor*) const override { return true; }

private:
    // The shift in local units (pixels of the screen group) for a cull
    // traversal whose model view before this transform is modelView.
    osg::Vec2d shiftFor(const osg::Matrix& modelView, osg::NodeVisitor* nv) const
    {
        osg::CullStack* cs = nv ? nv->asCullStack() : nullptr;
        if (!cs || !cs->getViewport() || !cs->getProjectionMatrix() || getNumChildren() == 0)
            return osg::Vec2d();
        osg::BoundingBox box;
        for (unsigned i = 0; i < getNumChildren(); ++i) {
            if (const osg::Geode* geode = getChild(i)->asGeode())
                box.expandBy(geode->getBoundingBox());
            else
                box.expandBy(getChild(i)->getBound());
        }
        if (!box.valid())
            return osg::Vec2d();
        const osg::Viewport* vp = cs->getViewport();
        const osg::Matrix toWindow = modelView * *cs->getProjectionMatrix() * vp->computeWindowMatrix();
        // The origin must be in front of the eye and inside the viewport.
        const osg::Vec4d clip = osg::Vec4d(0, 0, 0, 1) * modelView * *cs->getProjectionMatrix();
        // At or behind the eye the division by w has no meaning or puts the point on the wrong
        // side of the screen.
        if (clip.w() <= 0.0)
            return osg::Vec2d();
        const osg::Vec3d origin = osg::Vec3d(0, 0, 0) * toWindow;
        const double left = vp->x(), right = vp->x() + vp->width();
        const double bottom = vp->y(), top = vp->y() + vp->height();
        // Content whose origin has left the viewport leaves with it. Shifting it as well would
        // pile up the content of places out of view along the edges.
        if (origin.x() < left || origin.x() > right || origin.y() < bottom || origin.y() > top)
            return osg::Vec2d();
        // Window pixels per local unit along the screen's axes.
        const double perX = (osg::Vec3d(1, 0, 0) * toWindow - origin).length();
        const double perY = (osg::Vec3d(0, 1, 0) * toWindow - origin).length();
        if (perX <= 0.0 || perY <= 0.0)
            return osg::Vec2d();
        // Works on one axis, in pixels. With margin 10 and a viewport from 0 to 800, a box from
        // 750 to 850 moves by -60. The low edge is tested last and wins when the box does not fit:
        // -50 to 900 first gets -110, then 60. Rounding keeps the move to whole pixels.
        const auto along = [this](double lo, double hi, double from, double to) {
            double d = 0.0;
            if (hi + d > to - _margin)
                d = (to - _margin) - hi;
            if (lo + d < from + _margin)
                d = (from + _margin) - lo;
            return std::round(d);
        };
        const double dx = along(origin.x() + box.xMin() * perX, origin.x() + box.xMax() * perX, left, right);
        const double dy = along(origin.y() + box.yMin() * perY, origin.y() + box.yMax() * perY, bottom, top);
        return osg::Vec2d(dx / perX, dy / perY);
    }

    float _margin;
};

} // namespace

osg::Transform* makeKeepInViewGroup(float margin)
{
    return new KeepInViewTransform(margin);
}

namespace {

// A screen-facing, screen-scaled group that finds the view's rotation
// without a full matrix decomposition: the cull of every place passes
// through one, and for the rigid model views of places the rotation is the
// model view's normalised 3 x 3 part. Other model views (mirrored, sheared
// or scaled unevenly) and other settings take the general path.
class ScreenTransform : public osg::AutoTransform
{
public:
    ScreenTransform() = default;
    ScreenTransform(const ScreenTransform& rhs, const osg::CopyOp& copyop) : osg::AutoTransform(rhs, copyop) {}

    // Both functions must name this class, or copies would be plain AutoTransforms and lose the
    // short path.
    osg::Object* cloneType() const override { return new ScreenTransform(); }
    osg::Object* clone(const osg::CopyOp& copyop) const override { return new ScreenTransform(*this, copyop); }

    bool computeLocalToWorldMatrix(osg::Matrix& matrix, osg::NodeVisitor* nv) const override
    {
        osg::Matrixd local;
        if (!screenMatrix(nv, local))
            return osg::AutoTransform::computeLocalToWorldMatrix(matrix, nv);
        matrix.preMult(local);
        return true;
    }

private:
    bool screenMatrix(const osg::NodeVisitor* nv, osg::Matrixd& out) const
    {
        const osg::CullStack* cs = nv ? nv->asCullStack() : nullptr;
        // The short path covers one combination of settings: rotating and scaling to the screen,
        // relative to the parent, with no limits on the scale. A group with a minimum or maximum
        // scale goes to the base class.
        if (!cs || !cs->getModelViewMatrix() || _autoRotateMode != ROTATE_TO_SCREEN || !_autoScaleToScreen ||
            getReferenceFrame() != RELATIVE_RF || _minimumScale > 0.0 || _maximumScale < DBL_MAX)
            return false;
        const osg::Matrixd& mv = *cs->getModelViewMatrix();
        osg::Vec3d row[3];
        for (int r = 0; r < 3; ++r)
            row[r].set(mv(r, 0), mv(r, 1), mv(r, 2));
        const double k = row[0].length();
        if (!(k > 0.0))
            return false;
        const double tolerance = 1e-9 * k * k;
        for (int r = 0; r < 3; ++r) {
            // Three rows of equal length, each at right angles to the next, make a rotation times
            // one scale. The index modulo 3 pairs rows 0 and 1, 1 and 2, 2 and 0. The tolerance
            // grows with k squared, as the products do.
            if (std::abs(row[r] * row[r] - k * k) > tolerance || std::abs(row[r] * row[(r + 1) % 3]) > tolerance)
                return false;
        }
        // The triple product is negative for a mirrored matrix, which passes the test above but is
        // no rotation.
        if ((row[0] ^ row[1]) * row[2] <= 0.0)
            return false;
        const float pixel = cs->pixelSize(_position, 0.48f);
        // Zero cannot be inverted for the scale below; a pixel size of 4, for instance, gives a
        // scale of 0.25.
        if (pixel == 0.0f)
            return false;
        const double size = 1.0 / pixel;
        // The inverse of the view's rotation: the transposed normalised rows.
        osg::Matrixd unrotate;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                unrotate(r, c) = row[c][r] / k;
        _rotation = unrotate.getRotate();
        _scale.set(size, size, size);
        out = unrotate;
        // OSG multiplies row vectors from the left, so a point meets the steps as pivot, scale,
        // rotation, position. Each preMult call puts its step before the earlier ones, so the
        // order of these lines matters.
        out.postMultTranslate(_position);
        out.preMultScale(_scale);
        out.preMultTranslate(-_pivotPoint);
        return true;
    }
};

} // namespace

osg::AutoTransform* makeScreenGroup()
{
    osg::ref_ptr<osg::AutoTransform> at = new ScreenTransform();
    at->setAutoRotateMode(osg::AutoTransform::ROTATE_TO_SCREEN);
    at->setAutoScaleToScreen(true);
    return at.release();
}

namespace {

// Sweeps out entries whose objects are gone; the caller holds the map's mutex. Running only at the
// threshold, then setting it to twice what is left, keeps the cost per insertion small: 100
// survivors put the next sweep at 200 entries. References to surviving entries stay valid, as
// std::map does not move them.
template <typename Map>
void dropReleased(Map& map, size_t& threshold)
{
    if (map.size() < threshold)
        return;
    for (auto i = map.begin(); i != map.end();) {
        if (i->second.released())
            i = map.erase(i);
        else
            ++i;
    }
    threshold = std::max<size_t>(64, map.size() * 2);
}

// One state set per look of screen-facing markers, kept while markers hold it.
struct MarkerLook
{
    bool onTop;
    bool declutter;
    float priority;
    // A field added to the look must be compared here as well, or markers that differ in it would
    // share one state set.
    bool operator<(const MarkerLook& o) const
    {
        if (onTop != o.onTop)
            return onTop < o.onTop;
        if (declutter != o.declutter)
            return declutter < o.declutter;
        return priority < o.priority;
    }
};

struct MarkerEntry
{
    osg::observer_ptr<osg::StateSet> state;
    bool released() const { return !state.valid(); }
};

std::mutex s_markerMutex;
std::map<MarkerLook, MarkerEntry> s_markerStates;

} // namespace

void applyMarkerDepth(osg::StateSet* state, bool onTop)
{
    if (onTop) {
        state->setAttributeAndModes(new osg::Depth(osg::Depth::ALWAYS, 0, 1, false));
        state->setRenderBinDetails(100, "DepthSortedBin");
    } else {
        // Screen-facing: the ground a marker stands on would cut it in half.
        state->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF);
    }
}

// The state set is shared by the markers of one look, so it must not be changed through one
// marker's content; a different look means another call.
void applyMarkerState(osg::Group* content, bool onTop, bool declutter, float priority)
{
    if (!content)
        return;
    // The eye below the plane through the point, across the local vertical
    // (the globe's far side); the same for every marker in its own frame
    // (the point's, above the screen group, whose own frame faces the eye).
    static const osg::ref_ptr<osg::ClusterCullingCallback> s_horizon =
        new osg::ClusterCullingCallback(osg::Vec3(0, 0, 0), osg::Vec3(0, 0, 1), 0.0f);
    // A marker on top stays visible beyond the horizon, so it gets no test; passing null also
    // removes the callback set by an earlier call.
    content->setCullCallback(onTop ? nullptr : s_horizon.get());

    static size_t threshold = 64;
    std::lock_guard<std::mutex> lock(s_markerMutex);
    MarkerEntry& entry = s_markerStates[MarkerLook{onTop, declutter, priority}];
    osg::ref_ptr<osg::StateSet> state;
    if (!entry.state.lock(state)) {
        state = new osg::StateSet();
        applyMarkerDepth(state.get(), onTop);
        if (declutter)
            DeclutterBin::activate(state.get(), priority, DeclutterBin::EACH_TRANSFORM);
        entry.state = state.get();
        // Must come after entry.state is set: until then this entry counts as released, and the
        // sweep could erase it while the reference is still in use.
        dropReleased(s_markerStates, threshold);
    }
    content->setStateSet(state.get());
}

// One yes among the text and icon symbols outweighs a no from the other, and silence from both
// means yes. Text with no and an icon with yes gives true; text with no alone gives false.
bool wantsDeclutter(const Style& style)
{
    bool anySaid = false, anyYes = false;
    const TextSymbol* text = style.get<TextSymbol>();
    if (text && text->declutter().isSet()) {
        anySaid = true;
        anyYes = anyYes || text->declutter().get();
    }
    const IconSymbol* icon = style.get<IconSymbol>();
    if (icon && icon->declutter().isSet()) {
        anySaid = true;
        anyYes = anyYes || icon->declutter().get();
    }
    return anySaid ? anyYes : true;
}

float declutterPriority(const Style& style)
{
    const TextSymbol* text = style.get<TextSymbol>();
    if (text && text->priority().isSet())
        return float(text->priority()->eval());
    return 0.0f;
}

// Takes file paths only: one with "://" in it is refused. A relative path is first joined to the
// folder of the referrer, then looked up by findIconFile(). Null means no icon symbol or URL, no
// such file or one that cannot be read.
osg::Image* loadIconImage(const Style& style)
{
    const IconSymbol* icon = style.get<IconSymbol>();
    if (!icon || !icon->url().isSet())
        return nullptr;
    std::string path = icon->url()->eval();
    if (path.empty() || path.find("://") != std::string::npos)
        return nullptr;
    const std::string& referrer = icon->url()->uriContext().referrer();
    if (!osgDB::isAbsolutePath(path) && !referrer.empty())
        path = osgDB::concatPaths(osgDB::getFilePath(referrer), path);
    path = findIconFile(path);
    if (path.empty())
        return nullptr;
    return readIconFile(path);
}

namespace {

// Decoded icons by path, with the file's size and time of change when it
// was read; kept only while something else holds the image.
struct IconEntry
{
    osg::observer_ptr<osg::Image> image;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type changed;
    bool released() const { return !image.valid(); }
};

std::mutex s_iconMutex;
std::map<std::string, IconEntry> s_icons;

// The texture state of an icon image, one per image, shared by its quads.
struct IconState
{
    osg::observer_ptr<osg::Image> image;
    osg::observer_ptr<osg::StateSet> state;
    bool released() const { return !image.valid(); }
};

// The shader source below spells out both names, so the three constants have to change together.
const char* const kIconFunction = "oe_annotation_icon";
const char* const kIconSampler = "oe_annotation_icon_tex";
const char* const kIconSource = "uniform sampler2D oe_annotation_icon_tex;\n"
                                "void oe_annotation_icon(inout vec4 color)\n"
                                "{\n"
                                "    color *= texture2D(oe_annotation_icon_tex, oe_layer_tilec.xy);\n"
                                "}\n";

// Taken while s_quadMutex is held, since sharedIconQuad() calls iconState(). Locking the two in
// the opposite order elsewhere would allow a deadlock.
std::mutex s_stateMutex;
std::map<const osg::Image*, IconState> s_iconStates;

osg::StateSet* iconState(osg::Image* image)
{
    static size_t threshold = 64;
    std::lock_guard<std::mutex> lock(s_stateMutex);
    IconState& entry = s_iconStates[image];
    osg::ref_ptr<osg::StateSet> state;
    // The key is a bare address, which a new image can get after the old one is deleted. The
    // observer is null by then, so comparing it with the image tells a stale entry from a live
    // one.
    if (entry.image.get() == image && entry.state.lock(state))
        return state.release();
    state = new osg::StateSet();
    osg::ref_ptr<osg::Texture2D> tex = new osg::Texture2D(image);
    tex->setResizeNonPowerOfTwoHint(false);
    state->setTextureAttributeAndModes(0, tex.get());
    // Under a scene whose shaders compose (a highlight or picking function
    // on its root) the fixed-function texturing is gone: the icon samples
    // its texture itself, or it would draw as a square of its quad colour.
    VirtualProgram* vp = VirtualProgram::getOrCreate(state.get());
    vp->setFunction(kIconFunction, kIconSource, VirtualProgram::LOCATION_FRAGMENT_COLORING);
    state->addUniform(new osg::Uniform(kIconSampler, 0));
    entry.image = image;
    entry.state = state.get();
    dropReleased(s_iconStates, threshold);
    return state.release();
}

// The quads of icons by image and scale: every icon of one image and size is
// the same drawable (one set of buffers) under each of its places.
struct IconQuad
{
    osg::observer_ptr<osg::Image> image;
    osg::observer_ptr<osg::Drawable> quad;
    osg::Vec2i size;
    bool released() const { return !image.valid() || !quad.valid(); }
};

std::mutex s_quadMutex;
std::map<std::pair<const osg::Image*, float>, IconQuad> s_iconQuads;

osg::Drawable* sharedIconQuad(osg::Image* image, float scale)
{
    static size_t threshold = 64;
    std::lock_guard<std::mutex> lock(s_quadMutex);
    IconQuad& entry = s_iconQuads[std::make_pair(image, scale)];
    osg::ref_ptr<osg::Drawable> quad;
    // A quad is built from the image's size, so an image resized in place needs a new one; places
    // that hold the old quad keep it.
    if (entry.image.get() == image && entry.quad.lock(quad) && entry.size == osg::Vec2i(image->s(), image->t()))
        return quad.release();
    const float w = float(image->s()) * scale;
    const float h = float(image->t()) * scale;
    // Centred on the origin: an image of 32 by 32 at scale 0.5 runs from -8 to 8 on both axes.
    osg::ref_ptr<osg::Geometry> geom =
        osg::createTexturedQuadGeometry(osg::Vec3(-w / 2, -h / 2, 0), osg::Vec3(w, 0, 0), osg::Vec3(0, h, 0));
    osg::ref_ptr<osg::Vec4Array> colors = new osg::Vec4Array(1);
    (*colors)[0].set(1, 1, 1, 1);
    geom->setColorArray(colors.get(), osg::Array::BIND_OVERALL);
    // Every quad of the image draws with one texture and state set.
    geom->setStateSet(iconState(image));
    entry.image = image;
    entry.quad = geom.get();
    entry.size.set(image->s(), image->t());
    dropReleased(s_iconQuads, threshold);
    return geom.release();
}

} // namespace

// The cache goes by path alone, so options count only when the file is decoded. A file that cannot
// be read gives null and leaves no image in the entry, so the next call tries again.
osg::Image* readIconFile(const std::string& path, const osgDB::Options* options)
{
    std::error_code error;
    const std::filesystem::path file(path);
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error)
        return nullptr;
    // Size and time are taken before decoding. If the file changes in between, the entry holds the
    // older values, and the next call sees the difference and reads again.
    const std::filesystem::file_time_type changed = std::filesystem::last_write_time(file, error);
    if (error)
        return nullptr;
    static size_t threshold = 64;
    std::lock_guard<std::mutex> lock(s_iconMutex);
    IconEntry& entry = s_icons[path];
    osg::ref_ptr<osg::Image> image;
    if (entry.image.lock(image) && entry.size == size && entry.changed == changed)
        return image.release();
    image = osgDB::readImageFile(path, options);
    entry.image = image.get();
    entry.size = size;
    entry.changed = changed;
    dropReleased(s_icons, threshold);
    return image.release();
}

std::string findIconFile(const std::string& path)
{
    if (path.empty() || osgDB::fileExists(path))
        return path;
    return osgDB::findDataFile(path);
}

namespace {
std::vector<osg::Vec3> toVec3(const Geometry& g)
{
    std::vector<osg::Vec3> out;
    out.reserve(g.size());
    for (const osg::Vec3d& v : g)
        out.emplace_back(v);
    return out;
}

// Adds the drawables of one geometry and calls itself for the parts of a multi-geometry, all into
// the same geode. Null parts, lines under 2 points and rings under 3 add nothing.
void drawPart(osg::Geode* geode, const Geometry* g, const Style& style)
{
    if (!g)
        return;
    switch (g->getType()) {
    case Geometry::TYPE_MULTI:
        for (const auto& part : static_cast<const MultiGeometry*>(g)->getComponents())
            drawPart(geode, part.get(), style);
        break;
    case Geometry::TYPE_POINT:
    case Geometry::TYPE_POINTSET: {
        osg::Vec4 color(1, 1, 0, 1);
        float size = 6.0f;
        if (const PointSymbol* p = style.get<PointSymbol>()) {
            if (p->fill().isSet())
                color = p->fill()->color();
            if (p->size().isSet())
                size = p->size().get();
        }
        geode->addDrawable(makePoints(toVec3(*g), color, size));
        break;
    }
    case Geometry::TYPE_LINESTRING:
        if (g->size() >= 2)
            geode->addDrawable(makeLine(toVec3(*g), false, style, osg::Vec4(1, 1, 0, 1)));
        break;
    case Geometry::TYPE_RING:
    case Geometry::TYPE_POLYGON: {
        if (g->size() < 3)
            break;
        std::vector<std::vector<osg::Vec3>> rings{toVec3(*g)};
        if (g->getType() == Geometry::TYPE_POLYGON) {
            for (const auto& hole : static_cast<const Polygon*>(g)->getHoles())
                rings.push_back(toVec3(*hole));
        }
        // A shape with neither symbol is filled in half-transparent white, so it still shows; a
        // line symbol alone gives an outline without filling.
        if (hasFill(style) || !hasLine(style))
            geode->addDrawable(makeFill(rings, fillColor(style, osg::Vec4(1, 1, 1, 0.5f))));
        if (hasLine(style)) {
            for (const auto& ring : rings)
                geode->addDrawable(makeLine(ring, true, style, osg::Vec4(1, 1, 1, 1)));
        }
        break;
    }
    default:
        break;
    }
}
} // namespace

osg::Geode* drawGeometry(const Geometry* geometry, const Style& style)
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode();
    drawPart(geode.get(), geometry, style);
    return geode.release();
}

// Keeps slot and the parent's child in step. The old node is removed while slot still holds it, so
// passing the same node again does not delete it. A null node just empties the slot.
void replaceContent(osg::Group* parent, osg::ref_ptr<osg::Node>& slot, osg::Node* node)
{
    if (!parent)
        return;
    if (slot.valid())
        parent->removeChild(slot.get());
    slot = node;
    if (slot.valid())
        parent->addChild(slot.get());
}

// Fewer than 3 segments cannot enclose an area, so 0, 1 and 2 all mean the default of 90 for a
// full turn.
unsigned segmentsFor(unsigned asked)
{
    return asked >= 3 ? asked : 90u;
}

// Lays points along an ellipse around the origin, with rotation in radians. A full turn or a pie
// gives a polygon, any other arc an open line.
osg::ref_ptr<Geometry> arcGeometry(double eastRadius, double northRadius, double rotation, const Angle& arcStart,
                                   const Angle& arcEnd, bool pie, unsigned numSegments)
{
    double a0 = arcStart.as(Units::RADIANS);
    double a1 = arcEnd.as(Units::RADIANS);
    // An arc may pass through north: 350 to 10 degrees becomes 350 to 370, a sweep of 20.
    if (a1 < a0)
        a1 += 2.0 * osg::PI;
    const bool full = a1 - a0 >= 2.0 * osg::PI - 1e-9;
    if (full)
        a1 = a0 + 2.0 * osg::PI;
    // The number asked for applies to a whole turn: at 90, a quarter turn gets 22.5 rounded up to
    // 23, and a short arc gets at least 2.
    const unsigned segments = std::max(2u, unsigned(std::ceil(segmentsFor(numSegments) * (a1 - a0) / (2.0 * osg::PI))));

    osg::ref_ptr<Geometry> geom;
    if (full || pie)
        geom = new Polygon();
    else
        geom = new LineString();
    if (pie && !full)
        geom->push_back(osg::Vec3d(0, 0, 0));
    const double cr = std::cos(rotation), sr = std::sin(rotation);
    // A polygon closes itself, so a full turn leaves out the last point, which would repeat the
    // first; a partial arc needs both its ends.
    const unsigned count = full ? segments : segments + 1;
    for (unsigned i = 0; i < count; ++i) {
        const double a = a0 + (a1 - a0) * double(i) / double(segments);
        // Angles run clockwise from north, hence sine for east and cosine for north: 90 degrees
        // gives (eastRadius, 0).
        const double x = eastRadius * std::sin(a);
        const double y = northRadius * std::cos(a);
        // Clockwise by the rotation.
        geom->push_back(osg::Vec3d(x * cr + y * sr, -x * sr + y * cr, 0.0));
    }
    return geom;
}

// The defaults of 0, 360 and no pie are left out unless the key is already there; then it is
// updated, or the old value would be read again.
void writeArc(Config& element, const Angle& arcStart, const Angle& arcEnd, bool pie)
{
    if (element.hasChild("arc_start") || arcStart.as(Units::DEGREES) != 0.0)
        element.set(measureConfig("arc_start", arcStart.getValue(), arcStart.getUnits()));
    if (element.hasChild("arc_end") || arcEnd.as(Units::DEGREES) != 360.0)
        element.set(measureConfig("arc_end", arcEnd.getValue(), arcEnd.getUnits()));
    if (element.hasChild("pie") || pie)
        element.set("pie", pie);
}

// PROTECTED keeps a parent's override from turning lighting back on. The transparent bin is drawn
// after opaque geometry and sorted by depth, which blending relies on.
void applyAnnotationState(osg::Node* node)
{
    osg::StateSet* ss = node->getOrCreateStateSet();
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF | osg::StateAttribute::PROTECTED);
    ss->setMode(GL_BLEND, osg::StateAttribute::ON);
    ss->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    ss->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
}

} // namespace detail
} // namespace Annotation
} // namespace osgEarth
