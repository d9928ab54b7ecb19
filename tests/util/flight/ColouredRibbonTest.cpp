// The ribbon trail driven frame by frame by update traversals: written
// vertices, the trail length in frames, opacity, modes and the origin value.
#include "ColouredRibbonCallback.h"
#include "ColouredRibbonEffect.h"

#include <gtest/gtest.h>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osgUtil/UpdateVisitor>

#include <cmath>
#include <functional>

namespace {

// Drives one ribbon without a viewer. A test must fill in effect and call creat() on it before
// frame() or one of the accessors is used, since they all go through effect, and geometry()
// reaches into the transform's first child. The frame count belongs to the instance, so a fresh
// Trail starts again at frame 1.
struct Trail
{
    osg::ref_ptr<osg::MatrixTransform> tracked = new osg::MatrixTransform;
    osg::ref_ptr<ColouredRibbonEffect> effect;
    osgUtil::UpdateVisitor uv;
    int frameNumber = 0;

    osg::Geometry* geometry() const
    {
        auto* geode = dynamic_cast<osg::Geode*>(effect->getRibbonTransform()->getChild(0));
        return geode->getDrawable(0)->asGeometry();
    }
    // The casts here and in colours() are unchecked: they hold only while the effect stores
    // double-precision Vec3d and Vec4d arrays.
    const osg::Vec3dArray& vertices() const { return *static_cast<osg::Vec3dArray*>(geometry()->getVertexArray()); }
    const osg::Vec4dArray& colours() const { return *static_cast<osg::Vec4dArray*>(geometry()->getColorArray()); }
    ColouredRibbonCallback* callback() const
    {
        // The callback that collects the samples hangs on the geometry, so it runs only when the
        // update traversal gets down to the drawable.
        return dynamic_cast<ColouredRibbonCallback*>(geometry()->getUpdateCallback());
    }
    // One frame with the object at p and the given attitude.
    void frame(const osg::Vec3d& p, const osg::Quat& q = osg::Quat())
    {
        // OSG multiplies row vectors from the left, so the rotation is applied first and the
        // translation second. The other order would swing p itself around the origin.
        tracked->setMatrix(osg::Matrixd::rotate(q) * osg::Matrixd::translate(p));
        osg::FrameStamp* fs = new osg::FrameStamp;
        // Stamp and traversal number advance together, so each call looks like a new frame to
        // callbacks that compare them. The visitor keeps the stamp alive by reference counting.
        fs->setFrameNumber(++frameNumber);
        uv.setFrameStamp(fs);
        uv.setTraversalNumber(frameNumber);
        effect->accept(uv);
    }
};

bool near(const osg::Vec3d& a, const osg::Vec3d& b)
{
    // An absolute tolerance: the expected values are exact multiples of 10 and 4, so only rounding
    // from the rotation has to be absorbed.
    return (a - b).length() < 1e-9;
}

// One row of the table: the effect is set up from mode and alpha, driven for the given frames, and
// check sees only the state after the last one. An alpha of -1 selects the fading profile, while
// 0.3 is used as a uniform opacity.
struct Case
{
    const char* name;
    int mode;
    double alpha;
    int frames;
    bool moving;
    bool airport;
    std::function<void(Trail&)> check;
};

const osg::Vec3d kAirport(1000.0, 2000.0, 3000.0);
// Frame f (1-based) of a moving object: 10 m further along x each frame.
osg::Vec3d at(int f)
{
    return osg::Vec3d(10.0 * f, 0.0, 0.0);
}

} // namespace

TEST(ColouredRibbon, FramesWriteTheTrail)
{
    const osg::Quat yaw(osg::PI_2, osg::Z_AXIS); // the ribbon's left side (-x) turns to -y
    const Case cases[] = {
        {"ten frames: 20 written vertices, 980 at the object", 2, -1, 10, true, true,
         [](Trail& t) {
             const auto& v = t.vertices();
             ASSERT_EQ(v.size(), 1000u);
             // The newest pair beside the object, turned by its attitude.
             EXPECT_TRUE(near(v[18], osg::Vec3d(0, -4, 0))) << v[18].x() << " " << v[18].y();
             // Vertices are relative to the object's current position. Ten frames give pairs 0 to
             // 9, so the newest pair is at indices 18 and 19, and the 4 m half width shows up
             // along y because of the yaw.
             EXPECT_TRUE(near(v[19], osg::Vec3d(0, 4, 0)));
             // The oldest pair 90 m behind.
             EXPECT_TRUE(near(v[0], osg::Vec3d(-90, -4, 0)));
             EXPECT_TRUE(near(v[1], osg::Vec3d(-90, 4, 0)));
             for (int i = 20; i < 1000; ++i) {
                 // Unused vertices rest at the local origin, which gives the rest of the strip no
                 // length although the array keeps its full size.
                 ASSERT_TRUE(near(v[i], osg::Vec3d())) << i;
             }
             // The ribbon stands at the object's world position.
             EXPECT_TRUE(near(t.effect->getRibbonTransform()->getMatrix().getTrans(), at(10) + kAirport));
         }},
        {"500 frames fill the ribbon", 2, -1, 500, true, false,
         [](Trail& t) {
             // A ribbon sample takes two vertices, so 1000 vertices limit the trail to 500
             // samples.
             EXPECT_EQ(t.callback()->getSamples().size(), 500u);
             EXPECT_TRUE(near(t.callback()->getSamples().front(), at(1)));
             // 499 pairs are written; the last two vertices stay at the object.
             EXPECT_TRUE(near(t.vertices()[996], osg::Vec3d(-10, -4, 0)));
             EXPECT_TRUE(near(t.vertices()[998], osg::Vec3d()));
             EXPECT_TRUE(near(t.vertices()[999], osg::Vec3d()));
         }},
        {"frame 501 drops the oldest sample and rotation", 2, -1, 501, true, false,
         [](Trail& t) {
             EXPECT_EQ(t.callback()->getSamples().size(), 500u);
             // Samples and rotations are trimmed together; otherwise a pair would be turned by the
             // attitude of another frame.
             EXPECT_EQ(t.callback()->getRotations().size(), 500u);
             EXPECT_TRUE(near(t.callback()->getSamples().front(), at(2)));
             // The oldest sample is now frame 2: 20 - 5010 gives x = -4990 relative to the object.
             EXPECT_TRUE(near(t.vertices()[0], at(2) - at(501) + osg::Vec3d(0, -4, 0)));
         }},
        {"a still object gives a degenerate ribbon", 2, -1, 30, false, false,
         [](Trail& t) {
             // All samples coincide, so each pair differs from the local origin only by the turned
             // half width.
             for (int i = 0; i < 58; i += 2) {
                 ASSERT_TRUE(near(t.vertices()[i], osg::Vec3d(0, -4, 0))) << i;
                 ASSERT_TRUE(near(t.vertices()[i + 1], osg::Vec3d(0, 4, 0))) << i;
             }
         }},
        {"opacity 0.3 everywhere", 2, 0.3, 1, true, false,
         [](Trail& t) {
             for (const osg::Vec4d& c : t.colours()) {
                 ASSERT_DOUBLE_EQ(c.a(), 0.3);
                 ASSERT_TRUE(c.r() == 1 && c.g() == 0 && c.b() == 0);
             }
         }},
        {"the fading profile", 2, -1, 1, true, false,
         [](Trail& t) {
             const auto& c = t.colours();
             EXPECT_DOUBLE_EQ(c[0].a(), 0.0);
             // The fade runs over the vertex index, not the number of samples: sin(0.1 pi) is
             // about 0.309 after a single frame.
             EXPECT_NEAR(c[100].a(), std::sin(100 * osg::PI / 1000), 1e-12);
             // The bare sine would be 1 at the middle vertex; the profile stops at 0.6.
             EXPECT_DOUBLE_EQ(c[500].a(), 0.6);
             EXPECT_NEAR(c[999].a(), std::sin(999 * osg::PI / 1000), 1e-12);
         }},
        {"line mode: a 2-pixel line strip of the samples", 1, -1, 10, true, false,
         [](Trail& t) {
             auto* da = dynamic_cast<osg::DrawArrays*>(t.geometry()->getPrimitiveSet(0));
             ASSERT_NE(da, nullptr);
             EXPECT_EQ(da->getMode(), static_cast<GLenum>(GL_LINE_STRIP));
             EXPECT_EQ(da->getCount(), 1000);
             EXPECT_TRUE(near(t.vertices()[0], at(1) - at(10)));
             // Line mode uses one vertex per sample, so sample 10, at the object, is vertex 9, and
             // vertex 10 is the first unused one.
             EXPECT_TRUE(near(t.vertices()[9], osg::Vec3d()));
             EXPECT_TRUE(near(t.vertices()[10], osg::Vec3d()));
         }},
        {"line mode keeps 1000 samples", 1, -1, 1001, true, false,
         [](Trail& t) {
             // With one vertex per sample the limit is twice the ribbon's, and frame 1001 is the
             // first to push a sample out.
             EXPECT_EQ(t.callback()->getSamples().size(), 1000u);
             EXPECT_TRUE(near(t.callback()->getSamples().front(), at(2)));
         }},
        {"mode 3 draws nothing but follows", 3, -1, 10, true, true,
         [](Trail& t) {
             for (const osg::Vec3d& v : t.vertices()) {
                 ASSERT_TRUE(near(v, osg::Vec3d()));
             }
             EXPECT_TRUE(t.callback()->getSamples().empty());
             // The transform adds airportPos to the tracked position: (100, 0, 0) becomes (1100,
             // 2000, 3000).
             EXPECT_TRUE(near(t.effect->getRibbonTransform()->getMatrix().getTrans(), at(10) + kAirport));
         }},
        {"without airportPos the transform holds world coordinates", 2, -1, 3, true, false,
         [](Trail& t) { EXPECT_TRUE(near(t.effect->getRibbonTransform()->getMatrix().getTrans(), at(3))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trail t;
        if (c.airport) {
            // Stored on the tracked node before the effect is constructed, so the value is there
            // whenever the effect looks it up.
            t.tracked->setUserValue("airportPos", kAirport);
        }
        t.effect = new ColouredRibbonEffect(t.tracked.get());
        // Mode and opacity have to be set before creat(), because later changes do not reach the
        // geometry that it builds.
        t.effect->setMode(c.mode);
        t.effect->setAlpha(c.alpha);
        t.effect->creat();
        // Counts from 1 to agree with at(), so that at(c.frames) is the object's last position.
        for (int f = 1; f <= c.frames; ++f) {
            t.frame(c.moving ? at(f) : osg::Vec3d(), yaw);
        }
        c.check(t);
    }
}

TEST(ColouredRibbon, SettersAfterCreatChangeNothing)
{
    Trail t;
    t.effect = new ColouredRibbonEffect(t.tracked.get());
    t.effect->creat();
    t.effect->setAlpha(0.3);
    t.effect->setMode(1);
    // A uniform 0.3 would show in the first vertex, where the fading profile has 0. The quad strip
    // below likewise rules out the line strip of mode 1.
    EXPECT_DOUBLE_EQ(t.colours()[0].a(), 0.0);
    EXPECT_EQ(t.geometry()->getPrimitiveSet(0)->getMode(), static_cast<GLenum>(GL_QUAD_STRIP));
    // The vertices are rewritten every frame, which a compiled display list would not show.
    EXPECT_FALSE(t.geometry()->getUseDisplayList());
    EXPECT_TRUE(t.geometry()->getUseVertexBufferObjects());
}

TEST(ColouredRibbon, StopsWhenTheTrackedTransformIsGone)
{
    Trail t;
    t.effect = new ColouredRibbonEffect(t.tracked.get());
    t.effect->creat();
    t.frame(at(1));
    t.frame(at(2));
    // Kept as a copy, since a reference would follow the transform and make the later comparison
    // meaningless.
    const osg::Matrixd before = t.effect->getRibbonTransform()->getMatrix();
    t.tracked = nullptr; // the aircraft went away, the trail is still in a scene
    osgUtil::UpdateVisitor uv;
    t.effect->accept(uv);
    EXPECT_EQ(t.effect->getRibbonTransform()->getMatrix(), before);
    // The matrix alone cannot tell a stopped trail from one still sampling an unmoved object; a
    // third sample would.
    EXPECT_EQ(t.callback()->getSamples().size(), 2u);
}
