// Flying the linked 3D and 2D views to a place, place marks, and finding
// named nodes and switching their visibility.
#include "FeatureNodeStruct.h"
#include "PluginData.h"
#include "ZRCommon.h"
#include "ZRManip.h"

#include <osgEarth/Config>
#include <osgEarth/MapNode>
#include <osgEarth/Registry>
#include <osgEarth/StringUtils>
#include <osgEarthAnnotation/PlaceNode>
#include <osgViewer/View>

namespace {

// Null comes back for a null view, for a view without a manipulator and for a manipulator of
// another type, so callers need just one test.
ZRManip* manipOf(osgViewer::View* view)
{
    return view ? dynamic_cast<ZRManip*>(view->getCameraManipulator()) : nullptr;
}

double numberOf(const osgEarth::Config& conf, const std::string& key)
{
    // A key that is absent yields an empty string, which the conversion turns into the fallback
    // 0.0.
    return osgEarth::as<double>(conf.value(key), 0.0);
}

} // namespace

// hpr carries heading in x, pitch in y and the camera range in z, not roll. The 3D view goes
// first: if its map node or manipulator is absent, the method returns before the 2D view is
// touched.
void ZRCommon::setViewpoint(osg::Vec3d lonLatHeight, osg::Vec3d hpr)
{
    // The options act only as a gate here: if the registry has none, neither view moves.
    osg::ref_ptr<osgDB::Options> options = osgDB::Registry::instance()->getOptions();
    auto* mapNode = PluginData::get<osgEarth::MapNode>(PluginData::MapNode3d);
    if (!options.valid() || !mapNode) {
        return;
    }
    osgEarth::GeoPoint p(mapNode->getMapSRS(), lonLatHeight.x(), lonLatHeight.y(), lonLatHeight.z(),
                         osgEarth::ALTMODE_ABSOLUTE);
    p = FeatureNodeStruct::getHeightGeoPoint(p, mapNode);

    ZRManip* m3 = manipOf(PluginData::get<osgViewer::View>(PluginData::View3d));
    if (!m3) {
        return;
    }
    m3->setViewpoint(osgEarth::Viewpoint(p.x(), p.y(), p.z(), hpr.x(), hpr.y(), hpr.z()), 2.0);

    osgEarth::Registry* registry = osgEarth::Registry::instance();
    // The map gets the original longitude and latitude in the geodetic system, because p belongs
    // to the 3D map's system and has been through the height step.
    flyMapView(PluginData::get<osgViewer::View>(PluginData::View2d),
               osgEarth::GeoPoint(registry->getGlobalGeodeticProfile()->getSRS(), lonLatHeight.x(), lonLatHeight.y(),
                                  0.0, osgEarth::ALTMODE_ABSOLUTE),
               hpr.z(), 2.0);
}

void ZRCommon::flyMapView(osgViewer::View* view2d, const osgEarth::GeoPoint& point, double range,
                          double durationSeconds, const osgEarth::SpatialReference* srs2d)
{
    ZRManip* m2 = manipOf(view2d);
    if (!m2 || !point.isValid()) {
        return;
    }
    const osgEarth::SpatialReference* to =
        srs2d ? srs2d : osgEarth::Registry::instance()->getSphericalMercatorProfile()->getSRS();
    osgEarth::GeoPoint flat(point.getSRS(), point.x(), point.y(), 0.0, osgEarth::ALTMODE_ABSOLUTE);
    if (!flat.transformInPlace(to)) {
        return;
    }
    // The transform may have written a height, so it is cleared again. The camera distance then
    // comes from the range alone: 10000 gives 12000.
    flat.z() = 0.0;
    m2->setViewpoint(osgEarth::Viewpoint(flat, 0.0, -90.0, range + 2000.0), durationSeconds);
}

void ZRCommon::setViewpoint(osg::Vec3d lonLatHeight)
{
    setViewpoint(lonLatHeight, osg::Vec3d(0.0, -90.0, 10000.0));
}

void ZRCommon::setViewpoint(const osgEarth::Config& viewpoint)
{
    // Without this test an empty config would read as zeros and fly to longitude 0, latitude 0 at
    // range 0.
    if (viewpoint.empty()) {
        return;
    }
    setViewpoint(
        osg::Vec3d(numberOf(viewpoint, "long"), numberOf(viewpoint, "lat"), numberOf(viewpoint, "height")),
        osg::Vec3d(numberOf(viewpoint, "heading"), numberOf(viewpoint, "pitch"), numberOf(viewpoint, "range")));
}

// The map node holds the new mark by reference count, so the caller must not delete the returned
// pointer. Each successful call adds another mark, even at the same place.
osgEarth::Annotation::PlaceNode* ZRCommon::setViewpoint(osg::Vec3d lonLatHeight, QString icon, QString label, bool fly)
{
    auto* mapNode = PluginData::get<osgEarth::MapNode>(PluginData::MapNode3d);
    if (!mapNode) {
        return nullptr;
    }
    osgEarth::GeoPoint p(mapNode->getMapSRS(), lonLatHeight.x(), lonLatHeight.y(), lonLatHeight.z(),
                         osgEarth::ALTMODE_ABSOLUTE);
    p = FeatureNodeStruct::getHeightGeoPoint(p, mapNode);
    const QString text = label.isEmpty() ? QString("Location") : label;
    auto* place = new osgEarth::Annotation::PlaceNode(p, text.toStdString(), initPlaceStyle(), CreatImage(icon), true);
    mapNode->addChild(place);
    if (fly) {
        // The untouched input is passed, not p, because the called overload does its own height
        // step.
        setViewpoint(lonLatHeight, osg::Vec3d(0.0, -90.0, 10000.0));
    }
    return place;
}

// Depth-first search: the node itself, then each child's whole subtree in order. With duplicate
// names the first one met wins.
osg::Node* ZRCommon::findNodeInNode(const std::string& name, osg::Node* node)
{
    if (!node) {
        return nullptr;
    }
    if (node->getName() == name) {
        return node;
    }
    if (osg::Group* group = node->asGroup()) {
        for (unsigned i = 0; i < group->getNumChildren(); ++i) {
            if (osg::Node* found = findNodeInNode(name, group->getChild(i))) {
                return found;
            }
        }
    }
    return nullptr;
}

void ZRCommon::setNodeIsVisible(const std::string& name, osg::Group* group, bool visible)
{
    if (!group) {
        return;
    }
    const unsigned mask = visible ? 1u : 0u;
    for (unsigned i = 0; i < group->getNumChildren(); ++i) {
        // A direct child that is not a group is skipped, even if its name fits; deeper down,
        // leaves are found too.
        osg::Group* child = group->getChild(i)->asGroup();
        if (!child) {
            continue;
        }
        if (child->getName() == name) {
            child->setNodeMask(mask);
            continue;
        }
        for (unsigned k = 0; k < child->getNumChildren(); ++k) {
            if (osg::Node* found = findNodeInNode(name, child->getChild(k))) {
                found->setNodeMask(mask);
                // Ends the search in this child only, so one match under each direct child can be
                // switched.
                break;
            }
        }
    }
}
