// Picking in the host: a place mark clicked on the 3D view gets the pick's
// id in the highlight uniform and is tinted blue on screen. The offline
// equator template draws on both views of a map with heights.
#include "BundledMapHost.h"
#include "MainWindow.h"
#include "TestSupport.h"
#include "ZRManip.h"
#include <osgEarthQt/ViewWidget>

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <osgDB/DatabasePager>
#include <osgEarth/SpatialReference>

#include <QTest>
#include <gtest/gtest.h>
#include <osgEarth/MapNode>
#include <osgEarth/Registry>
#include <osgEarthAnnotation/PlaceNode>

namespace {

osg::ref_ptr<osg::Image> white(int size)
{
    osg::ref_ptr<osg::Image> image = new osg::Image;
    image->allocateImage(size, size, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    // allocateImage does not fill the pixels. Setting each byte to 255 makes all four channels
    // full, an opaque white; for size 48 that is 48 * 48 * 4 = 9216 bytes.
    memset(image->data(), 255, image->getTotalSizeInBytes());
    return image;
}

// The bundled map with heights beside it: a DEM of 0 m to 3000 m over the
// world, in dir.
QString bundledMapWithHeights(const QTemporaryDir& dir)
{
    // An empty path is this function's sign of failure, which the test asserts on. QFile::copy
    // does not overwrite, so dir must not hold the file yet.
    if (!QFile::copy(quorvia_test::dataDir() + "/bluemarble.vrt", dir.filePath("bluemarble.vrt"))) {
        return QString();
    }
    // GDAL finds no driver by name until its drivers are registered.
    GDALAllRegister();
    GDALDataset* dem = GetGDALDriverManager()->GetDriverByName("GTiff")->Create(
        dir.filePath("dem.tif").toStdString().c_str(), 64, 32, 1, GDT_Float32, nullptr);
    if (!dem) {
        return QString();
    }
    // The origin is the top left corner at 180W 90N. 64 columns of 5.625 degrees make 360 and 32
    // rows make 180, with a negative row step because rows run southward.
    double gt[6] = {-180, 5.625, 0, 90, 0, -5.625};
    dem->SetGeoTransform(gt);
    OGRSpatialReference srs;
    srs.importFromEPSG(4326);
    dem->SetSpatialRef(&srs);
    std::vector<float> heights(64 * 32);
    for (size_t i = 0; i < heights.size(); ++i) {
        // The height depends on the column alone, one sine wave round the world: column 0 has 1500
        // m, column 16 has 3000 m and column 48 has 0 m.
        heights[i] = float(1500.0 + 1500.0 * std::sin(double(i % 64) / 64.0 * 2.0 * osg::PI));
    }
    // The result is kept and judged later so that the dataset is closed on failure too. Closing
    // also flushes the raster to disk, which must happen before the map reads it.
    const bool written =
        dem->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, 64, 32, heights.data(), 64, 32, GDT_Float32, 0, 0) == CE_None;
    GDALClose(dem);
    QFile bundled(quorvia_test::dataDir() + "/demo_en_offline.earth");
    QFile doc(dir.filePath("heights.earth"));
    if (!written || !bundled.open(QIODevice::ReadOnly) || !doc.open(QIODevice::WriteOnly)) {
        return QString();
    }
    QByteArray text = bundled.readAll();
    // The relative URL works because the document is written to the same directory as dem.tif. If
    // the tag were not found the text would stay as it is, and the test's check for one elevation
    // layer would catch that.
    text.replace("<viewpoints>",
                 "<elevation name=\"dem\" driver=\"gdal\"><url>dem.tif</url></elevation>\n<viewpoints>");
    doc.write(text);
    return doc.fileName();
}

// Whether a pure yellow pixel lies within reach of where a place shows in
// a view (its image as grabbed, rows from the top).
bool yellowNear(osgViewer::View* view, const QImage& image, double lon, double lat, int reach)
{
    osgEarth::MapNode* mapNode = osgEarth::MapNode::findMapNode(view->getSceneData());
    if (!mapNode) {
        return false;
    }
    osg::Vec3d p, world;
    // The place is taken at height 0, first into the map's own system and then into world
    // coordinates, so the same steps serve the globe and the flat map.
    osgEarth::SpatialReference::create("wgs84")->transform(osg::Vec3d(lon, lat, 0.0), mapNode->getMapSRS(), p);
    mapNode->getMapSRS()->transformToWorld(p, world);
    const osg::Camera* camera = view->getCamera();
    // OSG multiplies row vectors, so the matrices apply from left to right: view, projection, then
    // window.
    const osg::Vec3d w =
        world * camera->getViewMatrix() * camera->getProjectionMatrix() * camera->getViewport()->computeWindowMatrix();
    // Window y counts from the bottom and image rows from the top: in an image 600 high, window y
    // 0 is row 599.
    const int x0 = int(w.x()), y0 = image.height() - 1 - int(w.y());
    // The search covers a square of 2 * reach + 1 pixels a side, so reach 3 looks at 7 by 7.
    // Pixels beyond the image edge are skipped, as they have no colour to read.
    for (int y = y0 - reach; y <= y0 + reach; ++y) {
        for (int x = x0 - reach; x <= x0 + reach; ++x) {
            if (!image.rect().contains(x, y)) {
                continue;
            }
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 200 && c.blue() < 90) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

TEST(MainWindowCommandsGl, AClickedPlaceMarkIsHighlightedBlue)
{
    BundledMapHost host;
    ASSERT_NO_FATAL_FAILURE(host.open());
    MainWindow& window = *host.window;
    ASSERT_NO_FATAL_FAILURE(host.show(20));

    // The highlight shader leaves ids 0 and 1 alone; the index's first id
    // goes to an object of its own.
    osg::ref_ptr<osg::Group> first = new osg::Group;
    osgEarth::Registry::instance()->getObjectIndex()->tagNode(first.get(), first.get());
    // A white mark at the middle of the 3D view.
    osgViewer::View* view = window.view3d();
    osgEarth::MapNode* mapNode = window.sceneRecord()->_mapNode.get();
    osg::Vec3d world;
    osgEarth::QtGui::ViewWidget* widget = window.viewWidget3d();
    const float cx = widget->width() / 2.0f;
    const float cy = widget->height() / 2.0f;
    // The terrain query counts y from the bottom and the click below from the top. At the centre
    // both mean the same point, so no flip is needed.
    ASSERT_TRUE(mapNode->getTerrain()->getWorldCoordsUnderMouse(view, cx, cy, world));
    osgEarth::GeoPoint at;
    at.fromWorld(mapNode->getMapSRS(), world);
    osg::ref_ptr<osgEarth::Annotation::PlaceNode> place =
        new osgEarth::Annotation::PlaceNode(at, "", osgEarth::Symbology::Style(), white(48).get(), true);
    mapNode->addChild(place.get());
    ASSERT_NO_FATAL_FAILURE(host.render(10));
    const QImage before = widget->grabFramebuffer();
    const QColor plain = quorvia_test::meanColor(before, int(cx), int(cy), 3);
    // White adds up to 765, so a sum over 600 shows that the mark is drawn at the centre before
    // any tint is measured.
    ASSERT_GT(plain.red() + plain.green() + plain.blue(), 600) << plain.name().toStdString();

    osg::Uniform* highlight = window.sceneRecord()->_root->getStateSet()->getUniform("objectid_to_highlight");
    ASSERT_NE(highlight, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(int(cx), int(cy)));
    unsigned id = 0;
    // The pick's answer may come some frames after the click, so the wait draws frames itself and
    // reads the uniform until it leaves 0, for at most 5 seconds.
    ASSERT_TRUE(quorvia_test::waitUntil(
        [&] {
            window.frame();
            highlight->get(id);
            return id != 0;
        },
        5000));
    ASSERT_NO_FATAL_FAILURE(host.render(5));
    // Looking the id up in the index shows that the pick found this very mark and not something
    // else under the pointer.
    EXPECT_EQ(osgEarth::Registry::instance()->getObjectIndex()->get<osgEarth::Annotation::PlaceNode>(id), place);
    const QImage after = widget->grabFramebuffer();
    const QColor tinted = quorvia_test::meanColor(after, int(cx), int(cy), 3);
    // On plain white these differences are 0, so a mark that was picked but not tinted fails here.
    EXPECT_GT(tinted.blue() - tinted.red(), 60) << tinted.name().toStdString();
    EXPECT_GT(tinted.blue() - tinted.green(), 60) << tinted.name().toStdString();

    // A click beside the globe clears it again.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_TRUE(quorvia_test::waitUntil(
        [&] {
            window.frame();
            highlight->get(id);
            return id == 0;
        },
        5000));
}

TEST(MainWindowCommandsGl, TheEquatorTemplateDrawsOnTheGlobeAndTheMapWithHeights)
{
    QTemporaryDir dir;
    const QString path = bundledMapWithHeights(dir);
    ASSERT_FALSE(path.isEmpty());
    MainWindow window;
    // The test draws its frames itself through window.frame(), so that settle can count them.
    window.setRendering(false);
    ASSERT_TRUE(window.openDocument(path));
    ASSERT_EQ(window.sceneRecord()->_map->getNumElevationLayers(), 1u);
    window.show();
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return window.viewsReady(); }, 10000));
    // A view counts as settled when its camera is not in flight and its pager has nothing
    // requested, in progress or waiting to be merged. Without a ZRManip, the pager alone decides.
    auto settled = [&] {
        for (osgViewer::View* view : {window.view3d(), window.view2d()}) {
            auto* m = dynamic_cast<ZRManip*>(view->getCameraManipulator());
            const osgDB::DatabasePager* pager = view->getDatabasePager();
            if ((m && m->isSettingViewpoint()) ||
                (pager && (pager->getFileRequestListSize() > 0 || pager->getDataToMergeListSize() > 0 ||
                           pager->getRequestsInProgress()))) {
                return false;
            }
        }
        return true;
    };
    int quiet = 0;
    auto settle = [&] {
        quiet = 0;
        return quorvia_test::waitUntil(
            [&] {
                window.frame();
                // Five settled frames in a row are needed, since a frame can look idle just before
                // new tiles are requested. One busy frame sets the count back to 0. The counter is
                // reset on each call because settle is used twice.
                quiet = settled() ? quiet + 1 : 0;
                return quiet >= 5;
            },
            30000);
    };
    ASSERT_TRUE(settle());

    // The template flies both views to 0E 0N from 25000 km.
    QAction* equator = window.findChild<QAction*>("template_offline_equator");
    ASSERT_NE(equator, nullptr);
    equator->trigger();
    ASSERT_TRUE(settle());
    // Probes with line set lie on the equator or a tropic at 23.44 degrees. The others lie well
    // clear of them: 11 is about halfway between equator and tropic, and 35 is more than 11
    // degrees beyond the tropic.
    struct Probe
    {
        const char* where;
        double lon, lat;
        bool line;
    } probes[] = {
        {"equator", 0.0, 0.0, true},
        {"equator west", -30.0, 0.0, true},
        {"equator east", 30.0, 0.0, true},
        {"northern tropic", 0.0, 23.44, true},
        {"northern tropic west", -25.0, 23.44, true},
        {"southern tropic east", 25.0, -23.44, true},
        {"north of the equator", -30.0, 11.0, false},
        {"south of the equator", 30.0, -11.0, false},
        {"north of the tropic", 25.0, 35.0, false},
    };
    for (osgEarth::QtGui::ViewWidget* widget : {window.viewWidget3d(), window.viewWidget2d()}) {
        osgViewer::View* view = widget == window.viewWidget3d() ? window.view3d() : window.view2d();
        const QImage image = widget->grabFramebuffer();
        for (const Probe& p : probes) {
            // The reach makes both kinds strict: a line must show within 3 pixels of its place,
            // while an empty spot must be free of yellow for 6 pixels around.
            EXPECT_EQ(yellowNear(view, image, p.lon, p.lat, p.line ? 3 : 6), p.line)
                << widget->objectName().toStdString() << ": " << p.where;
        }
    }
}
