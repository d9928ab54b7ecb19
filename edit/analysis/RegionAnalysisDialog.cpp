/*
 * Manages the region tool, the terrain sampling and the scene nodes for dialogs that analyse a
 * drawn region. bindTool comes first, since it sets the map node and map that the drawing and
 * sampling use. Results hang under two transforms made on demand by freshGeode and dropped by
 * removeResultNodes, while setVertices moves an existing shape without rebuilding it.
 */
#include "RegionAnalysisDialog.h"

#include "FeatureNodeStruct.h"

RegionAnalysisDialog::RegionAnalysisDialog(QWidget* parent) : BaseLayersProperty(parent)
{
    // The map node is looked up at each query, not when the lambda is made, so a later bindTool
    // takes effect. Without a map node the height is 0.
    heightQuery = [this](double lon, double lat) {
        if (!mapNode3d.valid()) {
            return 0.0;
        }
        const osgEarth::GeoPoint point(mapNode3d->getMapSRS(), lon, lat, 0.0);
        return FeatureNodeStruct::getHeightGeoPoint(point, mapNode3d.get()).z();
    };
}

RegionAnalysisDialog::~RegionAnalysisDialog() = default;

void RegionAnalysisDialog::bindTool(osgEarth::MapNode* node, osgViewer::View* newView, RegionMouseHandler* newTool)
{
    // Holds the new tool from the start, so that one that cannot be installed is closed and then
    // released at the end.
    osg::ref_ptr<RegionMouseHandler> keep = newTool;
    removeTool();
    mapNode3d = node;
    map3d = node ? node->getMap() : nullptr;
    view = newView;
    if (node && newView && keep.valid()) {
        tool = keep;
        newView->addEventHandler(tool.get());
    } else if (keep.valid()) {
        keep->close();
    }
}

void RegionAnalysisDialog::removeTool()
{
    if (!tool.valid()) {
        return;
    }
    // The local reference keeps the tool alive until it is off the view. The member is cleared
    // first, so a call back into this method from close() would find nothing to do.
    osg::ref_ptr<RegionMouseHandler> old = tool;
    tool = nullptr;
    old->close();
    if (view.valid()) {
        view->removeEventHandler(old.get());
    }
}

void RegionAnalysisDialog::detach(osg::ref_ptr<osg::MatrixTransform>& transform)
{
    if (!transform.valid()) {
        return;
    }
    if (mapNode3d.valid()) {
        mapNode3d->removeChild(transform.get());
    }
    transform = nullptr;
}

osg::Geode* RegionAnalysisDialog::freshGeode(osg::ref_ptr<osg::MatrixTransform>& transform)
{
    if (!transform.valid()) {
        transform = new osg::MatrixTransform;
        if (mapNode3d.valid()) {
            mapNode3d->addChild(transform.get());
        }
    }
    // Empties the transform but keeps it under the map node, so drawing again replaces the old
    // shape instead of adding to it.
    transform->removeChildren(0, transform->getNumChildren());
    auto* geode = new osg::Geode;
    transform->addChild(geode);
    return geode;
}

osg::Vec3Array* RegionAnalysisDialog::localVertices(const QList<osg::Vec3d>& points, osg::MatrixTransform* transform,
                                                    osg::Vec3d& origin) const
{
    osg::Vec3Array* vertices = RegionSampling::localVertices(points, map3d.valid() ? map3d->getSRS() : nullptr, origin);
    if (transform) {
        // Moves the local vertices back to their place on the globe. They are stored as floats,
        // which near 6,400,000 can only step by 0.5.
        transform->setMatrix(osg::Matrix::translate(origin));
    }
    return vertices;
}

void RegionAnalysisDialog::removeResultNodes()
{
    detach(surfaceMT);
    detach(wallMT);
    surfaceGeom = nullptr;
    wallGeom = nullptr;
    region.clear();
}

void RegionAnalysisDialog::drawWalls(osg::Vec3Array* vertices)
{
    osg::Geode* geode = freshGeode(wallMT);
    wallGeom = RegionSampling::createWalls(vertices);
    geode->addDrawable(wallGeom.get());
}

void RegionAnalysisDialog::setVertices(osg::Geometry* geometry, osg::Vec3Array* vertices)
{
    // Takes a reference at once, so an array that nobody else holds is freed even when there is no
    // geometry.
    osg::ref_ptr<osg::Vec3Array> keep = vertices;
    if (!geometry) {
        return;
    }
    geometry->setVertexArray(vertices);
    // A cached display list would go on showing the old shape, and old bounds could get the moved
    // one culled wrongly.
    geometry->dirtyDisplayList();
    geometry->dirtyBound();
}

QList<osg::Vec3d> RegionAnalysisDialog::outlineAt(double height) const
{
    QList<osg::Vec3d> out;
    for (const osg::Vec3d& p : region) {
        out << osg::Vec3d(p.x(), p.y(), height);
    }
    return out;
}

QString RegionAnalysisDialog::pointText(const osg::Vec3d& p)
{
    return QString::asprintf("%0.6lf %0.6lf %0.2lf", p.x(), p.y(), p.z());
}

QString RegionAnalysisDialog::areaText(double squareMetres) const
{
    return QString::asprintf("%0.4lf ", squareMetres) + tr("m*m");
}

bool RegionAnalysisDialog::pointInPolygon(double x, double y, QList<osg::Vec3d> polygon)
{
    return RegionSampling::pointInPolygon(x, y, polygon);
}

void RegionAnalysisDialog::getRegionMaxAndMin(osg::Vec3d& highest, osg::Vec3d& lowest, QList<osg::Vec3d> points)
{
    // The whole result is kept for sampling(); the two output arguments are copies of its
    // extremes.
    sampled = RegionSampling::getRegionMaxAndMin(points, heightQuery, map3d.valid() ? map3d->getSRS() : nullptr);
    highest = sampled.highest;
    lowest = sampled.lowest;
}
