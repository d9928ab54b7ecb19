/*
 * Turns clicks and pointer moves into a two-point line on the map and passes the finished line to
 * the profile calculator. _startValid is true while the line waits for its second click; handle()
 * switches it, and compute() reads it to tell a preview from a finished line. The map node and the
 * calculator are held as plain pointers, so they must outlive the handler.
 */
#include "DrawProfileEventHandler.h"
#include "GlobeMeasureTool.h"

#include <osgEarth/Terrain>
#include <osgEarthSymbology/AltitudeSymbol>
#include <osgEarthSymbology/Geometry>
#include <osgEarthSymbology/LineSymbol>
#include <osgEarthSymbology/RenderSymbol>
#include <osgViewer/View>

using namespace osgEarth;
using namespace osgEarth::Symbology;

DrawProfileEventHandler::DrawProfileEventHandler(MapNode* mapNode, osg::Group* root,
                                                 Util::TerrainProfileCalculator* calculator)
    : _root(root), _mapNode(mapNode), _profileCalculator(calculator)
{
    // The calculator is read at once, so it must not be null here.
    _start = calculator->getStart().vec3d();
    _end = calculator->getEnd().vec3d();
    // A calculator without a line yet has nothing to profile: asking the
    // elevation layers for it would only wait on them.
    if (calculator->getStart().isValid() && _start != _end) {
        compute();
    }
}

bool DrawProfileEventHandler::handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa)
{
    const bool press = ea.getEventType() == osgGA::GUIEventAdapter::PUSH &&
                       ea.getButton() == osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON;
    const bool move = ea.getEventType() == osgGA::GUIEventAdapter::MOVE;
    if (!press && !move) {
        return false;
    }
    auto* view = dynamic_cast<osgViewer::View*>(&aa);
    osg::Vec3d world;
    // With no terrain under the pointer, as over the sky, the line and the flag stay as they are.
    if (!view || !_mapNode || !_mapNode->getTerrain() ||
        !_mapNode->getTerrain()->getWorldCoordsUnderMouse(view, ea.getX(), ea.getY(), world)) {
        return false;
    }
    GeoPoint p;
    p.fromWorld(_mapNode->getMapSRS(), world);
    if (press) {
        if (_startValid) {
            // The flag must drop before compute(), which updates the calculator only while it is
            // false. With clicks at A and C, moves in between only redraw the line, and the second
            // click hands over A to C.
            _startValid = false;
            _end = p.vec3d();
            compute();
        } else {
            _startValid = true;
            _start = p.vec3d();
            removeFeature();
        }
        aa.requestRedraw();
    } else if (_startValid) {
        _end = p.vec3d();
        compute();
        aa.requestRedraw();
    }
    // False even when the event was used, so other handlers such as the camera manipulator still
    // receive it.
    return false;
}

void DrawProfileEventHandler::compute()
{
    if (!_mapNode) {
        return;
    }
    const SpatialReference* srs = _mapNode->getMapSRS();
    if (!_startValid && _profileCalculator) {
        // Only x and y are passed on; the height of the picked points is not used.
        _profileCalculator->setStartEnd(GeoPoint(srs, _start.x(), _start.y()), GeoPoint(srs, _end.x(), _end.y()));
    }
    // The old node goes first, or each move would leave another line on the map.
    removeFeature();
    osg::ref_ptr<LineString> line = new LineString();
    line->push_back(_start);
    line->push_back(_end);
    const Style style = GlobeMeasureTool::outlineStyle(Color::Yellow, 3.0f, 12, AltitudeSymbol::CLAMP_TO_TERRAIN,
                                                       AltitudeSymbol::TECHNIQUE_SCENE, true);
    osg::ref_ptr<Features::Feature> feature = new Features::Feature(line.get(), srs, style);
    // On a geographic map the line follows the shortest path over the globe instead of running
    // straight in degrees.
    feature->geoInterp() = GEOINTERP_GREAT_CIRCLE;
    _featureNode = new Annotation::FeatureNode(_mapNode, feature.get(), Style());
    _featureNode->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    _mapNode->addChild(_featureNode.get());
}

void DrawProfileEventHandler::removeFeature()
{
    if (_featureNode.valid() && _mapNode) {
        _mapNode->removeChild(_featureNode.get());
    }
    _featureNode = nullptr;
}
