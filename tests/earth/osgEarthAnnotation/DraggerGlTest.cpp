// Draggers dragged with the mouse: Qt mouse events given to a ViewWidget on a
// globe and on a projected map node move the dragger to the terrain point
// under the mouse, while the camera manipulator keeps still; a press away
// from the dragger goes to the manipulator. A line-of-sight editor's dragger
// drags the line's start the same way.
#include "../osgEarth/TerrainFixtures.h"

#include "TestSupport.h"

#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>
#include <osgEarth/Terrain>
#include <osgEarth/Viewpoint>
#include <osgEarthAnnotation/Draggers>
#include <osgEarthQt/ViewWidget>
#include <osgEarthUtil/EarthManipulator>
#include <osgEarthUtil/LinearLineOfSight>

#include <QCoreApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <osgViewer/CompositeViewer>

#include <vector>

using namespace osgEarth;
using namespace osgEarth::Annotation;
using osgEarth::QtGui::ViewWidget;

namespace {

const int W = 400, H = 300;
const float ground = 300.0f;

class RecordingCallback : public Dragger::PositionChangedCallback
{
public:
    void onPositionChanged(const Dragger*, const GeoPoint& position) override { positions.push_back(position); }
    std::vector<GeoPoint> positions;
};

// One map node with a dragger in a widget of a composite viewer, looked at
// from above by the earth manipulator.
class DragScene
{
public:
    DragScene(bool geocentric, double x, double y)
    {
        map = terrain_test::makeMap(geocentric);
        map->addElevationLayer(
            terrain_test::makeElevationLayer("flat", map->getProfile(), [](double, double) { return ground; }).get());
        mapNode = new MapNode(map.get());
        terrain_test::pageInTowards(mapNode->getTerrainEngine(), x, y, 10);

        dragger = new SphereDragger(mapNode.get());
        dragger->setSize(6.0f);
        dragger->setPosition(GeoPoint(map->getSRS(), x, y, ground, ALTMODE_ABSOLUTE), false);
        callback = new RecordingCallback();
        dragger->addPositionChangedCallback(callback.get());

        root = new osg::Group();
        root->addChild(mapNode.get());
        drawing = new osg::Group();
        drawing->addChild(dragger.get());
        root->addChild(drawing.get());

        widget.resize(W, H);
        view = widget.getView();
        view->setSceneData(root.get());
        manip = new Util::EarthManipulator();
        view->setCameraManipulator(manip.get());
        manip->setViewpoint(Viewpoint(GeoPoint(map->getSRS(), x, y, ground), 0.0, -90.0, 20000.0));
        viewer = new osgViewer::CompositeViewer();
        viewer->setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
        viewer->addView(view.get());
        widget.show();
        ready = quorvia_test::waitUntil([&] { return widget.isReady(); }, 10000);
        frames(3);
    }

    ~DragScene()
    {
        // Release the GL objects while the context lives.
        viewer->removeView(view.get());
    }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            QCoreApplication::processEvents();
            viewer->frame();
        }
    }

    // Window position (origin top left, as Qt has it) of a world point.
    QPoint screenOf(const osg::Vec3d& world) const
    {
        const osg::Camera* cam = view->getCamera();
        const osg::Matrixd vpw =
            cam->getViewMatrix() * cam->getProjectionMatrix() * cam->getViewport()->computeWindowMatrix();
        const osg::Vec3d w = world * vpw;
        return QPoint(int(std::lround(w.x())), H - int(std::lround(w.y())));
    }

    QPoint draggerOnScreen() const { return screenOf(dragger->getPosition()); }

    QPoint screenOf(const GeoPoint& point) const
    {
        osg::Vec3d world;
        Util::LineOfSightNode::toWorld(mapNode.get(), point, world);
        return screenOf(world);
    }

    // The terrain point under a window position (origin top left).
    GeoPoint groundAt(const QPoint& at) const
    {
        osg::Vec3d world;
        GeoPoint p;
        if (mapNode->getTerrain()->getWorldCoordsUnderMouse(view.get(), at.x(), H - at.y(), world))
            p.fromWorld(map->getSRS(), world);
        return p;
    }

    void mouse(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
        frames(1);
    }
    void press(const QPoint& at) { mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
    void dragTo(const QPoint& at) { mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    void release(const QPoint& at) { mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }

    osg::Matrixd viewMatrix() const { return view->getCamera()->getViewMatrix(); }

    osg::ref_ptr<Map> map;
    osg::ref_ptr<MapNode> mapNode;
    osg::ref_ptr<SphereDragger> dragger;
    osg::ref_ptr<RecordingCallback> callback;
    osg::ref_ptr<osg::Group> root;
    osg::ref_ptr<osg::Group> drawing;
    ViewWidget widget;
    osg::ref_ptr<osgViewer::View> view;
    osg::ref_ptr<Util::EarthManipulator> manip;
    osg::ref_ptr<osgViewer::CompositeViewer> viewer;
    bool ready = false;
};

bool sameMatrix(const osg::Matrixd& a, const osg::Matrixd& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(a(r, c) - b(r, c)) > 1e-6 * (1.0 + std::fabs(a(r, c))))
                return false;
    return true;
}

} // namespace

TEST(DraggerGl, MouseDragsTheDraggerOverTheTerrainOfBothViews)
{
    struct Case
    {
        const char* name;
        bool geocentric;
        double x, y;
    } cases[] = {{"globe", true, 10.0, 45.0}, {"projected map", false, 1.0e6, 5.0e5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DragScene scene(c.geocentric, c.x, c.y);
        ASSERT_TRUE(scene.ready);
        const QPoint start = scene.draggerOnScreen();
        ASSERT_NEAR(start.x(), W / 2, 2);
        ASSERT_NEAR(start.y(), H / 2, 2);
        const osg::Matrixd before = scene.viewMatrix();

        // A press just beside the sphere (radius 6 pixels) is not the dragger's.
        scene.press(start + QPoint(12, 0));
        EXPECT_FALSE(scene.dragger->getDragging());
        scene.release(start + QPoint(12, 0));
        EXPECT_TRUE(scene.callback->positions.empty());

        // Press on the sphere, drag in two steps, release.
        scene.press(start + QPoint(2, -1));
        EXPECT_TRUE(scene.dragger->getDragging());
        const QPoint steps[] = {start + QPoint(40, 10), start + QPoint(90, -60)};
        for (const QPoint& to : steps) {
            const size_t heard = scene.callback->positions.size();
            scene.dragTo(to);
            // The dragger sits on the ground under the mouse...
            const QPoint now = scene.draggerOnScreen();
            EXPECT_NEAR(now.x(), to.x(), 1);
            EXPECT_NEAR(now.y(), to.y(), 1);
            EXPECT_NEAR(scene.dragger->getPosition().z(), ground, 1.0);
            EXPECT_TRUE(scene.dragger->getPosition().getSRS()->isEquivalentTo(scene.map->getSRS()));
            // ...the callbacks heard of it...
            ASSERT_EQ(scene.callback->positions.size(), heard + 1);
            EXPECT_EQ(scene.callback->positions.back(), scene.dragger->getPosition());
            // ...and the camera did not move.
            EXPECT_TRUE(sameMatrix(scene.viewMatrix(), before));
        }
        scene.release(steps[1]);
        EXPECT_FALSE(scene.dragger->getDragging());
        EXPECT_TRUE(sameMatrix(scene.viewMatrix(), before));

        // After the release, moving the mouse leaves the dragger alone.
        const GeoPoint placed = scene.dragger->getPosition();
        const size_t heard = scene.callback->positions.size();
        scene.mouse(QEvent::MouseMove, start, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(scene.dragger->getPosition(), placed);

        // A press away from the dragger is the manipulator's: the camera pans
        // and the dragger stays.
        const QPoint away(40, 40);
        scene.press(away);
        EXPECT_FALSE(scene.dragger->getDragging());
        scene.dragTo(away + QPoint(30, 30));
        scene.release(away + QPoint(30, 30));
        EXPECT_EQ(scene.dragger->getPosition(), placed);
        EXPECT_EQ(scene.callback->positions.size(), heard);
        EXPECT_FALSE(sameMatrix(scene.viewMatrix(), before));
    }
}

TEST(DraggerGl, HoverShowsThePickColourOnScreen)
{
    DragScene scene(false, 0.0, 0.0);
    ASSERT_TRUE(scene.ready);
    scene.dragger->setColor(osg::Vec4f(0.8f, 0.0f, 0.0f, 0.3f));
    scene.dragger->setPickColor(osg::Vec4f(0.0f, 1.0f, 0.0f, 1.0f));
    const QPoint at = scene.draggerOnScreen();
    scene.mouse(QEvent::MouseMove, at + QPoint(1, 1), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(scene.dragger->getHovered());
    scene.frames(2);
    const QImage image = scene.widget.grabFramebuffer();
    const QColor shown = quorvia_test::meanColor(image, at.x(), at.y(), 1);
    EXPECT_GT(shown.green(), 200);
    EXPECT_LT(shown.red(), 60);
    // The sphere is as large on the screen as the part that takes the mouse.
    // (the terrain around is white).
    for (const QPoint& d : {QPoint(4, 0), QPoint(0, -4), QPoint(-3, 3)}) {
        const QColor inside = quorvia_test::meanColor(image, at.x() + d.x(), at.y() + d.y(), 0);
        EXPECT_GT(inside.green(), 200);
        EXPECT_LT(inside.red(), 60);
    }
    for (const QPoint& d : {QPoint(9, 0), QPoint(0, 9), QPoint(-7, -7)})
        EXPECT_GT(quorvia_test::meanColor(image, at.x() + d.x(), at.y() + d.y(), 0).red(), 200);
    scene.mouse(QEvent::MouseMove, QPoint(20, 20), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(scene.dragger->getHovered());
}

TEST(DraggerGl, LineOfSightEditorDraggerMovesTheStart)
{
    DragScene scene(true, 10.0, 45.0);
    ASSERT_TRUE(scene.ready);
    // The observer 1.8 m above the ground left of the centre, the target right.
    GeoPoint start = scene.groundAt(QPoint(W / 2 - 100, H / 2));
    GeoPoint end = scene.groundAt(QPoint(W / 2 + 100, H / 2 + 50));
    ASSERT_TRUE(start.isValid() && end.isValid());
    start.z() = 1.8;
    start.altitudeMode() = ALTMODE_RELATIVE;
    osg::ref_ptr<Util::LinearLineOfSightNode> los = new Util::LinearLineOfSightNode(scene.mapNode.get(), start, end);
    osg::ref_ptr<Util::LinearLineOfSightEditor> editor = new Util::LinearLineOfSightEditor(los.get());
    scene.drawing->addChild(los.get());
    scene.drawing->addChild(editor.get());
    scene.frames(2);
    const osg::Matrixd before = scene.viewMatrix();

    const QPoint from = scene.screenOf(los->getStart());
    EXPECT_NEAR(from.x(), W / 2 - 100, 1);
    const QPoint to(W / 2 - 60, H / 2 - 70);
    scene.press(from);
    EXPECT_TRUE(editor->getStartDragger()->getDragging());
    scene.dragTo(to);
    scene.release(to);

    const QPoint now = scene.screenOf(los->getStart());
    EXPECT_NEAR(now.x(), to.x(), 1);
    EXPECT_NEAR(now.y(), to.y(), 1);
    EXPECT_EQ(los->getStart().altitudeMode(), ALTMODE_RELATIVE);
    EXPECT_DOUBLE_EQ(los->getStart().z(), 1.8);
    EXPECT_NEAR(los->getEnd().x(), end.x(), 1e-9);
    EXPECT_TRUE(sameMatrix(scene.viewMatrix(), before));
    // The dragger sits on the moved start.
    const QPoint dragger = scene.screenOf(editor->getStartDragger()->getPosition());
    EXPECT_NEAR(dragger.x(), to.x(), 1);
    EXPECT_NEAR(dragger.y(), to.y(), 1);
}
