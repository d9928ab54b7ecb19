/*
 * Measures the length of a clicked path and labels it along the way. The outline is the only
 * record of the path used here, so its vertices must be up to date before the length is told.
 * Pointer moves replace the latest label in _labelGroup, while clicks add one, so the finished
 * stretches keep theirs.
 */
#include "MeasureDistanceTool.h"

#include <osgEarthSymbology/AltitudeSymbol>
#include <osgEarthSymbology/Geometry>
#include <osgEarthSymbology/LineSymbol>
#include <osgEarthSymbology/RenderSymbol>

using namespace osgEarth;
using namespace osgEarth::Symbology;

MeasureDistanceTool::MeasureDistanceTool(osg::Group* group, MapNode* mapNode) : GlobeMeasureToolFor(group, mapNode)
{
    if (mapNode) {
        rebuild();
    }
}

void MeasureDistanceTool::rebuild()
{
    dropOutline();
    osg::ref_ptr<MapNode> mapNode;
    if (!_mapNode.lock(mapNode)) {
        return;
    }
    if (_labelGroup.valid()) {
        // Counts down because each removeChild shortens the parent list. Asking the group for its
        // parents also works when it hangs under a different map node than the current one.
        for (unsigned i = _labelGroup->getNumParents(); i > 0; --i) {
            _labelGroup->getParent(i - 1)->removeChild(_labelGroup.get());
        }
    }
    buildOutline(
        new LineString(),
        outlineStyle(Color::Yellow, 3.0f, 12, AltitudeSymbol::CLAMP_TO_TERRAIN, AltitudeSymbol::TECHNIQUE_SCENE, true),
        true, true);
    _labelGroup = new osg::Group;
    mapNode->addChild(_labelGroup.get());
}

void MeasureDistanceTool::clear()
{
    if (Geometry* g = outline()) {
        g->clear();
    }
    dirtyOutline();
    _lastPointTemporary = false;
    _gotFirstLocation = false;
    if (_labelGroup.valid()) {
        _labelGroup->removeChildren(0, _labelGroup->getNumChildren());
    }
}

void MeasureDistanceTool::commit(const GeoPoint& point, osgGA::GUIActionAdapter& aa)
{
    const osg::Vec3d v(point.x(), point.y(), 0.0);
    // The first click has no length yet, so it returns before any label is made or listener told.
    if (!_gotFirstLocation) {
        startMeasurement();
        appendVertex(v);
        dirtyOutline();
        return;
    }
    commitVertex(v);
    endIfDone();
    fireDistanceChanged(point, false);
    aa.requestRedraw();
}

void MeasureDistanceTool::follow(const GeoPoint& point, osgGA::GUIActionAdapter& aa)
{
    followVertex(osg::Vec3d(point.x(), point.y(), 0.0));
    fireDistanceChanged(point, true);
    aa.requestRedraw();
}

// Tells the length without touching the labels. Unlike the stored length, it is taken after
// conversion to longitude and latitude, which matters on a projected map.
void MeasureDistanceTool::reportLength()
{
    double length = 0.0;
    tellLength(length);
}

bool MeasureDistanceTool::tellLength(double& length)
{
    osg::ref_ptr<MapNode> mapNode;
    const Geometry* g = outline();
    if (!g || !_mapNode.lock(mapNode)) {
        return false;
    }
    length = pathLength(g->asVector(), mapNode->getMapSRS(), _geoInterpolation, true);
    _eventHandlers.tell(this, length);
    return true;
}

void MeasureDistanceTool::fireDistanceChanged(const GeoPoint& point, bool temporary)
{
    double length = 0.0;
    if (!tellLength(length)) {
        return;
    }
    // _label is the latest label, whether a click or a move made it. After clear it is no longer
    // in the group, and removeChild then changes nothing.
    if (temporary && _label.valid()) {
        _labelGroup->removeChild(_label.get());
    }
    _label = resultLabel(point, lengthText("Distance: ", length), labelStyle(1));
    _labelGroup->addChild(_label.get());
}
