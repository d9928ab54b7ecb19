// The billboard callback driven by update traversals over a view without
// drawing: key parsing, live texts, colours, first placement, following,
// dragging and clearing.
#include "BillboardCallback.h"
#include "BillboardEventHandler.h"
#include "BillboardFixture.h"
#include "ZRStringUtil.h"

#include <QDateTime>
#include <osgDB/Registry>
#include <osgGA/NodeTrackerManipulator>
#include <osgUtil/UpdateVisitor>
#include <osgViewer/Viewer>

using quorvia::Billboard;
using quorvia::BillboardCallback;

namespace {

// Fixture for a callback on a group of its own outside the view's scene. attach() merely installs
// the callback; the panel is built by an update, so getBillboard() is null before the first one.
// Mouse events go straight to the callback's handler and bypass the view's event queue.
class BillboardCallbackTest : public BillboardFixture
{
protected:
    // A node with the callback; update() runs one update traversal of it
    // and of the view's scene.
    BillboardCallback* attach(const QStringList& keys, const osg::Vec3d& anchor, bool follow = false,
                              const osg::Vec2f& offset = osg::Vec2f(0, 150),
                              const QMap<QString, osg::Vec4f>& colors = {})
    {
        // 200 is the panel width and 30 the height of a row. The previous callback is replaced
        // without being cleared, so a test that attaches more than once clears the earlier panel
        // itself.
        callback = new BillboardCallback(keys, colors, anchor, follow, offset, 200, 30, std::string());
        node = new osg::Group;
        node->setUpdateCallback(callback.get());
        return callback.get();
    }
    void update()
    {
        osgUtil::UpdateVisitor uv;
        uv.setTraversalNumber(++frameNo);
        // The node goes first, so the panel is built or moved before the canvas works out the
        // leader line and range test of the same frame.
        node->accept(uv);
        view->getSceneData()->accept(uv); // the canvas: leader lines and range tests
    }
    // The mouse at window (x, y), y up.
    bool send(osgGA::GUIEventAdapter::EventType type, float x, float y)
    {
        osg::ref_ptr<osgGA::GUIEventAdapter> ea = new osgGA::GUIEventAdapter;
        ea->setEventType(type);
        ea->setButton(osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON);
        ea->setX(x);
        ea->setY(y);
        // The result tells whether the handler consumed the event; false leaves it to other
        // handlers.
        return callback->getEventHandler()->handle(*ea, *view);
    }
    void TearDown() override
    {
        // Takes the panel and its handler off the view while the view is still published. A test
        // that has dealt with this itself sets callback to null.
        if (callback.valid()) {
            callback->clearBillboard();
        }
        BillboardFixture::TearDown();
    }

    osg::ref_ptr<BillboardCallback> callback;
    osg::ref_ptr<osg::Group> node;
    int frameNo = 0;
};

std::string text(Billboard* b, int row)
{
    // A missing panel or row gives a marker text, so the comparison fails with a readable message
    // instead of a null access.
    return b && b->getLabel(row) ? b->getLabel(row)->text() : std::string("<none>");
}

} // namespace

TEST_F(BillboardCallbackTest, PropertyKeysMakeRowsAndSubPanels)
{
    // Text before the bracket names the row, and the words inside, split at spaces, become the
    // rows of its sub-panel. A key without brackets gets no sub-panel, "empty[]" gets one without
    // rows, and the double space in the last key must not produce an empty row.
    attach({QString::fromUtf8("机型：f16"), "plain", QString::fromUtf8("属性信息[distance time]"), "empty[]",
            "mixed[alt  other]"},
           osg::Vec3d(10, 45, 1234.5));
    update();
    Billboard* b = callback->getBillboard();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getLabelNumber(), 5);
    EXPECT_EQ(text(b, 0), "机型：f16");
    EXPECT_EQ(text(b, 1), "plain");
    EXPECT_EQ(text(b, 2), "属性信息");
    EXPECT_EQ(text(b, 3), "empty");
    EXPECT_EQ(text(b, 4), "mixed");
    EXPECT_EQ(b->getSubBillboard(0), nullptr);
    EXPECT_EQ(b->getSubBillboard(1), nullptr);

    Billboard* info = b->getSubBillboard(2);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getLabelNumber(), 2);
    // The distance starts at zero: the starting anchor does not count as travel.
    EXPECT_EQ(text(info, 0), (ZRStringUtil::getMainTranslate("Distance: ") + "0.000km").toStdString());
    const QString now = QString::fromStdString(text(info, 1));
    const QDateTime shown = QDateTime::fromString(now, "yyyy-MM-dd hh:mm:ss");
    ASSERT_TRUE(shown.isValid()) << now.toStdString();
    // The clock runs on between the build and this check, so two seconds of difference are
    // allowed.
    EXPECT_LE(std::abs(shown.secsTo(QDateTime::currentDateTime())), 2);

    ASSERT_NE(b->getSubBillboard(3), nullptr);
    EXPECT_EQ(b->getSubBillboard(3)->getLabelNumber(), 0);

    Billboard* mixed = b->getSubBillboard(4);
    ASSERT_NE(mixed, nullptr);
    ASSERT_EQ(mixed->getLabelNumber(), 2);
    EXPECT_EQ(text(mixed, 0), (ZRStringUtil::getMainTranslate("Altitude:") + "1234.50").toStdString());
    // A word that is not a live key is shown as it stands.
    EXPECT_EQ(text(mixed, 1), "other");
}

TEST_F(BillboardCallbackTest, LiveValuesFollowThePosition)
{
    attach({QString::fromUtf8("实时信息[lng lat alt]"), "d[distance]"}, osg::Vec3d(10, 45, 0));
    update();
    int row = -1;
    // Finds the sub-panel that shows a live key and reports the row inside it. "distance" is the
    // sole entry under the second main row, hence sub-panel 1 and row 0.
    EXPECT_EQ(callback->keyBillboard("distance", &row), callback->getBillboard()->getSubBillboard(1));
    EXPECT_EQ(row, 0);
    // One degree of latitude on the 6378137 m sphere.
    callback->setPostion(osg::Vec3d(10, 46, 0));
    EXPECT_EQ(text(callback->getBillboard()->getSubBillboard(1), 0),
              (ZRStringUtil::getMainTranslate("Distance: ") + "111.319km").toStdString());

    // Angles are shown with four decimals and altitude with two. 250.125 has an exact binary form,
    // so it is a true tie, and the expected 250.13 fixes that it is rounded up.
    callback->setPostion(osg::Vec3d(10.123456, 46, 250.125));
    Billboard* sub = callback->getBillboard()->getSubBillboard(0);
    EXPECT_EQ(text(sub, 0), (ZRStringUtil::getMainTranslate("Longtitude:") + "10.1235").toStdString());
    EXPECT_EQ(text(sub, 1), (ZRStringUtil::getMainTranslate("Latitude:") + "46.0000").toStdString());
    EXPECT_EQ(text(sub, 2), (ZRStringUtil::getMainTranslate("Altitude:") + "250.13").toStdString());
}

TEST_F(BillboardCallbackTest, ColoursTakeTheirDefaults)
{
    // Just the border colour is given, so the others must come from the defaults.
    attach({"first", "second[a]"}, osg::Vec3d(10, 45, 0), false, osg::Vec2f(), {{"border_color", {0, 0, 1, 1}}});
    update();
    Billboard* b = callback->getBillboard();
    EXPECT_EQ(b->getLabel(0)->foreColor().get(), osg::Vec4f(1, 1, 1, 0.8f));
    EXPECT_EQ(b->getLabel(0)->haloColor().get(), osg::Vec4f(1, 1, 1, 0.8f));
    EXPECT_EQ(b->getLabel(1)->foreColor().get(), osg::Vec4f(0.25f, 0.25f, 1, 1));
    EXPECT_EQ(b->getSubBillboard(1)->getLabel(0)->foreColor().get(), osg::Vec4f(0.25f, 0.25f, 1, 1));
    EXPECT_EQ(b->backColor().get(), osg::Vec4f(0, 1, 0, 0.5f));
    EXPECT_EQ(b->getSubBillboard(1)->backColor().get(), osg::Vec4f(0, 1, 0, 0.5f));
    // Only the row that opens a sub-panel has an active colour; the plain row leaves it unset.
    EXPECT_EQ(b->getLabel(1)->activeColor().get(), osg::Vec4f(1, 1, 0, 0.5f));
    EXPECT_FALSE(b->getLabel(0)->activeColor().isSet());
    auto* line = dynamic_cast<osg::Vec4Array*>(b->getLineGeometry()->getColorArray());
    ASSERT_NE(line, nullptr);
    // The leader line keeps its own default although the border colour was given.
    EXPECT_EQ((*line)[0], osg::Vec4(1, 0, 1, 0.8f));
    EXPECT_EQ(callback->colorOf("border_color"), osg::Vec4f(0, 0, 1, 1));
}

TEST_F(BillboardCallbackTest, FirstPlacement)
{
    struct Case
    {
        const char* name;
        bool follow;
        int left, top;
    };
    // Fixed: 100.25 + 20 gives 120 and 400.25 + 20 gives 420, fractions cut off. Following: 100.25
    // + 0 gives 100 and 400.25 - 150 gives 250, so a positive y offset lifts the panel above its
    // node.
    const Case cases[] = {{"fixed: 20 pixels right and below", false, 120, 420},
                          {"following at the offset (0, 150)", true, 100, 250}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The node's window point is (100.25, 199.75): 400.25 down from the top.
        attach({"a", "b"}, lonLatAtWindow(100.25, 199.75), c.follow);
        update();
        EXPECT_EQ(callback->getBillboard()->margin().left(), c.left);
        EXPECT_EQ(callback->getBillboard()->margin().top(), c.top);
        EXPECT_TRUE(callback->getBillboard()->visible());
        // The next pass attaches a new callback, and TearDown sees just the last one.
        callback->clearBillboard();
    }
}

TEST_F(BillboardCallbackTest, WaitsForTheViewAndFallsBackToTheViewer)
{
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
    // These options publish neither a view nor a viewer, so the callback has nothing to build on
    // and must try again at a later update.
    osgDB::Registry::instance()->setOptions(options.get());
    attach({"a"}, osg::Vec3d(10, 45, 0));
    update();
    EXPECT_EQ(callback->getBillboard(), nullptr);
    EXPECT_EQ(callback->getNode(), nullptr);

    // The flight viewer publishes a viewer under its own key.
    osg::ref_ptr<osgViewer::Viewer> viewer = new osgViewer::Viewer;
    viewer->getCamera()->setViewport(0, 0, W, H);
    viewer->getCamera()->setProjectionMatrix(view->getCamera()->getProjectionMatrix());
    viewer->getCamera()->setViewMatrix(view->getCamera()->getViewMatrix());
    viewer->setSceneData(new osg::Group);
    // With a canvas already in place the panel can be built in the very next update, without
    // waiting for an event traversal to create one.
    osgEarth::Util::Controls::ControlCanvas::getOrCreate(viewer.get());
    // The registry holds this same options object, so the entry takes effect without another
    // setOptions().
    options->setPluginData("osgViewer::Viewer", viewer.get());
    update();
    ASSERT_NE(callback->getBillboard(), nullptr);
    EXPECT_EQ(callback->getNode(), node.get());
    EXPECT_EQ(callback->getBillboard()->getView(), viewer.get());
    const auto& handlers = viewer->getEventHandlers();
    EXPECT_NE(std::find(handlers.begin(), handlers.end(), callback->getEventHandler()), handlers.end());
    // Built once.
    Billboard* first = callback->getBillboard();
    update();
    EXPECT_EQ(callback->getBillboard(), first);
    callback->clearBillboard();
    // handlers refers to the viewer's live list, so it shows the removal.
    EXPECT_EQ(std::find(handlers.begin(), handlers.end(), callback->getEventHandler()), handlers.end());
    // The viewer is local to this test and gone by TearDown, which must not clear this panel
    // again.
    callback = nullptr;
}

TEST_F(BillboardCallbackTest, TrackingCameraStopsTheFollowingButNotTheMoves)
{
    attach({"a"}, lonLatAtWindow(300, 300), true, osg::Vec2f(10, 10));
    update();
    // The false keeps the manipulator from going to its home position, so the camera and the
    // window points computed from it stay as they are.
    view->setCameraManipulator(new osgGA::NodeTrackerManipulator, false);
    Billboard* b = callback->getBillboard();
    // Moved away by hand: a panel still following each frame would jump back to its node in the
    // update below.
    b->setBillboardScreen(5, 5);
    update(); // no per-frame following
    EXPECT_EQ(b->margin().left(), 5);
    // An explicit position still moves the panel: 400.5 + 10 gives 410, and 600 - 300.5 - 10 =
    // 289.5 gives 289, which is the value written as H - 300 - 10 - 1.
    callback->setPostion(lonLatAtWindow(400.5, 300.5));
    EXPECT_EQ(b->margin().left(), 410);
    EXPECT_EQ(b->margin().top(), H - 300 - 10 - 1);
}

TEST_F(BillboardCallbackTest, DraggingMovesThePanelWithinTheView)
{
    attach({"a", "b", "c"}, lonLatAtWindow(300.5, 300.5), false); // panel at (320, 319), 200 x 90
    update();
    Billboard* b = callback->getBillboard();
    const int left = static_cast<int>(b->margin().left());
    const int top = static_cast<int>(b->margin().top());
    // A press outside every panel passes on.
    EXPECT_FALSE(send(osgGA::GUIEventAdapter::PUSH, 10, 10));
    EXPECT_FALSE(send(osgGA::GUIEventAdapter::RELEASE, 10, 10));

    // Mouse y counts up while the panel's top margin counts down, so H - top - 10 lies 10 pixels
    // below the panel's upper edge.
    EXPECT_TRUE(send(osgGA::GUIEventAdapter::PUSH, left + 10, H - top - 10));
    EXPECT_TRUE(b->getDragFlag());
    EXPECT_TRUE(send(osgGA::GUIEventAdapter::DRAG, left + 60, H - top - 30)); // 50 right, 20 down
    EXPECT_EQ(b->margin().left(), left + 50);
    EXPECT_EQ(b->margin().top(), top + 20);
    // Past the right edge: stays.
    EXPECT_TRUE(send(osgGA::GUIEventAdapter::DRAG, left + 60 + 400, H - top - 30));
    EXPECT_EQ(b->margin().left(), left + 50);
    // Past the left and top edges: pinned at 0.
    EXPECT_TRUE(send(osgGA::GUIEventAdapter::DRAG, left + 60 - 1000, H - top - 30 + 1000));
    EXPECT_EQ(b->margin().left(), 0);
    EXPECT_EQ(b->margin().top(), 0);
    EXPECT_TRUE(send(osgGA::GUIEventAdapter::RELEASE, 0, 0));
    EXPECT_FALSE(b->getDragFlag());
    // After the release the handler lets mouse moves pass again.
    EXPECT_FALSE(send(osgGA::GUIEventAdapter::MOVE, 5, 5));
}

TEST_F(BillboardCallbackTest, AFollowingPanelKeepsTheOffsetItWasDraggedTo)
{
    attach({"a", "b", "c"}, lonLatAtWindow(300.5, 300.5), true, osg::Vec2f(0, 150));
    update();
    Billboard* b = callback->getBillboard();
    const int left = static_cast<int>(b->margin().left());
    const int top = static_cast<int>(b->margin().top());
    // 300.5 plus an x offset of 0, with the fraction cut off.
    EXPECT_EQ(left, 300);
    EXPECT_TRUE(send(osgGA::GUIEventAdapter::PUSH, left + 10, H - top - 10));
    EXPECT_TRUE(send(osgGA::GUIEventAdapter::DRAG, left + 60, H - top - 10));
    // This has to come before the release, as the offset is taken during the drag: the panel is at
    // 350 and the node at 300.5, which leaves 49.5.
    update(); // a position update while dragging records the offset
    EXPECT_TRUE(send(osgGA::GUIEventAdapter::RELEASE, left + 60, H - top - 10));
    EXPECT_NEAR(callback->getOffsetPixel().x(), 49.5, 1e-3);
    callback->setPostion(lonLatAtWindow(200.5, 300.5));
    // 200.5 + 49.5 = 250: the dragged offset has replaced the one given at construction.
    EXPECT_EQ(b->margin().left(), 250);
}

TEST_F(BillboardCallbackTest, ClearTakesEverythingDown)
{
    attach({"a[lng]"}, osg::Vec3d(10, 45, 0));
    update();
    Billboard* b = callback->getBillboard();
    auto* canvas = b->getCanvas();
    auto* handler = callback->getEventHandler();
    // Hiding must outlast the next update, which would otherwise show the panel again because its
    // anchor is in view.
    callback->setVisible(false);
    EXPECT_FALSE(b->visible());
    update();
    EXPECT_FALSE(b->visible());
    callback->setVisible(true);
    update();
    EXPECT_TRUE(b->visible());

    // The callback keeps its reference to the panel, so b can still be used below. A later update
    // must neither build a second panel nor put this one back on the canvas.
    callback->clearBillboard();
    EXPECT_FALSE(canvas->containsNode(b));
    EXPECT_FALSE(canvas->containsNode(b->getSubBillboard(0)));
    const auto& handlers = view->getEventHandlers();
    EXPECT_EQ(std::find(handlers.begin(), handlers.end(), handler), handlers.end());
    update(); // stays built, draws nothing again
    EXPECT_EQ(callback->getBillboard(), b);
    EXPECT_FALSE(canvas->containsNode(b));
}

TEST_F(BillboardCallbackTest, APositionBeforeTheFirstBuildIsNotLost)
{
    attach({"a[lng]"}, osg::Vec3d(10, 45, 0));
    // The position replaces the anchor given at construction although there is no panel yet. Were
    // it dropped, the panel would start at 10 and the owner would have to send the record again.
    callback->setPostion(osg::Vec3d(10.5, 45, 0)); // the owner's record, before the view was known
    EXPECT_EQ(callback->getBillboard(), nullptr);
    update();
    EXPECT_EQ(callback->getBillboard()->getPosition(), osg::Vec3d(10.5, 45, 0));
    EXPECT_EQ(text(callback->getBillboard()->getSubBillboard(0), 0),
              (ZRStringUtil::getMainTranslate("Longtitude:") + "10.5000").toStdString());
}
