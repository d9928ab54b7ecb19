// Placement drawn for real (Xvfb, Mesa): a click on the terrain places one
// model that is drawn where the click was, and a camera path of two keys
// takes the view to its second viewpoint.
#include "AnimationDialog.h"
#include "ModelListMouseHandler.h"
#include "PlaceModelDialog.h"
#include "PlacementFakes.h"
#include "TestSupport.h"
#include "ZRManip.h"

#include "../../earth/OffscreenViewer.h"
#include "../../earth/osgEarth/TerrainFixtures.cpp"

#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <osg/Geode>
#include <osg/ShapeDrawable>
#include <osgDB/WriteFile>
#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgEarth/ModelLayer>

using quorvia_test::waitUntil;

namespace {

// The size of the drawn image, and also the input range of the mouse events, so event coordinates
// are pixels.
const int W = 200, H = 150;

class Offscreen : public gl_test::OffscreenViewer
{
public:
    using gl_test::OffscreenViewer::OffscreenViewer;
    using gl_test::OffscreenViewer::viewer;

    // The thresholds leave room for rounding and blending at edges, while terrain of another
    // colour does not pass as the box.
    bool red(int x, int y) const
    {
        const osg::Vec3 c = rgb(x, y);
        return c.x() > 0.8f && c.y() < 0.2f && c.z() < 0.2f;
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            viewer().frame();
        }
    }
};

// The simple-model panel's part that matters here: each option list becomes
// a simple model layer of the map at its position and scale.
class MapPanel : public FakePanel
{
public:
    explicit MapPanel(osgEarth::Map* map) : map(map) {}
    void addSimpleLayer(const QStringList& values) override
    {
        FakePanel::addSimpleLayer(values);
        osgEarth::Config conf("model");
        const char* keys[] = {"name",  "url",    "long",   "lat",    "alt",     "min_range", "max_range",
                              "paged", "scaleX", "scaleY", "scaleZ", "heading", "pitch",     "roll"};
        // The option list is positional: entry i belongs to keys[i], so the list needs at least 14
        // entries in exactly this order. The click test below reads entries 2, 3 and 4 as
        // longitude, latitude and altitude for the same reason.
        for (int i = 0; i < 14; ++i) {
            conf.set(keys[i], values.at(i).toStdString());
        }
        conf.set("driver", "simple");
        // The map holds the new layer by reference count, so the bare pointer needs no delete.
        map->addLayer(new osgEarth::ModelLayer(osgEarth::ModelLayerOptions(osgEarth::ConfigOptions(conf))));
    }
    osg::ref_ptr<osgEarth::Map> map;
};

// Builds a left-button event whose y grows upwards. Because the range is 0 to W and 0 to H, a y of
// H / 2 is the middle row.
osg::ref_ptr<osgGA::GUIEventAdapter> mouse(osgGA::GUIEventAdapter::EventType type, float x, float y)
{
    osg::ref_ptr<osgGA::GUIEventAdapter> ea = new osgGA::GUIEventAdapter;
    ea->setEventType(type);
    ea->setInputRange(0, 0, W, H);
    ea->setX(x);
    ea->setY(y);
    ea->setButton(osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON);
    ea->setMouseYOrientation(osgGA::GUIEventAdapter::Y_INCREASING_UPWARDS);
    return ea;
}

// Turns degrees and metres of height into the earth-centred coordinates that the camera and the
// drawn scene use.
osg::Vec3d ecef(double lon, double lat, double height)
{
    osg::Vec3d w;
    osgEarth::GeoPoint(osgEarth::SpatialReference::create("wgs84"), lon, lat, height).toWorld(w);
    return w;
}

} // namespace

// Runs the whole way from a mouse click through the dialog and the panel to a drawn model. The
// panel adds a real layer to the map, so the pixel under the click can be compared before and
// after.
TEST(PlacementGl, AClickOnTheTerrainPlacesOneModelDrawnWhereTheClickWas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        // A red box 3 km wide, unlit.
        osg::ref_ptr<osg::ShapeDrawable> box = new osg::ShapeDrawable(new osg::Box(osg::Vec3(), 3000.0f));
        box->setColor(osg::Vec4(1, 0, 0, 1));
        osg::ref_ptr<osg::Geode> geode = new osg::Geode;
        geode->addDrawable(box.get());
        geode->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
        // The model has to be on disk before the dialog is given the folder, because the dialog
        // lists what it finds there.
        ASSERT_TRUE(osgDB::writeNodeFile(*geode, dir.filePath("box.osgt").toStdString()));
    }
    // Generated terrain: a plateau 800 m high.
    osg::ref_ptr<osgEarth::Map> map = terrain_test::makeMap(true);
    map->addLayer(terrain_test::makeElevationLayer("plateau", map->getProfile(), [](double, double) { return 800.f; }));
    osg::ref_ptr<osgEarth::MapNode> mapNode = new osgEarth::MapNode(map.get());
    Offscreen view(mapNode.get(), W, H, 1.0, 1.0e8, true);
    if (!view.ok) {
        GTEST_SKIP() << "no OpenGL context";
    }
    // Looking down on (10, 20) from 40 km, the box's place off the centre.
    const osg::Vec3d target = ecef(10, 20, 0);
    // With the earth's axis as the up vector and the camera looking straight down, north is up and
    // east is to the right in the image.
    view.lookAt(ecef(10, 20, 40000), target, osg::Vec3d(0, 0, 1));
    view.settle();
    // That is pixel (140, 75), 40 pixels east of the centre.
    const int cx = W / 2 + 40, cy = H / 2;
    // Without this check, something red already there would let the final check pass with no model
    // drawn.
    ASSERT_FALSE(view.red(cx, cy));

    MapPanel panel(map.get());
    PlaceModelDialog dialog(1, "add model", mapNode, nullptr, nullptr, static_cast<ModelPanelLink*>(&panel));
    quorvia_test::formChild<QLineEdit>(dialog, "modelPath")->setText(dir.path());
    quorvia_test::formChild<QTreeWidget>(dialog, "modelList")->topLevelItem(0)->setSelected(true);
    dialog.setFilePath();
    quorvia_test::formChild<QDoubleSpinBox>(dialog, "maxRangeSpin")->setValue(1000000); // seen from 40 km
    ModelListMouseHandler* handler = dialog.mouseHandler();

    // A release one pixel away is a drag: nothing is placed.
    handler->handle(*mouse(osgGA::GUIEventAdapter::PUSH, cx, cy), view.viewer());
    handler->handle(*mouse(osgGA::GUIEventAdapter::RELEASE, cx + 1, cy), view.viewer());
    EXPECT_EQ(panel.layerCount(), 0);

    // The handler places the model yet returns false for both events, so they stay available to
    // other handlers.
    EXPECT_FALSE(handler->handle(*mouse(osgGA::GUIEventAdapter::PUSH, cx, cy), view.viewer()));
    EXPECT_FALSE(handler->handle(*mouse(osgGA::GUIEventAdapter::RELEASE, cx, cy), view.viewer()));
    // Exactly one layer shows that the earlier drag left nothing behind, and the assertion guards
    // the element access that follows.
    ASSERT_EQ(panel.layerCount(), 1);
    const QStringList values = panel.layerList[0].values;
    EXPECT_GT(values[2].toDouble(), 10.0); // east of the centre
    EXPECT_NEAR(values[3].toDouble(), 20.0, 0.05);
    // The altitude comes from the terrain that was hit; a click resolved against the bare
    // ellipsoid would give about 0 instead of 800.
    EXPECT_NEAR(values[4].toDouble(), 800.0, 20.0); // on the plateau
    view.frames(5);
    EXPECT_TRUE(view.red(cx, cy));
    // Pixel (60, 75) mirrors the click about the centre, so a model put at the wrong side, or one
    // filling the view, fails here.
    EXPECT_FALSE(view.red(W / 2 - 40, cy));
}

// Plays a path read from a file and then checks both the manipulator's viewpoint and the camera
// matrix, so a viewpoint that is stored but not applied to the view is noticed.
TEST(PlacementGl, ACameraPathOfTwoKeysEndsAtItsSecondViewpoint)
{
    osg::ref_ptr<osgEarth::Map> map = new osgEarth::Map;
    osg::ref_ptr<osgEarth::MapNode> mapNode = new osgEarth::MapNode(map.get());
    Offscreen view(mapNode.get(), W, H, 1.0, 1.0e8, true);
    if (!view.ok) {
        GTEST_SKIP() << "no OpenGL context";
    }
    osg::ref_ptr<ZRManip> manip = new ZRManip;
    // The manipulator is installed before the dialog is built, because the dialog is expected to
    // report this very one.
    view.viewer().setCameraManipulator(manip.get());
    view.frames(3);

    QTemporaryDir dir;
    const QString path = dir.filePath("two.animation");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        // One key per line. The checks at the end show the second line's longitude 10, latitude
        // 20, heading 30 and range 2000000 in the final viewpoint.
        file.write("-40,0,0,0,-60,9000000,0\n10,20,0,30,-60,2000000,0\n");
    }
    // The viewer is a member of the off-screen view: the dialog's counted
    // reference must never free it.
    view.viewer().ref();
    {
        AnimationDialog dialog(&view.viewer());
        ASSERT_EQ(dialog.manipulator(), manip.get());
        dialog.importKeys(path);
        ASSERT_EQ(dialog.keys().size(), 2);
        dialog.findChild<QTimeEdit*>("stopTimeEdit")->setTime(QTime(0, 0));
        dialog.findChild<QPushButton*>("playPushButton")->click();
        // Each check draws one frame, so the viewer keeps advancing while the test waits for the
        // playing to end.
        ASSERT_TRUE(waitUntil(
            [&] {
                view.frames(1);
                return !dialog.isPlaying();
            },
            5000));
        quorvia_test::spin(20);
        view.frames(5);
    }
    // Gives back the extra reference without deleting, since the viewer belongs to the view object
    // and is destroyed with it. The dialog is gone by now, because its block has ended.
    view.viewer().unref_nodelete();

    const osgEarth::Viewpoint vp = manip->getViewpoint();
    EXPECT_NEAR(vp.focalPoint()->x(), 10.0, 0.01);
    EXPECT_NEAR(vp.focalPoint()->y(), 20.0, 0.01);
    EXPECT_NEAR(vp.range()->as(osgEarth::Units::METERS), 2000000.0, 2000.0);
    EXPECT_NEAR(vp.heading()->as(osgEarth::Units::DEGREES), 30.0, 1e-3);
    // The camera itself stands 2000 km from the focal point.
    osg::Vec3d eye, centre, up;
    view.viewer().getCamera()->getViewMatrixAsLookAt(eye, centre, up);
    // The tolerance of 5000 m is 0.25 % of the range.
    EXPECT_NEAR((eye - ecef(10, 20, 0)).length(), 2000000.0, 5000.0);
}
