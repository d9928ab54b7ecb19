#pragma once
// The picking half of the interactive drawing tools: an event handler that
// picks the scene under the mouse on every press, double click, move and key
// press, and keeps what it found in state shared by every tool of every view.
// It also binds the tools to the host scene: the overlay node "Data Overlay"
// and its group "Data Root" under the scene root, and a draw root for the
// tools' own drawings that picks never reach.
#include <QObject>
#include <osg/Group>
#include <osg/ref_ptr>
#include <osgEarth/GeoData>
#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>
#include <osgGA/GUIEventHandler>
#include <osgSim/OverlayNode>
#include <osgUtil/LineSegmentIntersector>
#include <osgViewer/View>

#include <set>
#include <string>

class MousePicker : public QObject, public osgGA::GUIEventHandler
{
    Q_OBJECT
public:
    // Picks skip every hit below a node whose mask clears this bit.
    static constexpr unsigned PickableBit = 1u << 28;
    // Picks traverse with this mask; the draw root lacks it.
    static constexpr unsigned PickMask = 0x4;

    MousePicker();

    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa) override;

    virtual void pick(osgViewer::View* view, const osgGA::GUIEventAdapter& ea);
    virtual void getPos(osgViewer::View* view, const osgGA::GUIEventAdapter& ea);

    // Binds the shared scene state to the scene root and map node of the last
    // constructed tool, with srs as the map's reference.
    void registerData(const osgEarth::SpatialReference* srs);
    // Takes the current draw root out of the scene root and empties the data
    // root and the overlay subgraph.
    static void removeNode();
    // Depth first, the start node first; null when nothing matches.
    static osg::Node* findNodeInNode(const std::string& name, osg::Node* node);
    void getEarthPoint();
    void setIsEarthPoint(bool on) { _isEarthPoint = on; }
    bool pointValid() const { return _isValid; }

    static osg::ref_ptr<osg::Group> _root;
    static osg::ref_ptr<osgEarth::MapNode> _mapNode;
    static osg::ref_ptr<osgSim::OverlayNode> _overlayNode;
    static osg::ref_ptr<osg::Group> _dataRoot;
    static osg::ref_ptr<osg::Group> _subgraph;
    static osg::ref_ptr<osg::Group> _drawRoot;
    static osg::ref_ptr<const osgEarth::SpatialReference> _globalSRS;
    // Points into _globalWKTText, which lives as long as the process.
    static const char* _globalWKT;
    static std::multiset<osgUtil::LineSegmentIntersector::Intersection> _intersections;
    static osgUtil::LineSegmentIntersector::Intersection _nearestIntesection;
    static osg::Vec3d _currentWorldPos;
    static osg::Vec3d _currentLocalPos;
    static osgEarth::GeoPoint _currentGeoPos;
    static osgEarth::GeoPoint _earthMapGeoPoint;
    static double _doubleClickInterval;
    static double _lastDoubleClickTime;

protected:
    bool _isEarthPoint = false;

private:
    static bool _isValid;
    static std::string _globalWKTText;
};
