#pragma once
// What the flood and the cut-and-fill dialogs share: the region drawing tool
// on the 3D view, the terrain sampling of a finished region, and the
// transforms under the map node that hold their surfaces and walls, each
// placed at a local origin so the vertices keep their precision.
#include "BaseLayersProperty.h"
#include "RegionMouseHandler.h"
#include "RegionSampling.h"

#include <QList>
#include <QString>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osg/observer_ptr>
#include <osg/ref_ptr>
#include <osgEarth/MapNode>
#include <osgViewer/View>

class RegionAnalysisDialog : public BaseLayersProperty
{
    Q_OBJECT
public:
    explicit RegionAnalysisDialog(QWidget* parent = nullptr);
    ~RegionAnalysisDialog() override;

    // The terrain height under a longitude and latitude; the scene's tiles
    // unless replaced (tests).
    void setHeightQuery(RegionSampling::HeightQuery query) { heightQuery = std::move(query); }
    const RegionSampling::Result& sampling() const { return sampled; }
    RegionMouseHandler* regionTool() const { return tool.get(); }
    osg::MatrixTransform* wallTransform() const { return wallMT.get(); }
    osg::Geometry* wallGeometry() const { return wallGeom.get(); }

protected:
    // Binds the dialog to the 3D map node and view with a new tool (a
    // repeated command replaces the tool; it is never installed twice).
    void bindTool(osgEarth::MapNode* mapNode, osgViewer::View* view, RegionMouseHandler* newTool);
    // Closes the tool and takes it off the view.
    void removeTool();
    // Takes a transform off the map node and forgets it.
    void detach(osg::ref_ptr<osg::MatrixTransform>& transform);
    // A transform under the map node (made on first use) holding one new geode.
    osg::Geode* freshGeode(osg::ref_ptr<osg::MatrixTransform>& transform);
    // Vertices around the points' local origin; places the transform there.
    osg::Vec3Array* localVertices(const QList<osg::Vec3d>& points, osg::MatrixTransform* transform,
                                  osg::Vec3d& origin) const;
    // Takes the surface and the walls off the globe and forgets the region.
    void removeResultNodes();
    // The walls over vertices, in a fresh geode under the wall transform.
    void drawWalls(osg::Vec3Array* vertices);
    // Gives an existing geometry new vertices (the walls or the surface as
    // the level moves); nothing without a geometry.
    static void setVertices(osg::Geometry* geometry, osg::Vec3Array* vertices);
    // The region's vertices at one height.
    QList<osg::Vec3d> outlineAt(double height) const;

    static QString pointText(const osg::Vec3d& p);
    QString areaText(double squareMetres) const;

    bool pointInPolygon(double x, double y, QList<osg::Vec3d> polygon);
    void getRegionMaxAndMin(osg::Vec3d& highest, osg::Vec3d& lowest, QList<osg::Vec3d> region);

    QList<osg::Vec3d> region;
    RegionSampling::Result sampled;
    osg::observer_ptr<osgViewer::View> view;
    osg::ref_ptr<RegionMouseHandler> tool;
    // The flat surface (water, reference plane) and the walls on the outline,
    // each under a transform at its local origin while on the globe.
    osg::ref_ptr<osg::MatrixTransform> surfaceMT;
    osg::ref_ptr<osg::MatrixTransform> wallMT;
    osg::ref_ptr<osg::Geometry> surfaceGeom;
    osg::ref_ptr<osg::Geometry> wallGeom;
    RegionSampling::HeightQuery heightQuery;
};
