// Rain and snow: the presets, the change tracking of the setters, the particle
// blocks and which cells the cull draws as quads, points or not at all.
#include "PrecipitationEffect_zr.h"

#include <gtest/gtest.h>
#include <osg/BlendFunc>
#include <osg/Math>
#include <osgUtil/CullVisitor>

#include <cmath>

namespace {

class TestEffect : public PrecipitationEffect_zr
{
public:
    using PrecipitationEffect_zr::cull;
    using PrecipitationEffect_zr::update;
    TestEffect() = default;
    TestEffect(const TestEffect& other) : PrecipitationEffect_zr(other) {}

    float uniform(const char* name) const
    {
        float v = 0.0f;
        // get leaves v alone if the uniform is not a float, so 0 comes back in that case.
        getStateSet()->getUniform(name)->get(v);
        return v;
    }
};

// A cull visitor whose eye sits at eye, looking at centre.
osg::ref_ptr<osgUtil::CullVisitor> cullFrom(const osg::Vec3d& eye, const osg::Vec3d& centre)
{
    osg::ref_ptr<osgUtil::CullVisitor> cv = new osgUtil::CullVisitor;
    cv->pushViewport(new osg::Viewport(0, 0, 800, 800));
    cv->pushProjectionMatrix(new osg::RefMatrix(osg::Matrixd::perspective(60.0, 1.0, 0.1, 1000.0)));
    // Goes on last: the culling stack works out the local frustum from the viewport and projection
    // already pushed. ABSOLUTE_RF also makes this eye the reference view point.
    cv->pushModelViewMatrix(new osg::RefMatrix(osg::Matrixd::lookAt(eye, centre, osg::Vec3d(0, 0, 1))),
                            osg::Transform::ABSOLUTE_RF);
    return cv;
}

// Each drawable keeps the cells of its current and previous frame, so a new set starts without
// history from another case.
PrecipitationEffect_zr::PrecipitationDrawableSet freshSet()
{
    PrecipitationEffect_zr::PrecipitationDrawableSet set;
    set.quad = new PrecipitationEffect_zr::PrecipitationDrawable;
    set.line = new PrecipitationEffect_zr::PrecipitationDrawable;
    set.point = new PrecipitationEffect_zr::PrecipitationDrawable;
    return set;
}

} // namespace

TEST(PrecipitationEffect, PresetsForRainAndSnow)
{
    osg::ref_ptr<TestEffect> e = new TestEffect;
    EXPECT_STREQ(e->libraryName(), "osgParticle");
    EXPECT_STREQ(e->className(), "PrecipitationEffect_zr");

    // A new effect rains at 0.5.
    const struct
    {
        const char* name;
        bool snow;
        // Intensity handed to rain or snow. The -1 of the first row calls neither, so that row
        // reads what the constructor set.
        float x;
        float speed, size;
        osg::Vec4f colour;
        float density;
        // Width and depth fit 5 / (0.25 + x) in each row, taking x = 0.5 for the new effect: 5 /
        // 0.75 = 6.667, 5 / 1.25 = 4 and 5 / 0.25 = 20. The height stays 5.
        osg::Vec3f cell;
        // The far transition fits 100 - 60 * sqrt(x), so denser precipitation ends nearer to the
        // eye: 100 at 0, 57.57 at 0.5 and 40 at 1.
        float far, fog;
    } cases[] = {
        {"new",
         false,
         -1.0f,
         -4.5f,
         0.04f,
         {0.55f, 0.55f, 0.55f, 0.5f},
         4.25f,
         {6.6666665f, 6.6666665f, 5.0f},
         100.0f - 60.0f * std::sqrt(0.5f),
         0.0025f},
        {"rain 0.5",
         false,
         0.5f,
         -4.5f,
         0.04f,
         {0.55f, 0.55f, 0.55f, 0.5f},
         4.25f,
         {6.6666665f, 6.6666665f, 5.0f},
         57.573593f,
         0.0025f},
        {"snow 1", true, 1.0f, -1.0f, 0.1f, {0.75f, 0.75f, 0.75f, 0.0f}, 8.2f, {4.0f, 4.0f, 5.0f}, 40.0f, 0.01f},
        {"rain 0", false, 0.0f, -2.0f, 0.02f, {0.6f, 0.6f, 0.6f, 1.0f}, 0.0f, {20.0f, 20.0f, 5.0f}, 100.0f, 0.0f},
    };
    // One effect goes through all the rows, so a preset has to replace everything the one before
    // it set, such as the colour and size of snow when rain follows.
    for (const auto& c : cases) {
        if (c.x >= 0.0f) {
            c.snow ? e->snow(c.x) : e->rain(c.x);
        }
        EXPECT_FLOAT_EQ(e->getParticleSpeed(), c.speed) << c.name;
        EXPECT_FLOAT_EQ(e->getParticleSize(), c.size) << c.name;
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(e->getParticleColor()[i], c.colour[i], 1e-6) << c.name;
        }
        EXPECT_FLOAT_EQ(e->getMaximumParticleDensity(), c.density) << c.name;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(e->getCellSize()[i], c.cell[i], 1e-5) << c.name;
        }
        EXPECT_FLOAT_EQ(e->getNearTransition(), 25.0f) << c.name;
        EXPECT_NEAR(e->getFarTransition(), c.far, 1e-4) << c.name;
        ASSERT_NE(e->getFog(), nullptr);
        EXPECT_EQ(e->getFog()->getMode(), osg::Fog::EXP) << c.name;
        EXPECT_FLOAT_EQ(e->getFog()->getDensity(), c.fog) << c.name;
        EXPECT_FALSE(e->getUseFarLineSegments());
        // rain and snow bring the uniforms up to date themselves; the single setters leave that to
        // a later update.
        EXPECT_FALSE(e->isDirty()) << c.name;
        // The shaders get the period of a fall through one cell, colour and size.
        EXPECT_FLOAT_EQ(e->uniform("particleSize"), c.size) << c.name;
    }
    // The last row left no rain, so the preset is applied again. inversePeriod is speed over cell
    // height: 4.5 / 5 = 0.9.
    e->rain(0.5f);
    EXPECT_NEAR(e->uniform("inversePeriod"), 0.9f, 1e-6);
    // Blended by the alpha the shaders compute, whatever blend function was current.
    const auto* blend =
        static_cast<const osg::BlendFunc*>(e->getStateSet()->getAttribute(osg::StateAttribute::BLENDFUNC));
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(blend->getDestinationRGB(), static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_EQ(e->getStateSet()->getMode(GL_BLEND), osg::StateAttribute::ON);
    EXPECT_EQ(e->getFog()->getColor(), osg::Vec4(0.5f, 0.5f, 0.5f, 1.0f));
}

TEST(PrecipitationEffect, SettersMarkDirtyOnlyOnChange)
{
    osg::ref_ptr<TestEffect> e = new TestEffect;
    ASSERT_FALSE(e->isDirty());
    // Writing back the current value must not count as a change, or presets repeated with the same
    // intensity would cause needless updates.
    e->setCellSize(e->getCellSize());
    e->setParticleColor(e->getParticleColor());
    e->setParticleSize(e->getParticleSize());
    e->setParticleSpeed(e->getParticleSpeed());
    e->setMaximumParticleDensity(e->getMaximumParticleDensity());
    EXPECT_FALSE(e->isDirty());

    const struct
    {
        const char* name;
        void (*change)(PrecipitationEffect_zr&);
    } changes[] = {
        {"cell size", [](PrecipitationEffect_zr& p) { p.setCellSize(osg::Vec3f(1, 2, 3)); }},
        {"colour", [](PrecipitationEffect_zr& p) { p.setParticleColor(osg::Vec4f(1, 0, 0, 1)); }},
        {"size", [](PrecipitationEffect_zr& p) { p.setParticleSize(0.5f); }},
        {"speed", [](PrecipitationEffect_zr& p) { p.setParticleSpeed(-9.0f); }},
        {"density", [](PrecipitationEffect_zr& p) { p.setMaximumParticleDensity(1.0f); }},
    };
    for (const auto& c : changes) {
        // A new effect for each setter: a dirty flag left by an earlier one would hide a setter
        // that fails to raise it.
        osg::ref_ptr<TestEffect> f = new TestEffect;
        c.change(*f);
        EXPECT_TRUE(f->isDirty()) << c.name;
    }
    // Plain setters do not ask for an update.
    e->setWind(osg::Vec3f(1, 0, 0));
    // cull works with the transitions as they stand, which CellsAtTheTransitions relies on when it
    // sets them after its update.
    e->setNearTransition(3.0f);
    e->setFarTransition(4.0f);
    e->setUseFarLineSegments(true);
    EXPECT_FALSE(e->isDirty());

    e->setParticleSpeed(-10.0f);
    // The cell height is still 5 from the default rain, so the result is 10 / 5 = 2. The negative
    // sign of the speed does not carry over into the period.
    e->update();
    EXPECT_FALSE(e->isDirty());
    EXPECT_FLOAT_EQ(e->uniform("inversePeriod"), 2.0f);
}

TEST(PrecipitationEffect, ParticleBlocksLieInTheUnitCube)
{
    osg::ref_ptr<TestEffect> e = new TestEffect;
    const struct
    {
        osg::Geometry* geometry;
        const char* name;
        // Each block holds 1024 particles: 4 corners to a quad, 2 ends to a line, 1 vertex to a
        // point.
        unsigned int vertices;
    } blocks[] = {{e->getQuadGeometry(), "quad", 4096},
                  {e->getLineGeometry(), "line", 2048},
                  {e->getPointGeometry(), "point", 1024}};
    for (const auto& b : blocks) {
        ASSERT_NE(b.geometry, nullptr);
        EXPECT_EQ(b.geometry->getName(), b.name);
        // How many vertices to draw depends on cell volume and density and is kept in the
        // drawables, so the geometry itself carries no draw call.
        EXPECT_EQ(b.geometry->getNumPrimitiveSets(), 0u) << b.name;
        const auto* v = static_cast<const osg::Vec3Array*>(b.geometry->getVertexArray());
        ASSERT_EQ(v->size(), b.vertices) << b.name;
        EXPECT_EQ(b.geometry->getTexCoordArray(0)->getNumElements(), b.vertices) << b.name;
        osg::BoundingBox box;
        for (const osg::Vec3& p : *v) {
            box.expandBy(p);
        }
        // A cell's matrix stretches this cube over the cell, so a position outside 0 to 1 would
        // land in a neighbouring cell.
        EXPECT_GE(box.xMin(), 0.0f);
        EXPECT_GE(box.yMin(), 0.0f);
        EXPECT_GE(box.zMin(), 0.0f);
        EXPECT_LE(box.xMax(), 1.0f);
        EXPECT_LE(box.yMax(), 1.0f);
        EXPECT_LE(box.zMax(), 1.0f);
        // Spread over the cube, not crowded into a corner of it.
        EXPECT_GT(box.xMax() - box.xMin(), 0.9f) << b.name;
        EXPECT_GT(box.zMax() - box.zMin(), 0.9f) << b.name;
    }
    // The four corners of a quad share one position.
    const auto* q = static_cast<const osg::Vec3Array*>(e->getQuadGeometry()->getVertexArray());
    EXPECT_EQ((*q)[0], (*q)[3]);
    // Lower bins are drawn first: the far points, then the lines, and the near quads last, so that
    // nearer particles blend over farther ones.
    EXPECT_EQ(e->getPointStateSet()->getBinNumber(), 11);
    EXPECT_EQ(e->getLineStateSet()->getBinNumber(), 12);
    EXPECT_EQ(e->getQuadStateSet()->getBinNumber(), 13);

    // A copy draws too: it has blocks of its own.
    osg::ref_ptr<TestEffect> copy = new TestEffect(*e);
    ASSERT_NE(copy->getQuadGeometry(), nullptr);
    EXPECT_EQ(copy->getQuadGeometry()->getVertexArray()->getNumElements(), 4096u);
    EXPECT_EQ(copy->getPointGeometry()->getVertexArray()->getNumElements(), 1024u);
    EXPECT_FLOAT_EQ(copy->getFarTransition(), e->getFarTransition());
    EXPECT_FALSE(copy->isDirty());
    PrecipitationEffect_zr::PrecipitationDrawableSet set = freshSet();
    osg::ref_ptr<osgUtil::CullVisitor> cv = cullFrom(osg::Vec3d(0, 0, 0), osg::Vec3d(0, 10, 0));
    // No update call comes before this, so the copy has to be ready for culling as constructed.
    copy->cull(set, cv.get());
    EXPECT_FALSE(set.quad->getCurrentCellMatrixMap().empty());
}

TEST(PrecipitationEffect, CellsAtTheTransitions)
{
    // Cells of 4 m; the eye 25 m from the centre (2, 2, 2) of cell (0, 0, 0),
    // looking at it.
    const osg::Vec3d eye(2, 27, 2), centre(2, 2, 2);
    const PrecipitationEffect_zr::Cell cell{0, 0, 0};
    enum Kind
    {
        Quad,
        Point,
        Line,
        None
    };
    const struct
    {
        float nearT, farT;
        bool lines;
        Kind kind;
    } cases[] = {
        {25.0f, 100.0f, false, Point}, // the quad range is strictly below the near transition
        {25.001f, 100.0f, false, Quad}, {10.0f, 25.0f, false, Point}, // the far transition itself is drawn
        {10.0f, 25.0f, true, Line},     {10.0f, 24.999f, false, None},
    };
    // The distance 27 - 2 = 25 is exact in float, so a case can sit right on a limit, while 25.001
    // and 24.999 lie just past it.
    for (const auto& c : cases) {
        osg::ref_ptr<TestEffect> e = new TestEffect;
        e->setCellSize(osg::Vec3f(4, 4, 4));
        // The changed cell size needs an update before the cull; the transitions set below do not.
        e->update();
        e->setNearTransition(c.nearT);
        e->setFarTransition(c.farT);
        e->setUseFarLineSegments(c.lines);
        PrecipitationEffect_zr::PrecipitationDrawableSet set = freshSet();
        osg::ref_ptr<osgUtil::CullVisitor> cv = cullFrom(eye, centre);
        e->cull(set, cv.get());
        // The cell belongs to one drawable at most, so None means that it is absent from all
        // three.
        const bool inQuad = set.quad->getCurrentCellMatrixMap().count(cell) > 0;
        const bool inPoint = set.point->getCurrentCellMatrixMap().count(cell) > 0;
        const bool inLine = set.line->getCurrentCellMatrixMap().count(cell) > 0;
        EXPECT_EQ(inQuad, c.kind == Quad) << c.nearT << " " << c.farT;
        EXPECT_EQ(inPoint, c.kind == Point) << c.nearT << " " << c.farT;
        EXPECT_EQ(inLine, c.kind == Line) << c.nearT << " " << c.farT;
        if (c.kind == Point) {
            const auto& entry = set.point->getCurrentCellMatrixMap().at(cell);
            EXPECT_FLOAT_EQ(entry.depth, 25.0f);
            EXPECT_FLOAT_EQ(entry.startTime, 0.0f); // fract(0) of the period
            // The cell's matrix maps the unit cube onto the cell, z flipped.
            const osg::Vec3d top = osg::Vec3d(0, 0, 0) * entry.modelview;
            EXPECT_NEAR((top - osg::Vec3d(0, 0, 4) * osg::Matrixd::lookAt(eye, centre, osg::Vec3d(0, 0, 1))).length(),
                        0.0, 1e-5);
            // Particles are volume times density: 4 * 4 * 4 = 64 at 4.25 gives 272, below the 1024
            // in a block. A quad takes four vertices for each, so 1088.
            EXPECT_EQ(set.point->getNumberOfVertices(), static_cast<unsigned>(64 * 4.25f));
            EXPECT_EQ(set.quad->getNumberOfVertices(), 4 * static_cast<unsigned>(64 * 4.25f));
        }
    }

    // Start times follow fract(i * 0.43 + j * 0.64) of the period (here 10/9 s).
    osg::ref_ptr<TestEffect> e = new TestEffect;
    e->setCellSize(osg::Vec3f(4, 4, 4));
    e->update();
    PrecipitationEffect_zr::PrecipitationDrawableSet set = freshSet();
    osg::ref_ptr<osgUtil::CullVisitor> cv = cullFrom(osg::Vec3d(2, 2, 2), osg::Vec3d(6, 6, 2));
    e->cull(set, cv.get());
    const auto& quads = set.quad->getCurrentCellMatrixMap();
    // This cell takes both 0.43 and 0.64 with weight 1. Its centre is sqrt(16 + 16) = 5.66 m from
    // the eye, well inside the near transition of 25, so it is found among the quads.
    const auto it = quads.find(PrecipitationEffect_zr::Cell{1, 0, 1});
    ASSERT_NE(it, quads.end());
    const float s = 0.43f + 0.64f;
    // fract(1.07) = 0.07 of a period of 4 / 4.5 = 0.889 s is a start of about 0.062 s. Such
    // offsets keep neighbouring cells from falling in step.
    EXPECT_NEAR(it->second.startTime, (s - std::floor(s)) * (4.0f / 4.5f), 1e-5);
    // A second cull keeps the first frame's cells as the previous ones.
    e->cull(set, cv.get());
    EXPECT_EQ(set.quad->getPreviousCellMatrixMap().size(), quads.size());
}

TEST(PrecipitationEffect, NoRainDrawsNothing)
{
    osg::ref_ptr<TestEffect> e = new TestEffect;
    // A density of 0 gives 0 vertices, and no cell is entered then. The copy in
    // ParticleBlocksLieInTheUnitCube is culled from this same eye and does get quads, so the view
    // is not what empties the maps.
    e->rain(0.0f);
    PrecipitationEffect_zr::PrecipitationDrawableSet set = freshSet();
    osg::ref_ptr<osgUtil::CullVisitor> cv = cullFrom(osg::Vec3d(0, 0, 0), osg::Vec3d(0, 10, 0));
    e->cull(set, cv.get());
    EXPECT_TRUE(set.quad->getCurrentCellMatrixMap().empty());
    EXPECT_TRUE(set.point->getCurrentCellMatrixMap().empty());
    EXPECT_EQ(set.quad->getNumberOfVertices(), 0u);
}
