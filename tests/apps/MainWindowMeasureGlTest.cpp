// The globe distance tool on the host's 3D view draws its line and label.
#include "BundledMapHost.h"
#include "DrawProfileEventHandler.h"
#include "MainWindow.h"
#include "MeasureHost.h"
#include "MeasureToolbar.h"
#include "TerrainProfileGraph.h"
#include "TestSupport.h"
#include <osgEarthQt/ViewWidget>

#include <QAction>
#include <QApplication>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <osgGA/EventQueue>

namespace {

// Draws n frames with a short spin after each. The tests call it between queued mouse steps so
// that a press, a motion and the closing double click reach the tools in separate frames.
void frames(MainWindow& window, int n)
{
    for (int i = 0; i < n; ++i) {
        window.frame();
        quorvia_test::spin(5);
    }
}

// Pixels of the band around row y between x0 and x1 whose colour changed
// into one accepted by the test.
template <class Accept>
int changed(const QImage& before, const QImage& after, int x0, int x1, int y, int band, Accept accept)
{
    // Row and column ranges are half open and clamped to the image, so callers may pass bounds
    // beyond its edges: row 300 with a band of 6 covers rows 294 to 305. A pixel counts only if it
    // also differs from the earlier image, which keeps colours already on the map out of the
    // total. Both images must have the same size, since one position reads both.
    int n = 0;
    for (int yy = std::max(0, y - band); yy < std::min(after.height(), y + band); ++yy) {
        for (int x = std::max(0, x0); x < std::min(after.width(), x1); ++x) {
            const QColor a = after.pixelColor(x, yy);
            if (a != before.pixelColor(x, yy) && accept(a)) {
                ++n;
            }
        }
    }
    return n;
}

} // namespace

TEST(MainWindowMeasureGl, TheGlobeDistanceToolShowsItsLineAndLabel)
{
    BundledMapHost host;
    ASSERT_NO_FATAL_FAILURE(host.ownProgramFolder());
    ASSERT_NO_FATAL_FAILURE(host.open());
    ASSERT_NO_FATAL_FAILURE(host.show(60));
    MainWindow& window = *host.window;
    const QImage before = window.viewWidget3d()->grabFramebuffer();

    window.measureHost()->measureToolbar()->measureActions()[0]->setChecked(true);
    const osg::Viewport* vp = window.view3d()->getCamera()->getViewport();
    const float cx = float(vp->width() / 2), cy = float(vp->height() / 2);
    const float xa = cx - 90, xb = cx + 90;
    osgGA::EventQueue* queue = window.view3d()->getEventQueue();
    // The first point is set with a full move, press and release, and frames are drawn before the
    // pointer moves on, so the tool has its start before it sees the line stretch.
    queue->mouseMotion(xa, cy);
    queue->mouseButtonPress(xa, cy, 1);
    queue->mouseButtonRelease(xa, cy, 1);
    frames(window, 3);
    queue->mouseMotion(xb, cy);
    frames(window, 3);
    queue->mouseButtonPress(xb, cy, 1);
    queue->mouseButtonRelease(xb, cy, 1);
    frames(window, 3);
    // The double press follows an ordinary press and release at the same place, the sequence a
    // real double click produces, and ends the line there.
    queue->mouseDoubleButtonPress(xb, cy, 1);
    queue->mouseButtonRelease(xb, cy, 1);
    frames(window, 30);
    const QImage after = window.viewWidget3d()->grabFramebuffer();
    ASSERT_FALSE(after.isNull());

    // Image rows count from the top; the scale maps view pixels to image pixels.
    const double s = after.width() / vp->width();
    // Event positions count upwards from the bottom while image rows count downwards, hence the
    // subtraction. With an image 600 rows high, a scale of 1 and a position of 220, the row is
    // 380.
    const int y = int(after.height() - cy * s);
    // The strip begins 10 pixels after the first point and stops 10 before the second, so the
    // count comes from the line itself and not from what is drawn at its ends.
    const int yellow = changed(before, after, int((xa + 10) * s), int((xb - 10) * s), y, 6,
                               [](const QColor& c) { return c.redF() > 0.6 && c.greenF() > 0.6 && c.blueF() < 0.4; });
    EXPECT_GT(yellow, 20);
    // The label is looked for around the second point, up to 120 pixels to either side and 40 rows
    // above and below.
    const int red = changed(before, after, int((xb - 120) * s), int((xb + 120) * s), y, 40,
                            [](const QColor& c) { return c.redF() > 0.6 && c.greenF() < 0.35 && c.blueF() < 0.35; });
    EXPECT_GT(red, 5);
    window.measureHost()->measureToolbar()->measureActions()[0]->setChecked(false);
}

namespace {

// The host on the bundled map, shown and rendered, with its settings in a
// temporary program folder.
class MeasureHostGl : public ::testing::Test
{
protected:
    // The program folder is set before the host opens, so the window starts with the temporary
    // settings. A fatal failure here makes GoogleTest skip the test body, so the tests can use
    // window and host without checking them for null.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(bundled.ownProgramFolder());
        ASSERT_NO_FATAL_FAILURE(bundled.open());
        ASSERT_NO_FATAL_FAILURE(bundled.show(40));
        window = bundled.window.get();
        host = window->measureHost();
        const osg::Viewport* vp = window->view3d()->getCamera()->getViewport();
        width = float(vp->width());
        height = float(vp->height());
    }
    osgGA::EventQueue* queue() const { return window->view3d()->getEventQueue(); }
    // Moves the pointer first, so that the press has a current position, then draws three frames
    // to let the handlers act. Button 1 is the left one and 3 the right one.
    void click(float x, float y, int button = 1)
    {
        queue()->mouseMotion(x, y);
        queue()->mouseButtonPress(x, y, button);
        queue()->mouseButtonRelease(x, y, button);
        frames(*window, 3);
    }
    // What the viewer sends for a double click: press, release, double press, release.
    void doubleClick(float x, float y)
    {
        // All four events are queued before a frame is drawn, and none of them is a motion.
        // Callers therefore move the pointer to the place first and draw frames, as the tests
        // below do.
        queue()->mouseButtonPress(x, y, 1);
        queue()->mouseButtonRelease(x, y, 1);
        queue()->mouseDoubleButtonPress(x, y, 1);
        queue()->mouseButtonRelease(x, y, 1);
        frames(*window, 3);
    }
    // Draws a frame before each check of the condition, because a change that depends on the
    // viewer's events would not come about while merely waiting.
    bool waitFor(const std::function<bool()>& done)
    {
        return quorvia_test::waitUntil(
            [&] {
                window->frame();
                return done();
            },
            3000);
    }

    BundledMapHost bundled;
    // Both pointers are borrowed from the bundled host, which owns the window, and are valid only
    // once SetUp has run.
    MainWindow* window = nullptr;
    MeasureHost* host = nullptr;
    float width = 0, height = 0;
};

} // namespace

TEST_F(MeasureHostGl, TheProfileGraphIsLegibleInsideTheViewAndItsDoubleClickDoesNotFlyIn)
{
    const QImage before = window->viewWidget3d()->grabFramebuffer();
    host->profileAction()->setChecked(true);
    ASSERT_NE(host->profileHandler(), nullptr);
    // The translation of the inverse view matrix is the eye's position in world coordinates. It is
    // taken before the clicks, so a flight started by the closing double click shows up as a
    // distance.
    const osg::Vec3d eye = window->view3d()->getCamera()->getInverseViewMatrix().getTrans();

    const float cy = height / 2, xa = width / 2 - 100, xb = width / 2 + 100;
    click(xa, cy);
    queue()->mouseMotion(xb, cy);
    frames(*window, 3);
    doubleClick(xb, cy);
    // Forty frames give a camera flight time to become visible; checking straight after the double
    // click could miss its start.
    frames(*window, 40);
    // The double click that ends the line leaves the camera where it was.
    const osg::Vec3d after = window->view3d()->getCamera()->getInverseViewMatrix().getTrans();
    EXPECT_LT((after - eye).length(), 1.0) << "the camera moved by " << (after - eye).length() << " m";
    ASSERT_NE(host->profileGraph()->curve(), nullptr);

    // Inside the view, large enough to read: its labels (8 units) at 14 px or more.
    const QRectF graph = host->profileRect();
    EXPECT_GE(graph.left(), 0.0);
    EXPECT_GE(graph.top(), 0.0);
    EXPECT_LE(graph.right(), width);
    EXPECT_LE(graph.bottom(), height);
    // The graph must be 400 wide, or the view's width less 40 where that is smaller: a view 420
    // wide asks for 380.
    EXPECT_GE(graph.width(), std::min(400.0, width - 40.0));
    // The graph's own 200 units are stretched over its width on screen. At 400 pixels a label of 8
    // units is 16 pixels high, and the limit of 14 is reached at a width of 350.
    const double labelPixels = 8.0 * graph.width() / 200.0;
    EXPECT_GE(labelPixels, 14.0);

    // It is drawn there: the area it covers turned bluer, and the curve is yellow.
    const QImage shown = window->viewWidget3d()->grabFramebuffer();
    const double s = shown.width() / width;
    // The rectangle's y values grow upwards, so its bottom(), the larger value, is the upper edge
    // in the image. In a view 600 high at scale 1, a graph from 20 to 220 covers rows 380 to 580.
    const QRect area(int(graph.left() * s), int((height - graph.bottom()) * s), int(graph.width() * s),
                     int(graph.height() * s));
    const QColor was = quorvia_test::meanColor(before, area.center().x(), area.center().y(), area.height() / 3);
    const QColor now = quorvia_test::meanColor(shown, area.center().x(), area.center().y(), area.height() / 3);
    // Blue is compared relative to red, so a mere change in brightness, which moves both alike,
    // does not pass as the graph's background.
    EXPECT_GT(now.blue() - now.red(), was.blue() - was.red() + 10)
        << was.name().toStdString() << " -> " << now.name().toStdString();
    int yellow = 0;
    for (int y = area.top(); y < area.bottom(); ++y) {
        for (int x = area.left(); x < area.right(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            yellow += c.redF() > 0.6 && c.greenF() > 0.6 && c.blueF() < 0.45;
        }
    }
    EXPECT_GT(yellow, 100);
    host->profileAction()->setChecked(false);
}

TEST_F(MeasureHostGl, TheProfileEndsOnARightClickAndWhenAnotherToolStarts)
{
    const struct
    {
        const char* what;
        std::function<void()> start;
        std::function<void()> stop;
    } cases[] = {
        // Line of sight says that it took the mouse through the current-tool
        // id, which the globe measuring toolbar writes 600 ms after a check:
        // it goes before that toolbar's case.
        {"a right click", [&] { click(width / 2, height / 2, 3); }, [] {}},
        {"line of sight",
         [&] {
             // A failed assertion leaves only this lambda, not the test. The loop then goes on to
             // wait for a switch-off.
             QAction* los = window->findChild<QAction*>("actionIntervisibility");
             ASSERT_NE(los, nullptr);
             los->trigger();
         },
         [&] {
             // Closes each visible top-level window other than the main one, so that nothing
             // opened by this case stays up during the next.
             for (QWidget* w : QApplication::topLevelWidgets()) {
                 if (w != window && w->isVisible()) {
                     w->close();
                 }
             }
         }},
        {"the globe distance tool", [&] { host->measureToolbar()->measureActions()[0]->setChecked(true); },
         [&] { host->measureToolbar()->measureActions()[0]->setChecked(false); }},
        {"the straight line tool", [&] { host->drawActions()[0]->setChecked(true); },
         [&] { host->drawActions()[0]->setChecked(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts the profile afresh, since the case before it ended with the profile
        // switched off.
        host->profileAction()->setChecked(true);
        ASSERT_NE(host->profileHandler(), nullptr);
        c.start();
        // The switch-off may come some frames after the trigger, so it is waited for. A miss is
        // not fatal here: stop() still runs, and the next case does not begin with this tool
        // active.
        EXPECT_TRUE(waitFor([&] { return !host->profileAction()->isChecked(); }));
        EXPECT_EQ(host->profileHandler(), nullptr);
        c.stop();
    }
}

TEST_F(MeasureHostGl, AMeasuringLabelAtTheViewsEdgeIsReadWhole)
{
    const QImage before = window->viewWidget3d()->grabFramebuffer();
    QAction* distance = host->measureToolbar()->measureActions()[0];
    distance->setChecked(true);
    // The second point lies 8 pixels from the right edge, too close for text centred on it to fit.
    const float cy = height / 2, xa = width / 2, xb = width - 8;
    click(xa, cy);
    queue()->mouseMotion(xb, cy);
    frames(*window, 3);
    doubleClick(xb, cy);
    frames(*window, 30);
    const QImage after = window->viewWidget3d()->grabFramebuffer();
    const double s = after.width() / width;
    const int y = int(after.height() - cy * s);
    const auto red = [](const QColor& c) { return c.redF() > 0.6 && c.greenF() < 0.35 && c.blueF() < 0.35; };
    // The label's text stands left of the view's right edge, not across it.
    EXPECT_GT(changed(before, after, int((xb - 300) * s), int(xb * s), y, int(40 * s), red), 20);
    // The last two columns, scaled, must hold no new red: 798 and 799 in an image 800 wide at
    // scale 1. The check before it proves that the label was drawn at all, without which a count
    // of zero would mean nothing.
    EXPECT_EQ(changed(before, after, after.width() - int(2 * s), after.width(), y, int(40 * s), red), 0);
    distance->setChecked(false);
}

TEST_F(MeasureHostGl, TheAreaToolDrawsItsOutline)
{
    const QImage before = window->viewWidget3d()->grabFramebuffer();
    QAction* area = host->measureToolbar()->measureActions()[1];
    area->setChecked(true);
    const float cx = width / 2, cy = height / 2;
    // Event positions grow upwards, so the corner called top has the larger value and appears
    // higher on the screen.
    const float top = cy + 80, bottom = cy - 80;
    click(cx - 120, bottom);
    click(cx + 120, bottom);
    queue()->mouseMotion(cx, top);
    frames(*window, 3);
    doubleClick(cx, top);
    frames(*window, 40);
    const QImage after = window->viewWidget3d()->grabFramebuffer();
    const double s = after.width() / width;
    const auto yellow = [](const QColor& c) { return c.redF() > 0.6 && c.greenF() > 0.6 && c.blueF() < 0.45; };
    // The bottom edge, between its two corners.
    EXPECT_GT(changed(before, after, int((cx - 100) * s), int((cx + 100) * s), int(after.height() - bottom * s),
                      int(6 * s), yellow),
              40);
    // The fill is whole inside it: no terrain shows through between its triangles.
    int holes = 0;
    // The sampled box has to stay inside the triangle, which narrows from a half width of 120 at
    // its base to 0 at 160 above it. At 110 above the base the half width is still 120 * 50 / 160
    // = 37.5, more than the 25 sampled to each side. The first 20 above the base are left out to
    // keep clear of the outline.
    for (int y = int(after.height() - (bottom + 110) * s); y < int(after.height() - (bottom + 20) * s); ++y) {
        for (int x = int((cx - 25) * s); x < int((cx + 25) * s); ++x) {
            const QColor c = after.pixelColor(x, y);
            // A pixel is a hole when it falls outside the fill's colour range: blue of at least
            // 0.8 and red between 0.35 and 0.65. One such pixel fails the test.
            holes += c.blueF() < 0.8 || c.redF() < 0.35 || c.redF() > 0.65;
        }
    }
    EXPECT_EQ(holes, 0);
    area->setChecked(false);
}
