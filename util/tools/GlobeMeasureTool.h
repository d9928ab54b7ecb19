#pragma once
// What the globe measuring tools (distance, area, height, angle) share: the
// event mapping (a click is a release of the measuring button where it was
// pressed; a right release asks the globe measuring toolbar to switch the
// tool off), the terrain pick of a point, the outline feature node drawn into
// the tool's map node, the result labels and the length of the outline on
// the sphere of radius 6378137 m.
#include <QList>
#include <QString>
#include <osg/observer_ptr>
#include <osgEarth/GeoCommon>
#include <osgEarth/GeoData>
#include <osgEarth/MapNode>
#include <osgEarth/MapNodeObserver>
#include <osgEarthAnnotation/FeatureNode>
#include <osgEarthAnnotation/PlaceNode>
#include <osgEarthFeatures/Feature>
#include <osgEarthSymbology/Color>
#include <osgGA/GUIEventHandler>
#include <osgViewer/View>

class GlobeMeasureTool : public osgGA::GUIEventHandler, public osgEarth::MapNodeObserver
{
public:
    GlobeMeasureTool(osg::Group* group, osgEarth::MapNode* mapNode);
    ~GlobeMeasureTool() override;

    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa) override;

    bool getLocationAt(osgViewer::View* view, double x, double y, double& lon, double& lat, double& third);
    virtual void clear() = 0;

    void setMouseButton(int button) { _mouseButton = button; }
    int getMouseButton() const { return _mouseButton; }
    void setGeoInterpolation(osgEarth::GeoInterpolation interpolation);
    osgEarth::GeoInterpolation getGeoInterpolation() const { return _geoInterpolation; }
    void setIsPath(bool path);
    bool getIsPath() const { return _isPath; }
    void setLineStyle(const osgEarth::Symbology::Style& style);
    const osgEarth::Symbology::Style& getLineStyle() const;
    void setIntersectionMask(osg::Node::NodeMask mask) { _intersectionMask = mask; }
    osg::Node::NodeMask getIntersectionMask() const { return _intersectionMask; }
    osgEarth::Features::Feature* getFeature() const { return _feature.get(); }
    void setMapNode(osgEarth::MapNode* mapNode) override;
    osgEarth::MapNode* getMapNode() override;

    osgEarth::Annotation::FeatureNode* getFeatureNode() const { return _featureNode.get(); }
    osgEarth::Annotation::PlaceNode* getLabel() const { return _label.get(); }
    const QList<osgEarth::GeoPoint>& getPoints() const { return _points; }
    bool inProgress() const { return _gotFirstLocation; }

    // Length in metres of (x, y) vertices of the map's reference on the sphere
    // of radius 6378137 m (great circle or rhumb line); a projected map's
    // vertices are turned into longitude and latitude first when toGeodetic.
    static double pathLength(std::vector<osg::Vec3d> vertices, const osgEarth::SpatialReference* srs,
                             osgEarth::GeoInterpolation interpolation, bool toGeodetic);
    // The points in longitude and latitude degrees (unchanged on a geographic map).
    static QList<osgEarth::GeoPoint> toGeodetic(const QList<osgEarth::GeoPoint>& points);
    // "%1 m" below 1000, else "%1 km" with 6 significant digits (the words translated).
    static QString lengthText(const QString& prefix, double metres);
    // An outline style: line colour, width and tessellation, altitude clamping
    // and technique, lighting off, and an automatic depth offset when asked.
    static osgEarth::Symbology::Style outlineStyle(const osgEarth::Symbology::Color& colour, float width,
                                                   unsigned tessellation, int clamping, int technique,
                                                   bool depthOffset);
    // The red label style; clamping 1 (terrain) or 3 (absolute).
    static osgEarth::Symbology::Style labelStyle(int clamping);
    // A result label at the point, drawn over the scene and kept whole inside
    // the view while its point is in it.
    static osgEarth::Annotation::PlaceNode* resultLabel(const osgEarth::GeoPoint& at, const QString& text,
                                                        const osgEarth::Symbology::Style& style);

protected:
    // The start of a measurement, a committed point and the pointer's point.
    virtual void commit(const osgEarth::GeoPoint& point, osgGA::GUIActionAdapter& aa) = 0;
    virtual void follow(const osgEarth::GeoPoint& point, osgGA::GUIActionAdapter& aa) = 0;
    // The button whose double click ends a measurement; 0: none.
    virtual int doubleClickButton() const { return 0; }
    // Whether pointer points get their terrain height.
    virtual bool followOnScene() const { return true; }
    virtual void rebuild() = 0;
    // Reports the outline's length to the handlers.
    virtual void reportLength() = 0;

    // Length of the outline's vertices as stored (no transformation); -1 without outline or map node.
    double storedLength();
    bool pickPoint(osgGA::GUIActionAdapter& aa, float x, float y, bool onScene, osgEarth::GeoPoint& out);
    void startMeasurement();
    // The outline's geometry (x, y, z vertices).
    osgEarth::Symbology::Geometry* outline() const;
    void appendVertex(const osg::Vec3d& v);
    // Commit or follow of the outline's last vertex.
    void commitVertex(const osg::Vec3d& v);
    void followVertex(const osg::Vec3d& v);
    void endIfDone();
    void dirtyOutline();
    // Replaces the tool's label by a new one at the point, in the map node.
    void replaceLabel(const osgEarth::GeoPoint& at, const QString& text, int clamping);
    void removeLabel();
    // Empties the outline and the points, reports the length and drops the label.
    void clearPath();
    // Makes the feature and its node over the geometry with the style, in the map node.
    void buildOutline(osgEarth::Symbology::Geometry* geometry, const osgEarth::Symbology::Style& style,
                      bool lightingOff, bool setInterpolation);
    void dropOutline();

    osgEarth::GeoInterpolation _geoInterpolation = osgEarth::GEOINTERP_GREAT_CIRCLE;
    bool _lastPointTemporary = false;
    bool _gotFirstLocation = false;
    bool _finished = false;
    bool _mouseDown = false;
    float _mouseDownX = 0.0f;
    float _mouseDownY = 0.0f;
    int _mouseButton = osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON;
    osg::ref_ptr<osgEarth::Annotation::PlaceNode> _label;
    osg::ref_ptr<osg::Group> _root;
    osg::ref_ptr<osgEarth::Annotation::FeatureNode> _featureNode;
    osg::ref_ptr<osgEarth::Features::Feature> _feature;
    bool _isPath = false;
    osg::observer_ptr<osgEarth::MapNode> _mapNode;
    osg::Node::NodeMask _intersectionMask = 0xffffffff;
    QList<osgEarth::GeoPoint> _points;

private:
    // The map node the outline was added to.
    osg::observer_ptr<osgEarth::MapNode> _outlineParent;
};
