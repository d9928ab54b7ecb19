// Input given to a ViewWidget reaches its view's event queue, in OSG's terms.
#include <osgEarthQt/ViewWidget>

#include "../osgEarth/TerrainFixtures.h"

#include <osgEarth/MapNode>
#include <osgEarthUtil/EarthManipulator>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <osgGA/EventQueue>
#include <osgViewer/GraphicsWindow>

using osgEarth::QtGui::ViewWidget;
using osgGA::GUIEventAdapter;

namespace {

// Feeds Qt events to a widget that is never shown and reads back what lands in its window's event
// queue. Both QTest and sendEvent deliver before they return, so a test can call events() straight
// after its input without running an event loop.
class ViewWidgetEvents : public ::testing::Test
{
protected:
    ViewWidgetEvents()
    {
        // The size comes first because resizing may itself queue an event; clearing the queue then
        // lets each test start from an empty one. The positions used in the tests fit in these 200
        // x 100 units.
        widget.resize(200, 100);
        queue()->clear();
    }

    osgGA::EventQueue* queue()
    {
        // The camera hands out a plain GraphicsContext, but the event queue belongs to
        // GraphicsWindow. The result is null when the context is no such window.
        auto* window = dynamic_cast<osgViewer::GraphicsWindow*>(widget.getView()->getCamera()->getGraphicsContext());
        return window ? window->getEventQueue() : nullptr;
    }

    // Empties the queue and returns what had arrived since the last call, in order. Resize events
    // and those that are not GUI events are dropped, so the tests can count exactly what their own
    // input caused. The ref_ptrs keep the events alive once the local list is gone.
    std::vector<osg::ref_ptr<GUIEventAdapter>> events()
    {
        osgGA::EventQueue::Events all;
        queue()->takeEvents(all);
        std::vector<osg::ref_ptr<GUIEventAdapter>> out;
        for (const auto& e : all) {
            if (GUIEventAdapter* ea = e->asGUIEventAdapter()) {
                if (ea->getEventType() != GUIEventAdapter::RESIZE) {
                    out.push_back(ea);
                }
            }
        }
        return out;
    }

    ViewWidget widget;
};

} // namespace

TEST(ViewWidget, GivesItsOwnOrTheGivenViewAWindowOfItsOwn)
{
    ViewWidget own;
    ASSERT_NE(own.getView(), nullptr);
    // Not ready, since it was never shown, yet its graphics window already exists. That is why the
    // fixture can queue events without showing its widget.
    EXPECT_FALSE(own.isReady());
    EXPECT_NE(dynamic_cast<osgViewer::GraphicsWindow*>(own.getView()->getCamera()->getGraphicsContext()), nullptr);

    osg::ref_ptr<osgViewer::View> view = new osgViewer::View;
    ViewWidget given(view.get());
    EXPECT_EQ(given.getView(), view.get());
    EXPECT_NE(view->getCamera()->getGraphicsContext(), own.getView()->getCamera()->getGraphicsContext());

    QWidget parent;
    // A null view asks the widget to make its own. The child is on the heap because a QWidget
    // deletes its children, and no delete is needed here.
    auto* child = new ViewWidget(nullptr, &parent);
    EXPECT_EQ(child->parentWidget(), &parent);
}

TEST_F(ViewWidgetEvents, KeysArriveAsOsgKeys)
{
    ASSERT_NE(queue(), nullptr);
    const struct
    {
        Qt::Key qt;
        // Zero means the key is sent by its Qt code; otherwise the character is sent. It matters
        // for letters: 'a' must arrive as 97, while Qt::Key_A is 65.
        char text;
        int osg;
    } cases[] = {
        {Qt::Key_Escape, 0, GUIEventAdapter::KEY_Escape},      {Qt::Key_Left, 0, GUIEventAdapter::KEY_Left},
        {Qt::Key_PageDown, 0, GUIEventAdapter::KEY_Page_Down}, {Qt::Key_F3, 0, GUIEventAdapter::KEY_F3},
        {Qt::Key_Space, ' ', GUIEventAdapter::KEY_Space},      {Qt::Key_A, 'a', 'a'},
    };
    for (const auto& c : cases) {
        if (c.text) {
            QTest::keyClick(&widget, c.text);
        } else {
            QTest::keyClick(&widget, c.qt);
        }
        const auto got = events();
        // A click is one press and one release. Exactly two events also shows that nothing was
        // left over from the case before.
        ASSERT_EQ(got.size(), 2u) << c.osg;
        EXPECT_EQ(got[0]->getEventType(), GUIEventAdapter::KEYDOWN);
        EXPECT_EQ(got[0]->getKey(), c.osg);
        EXPECT_EQ(got[1]->getEventType(), GUIEventAdapter::KEYUP);
        EXPECT_EQ(got[1]->getKey(), c.osg);
    }
}

TEST_F(ViewWidgetEvents, MouseButtonsArriveAtTheirPosition)
{
    const struct
    {
        Qt::MouseButton qt;
        int osg;
    } cases[] = {
        {Qt::LeftButton, GUIEventAdapter::LEFT_MOUSE_BUTTON},
        {Qt::MiddleButton, GUIEventAdapter::MIDDLE_MOUSE_BUTTON},
        {Qt::RightButton, GUIEventAdapter::RIGHT_MOUSE_BUTTON},
    };
    for (const auto& c : cases) {
        QTest::mouseClick(&widget, c.qt, Qt::NoModifier, QPoint(30, 40));
        const auto got = events();
        ASSERT_EQ(got.size(), 2u) << c.osg;
        EXPECT_EQ(got[0]->getEventType(), GUIEventAdapter::PUSH);
        EXPECT_EQ(got[0]->getButton(), c.osg);
        EXPECT_FLOAT_EQ(got[0]->getX(), 30.0f);
        // The height is counted from the top edge as in Qt: in a widget 100 high, 40 stays 40 and
        // is not flipped to 60.
        EXPECT_FLOAT_EQ(got[0]->getY(), 40.0f);
        EXPECT_EQ(got[1]->getEventType(), GUIEventAdapter::RELEASE);
        EXPECT_EQ(got[1]->getButton(), c.osg);
    }

    // No button is held, so the event must arrive as MOVE and not as DRAG.
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 60), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
    const auto moved = events();
    ASSERT_FALSE(moved.empty());
    // Only the last event is checked, so others may come before it.
    EXPECT_EQ(moved.back()->getEventType(), GUIEventAdapter::MOVE);
    EXPECT_FLOAT_EQ(moved.back()->getX(), 50.0f);
    EXPECT_FLOAT_EQ(moved.back()->getY(), 60.0f);

    // QTest sends ordinary presses and releases along with the double click, so the loop looks for
    // one such event among them all.
    QTest::mouseDClick(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    bool doubleClick = false;
    for (const auto& e : events()) {
        doubleClick |= e->getEventType() == GUIEventAdapter::DOUBLECLICK;
    }
    EXPECT_TRUE(doubleClick);
}

TEST_F(ViewWidgetEvents, WheelScrollsUpOrDownAndIgnoresSidewaysTurns)
{
    const struct
    {
        QPoint angle;
        // The number of events expected. The sideways turn gives none, and its motion is then not
        // compared.
        int scrolls;
        GUIEventAdapter::ScrollingMotion motion;
    } cases[] = {
        {QPoint(0, 120), 1, GUIEventAdapter::SCROLL_UP},
        {QPoint(0, -120), 1, GUIEventAdapter::SCROLL_DOWN},
        {QPoint(120, 0), 0, GUIEventAdapter::SCROLL_NONE},
    };
    for (const auto& c : cases) {
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), c.angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&widget, &wheel);
        const auto got = events();
        ASSERT_EQ(int(got.size()), c.scrolls);
        if (c.scrolls) {
            EXPECT_EQ(got[0]->getEventType(), GUIEventAdapter::SCROLL);
            EXPECT_EQ(got[0]->getScrollingMotion(), c.motion);
        }
    }
}

TEST_F(ViewWidgetEvents, EveryEventCarriesQtsModifiers)
{
    // Qt's modifier flags do not tell left from right, and the left-hand bits are the ones
    // expected for them.
    const unsigned shift = GUIEventAdapter::MODKEY_LEFT_SHIFT, ctrl = GUIEventAdapter::MODKEY_LEFT_CTRL,
                   alt = GUIEventAdapter::MODKEY_LEFT_ALT;
    const struct
    {
        Qt::KeyboardModifiers qt;
        unsigned osg;
    } cases[] = {
        {Qt::NoModifier, 0u},
        {Qt::ShiftModifier, shift},
        {Qt::ControlModifier, ctrl},
        {Qt::AltModifier, alt},
        {Qt::ControlModifier | Qt::ShiftModifier, ctrl | shift},
    };
    for (const auto& c : cases) {
        QTest::mousePress(&widget, Qt::LeftButton, c.qt, QPoint(30, 40));
        // The left button is held here, so this is a drag between the press and the release.
        QMouseEvent move(QEvent::MouseMove, QPointF(50, 60), Qt::NoButton, Qt::LeftButton, c.qt);
        QApplication::sendEvent(&widget, &move);
        QTest::mouseRelease(&widget, Qt::LeftButton, c.qt, QPoint(50, 60));
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, c.qt,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&widget, &wheel);
        QTest::keyClick(&widget, 'a', c.qt);
        // QTest also presses and lets go of the modifier keys themselves;
        // those events are not what is checked here.
        std::vector<osg::ref_ptr<GUIEventAdapter>> got;
        for (const auto& e : events()) {
            // Mouse and wheel events carry none of these keys and so pass the filter.
            const int key = e->getKey();
            if (key != GUIEventAdapter::KEY_Shift_L && key != GUIEventAdapter::KEY_Control_L &&
                key != GUIEventAdapter::KEY_Alt_L) {
                got.push_back(e);
            }
        }
        // Press, drag, release, wheel, key down and key up make six.
        ASSERT_EQ(got.size(), 6u);
        for (const auto& e : got) {
            // The mask leaves out other bits, such as the lock keys, which may depend on the
            // machine.
            EXPECT_EQ(e->getModKeyMask() & (shift | ctrl | alt), c.osg) << "event type " << e->getEventType();
        }
    }
    // A modifier let go is no longer held by the next event.
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    // The last case held both Ctrl and Shift, so a state kept from it would show up here.
    for (const auto& e : events()) {
        EXPECT_EQ(e->getModKeyMask() & (shift | ctrl | alt), 0u);
    }
}

TEST_F(ViewWidgetEvents, WheelEventsSayHowManyNotchesTheyTurned)
{
    const struct
    {
        // Qt reports 120 for one notch, so 15 is 15 / 120 = 0.125 of a notch and 360 is 3.
        int angle;
        float notches;
    } cases[] = {{120, 1.0f}, {-120, -1.0f}, {15, 0.125f}, {-30, -0.25f}, {360, 3.0f}};
    for (const auto& c : cases) {
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, c.angle), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&widget, &wheel);
        const auto got = events();
        // One Qt event gives one OSG event whatever the angle: three notches are not split into
        // three events, and an eighth of a notch is not held back.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0]->getScrollingMotion(),
                  c.angle > 0 ? GUIEventAdapter::SCROLL_UP : GUIEventAdapter::SCROLL_DOWN);
        EXPECT_FLOAT_EQ(got[0]->getScrollingDeltaY(), c.notches);
    }
}

TEST_F(ViewWidgetEvents, CtrlDragReachesTheManipulatorAsARotation)
{
    using namespace osgEarth;
    osg::ref_ptr<MapNode> mapNode = new MapNode(terrain_test::makeMap(true).get());
    osg::ref_ptr<Util::EarthManipulator> manip = new Util::EarthManipulator();
    manip->setNode(mapNode.get());
    // Looks at longitude and latitude 0 with heading 0 and pitch -60, the values the drag is
    // measured against below.
    manip->setViewpoint(Viewpoint(GeoPoint(mapNode->getMapSRS()->getGeographicSRS(), 0, 0, 0), 0, -60, 1.0e5));

    // The window's size as a shown widget gives it (this one is not shown).
    queue()->windowResize(0, 0, 200, 100);
    // The drag goes from (50, 50) to (100, 40): 50 / 200 is a quarter of the width, and 10 / 100
    // is a tenth of the height, upwards.
    QTest::mousePress(&widget, Qt::LeftButton, Qt::ControlModifier, QPoint(50, 50));
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 40), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(&widget, &move);
    // The events are handed over by hand, as no viewer runs here. Their order matters: the press
    // gives the manipulator the point from which the drag is measured. The resize event is
    // filtered out, but the queue has already taken its size into the events that follow.
    for (const auto& e : events()) {
        manip->handle(*e, *widget.getView());
    }
    // A quarter of the width turns the heading, a tenth of the height the pitch;
    // the focal point stays (a plain drag would have panned).
    const Viewpoint vp = manip->getViewpoint();
    // The heading goes from 0 to -45 for the quarter width, and the pitch from -60 to -51, 9
    // degrees, for the tenth of the height.
    EXPECT_NEAR(vp.heading()->as(Units::DEGREES), -45.0, 0.5);
    EXPECT_NEAR(vp.pitch()->as(Units::DEGREES), -51.0, 0.5);
    EXPECT_NEAR(vp.focalPoint()->x(), 0.0, 1e-9);
    EXPECT_NEAR(vp.focalPoint()->y(), 0.0, 1e-9);
}
