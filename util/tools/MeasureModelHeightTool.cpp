/*
 * Measures the height between two picks in one of two modes, which geographic() selects in the
 * constructor and again in the handlers. The globe mode collects points in _pickedPoints, and
 * updateModelHeight rebuilds the label, circle and guide line in the map node from them. The flat
 * mode sorts _startPoint and the mouse position into top and bottom, then has updateLines and
 * updateText redraw. In both, one click starts, mouse moves refresh and the next click ends. The
 * map has to stay in the mode the tool was built for, because the flat constructor leaves the line
 * feature null.
 */
#include "MeasureModelHeightTool.h"
#include "GlobeMeasureTool.h"
#include "MeasureModelToolbar.h"
#include "ZRStringUtil.h"

#include <cmath>
#include <osgEarth/GeoMath>
#include <osgEarthSymbology/AltitudeSymbol>
#include <osgEarthSymbology/Geometry>
#include <osgEarthSymbology/LineSymbol>
#include <osgEarthSymbology/PointSymbol>
#include <osgEarthSymbology/PolygonSymbol>
#include <osgEarthSymbology/RenderSymbol>
#include <osgEarthSymbology/TextSymbol>

using namespace osgEarth;
using namespace osgEarth::Symbology;

MeasureModelHeightTool::MeasureModelHeightTool(osg::Group* root, MapNode* mapNode) : PluginInterface(root, mapNode)
{
    if (!geographic()) {
        setNameKind("Height", "Measure");
        // Colours are written as 0 to 255 and scaled to the 0 to 1 range: 255 becomes 1.0 and 68
        // about 0.27.
        _style.textColor = osg::Vec4f(255, 253, 61, 255) / 255.0f;
        _style.lineColor = osg::Vec4f(255, 221, 68, 255) / 255.0f;
        _style.lineWidth = new osg::LineWidth(2.0f);
        return;
    }
    setIsEarthPoint(true);
    Style line = GlobeMeasureTool::outlineStyle(Color::White, 1.0f, 0, AltitudeSymbol::CLAMP_ABSOLUTE,
                                                AltitudeSymbol::TECHNIQUE_SCENE, true);
    // Splits long guide lines into pieces of at most 75 km, so that they can bend with the globe
    // instead of cutting through it.
    line.getOrCreate<LineSymbol>()->tessellationSize() = Distance(75000.0, Units::METERS);
    line.getOrCreate<PointSymbol>()->size() = 5.0f;
    line.getOrCreate<PointSymbol>()->fill()->color() = Color::Red;
    _circleStyle.getOrCreate<LineSymbol>()->stroke()->color() = Color::Red;
    _circleStyle.getOrCreate<PolygonSymbol>()->fill()->color() = Color(Color::Cyan, 0.5f);
    _circleStyle.getOrCreate<AltitudeSymbol>()->clamping() = AltitudeSymbol::CLAMP_ABSOLUTE;
    _circleStyle.getOrCreate<AltitudeSymbol>()->technique() = AltitudeSymbol::TECHNIQUE_SCENE;

    _lineFeature = new Features::Feature(new LineString(), mapNode->getMapSRS(), line);
    _lineFeature->geoInterp() = _interpolation;
    _lineFeatureNode = new Annotation::FeatureNode(mapNode, _lineFeature.get(), Style());
    _lineFeatureNode->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    // Clearing the PickMask bits hides the guide line from intersections run with that mask, so
    // the tool does not pick its own drawing. The label, the circle and the flat drawing get the
    // same mask.
    _lineFeatureNode->setNodeMask(~PickMask);
    mapNode->addChild(_lineFeatureNode.get());
}

MeasureModelHeightTool::~MeasureModelHeightTool()
{
    // A released tool takes its (empty) line out of the map node.
    if (_lineFeatureNode.valid()) {
        // Counts down because removing a child shortens the parent list; the parents still to be
        // visited keep their index.
        for (unsigned i = _lineFeatureNode->getNumParents(); i > 0; --i) {
            _lineFeatureNode->getParent(i - 1)->removeChild(_lineFeatureNode.get());
        }
    }
}

bool MeasureModelHeightTool::geographic() const
{
    return _mapNode.valid() && _mapNode->getMapSRS() && _mapNode->getMapSRS()->isGeographic();
}

// Signed: positive when the second point is higher, 0 with fewer than two points.
// updateModelHeight relies on the sign to place the corner, label and circle, and drops it just
// for the text.
double MeasureModelHeightTool::measureHeight(const QList<GeoPoint>& points)
{
    return points.size() < 2 ? 0.0 : points[1].z() - points[0].z();
}

void MeasureModelHeightTool::clear()
{
    if (!geographic()) {
        PluginInterface::clear();
        return;
    }
    if (_lineFeature.valid()) {
        _lineFeature->getGeometry()->clear();
        _lineFeatureNode->dirty();
    }
    _pickedPoints.clear();
    if (_mapNode.valid()) {
        // Before the first measurement both pointers are null; removeChild then finds no match and
        // changes nothing.
        _mapNode->removeChild(_labelNode.get());
        _mapNode->removeChild(_circleNode.get());
    }
}

void MeasureModelHeightTool::onLeftButton()
{
    if (geographic()) {
        if (!_isDrawing) {
            // The result of the previous measurement stays in view until this click. Clearing also
            // empties _pickedPoints, so the new point gets index 0.
            clear();
            beginDrawing();
            _pickedPoints.append(_earthMapGeoPoint);
            _lineFeature->getGeometry()->push_back(_earthMapGeoPoint.vec3d());
        } else {
            endDrawing();
            _pickedPoints.append(_earthMapGeoPoint);
            updateModelHeight();
        }
        return;
    }
    if (!_isDrawing) {
        beginDrawing();
        _startPoint = _localPos;
        _node = new osg::Geode;
        _node->getOrCreateStateSet()->setAttribute(_style.lineWidth.get());
        _node->setNodeMask(~PickMask);
        _anchor->addChild(_node.get());
        _topLine = new osg::Geometry;
        _bottomCross = new osg::Geometry;
        _vertical = new osg::Geometry;
        _node->addDrawable(_topLine.get());
        _node->addDrawable(_bottomCross.get());
        _node->addDrawable(_vertical.get());
    } else {
        endDrawing();
        // Forgets the label without removing it from _node. Otherwise updateText would move the
        // finished label in the next measurement instead of making a new one.
        _heightLabel = nullptr;
    }
}

void MeasureModelHeightTool::onRightButton()
{
    endDrawing();
    if (geographic()) {
        clear();
    } else {
        if (_anchor.valid() && _node.valid()) {
            _anchor->removeChild(_node.get());
        }
        _heightLabel = nullptr;
    }
    // This is a request: the toolbar polls the flag and switches the action off later, so the tool
    // is not released from inside its own event handler.
    MeasureModelToolbar::isMeasureModelCancel = true;
}

void MeasureModelHeightTool::onMouseMove()
{
    if (!_isDrawing) {
        return;
    }
    if (geographic()) {
        // The mouse position stands in as second point for the preview and is taken out again, so
        // that the closing click finds just the first point in the list.
        _pickedPoints.append(_earthMapGeoPoint);
        updateModelHeight();
        _pickedPoints.removeLast();
        return;
    }
    double d = _localPos.z() - _startPoint.z();
    // Keeps _height from going negative: a start at z = 10 and the mouse at z = 4 give d = -6, so
    // the start becomes the top, the mouse the bottom and the height 6.
    if (d > 0) {
        _topPoint = _localPos;
        _bottomPoint = _startPoint;
    } else {
        _topPoint = _startPoint;
        _bottomPoint = _localPos;
        d = -d;
    }
    _height = d;
    // Unit direction from bottom to top in the x-y plane. If one point is exactly above the other
    // it stays zero, and the arms drawn from it shrink to points.
    _horizontal = osg::Vec3f(_topPoint.x() - _bottomPoint.x(), _topPoint.y() - _bottomPoint.y(), 0.0f);
    _horizontal.normalize();
    updateLines();
    updateText();
}

void MeasureModelHeightTool::updateModelHeight()
{
    if (_pickedPoints.size() < 2 || !_mapNode.valid()) {
        return;
    }
    // Keeps the picked place, because p1 is moved over the first point below and loses its own x
    // and y.
    const GeoPoint c = _earthMapGeoPoint;
    GeoPoint& p0 = _pickedPoints[0];
    GeoPoint& p1 = _pickedPoints[1];
    p1.x() = p0.x();
    p1.y() = p0.y();
    const double h = measureHeight(_pickedPoints);
    // The horizontal leg runs at the higher altitude. With the first point at 100 m and the second
    // at 160 m, h is 60 and the corner is above the first point at 160 m; with the second at 40 m,
    // h is -60 and the corner is above the second point at 100 m.
    const osg::Vec3d corner = h < 0 ? osg::Vec3d(c.x(), c.y(), p0.z()) : osg::Vec3d(p0.x(), p0.y(), c.z());
    // Six significant digits, not decimals: 12.3456789 is shown as 12.3457.
    const QString text = ZRStringUtil::getMainTranslate("Height: ") + QString::number(std::fabs(h), 'g', 6) +
                         ZRStringUtil::getMainTranslate("m");
    // The higher end of the vertical through the first point, where the label and the circle's
    // centre go. Equal heights take p0.
    const GeoPoint& pm = h > 0 ? p1 : p0;

    _mapNode->removeChild(_labelNode.get());
    Style labelStyle;
    labelStyle.getOrCreate<TextSymbol>()->fill()->color() = Color(1, 0, 0, 1);
    labelStyle.getOrCreate<TextSymbol>()->declutter() = false;
    labelStyle.getOrCreate<AltitudeSymbol>()->clamping() = AltitudeSymbol::CLAMP_ABSOLUTE;
    labelStyle.getOrCreate<RenderSymbol>()->lighting() = false;
    _labelNode = new Annotation::PlaceNode(pm, text.toStdString(), labelStyle, nullptr, true);
    _labelNode->setKeepInView(true);
    _labelNode->setNodeMask(~PickMask);
    _mapNode->addChild(_labelNode.get());

    _mapNode->removeChild(_circleNode.get());
    const SpatialReference* srs = _mapNode->getMapSRS();
    // Reaches from the centre to the picked place, so the circle's edge passes where the
    // horizontal leg ends.
    const double radius = GeoMath::distance(pm.vec3d(), c.vec3d(), srs);
    _circleNode = new Annotation::CircleNode;
    _circleNode->set(GeoPoint(srs, pm.x(), pm.y(), pm.z(), ALTMODE_ABSOLUTE), Distance(radius, Units::METERS),
                     _circleStyle, Angle(0.0, Units::DEGREES), Angle(360.0, Units::DEGREES), false);
    _circleNode->setNodeMask(~PickMask);
    _mapNode->addChild(_circleNode.get());

    Geometry* g = _lineFeature->getGeometry();
    // Drops the corner and end of the previous update but keeps the start. The first update finds
    // one point and leaves three; later ones cut 3 to 1 and add two again.
    if (g->size() > 2) {
        g->resize(g->size() - 2);
    }
    g->push_back(corner);
    g->push_back(c.vec3d());
    _lineFeatureNode->dirty();
}

void MeasureModelHeightTool::updateLines()
{
    const osg::Vec3f T = _topPoint;
    const osg::Vec3f B = _bottomPoint;
    const osg::Vec3f n = _horizontal;
    // n turned by a right angle in the x-y plane, for the cross strokes: n = (1, 0) gives q = (0,
    // -1).
    const osg::Vec3f q(n.y(), -n.x(), 0.0f);
    auto fill = [this](osg::Geometry* g, std::initializer_list<osg::Vec3f> points) {
        osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array(points.begin(), points.end());
        g->setVertexArray(v.get());
        osg::ref_ptr<osg::Vec4Array> c = new osg::Vec4Array;
        c->push_back(_style.lineColor);
        g->setColorArray(c.get(), osg::Array::BIND_OVERALL);
        g->getOrCreateStateSet()->setAttributeAndModes(_style.lineWidth.get(), osg::StateAttribute::ON);
        // The geometries are reused at each mouse move, so the old primitive set has to go or the
        // draw calls would add up. GL_LINES takes the points in pairs, so the lists need an even
        // count.
        g->removePrimitiveSet(0, g->getNumPrimitiveSets());
        g->addPrimitiveSet(new osg::DrawArrays(GL_LINES, 0, static_cast<GLsizei>(v->size())));
        g->dirtyBound();
    };
    // The first pair runs from the top point to 2 units past the vertical; the second is a tick of
    // 4 units across it, at the same height.
    fill(_topLine.get(), {T, osg::Vec3f(B.x() - 2 * n.x(), B.y() - 2 * n.y(), T.z()),
                          osg::Vec3f(B.x() + 2 * q.x(), B.y() + 2 * q.y(), T.z()),
                          osg::Vec3f(B.x() - 2 * q.x(), B.y() - 2 * q.y(), T.z())});
    fill(_bottomCross.get(), {B + n * 2.0f, B - n * 2.0f, B + q * 2.0f, B - q * 2.0f});
    fill(_vertical.get(), {B, osg::Vec3f(B.x(), B.y(), T.z())});
}

void MeasureModelHeightTool::updateText()
{
    const QString text = QString("%1m").arg(_height, 0, 'f', 1, QChar(' '));
    // Halfway up the vertical: a bottom at z = 4 and a height of 6 give z = 7, before the style's
    // text offset.
    const osg::Vec3f at(_bottomPoint.x(), _bottomPoint.y(), static_cast<float>(_bottomPoint.z() + _height / 2));
    if (_heightLabel.valid()) {
        _heightLabel->setPosition(at + osg::Vec3f(0, 0, _style.textOffset));
        _heightLabel->setText(text.toStdString(), osgText::String::ENCODING_UTF8);
    } else {
        _heightLabel = createTextGeode(text.toStdString(), at);
        _node->addDrawable(_heightLabel.get());
    }
}
