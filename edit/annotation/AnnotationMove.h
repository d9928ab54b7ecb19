#pragma once
// One element being dragged or copied: a transient node made from the
// element follows the mouse under the map node of the view dragged in; at
// the end the element is written again through the annotation panel's
// writers (in 3D-map coordinates) and, unless copying, the old one goes.
#include "BaseLayersProperty.h"

#include <QString>
#include <osg/Vec3d>
#include <osgEarth/GeoPoint>
#include <osgEarthAnnotation/CircleNode>
#include <osgEarthAnnotation/EllipseNode>
#include <osgEarthAnnotation/FeatureNode>
#include <osgEarthAnnotation/ImageOverlay>
#include <osgEarthAnnotation/LabelNode>
#include <osgEarthAnnotation/LocalGeometryNode>
#include <osgEarthAnnotation/ModelNode>
#include <osgEarthAnnotation/PlaceNode>
#include <osgEarthAnnotation/RectangleNode>
#include <osgEarthFeatures/Feature>
#include <osgEarthSymbology/Geometry>
#include <string>
#include <vector>

class AnnotationProperty;

class AnnotationMove : public BaseLayersProperty
{
    Q_OBJECT
public:
    AnnotationMove(AnnotationProperty* owner, QWidget* parent = nullptr);
    ~AnnotationMove() override;

    void startMoveAnnotationNode(int index, bool copy, bool is3d);
    void moveAnnotationNode(osg::Vec3d delta, bool is3d);
    void endMoveAnnotationNode(bool is3d, bool copy);
    // A drag that ends without a step: the transient node goes and a hidden
    // old element shows again.
    void cancelMove();

    // Read access (tests).
    QString getMoveWorkgroup() const { return workgroup; }
    const std::vector<osg::Vec3d>& getControlPoints() const { return controlPoints; }
    const osgEarth::GeoPoint& getMovePosition() const { return position; }
    osg::Node* getTransientNode() const;

private:
    void startMovePlaceNode(osgEarth::Config element, bool is3d);
    void startMoveLabelNode(osgEarth::Config element, bool is3d);
    void startMoveModelNode(osgEarth::Config element, bool is3d);
    void startMoveCircleNode(osgEarth::Config element, bool is3d);
    void startMoveEllipseNode(osgEarth::Config element, bool is3d);
    void startMoveRectangleNode(osgEarth::Config element, bool is3d);
    void startMoveLocalGeometryNode(osgEarth::Config element, bool is3d);
    void startMoveImageoverlayNode(osgEarth::Config element, bool is3d);
    void startMoveLineNode(osgEarth::Config element, bool is3d);
    void startMovePolyNode(osgEarth::Config element, bool is3d);

    void changeListVec3d(osg::Vec3d delta);
    osg::ref_ptr<osgEarth::Symbology::LineString> getLineString(bool to3d, bool is3d);
    osg::ref_ptr<osgEarth::Symbology::Polygon> getPolygon(bool to3d, bool is3d);
    std::vector<osg::Vec3d> outline(bool to3d, bool is3d);
    // The control points in 3D-map coordinates.
    std::vector<osg::Vec3d> points3d(bool is3d) const;
    osgEarth::GeoPoint position3d(bool is3d) const;
    osgEarth::MapNode* viewMapNode(bool is3d) const;
    void removeTransient(bool is3d);
    void setOverlayCorners(bool is3d);

    AnnotationProperty* owner;
    QString name;
    QString styleText;
    QString viewSelector;
    osgEarth::GeoPoint position;
    std::string iconPath;
    QString typeKey;
    QString lineWidth;
    QString workgroup;
    QString description;
    std::vector<osg::Vec3d> controlPoints;
    osg::ref_ptr<osgEarth::Annotation::PlaceNode> placeNode;
    osg::ref_ptr<osgEarth::Annotation::FeatureNode> lineNode;
    osg::ref_ptr<osgEarth::Annotation::FeatureNode> polyNode;
    osg::ref_ptr<osgEarth::Features::Feature> lineFeature;
    osg::ref_ptr<osgEarth::Features::Feature> polyFeature;
    osg::ref_ptr<osgEarth::Annotation::LabelNode> labelNode;
    osg::ref_ptr<osgEarth::Annotation::ModelNode> modelNode;
    osg::ref_ptr<osgEarth::Annotation::CircleNode> circleNode;
    osg::ref_ptr<osgEarth::Annotation::EllipseNode> ellipseNode;
    osg::ref_ptr<osgEarth::Annotation::ImageOverlay> overlayNode;
    osg::ref_ptr<osgEarth::Annotation::LocalGeometryNode> localNode;
    osg::ref_ptr<osgEarth::Annotation::RectangleNode> rectangleNode;
    // The element's own billboard, given back when it is written again.
    osgEarth::Config billboard;
    bool hidden = false;
    bool started = false;
    bool startedIn3d = true;
};
