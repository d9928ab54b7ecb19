// Double-click flights of the panels through the globe manipulator of both
// views, recorded by a manipulator that keeps the viewpoints it was given.
#include "ElevationLayersProperty.h"
#include "ImageLayersProperty.h"
#include "PanelFixture.h"
#include "ZRManip.h"

#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <osgEarth/Viewpoint>
#include <osgGA/TrackballManipulator>
#include <osgViewer/Viewer>

using osgEarth::Config;

namespace {

// Records instead of flying: setViewpoint does not call the base class, so no camera moves and
// each call adds one viewpoint and duration, in call order.
class RecordingManip : public ZRManip
{
public:
    void setViewpoint(const osgEarth::Viewpoint& vp, double duration) override { flights.push_back({vp, duration}); }
    std::vector<std::pair<osgEarth::Viewpoint, double>> flights;
};

// A one-band GeoTIFF over the given box in geographic degrees.
bool writeTiff(const std::string& path, double west, double south, double east, double north)
{
    // Drivers must be registered before GetDriverByName can find GTiff.
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    if (!driver) {
        return false;
    }
    GDALDataset* ds = driver->Create(path.c_str(), 20, 8, 1, GDT_Byte, nullptr);
    if (!ds) {
        return false;
    }
    // The origin is the north-west corner, so the row step is negative. For 100 to 110 by 30 to 34
    // degrees, 20 columns and 8 rows give pixels of 10 / 20 = 0.5 and 4 / 8 = 0.5 degrees.
    double gt[6] = {west, (east - west) / 20, 0, north, 0, -(north - south) / 8};
    ds->SetGeoTransform(gt);
    OGRSpatialReference srs;
    srs.importFromEPSG(4326);
    ds->SetSpatialRef(&srs);
    // Closing writes the georeference out to the file; a layer opened before that could find no
    // extent.
    GDALClose(ds);
    return true;
}

class PanelActions : public PanelFixture
{
protected:
    void SetUp() override
    {
        // Makes the root groups that makeScene hangs the map nodes under, so it has to come first.
        PanelFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        tif = dir.filePath("box.tif").toStdString();
        ASSERT_TRUE(writeTiff(tif, 100.0, 30.0, 110.0, 34.0));
        Config viewpoint("viewpoint");
        viewpoint.add("long", "5");
        viewpoint.add("lat", "6");
        viewpoint.add("height", "7");
        viewpoint.add("heading", "10");
        viewpoint.add("pitch", "-45");
        viewpoint.add("range", "900");
        // Uses the same file as layer 0, so only its viewpoint child can make its flight differ.
        Config withViewpoint = image("v", {{"driver", "gdal"}, {"url", tif}});
        withViewpoint.add(viewpoint);
        makeScene({image("box", {{"driver", "gdal"}, {"url", tif}}), withViewpoint});
        view3d = new osgViewer::Viewer;
        view2d = new osgViewer::Viewer;
        manip3d = new RecordingManip;
        manip2d = new RecordingManip;
        // With false the viewer does not send the manipulator to a home position.
        view3d->setCameraManipulator(manip3d.get(), false);
        view2d->setCameraManipulator(manip2d.get(), false);
        images.initProperty(0, &m_app, nullptr);
    }
    // The panel takes the entry index from the status tip of column 0, so a bare item on the stack
    // is enough to stand for a tree row.
    void doubleClick(BaseLayersProperty& panel, const QString& index)
    {
        QTreeWidgetItem item;
        item.setStatusTip(0, index);
        panel.mouseDoubleClickItem(&item, view3d, view2d);
    }

    QTemporaryDir dir;
    std::string tif;
    osg::ref_ptr<osgViewer::Viewer> view3d, view2d;
    // Held here as well as by the viewers, so a recorder outlives being replaced in its view and
    // can be put back.
    osg::ref_ptr<RecordingManip> manip3d, manip2d;
    ImageLayersProperty images;
};

TEST_F(PanelActions, AnImageLayerFliesToItsExtentInBothViews)
{
    osgEarth::GeoPoint focal;
    osg::Vec3d view;
    osgEarth::ImageLayerVector layers;
    m_app._map->getImageLayers(layers);
    // The extent comes back as its centre, (100 + 110) / 2 = 105 and (30 + 34) / 2 = 32, with the
    // width of 10 degrees, not the height of 4, in view.z().
    ASSERT_TRUE(images.viewPointFromLayer(layers[0].get(), focal, view));
    EXPECT_NEAR(view.z(), 10.0, 1e-6);
    EXPECT_NEAR(focal.x(), 105.0, 1e-6);
    EXPECT_NEAR(focal.y(), 32.0, 1e-6);

    doubleClick(images, "0");
    ASSERT_EQ(manip3d->flights.size(), 1u);
    const osgEarth::Viewpoint& vp = manip3d->flights[0].first;
    EXPECT_NEAR(vp.focalPoint()->x(), 105.0, 1e-6);
    EXPECT_NEAR(vp.focalPoint()->y(), 32.0, 1e-6);
    // The range is the 10 degrees of view.z() times 133344 metres.
    EXPECT_NEAR(vp.range()->as(osgEarth::Units::METERS), 1333440.0, 1e-3);
    EXPECT_DOUBLE_EQ(manip3d->flights[0].second, 5.0);
    ASSERT_EQ(manip2d->flights.size(), 1u);
    const osgEarth::Viewpoint& flat = manip2d->flights[0].first;
    // The map view stays 2000 m further out than the globe: 1333440 + 2000.
    EXPECT_NEAR(flat.range()->as(osgEarth::Units::METERS), 1335440.0, 1e-3);
    EXPECT_DOUBLE_EQ(flat.pitch()->as(osgEarth::Units::DEGREES), -90.0);
    // (105°, 32°) in spherical Mercator, and the viewpoint says so: read as
    // degrees the metres would put the map anywhere but where the globe looks.
    EXPECT_NEAR(flat.focalPoint()->x(), 11688546.53, 1.0);
    EXPECT_NEAR(flat.focalPoint()->y(), 3763310.63, 1.0);
    ASSERT_NE(flat.focalPoint()->getSRS(), nullptr);
    EXPECT_TRUE(flat.focalPoint()->getSRS()->isEquivalentTo(m_app._map2d->getSRS()));
    // Taken back to the globe's reference system, the map's focal point must be the one the 3D
    // view flew to.
    const osgEarth::GeoPoint centre = flat.focalPoint()->transform(vp.focalPoint()->getSRS());
    EXPECT_NEAR(centre.x(), vp.focalPoint()->x(), 1e-6);
    EXPECT_NEAR(centre.y(), vp.focalPoint()->y(), 1e-6);
}

TEST_F(PanelActions, ALayerViewpointWinsOverItsExtent)
{
    // Had the extent been used, the focal point would be (105, 32) again and the range 1333440 m.
    doubleClick(images, "1");
    ASSERT_EQ(manip3d->flights.size(), 1u);
    const osgEarth::Viewpoint& vp = manip3d->flights[0].first;
    EXPECT_NEAR(vp.focalPoint()->x(), 5.0, 1e-9);
    EXPECT_NEAR(vp.focalPoint()->y(), 6.0, 1e-9);
    EXPECT_NEAR(vp.range()->as(osgEarth::Units::METERS), 900.0, 1e-9);
    EXPECT_NEAR(vp.heading()->as(osgEarth::Units::DEGREES), 10.0, 1e-9);
}

TEST_F(PanelActions, NothingMovesForStaleItemsOrWithoutTheGlobeManipulator)
{
    // Only indices 0 and 1 exist.
    doubleClick(images, "7");
    // An empty tip converts to the number 0, which is a real layer here, so the panel has to tell
    // a failed conversion from index 0.
    doubleClick(images, "");
    EXPECT_TRUE(manip3d->flights.empty());
    // Index 0 flew in the first test. Without a ZRManip in the 3D view the 2D view must stay still
    // too, although its own recorder is in place.
    view3d->setCameraManipulator(new osgGA::TrackballManipulator, false);
    doubleClick(images, "0");
    EXPECT_TRUE(manip2d->flights.empty());
    // Elevation layers: none in the map, nothing flies.
    ElevationLayersProperty elevations(nullptr);
    elevations.initProperty(1, &m_app, nullptr);
    // Puts the recorder back, so that an empty list can only come from the missing elevation
    // layers.
    view3d->setCameraManipulator(manip3d.get(), false);
    doubleClick(elevations, "0");
    EXPECT_TRUE(manip3d->flights.empty());
}

} // namespace

namespace {

TEST_F(PanelActions, PointsConvertBetweenTheGlobeAndTheMap)
{
    // (116.39°, 39.9°) in spherical Mercator, as PROJ gives it.
    const osg::Vec3d flat = BaseLayersProperty::map3dPoint2map2d(osg::Vec3d(116.39, 39.9, 500.0));
    EXPECT_NEAR(flat.x(), 12956475.53, 0.05);
    EXPECT_NEAR(flat.y(), 4851421.18, 0.05);
    // The height of 500 is not carried over to the flat map: z comes back as 1.
    EXPECT_DOUBLE_EQ(flat.z(), 1.0);
    // Without its second argument the conversion gives the zero vector.
    EXPECT_EQ(BaseLayersProperty::point2LLA(osg::Vec3d(1, 2, 3), nullptr), osg::Vec3d());

    std::vector<osg::Vec3d> none;
    EXPECT_EQ(images.getOriginVec3(&none, false), osg::Vec3d());
    EXPECT_TRUE(none.empty());
    std::vector<osg::Vec3d> points = {{10, 5, 0}, {12, 3, 0}, {8, 3, 0}};
    // Two points share the lowest y of 3, and the result is the one listed first, (12, 3). It is
    // in degrees although the list itself has been overwritten.
    EXPECT_EQ(images.getOriginVec3(&points, false), osg::Vec3d(12, 3, 0));
    // Converted in place to world coordinates, far from the degrees.
    EXPECT_GT(points[0].length(), 6.0e6);
}

} // namespace

namespace {

// Opens the index an import leaves behind, so the test can set it without importing anything.
class FlightPanel : public BaseLayersProperty
{
public:
    using BaseLayersProperty::lastAddedIndex;
};

TEST_F(PanelActions, ViewpointsFlyInTheirOwnTimeAndSimpleModelsFromCloseBy)
{
    Config viewpoints("viewpoints");
    // A missing duration gives 5 seconds, but one that is present and not a number gives 0, so
    // presence decides and not the value. The position in this table is also the index clicked
    // below.
    const struct
    {
        const char* duration; // null: no "duration" child
        double seconds;
    } cases[] = {{nullptr, 5.0}, {"12", 12.0}, {"", 0.0}, {"soon", 0.0}};
    for (const auto& c : cases) {
        Config vp("viewpoint");
        vp.add("long", "20");
        vp.add("lat", "30");
        vp.add("range", "4000");
        if (c.duration) {
            vp.add("duration", c.duration);
        }
        viewpoints.add(vp);
    }
    Config doc("map");
    doc.add(viewpoints);
    Config house("model");
    house.add("name", "house");
    house.add("driver", "simple");
    // No such file is made: the flight is worked out from long, lat and alt, not from a loaded
    // model.
    house.add("url", dir.filePath("none.osgb").toStdString());
    house.add("long", "12.5");
    house.add("lat", "41.9");
    house.add("alt", "30");
    Config tower(house);
    // set replaces the copied value, where add would leave a second child of the same key.
    tower.set("name", "tower");
    tower.set("long", "13.5");
    tower.set("alt", "x");
    makeScene({house, tower}, doc);

    FlightPanel places;
    // The base class itself flies both kinds: category 10 takes the document's viewpoints,
    // category 7 the simple models among the layers.
    places.initProperty(10, &m_app, nullptr);
    for (int i = 0; i < 4; ++i) {
        doubleClick(places, QString::number(i));
    }
    ASSERT_EQ(manip3d->flights.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(manip3d->flights[i].second, cases[i].seconds) << i;
        EXPECT_DOUBLE_EQ(manip2d->flights[i].second, cases[i].seconds) << i;
    }
    EXPECT_NEAR(manip3d->flights[0].first.focalPoint()->x(), 20.0, 1e-9);
    EXPECT_NEAR(manip3d->flights[0].first.range()->as(osgEarth::Units::METERS), 4000.0, 1e-9);
    // One past the last viewpoint.
    doubleClick(places, "4");
    EXPECT_EQ(manip3d->flights.size(), 4u);

    // Emptied so that the model flights count from 0.
    manip3d->flights.clear();
    FlightPanel models;
    models.initProperty(7, &m_app, nullptr);
    doubleClick(models, "0");
    // Without an item (an import that has just added a model): the one added last.
    models.lastAddedIndex = 1;
    models.mouseDoubleClickItem(nullptr, view3d, view2d);
    ASSERT_EQ(manip3d->flights.size(), 2u);
    const osgEarth::Viewpoint& first = manip3d->flights[0].first;
    EXPECT_NEAR(first.focalPoint()->x(), 12.5, 1e-9);
    EXPECT_NEAR(first.focalPoint()->y(), 41.9, 1e-9);
    EXPECT_NEAR(first.focalPoint()->z(), 30.0, 1e-9);
    // A simple model gives no range of its own, so the panel uses 1000 m.
    EXPECT_NEAR(first.range()->as(osgEarth::Units::METERS), 1000.0, 1e-9);
    EXPECT_DOUBLE_EQ(manip3d->flights[0].second, 5.0);
    EXPECT_NEAR(manip3d->flights[1].first.focalPoint()->x(), 13.5, 1e-9);
    // The altitude "x" is not a number and counts as 0; the flight still takes place.
    EXPECT_NEAR(manip3d->flights[1].first.focalPoint()->z(), 0.0, 1e-9);
    doubleClick(models, "2");
    EXPECT_EQ(manip3d->flights.size(), 2u);
}

} // namespace
