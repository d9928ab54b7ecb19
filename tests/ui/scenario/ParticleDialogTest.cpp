// The particle tool without a view: preset groups and custom systems placed
// on a map node made by the test, their tuning, kind boxes, undo and reset.
#include "ParticleDialog.h"
#include "osgApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <osg/Geode>
#include <osg/Math>
#include <osgEarth/GeoTransform>
#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgParticle/ExplosionDebrisEffect>
#include <osgParticle/ExplosionEffect>
#include <osgParticle/FireEffect>
#include <osgParticle/ModularEmitter>
#include <osgParticle/ParticleSystemUpdater>
#include <osgParticle/Program>
#include <osgParticle/RadialShooter>
#include <osgParticle/RandomRateCounter>
#include <osgParticle/SmokeEffect>
#include <osgParticle/SmokeTrailEffect>

using osgEarth::GeoPoint;
using osgParticle::ParticleEffect;

namespace {
// Indexed by kind, so the order must match the kind values of ParticleDialog: bit k of a mask,
// box(k) and groupEffect(g, k) must all mean the same kind. The strings are Qt object names looked
// up at run time, so renaming a widget in the form breaks these tests without a compile error.
const char* const kBoxes[ParticleDialog::KindCount] = {"explosionCheckBox", "explosionDebrisCheckBox", "fireCheckBox",
                                                       "smokeCheckBox", "smokeTrailCheckBox"};
} // namespace

// Gives each test a fresh scene and an opened dialog, with no viewer. Clicks are simulated by
// calling mapClick() directly, and results are read from the scene graph under app._root and from
// the dialog's accessors.
class ParticleTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The map node becomes a child of the root before the dialog opens, so rootChildren() is 1
        // with nothing placed. The counts in the tests include it: one group and one system give
        // 3.
        app._map = new osgEarth::Map;
        app._mapNode = new osgEarth::MapNode(app._map.get());
        app._root->addChild(app._mapNode.get());
        dialog.initParticleDialog(&app);
        // The form opens on tab 1, where a click places a custom system. Tab 0 makes mapClick()
        // place preset groups, so tests of custom systems switch back to 1 themselves.
        tab()->setCurrentIndex(0);
    }
    // Longitude comes first, then latitude, in the map's own reference system. The height is
    // absolute, so no terrain needs to be loaded to resolve it.
    GeoPoint at(double lon, double lat, double height = 100.0) const
    {
        return GeoPoint(app._mapNode->getMapSRS(), lon, lat, height, osgEarth::ALTMODE_ABSOLUTE);
    }
    template <class W>
    W* w(const char* name) const
    {
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns a pointer. A missing widget therefore reports its name here and
        // then hands null to the caller.
        W* widget = dialog.findChild<W*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QDoubleSpinBox* spin(const char* name) const { return w<QDoubleSpinBox>(name); }
    QCheckBox* box(int kind) const { return w<QCheckBox>(kBoxes[kind]); }
    QComboBox* chooser() const { return w<QComboBox>("chooseParticleComboBox"); }
    QTabWidget* tab() const { return w<QTabWidget>("particleTabWidget"); }
    // Checks exactly the kinds of the mask (bit k = kind k) without clicking.
    void checkOnly(unsigned mask)
    {
        for (int k = 0; k < ParticleDialog::KindCount; ++k) {
            // setChecked() does not emit clicked(), so slots bound to clicks do not run and placed
            // groups stay as they are. With mask 0x0F, kinds 0 to 3 are ticked and kind 4 is
            // cleared.
            box(k)->setChecked((mask >> k) & 1u);
        }
    }
    unsigned rootChildren() const { return app._root->getNumChildren(); }
    // The kinds (as a mask) of the effects under a group's geo-transform.
    unsigned groupChildren(int group) const
    {
        unsigned mask = 0;
        osgEarth::GeoTransform* t = dialog.effectTransform(group);
        // A group without a transform gives mask 0 through the null test in the loop condition.
        // Children are matched by address against the group's present effects, so a child that is
        // none of them sets no bit; a test that must rule out leftovers has to check the child
        // count as well.
        for (unsigned i = 0; t && i < t->getNumChildren(); ++i) {
            for (int k = 0; k < ParticleDialog::KindCount; ++k) {
                if (t->getChild(i) == dialog.groupEffect(group, k)) {
                    mask |= 1u << k;
                }
            }
        }
        return mask;
    }

    // The dialog keeps using the app it was initialised with, so app is declared first: members
    // are destroyed in reverse order, and the dialog goes while the app still exists.
    osgApp app;
    ParticleDialog dialog{nullptr};
};

TEST(ParticleEffectParameters, StartsAtTheResetValues)
{
    ParticleEffectParameters p;
    p.scale = 3.f;
    p.textureFileName = "x";
    // Taken before reset(), so the copy must hold its own values: the texture name has to arrive
    // in it, while p is about to lose it.
    ParticleEffectParameters copy(p);
    EXPECT_EQ(copy.textureFileName, "x");
    p.reset();
    const ParticleEffectParameters fresh;
    // The same list of checks runs over a reset object and a newly constructed one, so the
    // constructor and reset() cannot drift apart unnoticed. The cast gives both pointers one type,
    // which the braced list needs for its deduction.
    for (const ParticleEffectParameters* e : {static_cast<const ParticleEffectParameters*>(&p), &fresh}) {
        EXPECT_TRUE(e->automaticSetup);
        EXPECT_TRUE(e->useLocalParticleSystem);
        EXPECT_EQ(e->position, osg::Vec3f());
        EXPECT_EQ(e->wind, osg::Vec3f());
        EXPECT_FLOAT_EQ(e->scale, 10.f);
        EXPECT_FLOAT_EQ(e->intensity, 1.f);
        EXPECT_FLOAT_EQ(e->startTime, 0.f);
        EXPECT_FLOAT_EQ(e->emitterDuration, 1.f);
        EXPECT_FLOAT_EQ(e->particleDuration, 1.f);
        EXPECT_TRUE(e->textureFileName.empty());
    }
}

// Here initParticleDialog() is not called, so these are the values the dialog has from its
// construction alone.
TEST(ParticleDialogForm, StartsOnTheCustomTabWithItsDefaults)
{
    ParticleDialog dialog(nullptr);
    EXPECT_EQ(dialog.findChild<QTabWidget*>("particleTabWidget")->currentIndex(), 1);
    auto* chooser = dialog.findChild<QComboBox*>("chooseParticleComboBox");
    // Entry 0 stands for all kinds and the five kinds follow, so kind k sits at index 1 + k:
    // SmokeTrail, kind 4, is entry 5. The other tests select a kind with that same sum.
    ASSERT_EQ(chooser->count(), 6);
    EXPECT_EQ(chooser->currentIndex(), 0);
    EXPECT_EQ(chooser->itemText(5), "SmokeTrail");
    // With entry 0 selected there is no single kind whose texture could be edited, so the name
    // field and its button start disabled.
    EXPECT_FALSE(dialog.findChild<QLineEdit*>("textureFileNameEdit")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("chooseButton")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("smokeTrailCheckBox")->isChecked());
    EXPECT_TRUE(dialog.findChild<QCheckBox*>("fireCheckBox")->isChecked());
    EXPECT_EQ(dialog.findChild<QComboBox*>("shapeTypeComboBox")->currentText(), "QUAD");
    EXPECT_DOUBLE_EQ(dialog.findChild<QDoubleSpinBox*>("lifeTimeSpinBox")->value(), 3.0);
    EXPECT_DOUBLE_EQ(dialog.findChild<QDoubleSpinBox*>("sizeMinSpinBox")->value(), 1.0);
    EXPECT_DOUBLE_EQ(dialog.findChild<QDoubleSpinBox*>("scaleSpinBox")->value(), 10.0);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("textureFileNameEditSys")->text(), "images/smoke.rgb");
    EXPECT_EQ(dialog.getEffectCount(), 0);
    EXPECT_EQ(dialog.getSystemCount(), 0);
}

TEST_F(ParticleTool, PresetGroupHoldsTheCheckedKinds)
{
    // The masks cover the first four kinds (0x0F), one kind alone, all five (0x1F) and none. The
    // empty mask comes last, so the checks after the loop still see the third group as the current
    // one.
    const struct
    {
        unsigned checked; // bit k: kind k
    } cases[] = {{0x0Fu}, {1u << ParticleDialog::Smoke}, {0x1Fu}, {0u}};
    int groups = 0;
    for (const auto& c : cases) {
        checkOnly(c.checked);
        const unsigned before = rootChildren();
        dialog.mapClick(at(10, 45));
        // With no kind ticked a click must not leave an empty transform behind: neither the root
        // nor the group count may change.
        if (c.checked == 0) {
            EXPECT_EQ(rootChildren(), before);
            EXPECT_EQ(dialog.getEffectCount(), groups);
            continue;
        }
        ++groups;
        ASSERT_EQ(dialog.getEffectCount(), groups);
        EXPECT_EQ(rootChildren(), before + 1);
        const int g = groups - 1;
        EXPECT_EQ(groupChildren(g), c.checked) << "group " << g;
        // All five exist, also those left out of the scene, and are current.
        for (int k = 0; k < ParticleDialog::KindCount; ++k) {
            ASSERT_NE(dialog.groupEffect(g, k), nullptr);
            EXPECT_EQ(dialog.currentEffect(k), dialog.groupEffect(g, k));
            EXPECT_EQ(dialog.groupEffect(g, k)->getPosition(), osg::Vec3()); // at the clicked point
            EXPECT_FLOAT_EQ(dialog.groupEffect(g, k)->getScale(), 10.f);
        }
    }
    // Ties each kind number to its osgParticle class. The masks, the box names and the chooser
    // entries all depend on this order.
    EXPECT_NE(dynamic_cast<osgParticle::ExplosionEffect*>(dialog.currentEffect(0)), nullptr);
    EXPECT_NE(dynamic_cast<osgParticle::ExplosionDebrisEffect*>(dialog.currentEffect(1)), nullptr);
    EXPECT_NE(dynamic_cast<osgParticle::FireEffect*>(dialog.currentEffect(2)), nullptr);
    EXPECT_NE(dynamic_cast<osgParticle::SmokeEffect*>(dialog.currentEffect(3)), nullptr);
    EXPECT_NE(dynamic_cast<osgParticle::SmokeTrailEffect*>(dialog.currentEffect(4)), nullptr);
    EXPECT_NEAR(dialog.effectTransform(0)->getPosition().x(), 10.0, 1e-9);
    // The third group's transform is the newest child of the root, which also shows that the empty
    // click after it added nothing.
    EXPECT_EQ(app._root->getChildIndex(dialog.effectTransform(2)), rootChildren() - 1);
}

TEST_F(ParticleTool, TuningBeforeTheFirstGroupChangesNothing)
{
    // No group exists yet, so these edits reach neither an effect nor a record. The click that
    // follows builds its effects from the untouched records (scale 10, not 55) and sets the boxes
    // back to them, so the position box drops from 3 to 0.
    spin("scaleSpinBox")->setValue(55);
    spin("posXSpinBox")->setValue(3);
    w<QCheckBox>("autoSetupCheckBox")->click();
    EXPECT_FLOAT_EQ(dialog.getMapEffect()[0].scale, 10.f);
    EXPECT_EQ(dialog.getMapEffect()[0].position, osg::Vec3f());
    EXPECT_TRUE(dialog.getMapEffect()[0].automaticSetup);
    dialog.mapClick(at(10, 45));
    EXPECT_FLOAT_EQ(dialog.currentEffect(0)->getScale(), 10.f); // the records, not the boxes
    EXPECT_DOUBLE_EQ(spin("posXSpinBox")->value(), 0.0);
}

TEST_F(ParticleTool, AllMovesOneAxisOfEachEffect)
{
    dialog.mapClick(at(10, 45));
    for (int k = 0; k < ParticleDialog::KindCount; ++k) {
        // Gives each effect different y and z values behind the dialog's back. If a slot wrote a
        // whole position instead of one axis, these values would be lost.
        dialog.currentEffect(k)->setPosition(osg::Vec3(k, 10.f + k, 20.f + k));
    }
    // The chooser is at entry 0, so the edit goes to all five kinds. Fire, kind 2, goes from (2,
    // 12, 22) to (5, 12, 22), and its record then holds the same full position, including the y
    // and z that were never typed into a box.
    spin("posXSpinBox")->setValue(5);
    spin("windZSpinBox")->setValue(-2);
    for (int k = 0; k < ParticleDialog::KindCount; ++k) {
        EXPECT_EQ(dialog.currentEffect(k)->getPosition(), osg::Vec3(5.f, 10.f + k, 20.f + k)) << k;
        EXPECT_EQ(dialog.getMapEffect()[k].position, osg::Vec3f(5.f, 10.f + k, 20.f + k)) << k;
        EXPECT_EQ(dialog.currentEffect(k)->getWind(), osg::Vec3(0, 0, -2.f)) << k;
    }

    // One kind selected: only its effect and record follow.
    chooser()->setCurrentIndex(1 + ParticleDialog::Fire);
    spin("posYSpinBox")->setValue(7);
    spin("scaleSpinBox")->setValue(30);
    EXPECT_EQ(dialog.currentEffect(ParticleDialog::Fire)->getPosition(), osg::Vec3(5.f, 7.f, 22.f));
    EXPECT_FLOAT_EQ(dialog.currentEffect(ParticleDialog::Fire)->getScale(), 30.f);
    EXPECT_FLOAT_EQ(dialog.getMapEffect()[ParticleDialog::Fire].scale, 30.f);
    // Smoke, kind 3, keeps (5, 13, 23) and scale 10 while only fire is being tuned.
    EXPECT_EQ(dialog.currentEffect(ParticleDialog::Smoke)->getPosition(), osg::Vec3(5.f, 13.f, 23.f));
    EXPECT_FLOAT_EQ(dialog.currentEffect(ParticleDialog::Smoke)->getScale(), 10.f);
    EXPECT_FLOAT_EQ(dialog.getMapEffect()[ParticleDialog::Smoke].scale, 10.f);
}

TEST_F(ParticleTool, AllCopiesEntryZeroWithoutTexturesOrEffects)
{
    dialog.mapClick(at(10, 45));
    chooser()->setCurrentIndex(1 + ParticleDialog::Smoke);
    w<QLineEdit>("textureFileNameEdit")->setText("smoke.png");
    // setText() does not emit editingFinished(), so the slot is called by hand to make the new
    // name take effect.
    dialog.on_textureFileNameEdit_editingFinished(); // acts with one group placed
    EXPECT_EQ(dialog.currentEffect(ParticleDialog::Smoke)->getTextureFileName(), "smoke.png");
    chooser()->setCurrentIndex(1 + ParticleDialog::Explosion);
    // Explosion is kind 0, so this fills entry 0 of the records. Going back to the entry for all
    // kinds then copies intensity 4 into records 1 to 4, while smoke keeps its own texture name.
    spin("intensitySpinBox")->setValue(4);
    chooser()->setCurrentIndex(0);
    EXPECT_FALSE(w<QLineEdit>("textureFileNameEdit")->isEnabled());
    for (int k = 1; k < ParticleDialog::KindCount; ++k) {
        EXPECT_FLOAT_EQ(dialog.getMapEffect()[k].intensity, 4.f) << k;
    }
    EXPECT_EQ(dialog.getMapEffect()[ParticleDialog::Smoke].textureFileName, "smoke.png");
    // The copy leaves the effects alone (the boxes already showed entry 0).
    EXPECT_FLOAT_EQ(dialog.currentEffect(ParticleDialog::Fire)->getIntensity(), 1.f);
    EXPECT_FLOAT_EQ(dialog.currentEffect(ParticleDialog::Explosion)->getIntensity(), 4.f);
    chooser()->setCurrentIndex(1 + ParticleDialog::Smoke);
    EXPECT_EQ(w<QLineEdit>("textureFileNameEdit")->text(), "smoke.png");
}

TEST_F(ParticleTool, TextureOfTheSelectedKindInTheLastGroupOnly)
{
    dialog.mapClick(at(10, 45));
    dialog.mapClick(at(11, 45));
    chooser()->setCurrentIndex(1 + ParticleDialog::Smoke);
    // Replaces the file dialog by a fixed answer, since a real one would wait for a user. An empty
    // answer counts as a cancelled dialog.
    ParticleDialog::setFileQuestion([] { return QString("images/other.rgb"); });
    w<QPushButton>("chooseButton")->click();
    ParticleDialog::setFileQuestion([] { return QString(); }); // cancelled: nothing changes
    w<QPushButton>("chooseButtonSys")->click();
    // The hook is static and outlives this dialog, so it has to be cleared or later tests would
    // get the canned answer.
    ParticleDialog::setFileQuestion(nullptr);
    EXPECT_EQ(dialog.groupEffect(1, ParticleDialog::Smoke)->getTextureFileName(), "images/other.rgb");
    // Both the older group and the other kinds of the newest group must keep their textures: only
    // smoke in group 1 may change.
    EXPECT_NE(dialog.groupEffect(0, ParticleDialog::Smoke)->getTextureFileName(), "images/other.rgb");
    EXPECT_NE(dialog.groupEffect(1, ParticleDialog::Fire)->getTextureFileName(), "images/other.rgb");
    EXPECT_EQ(w<QLineEdit>("textureFileNameEditSys")->text(), "images/smoke.rgb");
}

TEST_F(ParticleTool, KindBoxesEditTheLastGroup)
{
    checkOnly(1u << ParticleDialog::Smoke);
    box(ParticleDialog::Fire)->click(); // no group yet: only the box changes
    EXPECT_EQ(rootChildren(), 1u);
    // The click above left the fire box ticked, so the mask is set again to have both groups start
    // with smoke alone.
    checkOnly(1u << ParticleDialog::Smoke);
    dialog.mapClick(at(10, 45));
    dialog.mapClick(at(11, 45));
    EXPECT_EQ(groupChildren(1), 1u << ParticleDialog::Smoke);
    // The chooser is still at entry 0, so this z value is written for every kind, and the fire
    // effect made below has to start at (0, 0, 4).
    spin("posZSpinBox")->setValue(4); // entry 0's position, used by a ticked kind
    // Held, so the new effect cannot be given its freed address.
    const osg::ref_ptr<ParticleEffect> oldFire = dialog.currentEffect(ParticleDialog::Fire);

    // The box was clear, so the click ticks it and adds a new fire effect to group 1, the last
    // one. Group 0 stays with smoke only.
    box(ParticleDialog::Fire)->click();
    EXPECT_EQ(groupChildren(1), (1u << ParticleDialog::Smoke) | (1u << ParticleDialog::Fire));
    EXPECT_EQ(groupChildren(0), 1u << ParticleDialog::Smoke);
    ParticleEffect* fire = dialog.currentEffect(ParticleDialog::Fire);
    EXPECT_NE(fire, oldFire.get());
    EXPECT_EQ(fire->getPosition(), osg::Vec3(0, 0, 4.f));

    // Unticking takes the effect out of the scene but not out of the dialog: the same object stays
    // current, so tuning still has something to act on.
    box(ParticleDialog::Fire)->click();
    EXPECT_EQ(groupChildren(1), 1u << ParticleDialog::Smoke);
    EXPECT_EQ(dialog.currentEffect(ParticleDialog::Fire), fire); // kept for the controls

    // A box ticked while its kind is still in the group replaces the effect.
    box(ParticleDialog::Smoke)->setChecked(false);
    // The line above cleared the box without a click, so the smoke effect is still in the group
    // when this click ticks it again. The child count is checked too, because groupChildren()
    // would not notice the old effect left beside its replacement.
    box(ParticleDialog::Smoke)->click();
    EXPECT_EQ(dialog.effectTransform(1)->getNumChildren(), 1u);
    EXPECT_EQ(groupChildren(1), 1u << ParticleDialog::Smoke);
}

TEST_F(ParticleTool, UndoPerTab)
{
    dialog.mapClick(at(10, 45));
    // Scale 25 goes into all five records as well as the first group's effects, so the second
    // group is built with 25 too. That is why the value read back after the undo is 25 and not 10.
    spin("scaleSpinBox")->setValue(25);
    dialog.mapClick(at(11, 45)); // placed with the record's scale
    tab()->setCurrentIndex(1);
    dialog.mapClick(at(12, 45));
    dialog.mapClick(at(13, 45));
    const unsigned all = rootChildren(); // map node, two groups, two systems
    ASSERT_EQ(all, 5u);
    // Remembered for its address only: after the undo it is compared with the root's children and
    // never dereferenced.
    osgEarth::GeoTransform* system1 = dialog.systemTransform(1);

    // Each row names the tab to click undo on and what must remain afterwards. Children are always
    // 1 + effects + systems, starting from 1 + 2 + 2 = 5. The repeated rows press undo on an empty
    // list, which must change nothing.
    const struct
    {
        int tab, effects, systems;
        unsigned children;
    } steps[] = {
        {1, 2, 1, 4}, // the newest system only
        {0, 1, 1, 3}, // the second group; the first one's effects are current
        {0, 0, 1, 2}, {0, 0, 1, 2}, {1, 0, 0, 1}, {1, 0, 0, 1},
    };
    for (const auto& s : steps) {
        tab()->setCurrentIndex(s.tab);
        w<QPushButton>("undoButton")->click();
        EXPECT_EQ(dialog.getEffectCount(), s.effects);
        EXPECT_EQ(dialog.getSystemCount(), s.systems);
        EXPECT_EQ(rootChildren(), s.children);
        // True for the second step only, where one group and one system are left. getChildIndex()
        // returns the number of children for a node it does not find, so equality means the second
        // system has left the root.
        if (s.effects == 1 && s.systems == 1) {
            EXPECT_EQ(app._root->getChildIndex(system1), app._root->getNumChildren());
            for (int k = 0; k < ParticleDialog::KindCount; ++k) {
                EXPECT_EQ(dialog.currentEffect(k), dialog.groupEffect(0, k));
                EXPECT_FLOAT_EQ(dialog.getMapEffect()[k].scale, 25.f); // read back from the effect
            }
        }
    }
    // With no group the tuning slots do nothing.
    ParticleEffect* e = dialog.currentEffect(0);
    const float scale = e->getScale();
    spin("scaleSpinBox")->setValue(77);
    EXPECT_FLOAT_EQ(e->getScale(), scale);
}

TEST_F(ParticleTool, ResetRestoresBothTabsAndTunesTheEffects)
{
    dialog.mapClick(at(10, 45));
    chooser()->setCurrentIndex(1 + ParticleDialog::Smoke);
    spin("scaleSpinBox")->setValue(40);
    spin("windXSpinBox")->setValue(3);
    // The box starts ticked, so this click turns the flag off for smoke, the selected kind.
    w<QCheckBox>("useLocalParticleCheckBox")->click();
    checkOnly(0);
    w<QComboBox>("shapeTypeComboBox")->setCurrentIndex(0);
    spin("AngularYSpinBox")->setValue(9);
    // Reset is pressed on the custom tab although most changes were made on the preset tab, which
    // shows that it does not depend on the current tab.
    tab()->setCurrentIndex(1);
    w<QPushButton>("resetButton")->click();

    EXPECT_EQ(chooser()->currentIndex(), 0);
    for (int k = 0; k < ParticleDialog::KindCount; ++k) {
        EXPECT_TRUE(box(k)->isChecked()) << k;
        EXPECT_FLOAT_EQ(dialog.getMapEffect()[k].scale, 10.f) << k;
        EXPECT_EQ(dialog.getMapEffect()[k].wind, osg::Vec3f()) << k;
    }
    // The defaults reach the placed effect too, not just the records: its scale goes from 40 back
    // to 10 and its wind from 3 to 0.
    EXPECT_FLOAT_EQ(dialog.currentEffect(ParticleDialog::Smoke)->getScale(), 10.f);
    EXPECT_EQ(dialog.currentEffect(ParticleDialog::Smoke)->getWind(), osg::Vec3());
    EXPECT_FALSE(dialog.currentEffect(ParticleDialog::Smoke)->getUseLocalParticleSystem()); // flags stay
    EXPECT_TRUE(w<QCheckBox>("useLocalParticleCheckBox")->isChecked());
    EXPECT_EQ(dialog.getCurrentShape(), osgParticle::Particle::QUAD);
    EXPECT_DOUBLE_EQ(spin("AngularYSpinBox")->value(), 0.0);
    EXPECT_EQ(dialog.getEffectCount(), 1); // placed groups stay
    EXPECT_EQ(rootChildren(), 2u);
}

TEST_F(ParticleTool, CustomSystemChildrenAndTemplate)
{
    tab()->setCurrentIndex(1);
    // Set before the click, because the template is filled from the boxes when the system is
    // placed; it comes back below as the y part of the angular velocity.
    spin("AngularYSpinBox")->setValue(2.5);
    dialog.mapClick(at(10.5, 45.25, 321.5));
    ASSERT_EQ(dialog.getSystemCount(), 1);
    EXPECT_EQ(dialog.getEffectCount(), 0);
    // Three different numbers, so swapped boxes would show. The clicked point fills the longitude,
    // latitude and altitude boxes and leaves the preset tab's position offset at 0.
    EXPECT_DOUBLE_EQ(spin("posLongSpinBox")->value(), 10.5);
    EXPECT_DOUBLE_EQ(spin("posLatSpinBox")->value(), 45.25);
    EXPECT_DOUBLE_EQ(spin("posAltSpinBox")->value(), 321.5);
    EXPECT_DOUBLE_EQ(spin("posXSpinBox")->value(), 0.0);

    osgEarth::GeoTransform* t = dialog.systemTransform(0);
    ASSERT_NE(t, nullptr);
    // The order is fixed: emitter, updater, geode. The emitter adds particles before the updater
    // advances them in the same traversal.
    ASSERT_EQ(t->getNumChildren(), 3u);
    auto* emitter = dynamic_cast<osgParticle::ModularEmitter*>(t->getChild(0));
    auto* updater = dynamic_cast<osgParticle::ParticleSystemUpdater*>(t->getChild(1));
    auto* geode = dynamic_cast<osg::Geode*>(t->getChild(2));
    ASSERT_TRUE(emitter && updater && geode);
    // All three children must share this one particle system: the emitter fills it, the updater
    // moves it and the geode draws it. With a second system in any of them, the particles would
    // not move or not show.
    osgParticle::ParticleSystem* system = emitter->getParticleSystem();
    ASSERT_NE(system, nullptr);
    ASSERT_EQ(updater->getNumParticleSystems(), 1u);
    EXPECT_EQ(updater->getParticleSystem(0), system);
    EXPECT_EQ(geode->getDrawable(0), system);

    auto* counter = dynamic_cast<osgParticle::RandomRateCounter*>(emitter->getCounter());
    ASSERT_NE(counter, nullptr);
    EXPECT_FLOAT_EQ(counter->getRateRange().minimum, 30.f);
    EXPECT_FLOAT_EQ(counter->getRateRange().maximum, 50.f);
    auto* shooter = dynamic_cast<osgParticle::RadialShooter*>(emitter->getShooter());
    ASSERT_NE(shooter, nullptr);
    // 0.3926991 is pi / 8, or 22.5 degrees. Theta is measured from the z axis, so the particles
    // leave in a narrow cone around the up direction of the point's frame.
    EXPECT_NEAR(shooter->getThetaRange().minimum, -0.3926991, 1e-6);
    EXPECT_NEAR(shooter->getThetaRange().maximum, 0.3926991, 1e-6);
    EXPECT_NEAR(shooter->getPhiRange().minimum, -0.3926991, 1e-6);
    EXPECT_FLOAT_EQ(shooter->getInitialSpeedRange().minimum, 10.f);
    EXPECT_FLOAT_EQ(shooter->getInitialSpeedRange().maximum, 15.f);

    const osgParticle::Particle& p = system->getDefaultParticleTemplate();
    EXPECT_EQ(p.getShape(), osgParticle::Particle::QUAD);
    EXPECT_DOUBLE_EQ(p.getLifeTime(), 3.0);
    EXPECT_FLOAT_EQ(p.getRadius(), 0.2f);
    EXPECT_FLOAT_EQ(p.getMass(), 0.1f);
    // osgParticle keeps the inverse mass as a separate value, here 1 / 0.1 = 10, so it is checked
    // beside the mass.
    EXPECT_FLOAT_EQ(p.getMassInv(), 1.f / 0.1f);
    EXPECT_FLOAT_EQ(p.getSizeRange().minimum, 1.f);
    EXPECT_FLOAT_EQ(p.getSizeRange().maximum, 12.f);
    EXPECT_FLOAT_EQ(p.getAlphaRange().maximum, 1.f);
    EXPECT_EQ(p.getColorRange().minimum, osg::Vec4(0.1f, 0.1f, 0.1f, 0.5f));
    EXPECT_EQ(p.getColorRange().maximum, osg::Vec4(0.4f, 0.4f, 0.1f, 1.0f));
    EXPECT_EQ(p.getAngularVelocity(), osg::Vec3(0, 2.5f, 0));
    EXPECT_EQ(p.getVelocity(), osg::Vec3());

    const struct
    {
        int index;
        osgParticle::Particle::Shape shape;
    } shapes[] = {
        {0, osgParticle::Particle::POINT}, {4, osgParticle::Particle::LINE}, {5, osgParticle::Particle::USER}};
    for (const auto& s : shapes) {
        // Choosing an entry is enough to change the shape used for the next system; no click on
        // the map is needed. The rows take both ends of the list and the entry before the last.
        w<QComboBox>("shapeTypeComboBox")->setCurrentIndex(s.index);
        EXPECT_EQ(dialog.getCurrentShape(), s.shape) << s.index;
    }
}

TEST_F(ParticleTool, ReopeningKeepsTheSceneAndForgetsUndo)
{
    dialog.mapClick(at(10, 45));
    tab()->setCurrentIndex(1);
    dialog.mapClick(at(10, 45));
    // Opening the dialog again empties its lists but not the scene: the map node, one group and
    // one system remain, so the root keeps 3 children. Undo then finds nothing to remove on either
    // tab.
    dialog.initParticleDialog(&app);
    EXPECT_EQ(dialog.getEffectCount(), 0);
    EXPECT_EQ(dialog.getSystemCount(), 0);
    for (int t : {0, 1}) {
        tab()->setCurrentIndex(t);
        w<QPushButton>("undoButton")->click();
    }
    EXPECT_EQ(rootChildren(), 3u);
}

TEST_F(ParticleTool, PresetEffectsEmitInTheFrameOfTheirGeoTransform)
{
    // osgParticle's effects with a local particle system take their position
    // as world coordinates: under the group's geo-transform the particles
    // went to the centre of the earth. Placed, tuned, given a texture or a
    // new local flag, each effect emits and moves its particles in the frame
    // of the geo-transform it hangs under.
    dialog.mapClick(at(10, 45));
    ASSERT_EQ(dialog.getEffectCount(), 1);
    // Fetches the effect, emitter and program anew on each call, since a change may have replaced
    // them. Both processors are checked because the emitter sets where particles start and the
    // program moves them afterwards. A failed ASSERT leaves only this lambda, and the test goes on
    // with the next change.
    const auto expectRelative = [&](const char* after) {
        for (int k = 0; k < ParticleDialog::KindCount; ++k) {
            osgParticle::ParticleEffect* e = dialog.currentEffect(k);
            ASSERT_NE(e, nullptr);
            ASSERT_NE(e->getEmitter(), nullptr);
            EXPECT_EQ(e->getEmitter()->getReferenceFrame(), osgParticle::ParticleProcessor::RELATIVE_RF)
                << after << ", kind " << k;
            ASSERT_NE(e->getProgram(), nullptr);
            EXPECT_EQ(e->getProgram()->getReferenceFrame(), osgParticle::ParticleProcessor::RELATIVE_RF)
                << after << ", kind " << k;
        }
    };
    expectRelative("placed");
    // Setters on an osgParticle effect can set up its emitter and program again, which would bring
    // back the library's choice of frame. The frame is therefore checked after each sort of change
    // and not only once after placing.
    spin("scaleSpinBox")->setValue(300);
    expectRelative("scale");
    dialog.on_useLocalParticleCheckBox_clicked(true);
    expectRelative("local flag");
    chooser()->setCurrentIndex(1 + ParticleDialog::Smoke);
    w<QLineEdit>("textureFileNameEdit")->setText("Images/particle.rgb");
    dialog.on_textureFileNameEdit_editingFinished();
    expectRelative("texture");
}
