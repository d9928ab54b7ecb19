// BaseLayersProperty: the actions of scene-tree items: the double-click
// flights of both views and hiding a category.
#include "BaseLayersProperty.h"

#include "SceneDock.h"
#include "ZRCommon.h"
#include "ZRManip.h"

#include <QTreeWidgetItem>
#include <memory>
#include <osgEarth/ElevationLayer>
#include <osgEarth/GeoMath>
#include <osgEarth/ImageLayer>
#include <osgEarth/SpatialReference>
#include <osgEarth/Viewpoint>
#include <osgEarthFeatures/FeatureModelSource>
#include <osgEarthFeatures/FeatureSource>

using osgEarth::Config;
using osgEarth::GeoPoint;

namespace {

// A layer range in degrees turned into metres.
const double kMetresPerDegreeRange = 133344.0;

// Text that is empty or no number gives 0.0, so an attribute missing from a Config reads as 0 and
// not as an error.
double number(const std::string& text)
{
    bool ok = false;
    const double value = QString::fromStdString(text).toDouble(&ok);
    return ok ? value : 0.0;
}

// Compared with the whole key in getViewPoint. An element listed here is placed by one long/lat
// pair, while "feature" and "imageoverlay" are placed by the bounds of their outline.
const char* const kPointElements[] = {"circle", "ellipse", "label", "local_geometry", "model", "place", "rectangle"};

} // namespace

// Writes only what conf provides, so the caller must fill focal and view with defaults first. In
// view, x is the heading, y the pitch and z the range.
void BaseLayersProperty::getViewPoint(Config conf, GeoPoint& focal, osg::Vec3d& view)
{
    // A viewpoint block replaces all six values. One that is missing from the block becomes 0, not
    // the caller's default.
    if (conf.key() == "viewpoint") {
        focal.x() = number(conf.value("long"));
        focal.y() = number(conf.value("lat"));
        focal.z() = number(conf.value("height"));
        view.set(number(conf.value("heading")), number(conf.value("pitch")), number(conf.value("range")));
    }
    // Only category 5 passes annotation elements; for the others the viewpoint block was the only
    // possible source.
    if (category != 5) {
        return;
    }
    for (const char* key : kPointElements) {
        if (conf.key() == key) {
            // The coordinates stand either in a "position" child or directly on the element; the
            // child wins when it has content.
            const Config position = conf.child("position");
            const Config& from = position.empty() ? conf : position;
            focal.x() = number(from.value("long"));
            focal.y() = number(from.value("lat"));
            // Only the range is set here, so the heading, pitch and height stay as the caller gave
            // them.
            view.z() = 10000.0;
            return;
        }
    }
    if (conf.key() == "feature" || conf.key() == "imageoverlay") {
        // The vector returned by readGeometryPropert belongs to this method, and the unique_ptr
        // frees it on the early return as well.
        const std::unique_ptr<std::vector<osg::Vec3d>> points(readGeometryPropert(conf));
        if (points->empty()) {
            // No outline, no place to look at.
            return;
        }
        const osg::ref_ptr<osgEarth::Symbology::Geometry> outline = ListPoint2LineString(*points);
        const osgEarth::Bounds bounds = outline->getBounds();
        const osg::Vec2d centre = bounds.center2d();
        focal.x() = centre.x();
        focal.y() = centre.y();
        // The range is 2.5 times the length of the bounds' diagonal, which leaves a margin around
        // the outline. The corners are in degrees and the radius in metres, so the distance is in
        // metres: a diagonal of 0.01 degrees due north is about 1113 m and gives a range of about
        // 2783 m.
        view.z() = 2.5 * osgEarth::GeoMath::rhumbDistance({osg::Vec3d(bounds.xMax(), bounds.yMax(), 0.0),
                                                           osg::Vec3d(bounds.xMin(), bounds.yMin(), 0.0)},
                                                          6378137.0);
    }
}

// Takes the place from the first data extent only and leaves view.z() in degrees, so the caller
// has to turn it into metres. On false, focal and view are untouched.
bool BaseLayersProperty::viewPointFromLayer(osgEarth::TerrainLayer* layer, GeoPoint& focal, osg::Vec3d& view)
{
    if (!layer || layer->getDataExtents().empty()) {
        return false;
    }
    const osgEarth::GeoExtent& extent = layer->getDataExtents().front();
    const osgEarth::SpatialReference* srs = extent.getSRS();
    // The geographic system belonging to the extent's own one. Measuring in it makes the result
    // degrees even when the extent is in projected units.
    const osgEarth::SpatialReference* geo = srs ? srs->getGeographicSRS() : nullptr;
    if (!geo) {
        return false;
    }
    const GeoPoint southWest = GeoPoint(srs, extent.west(), extent.south(), 0.0).transform(geo);
    // The corner is west plus width, not east(), so an extent across the antimeridian keeps its
    // true size: west 170 and width 20 give 190 and not -170.
    const GeoPoint northEast =
        GeoPoint(srs, extent.west() + extent.width(), extent.south() + extent.height(), 0.0).transform(geo);
    focal = extent.getCentroid().transform(geo);
    // The longer side decides, so the whole extent fits. Sides of 2 and 1 degrees give 2, which
    // mouseDoubleClickItem turns into 266688 m.
    view.z() = std::max(std::abs(southWest.x() - northEast.x()), std::abs(southWest.y() - northEast.y()));
    return true;
}

// Works only for a model layer fed by a feature source with a valid extent. Unlike
// viewPointFromLayer it leaves a range that needs no further conversion by the caller.
bool BaseLayersProperty::viewPointFromModelLayer(osgEarth::ModelLayer* layer, GeoPoint& focal, osg::Vec3d& view)
{
    // Each step yields null when the one before it did, so the single test of profile below covers
    // a missing layer, another kind of model source and a missing feature source.
    auto* source = layer ? dynamic_cast<osgEarth::Features::FeatureModelSource*>(layer->getModelSource()) : nullptr;
    const osgEarth::Features::FeatureSource* features = source ? source->getFeatureSource() : nullptr;
    const osgEarth::Features::FeatureProfile* profile = features ? features->getFeatureProfile() : nullptr;
    if (!profile || !profile->getExtent().isValid() || !map3d.valid()) {
        return false;
    }
    const osgEarth::GeoExtent& extent = profile->getExtent();
    double x = 0.0;
    double y = 0.0;
    extent.getCentroid(x, y);
    const double range = std::max(extent.width(), extent.height());
    const osgEarth::SpatialReference* srs = profile->getSRS();
    // A projected extent has its width and height in the units of its projection, so they serve as
    // the range directly, and only the centre has to be brought into the map's system.
    if (srs && srs->isProjected()) {
        focal = GeoPoint(srs, x, y, 0.0).transform(map3d->getProfile()->getSRS());
        view.z() = range;
    } else {
        focal = GeoPoint(srs, x, y, 0.0);
        // Here the extent is in degrees: a longer side of 0.5 gives 66672 m.
        view.z() = range * kMetresPerDegreeRange;
    }
    return true;
}

// Works out focal and view for the category, then flies the 3D view and, if there is a 2D map,
// that one to the same place. Each case that finds no place returns before either view is moved.
void BaseLayersProperty::mouseDoubleClickItem(QTreeWidgetItem* item, osg::ref_ptr<osgViewer::View> view3D,
                                              osg::ref_ptr<osgViewer::View> view2D)
{
    // An entry carries its index as text in the status tip; an item without one is no entry. A
    // null item is allowed and stands for index 0, except in category 7.
    if (item && item->statusTip(0).isEmpty()) {
        return;
    }
    const int index = item ? item->statusTip(0).toInt() : 0;
    const osgEarth::SpatialReference* srs3d = map3d.valid() ? map3d->getSRS() : nullptr;
    const osgEarth::SpatialReference* geo = srs3d ? srs3d->getGeographicSRS() : nullptr;
    GeoPoint focal(geo, 0.0, 0.0, 0.0);
    // The defaults look straight down from 10000 m. The cases below overwrite only the parts they
    // know.
    osg::Vec3d view(0.0, -90.0, 10000.0);
    double duration = 5.0;

    switch (category) {
    case 0:
    case 1: {
        if (!map3d.valid()) {
            return;
        }
        osgEarth::TerrainLayer* layer = nullptr;
        if (category == 0) {
            osgEarth::ImageLayerVector layers;
            map3d->getImageLayers(layers);
            // The index comes from the tree and may no longer match the map, so it is checked
            // before the layer list is accessed.
            if (index < 0 || index >= int(layers.size())) {
                return;
            }
            layer = layers[index].get();
        } else {
            if (index < 0 || index >= int(map3d->getNumElevationLayers())) {
                return;
            }
            layer = map3d->getElevationLayerAt(unsigned(index));
        }
        // A viewpoint stored with the layer goes before its data extent, and its range is used as
        // it stands.
        const Config viewpoint = getLayConfig(index).child("viewpoint");
        if (!viewpoint.empty()) {
            getViewPoint(viewpoint, focal, view);
        } else {
            if (!viewPointFromLayer(layer, focal, view)) {
                return;
            }
            // Only the range from the extent is in degrees. Scaling after the branch instead would
            // also multiply a stored viewpoint's range.
            view.z() *= kMetresPerDegreeRange;
        }
        break;
    }
    case 4: {
        if (!map3d.valid() || map3d->getNumModelLayers() == 0) {
            return;
        }
        // As for images and elevations, a stored viewpoint is preferred and the extent of the
        // features is the fallback.
        const Config viewpoint = getLayConfig(index).child("viewpoint");
        if (!viewpoint.empty()) {
            getViewPoint(viewpoint, focal, view);
            break;
        }
        if (!viewPointFromModelLayer(getCurrentModelLayer(map3d, index), focal, view)) {
            return;
        }
        break;
    }
    case 5: {
        const Config conf = getLayConfig(index);
        if (conf.empty()) {
            return;
        }
        getViewPoint(conf, focal, view);
        break;
    }
    case 7: {
        if (!map3d.valid() || map3d->getNumModelLayers() == 0) {
            return;
        }
        // Without an item: the simple model added last.
        const Config conf = getLayConfig(item ? index : lastAddedIndex);
        if (conf.empty()) {
            return;
        }
        // The entry's own location is the target, seen from 1000 m with the default heading and
        // pitch.
        focal.x() = number(conf.value("long"));
        focal.y() = number(conf.value("lat"));
        focal.z() = number(conf.value("alt"));
        view.z() = 1000.0;
        break;
    }
    case 10: {
        const Config conf = getLayConfig(index);
        if (conf.empty()) {
            return;
        }
        getViewPoint(conf, focal, view);
        // A viewpoint's own duration; one that is empty or no number is a jump.
        if (conf.hasChild("duration")) {
            duration = number(conf.child("duration").value());
        }
        break;
    }
    default:
        // Feature model layers (category 2) have no place to fly to.
        return;
    }

    // The 3D manipulator is needed for both flights: without a ZRManip the 2D view stays where it
    // is too.
    ZRManip* manip3d = view3D.valid() ? dynamic_cast<ZRManip*>(view3D->getCameraManipulator()) : nullptr;
    if (!manip3d) {
        return;
    }
    // Only the bare numbers of focal are passed on, not its spatial reference, so each case must
    // have left coordinates the 3D view can use.
    manip3d->setViewpoint(osgEarth::Viewpoint(focal.x(), focal.y(), focal.z(), view.x(), view.y(), view.z()), duration);
    // The 2D view gets the same range and duration, so both flights run alike. The point is given
    // in the 3D map's system, with the 2D map's system beside it.
    if (map2d.valid() && srs3d) {
        ZRCommon::flyMapView(view2D.get(), GeoPoint(srs3d, focal.x(), focal.y(), 0.0), view.z(), duration,
                             map2d->getSRS());
    }
}

// Acts on the panel's whole category, whatever entry is selected.
void BaseLayersProperty::on_hideNode()
{
    if (sceneWidget) {
        sceneWidget->setHiddenItem(category);
    }
}

void BaseLayersProperty::on_editAttributes() {}
