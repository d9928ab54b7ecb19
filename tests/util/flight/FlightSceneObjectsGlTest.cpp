// Drawn under Xvfb and read back: a billboard's background over its
// rectangle and its leader line from the nearest corner to the anchor's
// screen point; a screen capture writes the pixels of the frame.
#include "Billboard.h"
#include "ScreenCaptureCallback.h"

#include "../../earth/OffscreenViewer.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <osg/GraphicsContext>
#include <osgDB/ReadFile>
#include <osgViewer/Viewer>

namespace {

const int W = 400, H = 300;

// A pbuffer view (a window where pbuffers are missing) looking down at
// (10 E, 45 N) from 2000 km, over an empty scene on black.
class HudViewer : public gl_test::OffscreenViewer
{
public:
    HudViewer() : OffscreenViewer(new osg::Group, W, H, 1.0e4, 1.0e8, false)
    {
        osg::ref_ptr<quorvia::Billboard> probe = new quorvia::Billboard(&viewer(), 1, 1, 0, 0, 0);
        probe->clearBillboard();
        conv = probe;
        lookAt(conv->LonLatAltToWorld(osg::Vec3d(10, 45, 2.0e6)), conv->LonLatAltToWorld(osg::Vec3d(10, 45, 0)),
               osg::Vec3d(0, 0, 1));
    }
    using OffscreenViewer::image;
    using OffscreenViewer::viewer;

    // Colour of a pixel, canvas coordinates (y down from the top).
    osg::Vec3 at(int x, int yDown) const { return rgb(x, H - 1 - yDown); }
    // A globe position whose window point is (x, y), y up.
    osg::Vec3d lonLatAtWindow(double x, double y) const
    {
        const double z = conv->LonLatAltToScreen(osg::Vec3d(10, 45, 0)).z();
        return conv->ScreenToLonLatAlt(osg::Vec3d(x, y, z));
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            frame();
        }
    }

    osg::ref_ptr<quorvia::Billboard> conv;
};

bool near(const osg::Vec3& a, const osg::Vec3& b, float tol = 0.1f)
{
    return std::fabs(a.x() - b.x()) < tol && std::fabs(a.y() - b.y()) < tol && std::fabs(a.z() - b.z()) < tol;
}

} // namespace

TEST(FlightSceneObjectsGl, BillboardBackgroundAndLeaderLine)
{
    HudViewer hv;
    if (!hv.ok) {
        GTEST_SKIP() << "no OpenGL context";
    }
    // Panel at left 60, top 50, 200 x 90, three rows; anchor at window
    // (330.5, 40.5), that is canvas (330, 259): P3 (260, 140) is nearest.
    osg::ref_ptr<quorvia::Billboard> b = new quorvia::Billboard(&hv.viewer(), 200, 90, 60, 50, 3);
    b->setBackgroundColor(osg::Vec4f(0, 1, 0, 1));
    b->setPostion(hv.lonLatAtWindow(330.5, 40.5));
    b->setLineColor(osg::Vec4f(1, 0, 1, 1));
    hv.frames(3);
    ASSERT_TRUE(b->visible());

    const osg::Vec3 green(0, 1, 0), black(0, 0, 0), magenta(1, 0, 1);
    // Inside each row, away from the row borders.
    for (int row = 0; row < 3; ++row) {
        for (int x : {80, 160, 240}) {
            EXPECT_TRUE(near(hv.at(x, 50 + 30 * row + 15), green)) << x << " row " << row;
        }
    }
    // Around the rectangle.
    for (auto p : {osg::Vec2i(55, 95), osg::Vec2i(160, 45), osg::Vec2i(275, 95), osg::Vec2i(160, 150)}) {
        EXPECT_TRUE(near(hv.at(p.x(), p.y()), black)) << p.x() << "," << p.y();
    }

    // The line joins the corner to the anchor: look near points along it.
    const osg::Vec3Array& v = *b->getLineVertices();
    const osg::Vec2f from(v[0].x(), H - v[0].y()), to(v[1].x(), H - v[1].y()); // canvas terms
    EXPECT_EQ(static_cast<int>(from.x()), 260);
    EXPECT_EQ(static_cast<int>(to.x()), 330);
    for (float t : {0.3f, 0.5f, 0.8f}) {
        const osg::Vec2f p = from + (to - from) * t;
        bool found = false;
        for (int dx = -1; dx <= 1 && !found; ++dx) {
            for (int dy = -1; dy <= 1 && !found; ++dy) {
                found = near(hv.at(int(p.x()) + dx, int(p.y()) + dy), magenta, 0.3f);
            }
        }
        EXPECT_TRUE(found) << "line at " << t;
    }
    b->clearBillboard();
    hv.frames(2);
    EXPECT_TRUE(near(hv.at(160, 65), black));
}

TEST(FlightSceneObjectsGl, ScreenCaptureWritesTheFrame)
{
    HudViewer hv;
    if (!hv.ok) {
        GTEST_SKIP() << "no OpenGL context";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    osg::ref_ptr<quorvia::Billboard> b = new quorvia::Billboard(&hv.viewer(), 120, 60, 30, 40, 2);
    b->setBackgroundColor(osg::Vec4f(0.2f, 0.4f, 1, 1));

    QStringList reports;
    ScreenCaptureCallback::setNotifier(
        [&](const QString& file, bool written) { reports << QString("%1 %2").arg(file).arg(written); });
    const std::string file = (dir.path() + "/capture.png").toStdString();
    osg::ref_ptr<ScreenCaptureCallback> capture = new ScreenCaptureCallback(GL_FRONT, file);
    hv.viewer().getCamera()->setFinalDrawCallback(capture.get());
    hv.frames(2); // one capture only
    EXPECT_TRUE(ScreenCaptureCallback::captured());
    EXPECT_TRUE(reports.isEmpty()); // reported after the frame, from the event loop
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, QStringList{QString::fromStdString(file) + " 1"});

    osg::ref_ptr<osg::Image> saved = osgDB::readRefImageFile(file);
    ASSERT_TRUE(saved.valid());
    ASSERT_EQ(saved->s(), W);
    ASSERT_EQ(saved->t(), H);
    int differing = 0;
    for (int y = 0; y < H; y += 3) {
        for (int x = 0; x < W; x += 3) {
            const unsigned char* a = saved->data(x, y);
            const unsigned char* e = hv.image().data(x, y);
            differing += (a[0] != e[0] || a[1] != e[1] || a[2] != e[2]);
        }
    }
    EXPECT_EQ(differing, 0);
    const unsigned char* inside = saved->data(90, H - 1 - 70);
    EXPECT_GT(inside[2], 200); // the panel is in the picture

    // A writer failure is reported as one; a new callback re-arms capturing.
    osg::ref_ptr<ScreenCaptureCallback> bad =
        new ScreenCaptureCallback(GL_FRONT, dir.path().toStdString() + "/no/such/dir/x.png");
    EXPECT_FALSE(ScreenCaptureCallback::captured());
    hv.viewer().getCamera()->setFinalDrawCallback(bad.get());
    hv.frames(1);
    QCoreApplication::processEvents();
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[1].endsWith(" 0"));
    ScreenCaptureCallback::setNotifier(nullptr);
    b->clearBillboard();
}
