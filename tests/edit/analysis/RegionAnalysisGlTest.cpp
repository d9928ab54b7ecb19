// The flood and cut-and-fill analyses on rendered terrain: a generated
// GeoTIFF of a tilted plane (100 m at 10 degrees east, rising 10 m every
// 0.01 degree eastwards) seen from above until the pager settles. The
// figures from the loaded tiles match the plane's own, and those match the
// plane's integrals.
#include "../../earth/OffscreenViewer.h"
#include "CutFillAnalysis.h"
#include "FloodAnalysis.h"
#include "LosDialog.h"
#include "TestSupport.h"
#include "ZRCommon.h"

#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogr_spatialref.h>
#include <osg/CoordinateSystemNode>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgEarth/MapNode>
#include <osgEarthUtil/LinearLineOfSight>
#include <osgViewer/View>

namespace {

double plane(double lon, double)
{
    return 100.0 + (lon - 10.0) * 1000.0;
}

// A ridge 300 m above a 100 m plain, running north-south at 10.005 degrees east.
double ridge(double lon, double)
{
    const double d = (lon - 10.005) / 0.0008;
    return 100.0 + 300.0 * std::exp(-d * d);
}

void writeDem(const std::string& path, double (*height)(double, double))
{
    GDALAllRegister();
    const int n = 241; // 0.0005 degree posts over 9.94 .. 10.06
    GDALDataset* ds =
        GetGDALDriverManager()->GetDriverByName("GTiff")->Create(path.c_str(), n, n, 1, GDT_Float32, nullptr);
    const double west = 9.94, north = 45.06, step = 0.12 / (n - 1);
    // Pixel-is-point posts: the first post's centre at (west, north).
    double transform[6] = {west - step / 2, step, 0, north + step / 2, 0, -step};
    ds->SetGeoTransform(transform);
    OGRSpatialReference wgs;
    wgs.SetWellKnownGeogCS("WGS84");
    char* wkt = nullptr;
    wgs.exportToWkt(&wkt);
    ds->SetProjection(wkt);
    CPLFree(wkt);
    std::vector<float> row(n);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            row[x] = float(height(west + x * step, north - y * step));
        }
        EXPECT_EQ(CE_None, ds->GetRasterBand(1)->RasterIO(GF_Write, 0, y, n, 1, row.data(), n, 1, GDT_Float32, 0, 0));
    }
    GDALClose(ds);
}

QList<osg::Vec3d> square()
{
    QList<osg::Vec3d> out;
    for (const auto& p : {std::make_pair(10.0, 45.0), std::make_pair(10.01, 45.0), std::make_pair(10.01, 45.01),
                          std::make_pair(10.0, 45.01)}) {
        out << osg::Vec3d(p.first, p.second, plane(p.first, p.second));
    }
    return out;
}

double number(QWidget* dialog, const char* edit)
{
    return dialog->findChild<QLineEdit*>(edit)->text().section(' ', 0, 0).toDouble();
}

// The terrain of a height function over 9.94 .. 10.06 east, 44.94 .. 45.06
// north, looked at straight down from 3 km until the pager settles.
class DemScene : public ::testing::Test
{
protected:
    explicit DemScene(double (*h)(double, double)) : height(h) {}

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        writeDem(dir.filePath("plane.tif").toStdString(), height);
        const std::string earth = dir.filePath("plane.earth").toStdString();
        std::ofstream(earth) << "<map type=\"geocentric\" version=\"2\"><options><terrain min_lod=\"0\" "
                                "max_lod=\"16\"/></options><elevation name=\"plane\" driver=\"gdal\">"
                                "<url>plane.tif</url></elevation></map>";
        mapNode = dynamic_cast<osgEarth::MapNode*>(osgDB::readNodeFile(earth));
        ASSERT_TRUE(mapNode.valid());
        root->addChild(mapNode.get());
        viewer.reset(new gl_test::OffscreenViewer(root.get(), 320, 240, 1.0, 1.0e8, true));
        if (!viewer->ok) {
            GTEST_SKIP() << "no OpenGL context";
        }
        // Straight down on the region from 3 km.
        osg::EllipsoidModel wgs84;
        osg::Vec3d centre, eye;
        wgs84.convertLatLongHeightToXYZ(osg::DegreesToRadians(45.005), osg::DegreesToRadians(10.005), 105.0, centre.x(),
                                        centre.y(), centre.z());
        wgs84.convertLatLongHeightToXYZ(osg::DegreesToRadians(45.005), osg::DegreesToRadians(10.005), 3000.0, eye.x(),
                                        eye.y(), eye.z());
        viewer->lookAt(eye, centre, osg::Vec3d(0, 0, 1));
        viewer->settle(800);
    }

    double (*height)(double, double);
    QTemporaryDir dir;
    osg::ref_ptr<osg::Group> root = new osg::Group;
    osg::ref_ptr<osgEarth::MapNode> mapNode;
    std::unique_ptr<gl_test::OffscreenViewer> viewer;
    osg::ref_ptr<osgViewer::View> view = new osgViewer::View;
};

class PlaneScene : public DemScene
{
protected:
    PlaneScene() : DemScene(plane) {}
};

class RidgeScene : public DemScene
{
protected:
    RidgeScene() : DemScene(ridge) {}
};

} // namespace

TEST_F(PlaneScene, FloodFiguresFromTheLoadedTiles)
{
    osgDB::FilePathList& paths = osgDB::Registry::instance()->getDataFilePathList();
    paths.push_back(quorvia_test::dataDir().toStdString());
    const osg::Vec3 ground = viewer->rgb(160, 120);
    FloodAnalysis terrain("flood analysis");
    terrain.init(mapNode.get(), view.get());
    QElapsedTimer clock;
    clock.start();
    terrain.mapClick(square());
    EXPECT_LT(clock.elapsed(), 1000); // at most 441 height queries
    FloodAnalysis exact("flood analysis");
    exact.setHeightQuery(plane);
    exact.init(mapNode.get(), view.get());
    exact.mapClick(square());

    ASSERT_EQ(terrain.sampling().samples.size(), exact.sampling().samples.size());
    for (int i = 0; i < terrain.sampling().samples.size(); ++i) {
        ASSERT_NEAR(terrain.sampling().samples[i].z(), exact.sampling().samples[i].z(), 0.25) << i;
    }
    EXPECT_NEAR(terrain.sampling().lowest.z(), 100.0, 0.25);
    EXPECT_NEAR(terrain.sampling().highest.z(), 110.0, 0.25);

    // Half way up, about half of the region is under water.
    terrain.findChild<QSlider*>("horizontalSlider")->setValue(25);
    // The water is drawn over the region: bluish where the ground was not.
    viewer->frame();
    viewer->frame();
    const osg::Vec3 water = viewer->rgb(160, 120);
    EXPECT_GT(water.z(), water.x() + 0.1f) << water.x() << " " << water.y() << " " << water.z();
    EXPECT_GT((water - ground).length(), 0.1f);

    const double region = ZRCommon::computePolygonArea(square());
    const double submerged = number(&terrain, "floodAreasLineEdit");
    EXPECT_NEAR(terrain.waterLevel(), 105.0, 0.25);
    EXPECT_NEAR(submerged / region, 0.5, 0.06);
}

TEST_F(PlaneScene, CutAndFillVolumesMatchThePlane)
{
    CutFillAnalysis cut("cut-fill analysis");
    cut.init(mapNode.get(), view.get());
    cut.mapClick(square());
    // The plane at 105 m: the western half lies below it (to fill), the
    // eastern half above it (to cut), each half on average 2.5 m deep.
    cut.findChild<QDoubleSpinBox*>("eleSpinBox")->setValue(105.0);
    const double area = ZRCommon::computePolygonArea(square());
    const double fill = number(&cut, "fillAmountLineEdit") * 10000.0;
    const double cutVolume = number(&cut, "cutAmountLineEdit") * 10000.0;
    EXPECT_NEAR(fill / (area / 2 * 2.5), 1.0, 0.12);
    EXPECT_NEAR(cutVolume / (area / 2 * 2.5), 1.0, 0.12);
    EXPECT_NEAR(number(&cut, "fillAreasLineEdit") / area, 0.5, 0.06);
    // At the lowest point nothing is filled and all of it is cut.
    cut.findChild<QDoubleSpinBox*>("eleSpinBox")->setValue(100.0);
    EXPECT_DOUBLE_EQ(number(&cut, "fillAmountLineEdit"), 0.0);
    EXPECT_NEAR(number(&cut, "cutAmountLineEdit") * 10000.0 / (area * 5.0), 1.0, 0.12);
}

TEST_F(RidgeScene, LineOfSightIsBlockedByTheRidgeAndClearFromHighAbove)
{
    LosDialog dialog("line of sight");
    dialog.init(mapNode, root);
    dialog.ptpButton()->click();
    const osgEarth::SpatialReference* srs = mapNode->getMapSRS();
    // Eye height 1.8 m west of the ridge, the target 1 m above the plain east of it.
    dialog.mapClick(osgEarth::GeoPoint(srs, 10.0, 45.005, ridge(10.0, 0)), false);
    dialog.mapClick(osgEarth::GeoPoint(srs, 10.01, 45.005, ridge(10.01, 0)), true);
    ASSERT_NE(dialog.linearNode(), nullptr);
    for (int i = 0; i < 5; ++i) {
        viewer->frame();
    }
    EXPECT_FALSE(dialog.linearNode()->getHasLOS());

    // From high above the ridge: the eye height counts from the next placement.
    dialog.heightBox()->setValue(2000.0);
    dialog.mapClick(osgEarth::GeoPoint(srs, 10.0, 45.005, ridge(10.0, 0)), false);
    dialog.mapClick(osgEarth::GeoPoint(srs, 10.01, 45.005, ridge(10.01, 0)), true);
    for (int i = 0; i < 5; ++i) {
        viewer->frame();
    }
    EXPECT_TRUE(dialog.linearNode()->getHasLOS());
}
