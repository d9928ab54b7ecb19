// The splat parameters dialog: each slider writes its float uniform, with
// the override flag, into both scene roots; reset moves only the sliders
// that are off their reset positions.
#include "splatParametersDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>
#include <osg/Group>
#include <osg/StateSet>
#include <osg/Uniform>

namespace {
struct Roots
{
    osg::ref_ptr<osg::Group> root3d = new osg::Group;
    osg::ref_ptr<osg::Group> root2d = new osg::Group;

    // The uniform's value in both roots, with the override flag; false when
    // either root lacks it.
    bool value(const char* name, float& out) const
    {
        float values[2];
        int i = 0;
        for (osg::Group* g : {root3d.get(), root2d.get()}) {
            osg::StateSet* ss = g->getStateSet();
            const osg::StateSet::RefUniformPair* pair = ss ? ss->getUniformPair(name) : nullptr;
            if (!pair || !(pair->second & osg::StateAttribute::OVERRIDE) ||
                pair->first->getType() != osg::Uniform::FLOAT || !pair->first->get(values[i])) {
                return false;
            }
            ++i;
        }
        out = values[0];
        return values[0] == values[1];
    }
};
} // namespace

TEST(SplatParameters, SlidersSetTheirUniformsOnBothRoots)
{
    Roots roots;
    splatParametersDialog dialog(roots.root3d, roots.root2d);
    EXPECT_EQ(qgetenv("OSGEARTH_SPLAT_EDIT"), QByteArray("1"));
    EXPECT_EQ(qgetenv("OSGEARTH_SPLAT_GPU_NOISE"), QByteArray("1"));
    float v = 0.f;
    EXPECT_FALSE(roots.value("oe_splat_freq", v)); // opening sets nothing

    const struct
    {
        const char* slider;
        const char* label;
        int position;
        const char* uniform;
        float value;
        const char* shown;
    } cases[] = {
        {"freqSlider", "freqLabel", 128000, "oe_splat_freq", 128.f, "128"},
        {"useBilinearSlider", "useBilinearLabel", -1000, "oe_splat_useBilinear", -1.f, "-1"},
        {"warpSlider", "warpLabel", 2000, "oe_splat_warp", 0.02f, "0.02"},
        {"minSlopeSlider", "minSlopeLabel", 5000, "oe_splat_minSlope", 0.5f, "0.5"},
        {"maxDistanceSlider", "maxDistanceLabel", 300, "oe_landcover_maxDistance", 300.f, "300"},
        {"snowMinElevationSlider", "snowMinElevationLabel", 10, "oe_splat_snowMinElevation", 10.f, "10"},
        {"densitySlider", "densityLabel", 2500, "oe_landcover_density", 2.5f, "2.5"},
        {"bumpmapScaleSlider", "bumpmapScaleLabel", 20000, "oe_bumpmap_scale", 20.f, "20"},
    };
    for (const auto& c : cases) {
        auto* slider = dialog.findChild<QSlider*>(c.slider);
        ASSERT_NE(slider, nullptr) << c.slider;
        slider->setValue(c.position);
        ASSERT_TRUE(roots.value(c.uniform, v)) << c.uniform;
        EXPECT_FLOAT_EQ(v, c.value) << c.uniform;
        EXPECT_EQ(dialog.findChild<QLabel*>(c.label)->text(), QString(c.shown)) << c.label;
    }
    // A change makes a new uniform object, replacing the one before in both roots.
    const osg::ref_ptr<osg::Uniform> first = roots.root3d->getStateSet()->getUniform("oe_splat_freq"); // held
    dialog.findChild<QSlider*>("freqSlider")->setValue(2000);
    EXPECT_NE(roots.root3d->getStateSet()->getUniform("oe_splat_freq"), first.get());
    EXPECT_EQ(roots.root3d->getStateSet()->getUniform("oe_splat_freq"),
              roots.root2d->getStateSet()->getUniform("oe_splat_freq"));
}

TEST(SplatParameters, ResetMovesOnlySlidersOffTheirResetPositions)
{
    Roots roots;
    splatParametersDialog dialog(roots.root3d, roots.root2d);
    dialog.findChild<QSlider*>("persSlider")->setValue(3000);
    dialog.findChild<QPushButton*>("resetPushButton")->click();
    float v = 0.f;
    // pers, lac and saturation reset to 1.0, away from their form defaults.
    for (const char* name : {"oe_splat_pers", "oe_splat_lac", "oe_splat_saturation"}) {
        ASSERT_TRUE(roots.value(name, v)) << name;
        EXPECT_FLOAT_EQ(v, 1.f) << name;
    }
    // Sliders already at their reset positions emit nothing.
    EXPECT_FALSE(roots.value("oe_splat_freq", v));
    EXPECT_FALSE(roots.value("oe_landcover_maxDistance", v));
    // Closing only hides: the uniforms stay.
    dialog.show();
    dialog.findChild<QPushButton*>("OKPushButton")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(roots.value("oe_splat_pers", v));
}
