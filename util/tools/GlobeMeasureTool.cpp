/*
 * Turns mouse events into picked map points and keeps the outline, label and length of a
 * measurement on the globe. handle passes a clean click to commit and a mouse move to follow;
 * commitVertex and followVertex then edit the outline, whose last vertex may be a temporary one
 * trailing the mouse. _gotFirstLocation tells that a measurement is running, and _finished that
 * the next endIfDone should close it. The map node is held weakly and locked for each use, so work
 * that needs it is skipped once it is gone.
 */
#include "GlobeMeasureTool.h"
#include "FeatureNodeStruct.h"
#include "MeasureToolbar.h"
#include "ZRStringUtil.h"

#include <cmath>
#include <osgEarth/GeoMath>
#include <osgEarth/Registry>
#include <osgEarth/Terrain>
#include <osgEarthSymbology/AltitudeSymbol>
#include <osgEarthSymbology/LineSymbol>
#include <osgEarthSymbology/RenderSymbol>
#include <osgEarthSymbology/TextSymbol>

using namespace osgEarth;
using namespace osgEarth::Symbology;

GlobeMeasureTool::GlobeMeasureTool(osg::Group* group, MapNode* mapNode) : _root(group), _mapNode(mapNode) {}

GlobeMeasureTool::~GlobeMeasureTool()
{
    // The map node holds its own reference to the outline, which would stay on the globe after the
    // tool is gone.
    dropOutline();
}

// Nearly all events are passed on by returning false, so the camera keeps working while measuring;
// only the double click that ends a measurement is consumed.
bool GlobeMeasureTool::handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa)
{
    if (ea.getHandled()) {
        return false;
    }
    const auto type = ea.getEventType();
    if (type == osgGA::GUIEventAdapter::PUSH && ea.getButton() == _mouseButton) {
        _mouseDown = true;
        _mouseDownX = ea.getX();
        _mouseDownY = ea.getY();
        return false;
    }
    if (type == osgGA::GUIEventAdapter::RELEASE && ea.getButton() == _mouseButton) {
        _mouseDown = false;
        // Only a release on the spot of the press counts as a click. After a camera drag the two
        // positions differ and no point is set.
        if (std::fabs(_mouseDownX - ea.getX()) <= 1e-6 && std::fabs(_mouseDownY - ea.getY()) <= 1e-6) {
            GeoPoint p;
            if (pickPoint(aa, ea.getX(), ea.getY(), true, p)) {
                commit(p, aa);
            }
        }
        return false;
    }
    if (type == osgGA::GUIEventAdapter::DOUBLECLICK && doubleClickButton() != 0 &&
        ea.getButton() == doubleClickButton()) {
        if (_gotFirstLocation) {
            // Only the flag is set here; _gotFirstLocation stays true until endIfDone acts on it.
            _finished = true;
            aa.requestRedraw();
            return true;
        }
        return false;
    }
    if (type == osgGA::GUIEventAdapter::RELEASE && ea.getButton() == osgGA::GUIEventAdapter::RIGHT_MOUSE_BUTTON) {
        // The release goes on to the camera, which saw the press: taken here,
        // the camera would hold the button down, keep drawing and throw the
        // view away at the next click.
        MeasureToolbar::isMeasureCancel = true;
        return false;
    }
    // Before the first point there is nothing to stretch, so plain mouse moves cost no terrain
    // pick.
    if ((type == osgGA::GUIEventAdapter::MOVE || type == osgGA::GUIEventAdapter::DRAG) && _gotFirstLocation) {
        GeoPoint p;
        if (pickPoint(aa, ea.getX(), ea.getY(), followOnScene(), p)) {
            follow(p, aa);
        }
        return false;
    }
    return false;
}

// Finds the terrain point under the mouse and converts it to the map's reference system; onScene
// then replaces it with the result of getHeightGeoPoint. On failure "out" is left untouched, so
// callers must check the return value.
bool GlobeMeasureTool::pickPoint(osgGA::GUIActionAdapter& aa, float x, float y, bool onScene, GeoPoint& out)
{
    osg::ref_ptr<MapNode> mapNode;
    auto* view = dynamic_cast<osgViewer::View*>(&aa);
    if (!_mapNode.lock(mapNode) || !view || !mapNode->getTerrain()) {
        return false;
    }
    osg::Vec3d world;
    if (!mapNode->getTerrain()->getWorldCoordsUnderMouse(view, x, y, world)) {
        return false;
    }
    GeoPoint p;
    if (!p.fromWorld(mapNode->getMapSRS(), world)) {
        return false;
    }
    out = onScene ? FeatureNodeStruct::getHeightGeoPoint(p, mapNode.get()) : p;
    return true;
}

bool GlobeMeasureTool::getLocationAt(osgViewer::View* view, double x, double y, double& lon, double& lat, double& third)
{
    osg::ref_ptr<MapNode> mapNode;
    if (!_mapNode.lock(mapNode) || !view) {
        return false;
    }
    osgUtil::LineSegmentIntersector::Intersections hits;
    if (!view->computeIntersections(static_cast<float>(x), static_cast<float>(y), hits, _intersectionMask)) {
        return false;
    }
    GeoPoint p;
    // The intersections are sorted along the ray, so the first is the nearest to the eye. The
    // results are the map's own x and y, which are degrees only on a geographic map; the third
    // value is always 0.
    p.fromWorld(mapNode->getMapSRS(), hits.begin()->getWorldIntersectPoint());
    lon = p.x();
    lat = p.y();
    third = 0.0;
    return true;
}

void GlobeMeasureTool::setGeoInterpolation(GeoInterpolation interpolation)
{
    if (interpolation == _geoInterpolation) {
        return;
    }
    _geoInterpolation = interpolation;
    if (_feature.valid()) {
        _feature->geoInterp() = interpolation;
    }
    // The curve between the same points changes shape and length with the interpolation, so both
    // the drawing and the reported value are renewed.
    dirtyOutline();
    reportLength();
}

void GlobeMeasureTool::setIsPath(bool path)
{
    // Setting the current mode again keeps the running measurement; a real change discards it and
    // waits for a new first click.
    if (path == _isPath) {
        return;
    }
    _isPath = path;
    _finished = true;
    clear();
    _gotFirstLocation = false;
}

void GlobeMeasureTool::setLineStyle(const Style& style)
{
    if (_feature.valid()) {
        _feature->style() = style;
        dirtyOutline();
    }
}

const Style& GlobeMeasureTool::getLineStyle() const
{
    // A reference is returned, so the empty style has to outlive the call.
    static const Style none;
    return _feature.valid() && _feature->style().isSet() ? _feature->style().get() : none;
}

void GlobeMeasureTool::setMapNode(MapNode* mapNode)
{
    if (mapNode == _mapNode.get()) {
        return;
    }
    // dropOutline goes by _outlineParent, so the outline leaves the node it was added to; rebuild
    // runs once the new map node is in place.
    dropOutline();
    _mapNode = mapNode;
    rebuild();
}

MapNode* GlobeMeasureTool::getMapNode()
{
    return _mapNode.get();
}

Geometry* GlobeMeasureTool::outline() const
{
    return _feature.valid() ? _feature->getGeometry() : nullptr;
}

void GlobeMeasureTool::startMeasurement()
{
    _finished = false;
    clear();
    // Raised after clear(), because clearPath sets this flag back to false.
    _gotFirstLocation = true;
}

// Leaves the temporary flag alone and does not redraw, so the caller has to call dirtyOutline
// afterwards.
void GlobeMeasureTool::appendVertex(const osg::Vec3d& v)
{
    if (Geometry* g = outline()) {
        g->push_back(v);
    }
}

// Fixes a point, taking over the vertex that trails the mouse if there is one. Click A gives [A],
// moves give [A, m] and then [A, n], and click B turns that into [A, B] instead of adding a third
// vertex. The next move appends a new temporary one.
void GlobeMeasureTool::commitVertex(const osg::Vec3d& v)
{
    Geometry* g = outline();
    if (!g) {
        return;
    }
    if (_lastPointTemporary && !g->empty()) {
        g->back() = v;
        _lastPointTemporary = false;
    } else {
        g->push_back(v);
    }
    dirtyOutline();
}

void GlobeMeasureTool::followVertex(const osg::Vec3d& v)
{
    Geometry* g = outline();
    if (!g) {
        return;
    }
    if (_lastPointTemporary && !g->empty()) {
        g->back() = v;
    } else {
        g->push_back(v);
        _lastPointTemporary = true;
    }
    dirtyOutline();
}

// A path runs on until _finished is set, while a measurement that is not a path ends at the first
// call. With the flag down, handle stops following the mouse.
void GlobeMeasureTool::endIfDone()
{
    if (_finished || !_isPath) {
        _gotFirstLocation = false;
    }
}

void GlobeMeasureTool::dirtyOutline()
{
    if (_featureNode.valid()) {
        _featureNode->dirty();
    }
}

// clamping and technique are cast straight to the AltitudeSymbol enums, so they must be values of
// those. The tessellation splits each edge into pieces, which lets a long one follow the curve of
// the globe.
Style GlobeMeasureTool::outlineStyle(const Color& colour, float width, unsigned tessellation, int clamping,
                                     int technique, bool depthOffset)
{
    Style style;
    LineSymbol* line = style.getOrCreate<LineSymbol>();
    line->stroke()->color() = colour;
    line->stroke()->width() = width;
    line->tessellation() = tessellation;
    AltitudeSymbol* alt = style.getOrCreate<AltitudeSymbol>();
    alt->clamping() = static_cast<AltitudeSymbol::Clamping>(clamping);
    alt->technique() = static_cast<AltitudeSymbol::Technique>(technique);
    RenderSymbol* render = style.getOrCreate<RenderSymbol>();
    render->lighting() = false;
    if (depthOffset) {
        render->depthOffset()->enabled() = true;
        // The offset keeps a line lying on the terrain from flickering through it.
        render->depthOffset()->automatic() = true;
    }
    return style;
}

Style GlobeMeasureTool::labelStyle(int clamping)
{
    Style style;
    TextSymbol* text = style.getOrCreate<TextSymbol>();
    text->fill()->color() = Color(1, 0, 0, 1);
    // With decluttering on, the result could vanish whenever it overlaps another label.
    text->declutter() = false;
    style.getOrCreate<AltitudeSymbol>()->clamping() = static_cast<AltitudeSymbol::Clamping>(clamping);
    style.getOrCreate<RenderSymbol>()->lighting() = false;
    return style;
}

void GlobeMeasureTool::replaceLabel(const GeoPoint& at, const QString& text, int clamping)
{
    // The old label must go first: once _label is overwritten, nothing here could take the old one
    // off the map.
    removeLabel();
    _label = resultLabel(at, text, labelStyle(clamping));
    osg::ref_ptr<MapNode> mapNode;
    if (_mapNode.lock(mapNode)) {
        mapNode->addChild(_label.get());
    }
}

// Returns a new node that nobody holds yet; the caller must put it in a ref_ptr.
Annotation::PlaceNode* GlobeMeasureTool::resultLabel(const GeoPoint& at, const QString& text, const Style& style)
{
    auto* label = new Annotation::PlaceNode(at, text.toStdString(), style, nullptr, true);
    label->setKeepInView(true);
    return label;
}

void GlobeMeasureTool::removeLabel()
{
    osg::ref_ptr<MapNode> mapNode;
    if (_label.valid() && _mapNode.lock(mapNode)) {
        // _label itself is kept. Removing it twice does no harm, since removeChild ignores a node
        // that is not a child.
        mapNode->removeChild(_label.get());
    }
}

// Puts a new outline on the map without taking an earlier one off, so dropOutline has to run
// before a second call. When the map node is gone, nothing is built.
void GlobeMeasureTool::buildOutline(Geometry* geometry, const Style& style, bool lightingOff, bool setInterpolation)
{
    osg::ref_ptr<MapNode> mapNode;
    if (!_mapNode.lock(mapNode)) {
        return;
    }
    _feature = new Features::Feature(geometry, mapNode->getMapSRS(), style);
    if (setInterpolation) {
        _feature->geoInterp() = _geoInterpolation;
    }
    // The style sits on the feature, where setLineStyle changes it, so the node gets an empty one.
    _featureNode = new Annotation::FeatureNode(mapNode.get(), _feature.get(), Style());
    if (lightingOff) {
        _featureNode->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    }
    mapNode->addChild(_featureNode.get());
    // Remembered separately because _mapNode may point elsewhere by the time the outline is
    // removed.
    _outlineParent = mapNode.get();
}

void GlobeMeasureTool::dropOutline()
{
    osg::ref_ptr<MapNode> parent;
    if (_featureNode.valid() && _outlineParent.lock(parent)) {
        parent->removeChild(_featureNode.get());
    }
    // Only the node is released; _feature stays, and outline() still returns its geometry.
    _featureNode = nullptr;
}

double GlobeMeasureTool::storedLength()
{
    const Geometry* g = outline();
    osg::ref_ptr<MapNode> mapNode;
    if (!g || !_mapNode.lock(mapNode)) {
        // -1 means that there is no outline or map, as opposed to 0 for an outline with fewer than
        // two points.
        return -1.0;
    }
    return pathLength(g->asVector(), mapNode->getMapSRS(), _geoInterpolation, false);
}

QList<GeoPoint> GlobeMeasureTool::toGeodetic(const QList<GeoPoint>& points)
{
    QList<GeoPoint> out;
    const SpatialReference* geo = Registry::instance()->getGlobalGeodeticProfile()->getSRS();
    for (const GeoPoint& p : points) {
        if (!p.getSRS() || p.getSRS()->isGeographic()) {
            out.append(p);
            continue;
        }
        osg::Vec3d ll;
        // Only x and y are transformed; the point's own z is put back unchanged and marked as
        // absolute.
        p.getSRS()->transform(osg::Vec3d(p.x(), p.y(), 0), geo, ll);
        out.append(GeoPoint(geo, ll.x(), ll.y(), p.z(), ALTMODE_ABSOLUTE));
    }
    return out;
}

// Takes the vertices by value, so converting them to degrees does not touch the outline they came
// from. Heights do not count towards the length.
double GlobeMeasureTool::pathLength(std::vector<osg::Vec3d> vertices, const SpatialReference* srs,
                                    GeoInterpolation interpolation, bool toGeodeticFirst)
{
    if (toGeodeticFirst && srs && !srs->isGeographic()) {
        const SpatialReference* geo = Registry::instance()->getGlobalGeodeticProfile()->getSRS();
        for (osg::Vec3d& v : vertices) {
            osg::Vec3d ll;
            srs->transform(osg::Vec3d(v.x(), v.y(), 0), geo, ll);
            v = ll;
        }
    }
    // The radius in metres makes the result metres. One degree along the equator gives 6378137 *
    // pi / 180, about 111319.5.
    const double r = 6378137.0;
    if (interpolation == GEOINTERP_RHUMB_LINE) {
        return GeoMath::rhumbDistance(vertices, r);
    }
    if (interpolation != GEOINTERP_GREAT_CIRCLE) {
        return 0.0;
    }
    double length = 0.0;
    for (size_t i = 1; i < vertices.size(); ++i) {
        // Vertices hold longitude in x and latitude in y, in degrees, while distance wants
        // latitude first and radians. Starting at 1, the loop gives 0 for an empty or single-point
        // path.
        length +=
            GeoMath::distance(osg::DegreesToRadians(vertices[i - 1].y()), osg::DegreesToRadians(vertices[i - 1].x()),
                              osg::DegreesToRadians(vertices[i].y()), osg::DegreesToRadians(vertices[i].x()), r);
    }
    return length;
}

QString GlobeMeasureTool::lengthText(const QString& prefix, double metres)
{
    if (metres < 1000.0) {
        return ZRStringUtil::getMainTranslate(prefix) + QString::number(metres, 'g', 6) +
               ZRStringUtil::getMainTranslate(" m");
    }
    return ZRStringUtil::getMainTranslate(prefix) + QString::number(metres / 1000.0, 'g', 6) +
           ZRStringUtil::getMainTranslate(" km");
}

// Empties the measurement but keeps the feature and its node for the next one. The geometry is
// cleared before reportLength, so the report is made on an empty outline, and the label is removed
// after it, so one put up by that report goes too.
void GlobeMeasureTool::clearPath()
{
    if (osgEarth::Symbology::Geometry* g = outline()) {
        g->clear();
    }
    _points.clear();
    dirtyOutline();
    reportLength();
    _lastPointTemporary = false;
    _gotFirstLocation = false;
    removeLabel();
}
