#pragma once
// Height between two points picked on models. On the globe: an L-shaped line,
// a label and a circle in the map node; on a flat map: a vertical, a top
// line with a tick, a cross at the bottom and a label in the tool's drawing.
#include "PluginInterface.h"

#include <QList>
#include <osgEarthAnnotation/CircleNode>
#include <osgEarthAnnotation/FeatureNode>
#include <osgEarthAnnotation/PlaceNode>
#include <osgEarthFeatures/Feature>

class MeasureModelHeightTool : public PluginInterface
{
    Q_OBJECT
public:
    MeasureModelHeightTool(osg::Group* root, osgEarth::MapNode* mapNode);
    ~MeasureModelHeightTool() override;

    void clear() override;
    void onLeftButton() override;
    void onRightButton() override;
    void onMouseMove() override;

    double height() const { return _height; }
    osgEarth::Annotation::PlaceNode* labelNode() const { return _labelNode.get(); }
    osgEarth::Annotation::CircleNode* circleNode() const { return _circleNode.get(); }
    osgEarth::Features::Feature* lineFeature() const { return _lineFeature.get(); }
    osgText::Text* heightLabel() const { return _heightLabel.get(); }

protected:
    bool geographic() const;
    double measureHeight(const QList<osgEarth::GeoPoint>& points);
    void updateModelHeight();
    void updateLines();
    void updateText();

    osg::ref_ptr<osg::Geometry> _topLine;
    osg::ref_ptr<osg::Geometry> _bottomCross;
    osg::ref_ptr<osg::Geometry> _vertical;
    osg::ref_ptr<osgText::Text> _heightLabel;
    osg::Vec3f _startPoint;
    osg::Vec3f _topPoint;
    osg::Vec3f _bottomPoint;
    osg::Vec3f _horizontal;
    double _height = 0.0;
    osg::ref_ptr<osgEarth::Annotation::PlaceNode> _labelNode;
    osgEarth::GeoInterpolation _interpolation = osgEarth::GEOINTERP_GREAT_CIRCLE;
    osg::ref_ptr<osgEarth::Annotation::FeatureNode> _lineFeatureNode;
    osg::ref_ptr<osgEarth::Features::Feature> _lineFeature;
    QList<osgEarth::GeoPoint> _pickedPoints;
    osgEarth::Symbology::Style _circleStyle;
    osg::ref_ptr<osgEarth::Annotation::CircleNode> _circleNode;
};
