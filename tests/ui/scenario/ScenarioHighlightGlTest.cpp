#include "HighlightShaders.h"
#include "OffscreenViewer.h"
#include "ScenarioFixture.h"

#include <gtest/gtest.h>
#include <osg/Geode>
#include <osg/ShapeDrawable>

using namespace scenario_test;

namespace {

// The brightest pixel of the row between x0 and x1.
osg::Vec3 brightest(const gl_test::OffscreenViewer& v, int x0, int x1, int y)
{
    osg::Vec3 best;
    for (int x = x0; x < x1; ++x) {
        const osg::Vec3 c = v.rgb(x, y);
        if (c.length2() > best.length2()) {
            best = c;
        }
    }
    return best;
}

// Two aircraft, red at (0, 0) and blue 0.001 degrees east, drawn from above
// in the 2D map as lit boxes (40 m at the model scale of their samples); "Red And Blue" paints them in their side's
// colour and unchecked leaves the fixed pipeline's grey.
TEST(ScenarioHighlightGl, EntitiesDrawInTheirSideColourOnlyWithRedAndBlue)
{
    TagTranslator tags;
    QCoreApplication::installTranslator(&tags);
    QTemporaryDir dir;
    Dialog d;
    osg::ref_ptr<osg::Geode> box = new osg::Geode;
    box->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(), 4.0f)));
    d.modelCache["F_FJ"] = box;
    d.openScn(writeScenario(dir, position(0, "R", "RED", 0, 0, 0, "Aircraft") +
                                     position(0, "B", "BLUE", 0.001, 0, 0, "Aircraft")));
    QCoreApplication::removeTranslator(&tags);
    ASSERT_EQ(d.entityTable.size(), 2u);

    gl_test::OffscreenViewer view(d.group2d(), 64, 64, 1.0, 2000.0, false);
    if (!view.ok) {
        GTEST_SKIP() << "no OpenGL context";
    }
    view.lookAt(osg::Vec3d(55, 0, 500), osg::Vec3d(55, 0, 0), osg::Vec3d(0, 1, 0));

    // Before anything is switched on the program draws like the fixed pipeline.
    view.frame();
    view.frame();
    const osg::Vec3 plainRed = brightest(view, 0, 32, 32);
    const osg::Vec3 plainBlue = brightest(view, 32, 64, 32);
    for (const osg::Vec3& c : {plainRed, plainBlue}) {
        EXPECT_GT(c.x(), 0.3f);
        EXPECT_NEAR(c.x(), c.y(), 0.05f);
        EXPECT_NEAR(c.x(), c.z(), 0.05f);
    }

    d.checkBox("redAndBlueCheckBox")->setChecked(true);
    d.on_redAndBlueCheckBox_clicked(true);
    view.frame();
    view.frame();
    const osg::Vec3 red = brightest(view, 0, 32, 32);
    const osg::Vec3 blue = brightest(view, 32, 64, 32);
    EXPECT_GT(red.x(), 0.9f);
    EXPECT_LT(red.y(), 0.1f);
    EXPECT_LT(red.z(), 0.1f);
    EXPECT_GT(blue.z(), 0.9f);
    EXPECT_LT(blue.x(), 0.1f);
    EXPECT_LT(blue.y(), 0.1f);

    d.checkBox("redAndBlueCheckBox")->setChecked(false);
    d.on_redAndBlueCheckBox_clicked(false);
    view.frame();
    view.frame();
    const osg::Vec3 again = brightest(view, 0, 32, 32);
    EXPECT_NEAR((again - plainRed).length(), 0.0f, 0.05f);
    EXPECT_EQ(highlightProgram->getNumShaders(), 0u);
}

} // namespace
