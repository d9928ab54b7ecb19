/*
 * Plays a scenario of three entities on a hand-driven clock and checks the looks, tracking lines
 * and controls that result. The fixture opens the file, runs one frame to fix the start time and
 * presses start; a test then moves on with playTo, which runs the path callbacks first and the
 * dialog's tick after them. Slots are mostly called directly, as the form's widgets would do. The
 * tests at the end build dialogs of their own to cover an unloaded form, a zero event step and the
 * stored file path.
 */
#include "ScenarioFixture.h"

#include "HighlightShaders.h"

#include <QLineEdit>
#include <QSettings>
#include <gtest/gtest.h>
#include <osg/Geode>
#include <osg/ShapeDrawable>
#include <osgSim/MultiSwitch>

using namespace scenario_test;

namespace {

// Far from zero, so that code mistaking the clock's reading for scenario time would be noticed: a
// reading of 1002 means 2 s.
const double kStart = 1000.0; // reference time of the first frame

// A ship A and an aircraft B moving for 20 s, a static facility C; A tracks
// B from 3 s to 8 s and is sunk at 12 s; B is destroyed at 5 s.
std::string fixture()
{
    // C first: the timeline runs from the first to the last position line.
    std::string text = position(0, "C", "BLUE", 122, 20, 0, "facility");
    // B's line at 20 ends up last in the file, so the timeline is 20 - 0 = 20 s.
    for (double t : {0.0, 10.0, 20.0}) {
        text += position(t, "A", "RED", 120 + t * 0.001, 20, 0, "SHIP");
        text += position(t, "B", "BLUE", 121 + t * 0.001, 20, 1000, "Aircraft");
    }
    text += event(3, "数据融合(跟踪恢复)", "A", "B");
    text += event(8, "数据融合(跟踪停止)", "A", "B");
    text += event(12, "毁伤(平台被击毁)", "A");
    // Written after the event at 12: the events are not in time order in the file.
    text += event(5, "击毁", "B");
    return text;
}

// A model of two switch sets, normal and destroyed.
osg::ref_ptr<osg::Node> twoSetModel()
{
    // Set 0 shows the first box and set 1 the second, so the active set tells whether the model is
    // whole or destroyed.
    osg::ref_ptr<osgSim::MultiSwitch> model = new osgSim::MultiSwitch;
    for (int i = 0; i < 2; ++i) {
        auto* geode = new osg::Geode;
        geode->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(), 4.0f)));
        model->addChild(geode);
    }
    model->setValueList(0, {true, false});
    model->setValueList(1, {false, true});
    return model;
}

// Leaves each test with a started playback at scenario time 0.
class ScenarioPlayback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCoreApplication::installTranslator(&tags);
        dlg = std::make_unique<Dialog>();
        // Has to be in the cache before the file is opened, since B takes its model from there
        // while it is built.
        dlg->modelCache["F_FJ"] = twoSetModel();
        dlg->openScn(writeScenario(dir, fixture()));
        // A fatal failure here skips the test body, but TearDown still runs and has to cope with a
        // clock that is still null.
        ASSERT_TRUE(dlg->isScenarioLoaded());
        ASSERT_EQ(dlg->getTotalSeconds(), 20u);
        // Static and thus shared by all dialogs of the process: the second left by an earlier test
        // would carry over. All ones is a second that no test reaches.
        Dialog::lastEventSecond = ~std::uint64_t(0);
        clock = std::make_unique<Clock>(*dlg);
        // This frame makes 1000 the zero of the paths. Without it the first playTo would set the
        // zero, and playTo(2) would stand at 0 s.
        clock->at(kStart); // the callbacks take their first time
        dlg->on_startButton_clicked();
    }
    void TearDown() override
    {
        // The clock refers to the dialog, so it goes first.
        clock.reset();
        dlg.reset();
        QCoreApplication::removeTranslator(&tags);
    }
    // Seconds into the scenario, one tick.
    void playTo(double seconds) { clock->tick(kStart + seconds); }
    // Looked up anew on each call; null once the scenario is closed.
    commonFunc::_tagBseInfo* A() { return dlg->entity("A"); }
    commonFunc::_tagBseInfo* B() { return dlg->entity("B"); }
    commonFunc::_tagBseInfo* C() { return dlg->entity("C"); }
    // Counts the lines that are drawn: the holder must be switched on and also hang directly in
    // one of this dialog's groups. The list of lines is reached through a shared object, and its
    // entries outlast a closed scenario.
    size_t shownLines() const
    {
        size_t n = 0;
        for (const auto& e : LasterToTarget::current()->entries()) {
            // The condition adds 1 or 0.
            n += e.lineHolder->getNodeMask() != 0 &&
                 (dlg->group3d()->containsNode(e.lineHolder.get()) || dlg->group2d()->containsNode(e.lineHolder.get()));
        }
        return n;
    }

    TagTranslator tags;
    QTemporaryDir dir;
    std::unique_ptr<Dialog> dlg;
    std::unique_ptr<Clock> clock;
};

TEST_F(ScenarioPlayback, ActivationShowsTheLooksOfTheForm)
{
    playTo(2);
    EXPECT_NEAR(dlg->getCurrentTime(), 2.0, 1e-9);
    // 2 of 20 seconds are 10 %.
    EXPECT_EQ(dlg->progressBar()->value(), 10);
    EXPECT_EQ(dlg->text("simTimeLabel"), QStringLiteral("2"));
    // C is activated as well, although it has a single sample and no path to play.
    for (commonFunc::_tagBseInfo* e : {A(), B(), C()}) {
        EXPECT_EQ(e->state, "Activate");
        for (commonFunc::_bseNode* n : {e->node3d, e->node2d}) {
            // These masks were 0 after opening; the first tick with the state "Activate" switches
            // the parts on.
            EXPECT_EQ(n->labelNode->getNodeMask(), 1u);
            EXPECT_EQ(n->iconGroup->getNodeMask(), 1u);
            EXPECT_EQ(n->trackLineGroup->getNodeMask(), 1u);
            EXPECT_EQ(n->autoTransform->getNodeMask(), 1u);
        }
    }
    EXPECT_EQ(shownLines(), 0u);
}

TEST_F(ScenarioPlayback, TrackingLinesFollowTheEventsAndTheEntities)
{
    // No tick falls on 3 itself: the event at 3 takes effect on the first tick after it.
    playTo(4);
    // One line per view between A and B.
    ASSERT_EQ(shownLines(), 2u);
    // The map's line shows in the map, the globe's on the globe.
    const LasterToTarget::Entry& e2d = LasterToTarget::current()->entries()[0];
    // The map's entry comes before the globe's, which the indices here rely on.
    EXPECT_EQ(e2d.source.get(), A()->node2d->entityTransform.get());
    EXPECT_TRUE(dlg->group2d()->containsNode(e2d.lineHolder.get()));
    const LasterToTarget::Entry& e3d = LasterToTarget::current()->entries()[1];
    EXPECT_TRUE(dlg->group3d()->containsNode(e3d.lineHolder.get()));
    EXPECT_EQ(e3d.source.get(), A()->node3d->entityTransform.get());
    EXPECT_EQ(e3d.target.get(), B()->node3d->entityTransform.get());
    // The unit line is stretched from A to B.
    const osg::Vec3d p0 = A()->node3d->entityTransform->getMatrix().getTrans();
    const osg::Vec3d p1 = B()->node3d->entityTransform->getMatrix().getTrans();
    // OSG multiplies row vectors from the left, so this is where the matrix puts the far end (0,
    // 1, 0) of the unit line.
    const osg::Vec3d end = osg::Vec3d(0, 1, 0) * e3d.lineHolder->getMatrix();
    // The tolerance grows with the distance: one degree of longitude at latitude 20 is about 105
    // km, which allows about 105 m.
    EXPECT_NEAR((end - p1).length(), 0.0, 1e-3 * (p1 - p0).length());
    // The stop event at 8 has passed by now, and so has B's destruction at 5.
    playTo(9);
    EXPECT_EQ(shownLines(), 0u);
    EXPECT_EQ(LasterToTarget::current()->entries().size(), 2u); // hidden, not removed
}

TEST_F(ScenarioPlayback, DestructionSwitchesShrinksAndTimeBackUndoesIt)
{
    // B is hit at 5, so this tick finds it destroyed.
    playTo(6);
    auto* model = dynamic_cast<osgSim::MultiSwitch*>(B()->node3d->modelNode.get());
    ASSERT_TRUE(model);
    // The short kind "击毁" of the file leads to the same state as the long one used for A.
    EXPECT_EQ(B()->state, "毁伤(平台被击毁)");
    EXPECT_EQ(model->getActiveSwitchSet(), 1u);
    EXPECT_EQ(B()->node3d->explosionNode->getNodeMask(), 1u);
    // The wreck is scaled to a thousandth instead of being masked out, so the node stays in the
    // traversal.
    EXPECT_NEAR(B()->node3d->modelTransform->getMatrix().getScale().x(), 0.001, 1e-6);
    EXPECT_EQ(B()->node3d->labelNode->getNodeMask(), 0u);

    // Back to 10 %: before the destruction, B is whole again.
    dlg->on_positionSlider_valueChanged(10);
    // The slider asked for 10 % of 20 s. The first frame after it stands at exactly 2 s, whatever
    // the clock reads, and serves as the new starting point.
    playTo(6.5);
    EXPECT_NEAR(dlg->getCurrentTime(), 2.0, 1e-6);
    // 0.1 s later the scenario is at 2.1 s, and the looks are checked after this second tick.
    playTo(6.6);
    EXPECT_EQ(B()->state, "Activate");
    EXPECT_EQ(model->getActiveSwitchSet(), 0u);
    EXPECT_EQ(B()->node3d->explosionNode->getNodeMask(), 0u);
    EXPECT_TRUE(B()->node3d->modelTransform->getMatrix().isIdentity());
}

TEST_F(ScenarioPlayback, SunkShipTiltsThenHides)
{
    playTo(13);
    ASSERT_EQ(A()->state, "毁伤(平台被击毁)");
    EXPECT_FALSE(A()->node2d->modelTransform->getMatrix().isIdentity()); // tilted and lowered
    EXPECT_EQ(A()->node3d->autoTransform->getNodeMask(), 1u);
    // The clock stands still during these calls, so the paths do not move while the ship goes
    // down.
    for (int i = 0; i < 100; ++i) {
        dlg->updateScenario(); // sinking goes by ticks, not by scenario time
    }
    EXPECT_TRUE(dlg->sinkFlags[0]);
    // This node carries model, explosion and wake, so one mask hides all three.
    EXPECT_EQ(A()->node3d->autoTransform->getNodeMask(), 0u);
    EXPECT_EQ(A()->node2d->autoTransform->getNodeMask(), 0u);
}

TEST_F(ScenarioPlayback, JumpToHalfPlacesEveryPlayableEntity)
{
    dlg->on_pauseButton_clicked();
    EXPECT_TRUE(dlg->isPaused());
    // 50 % of 20 s is 10 s.
    dlg->on_positionSlider_valueChanged(50);
    EXPECT_FALSE(dlg->isPaused()); // unpaused although the timer is stopped
    // A bare frame without a tick: the jump must show in the path callbacks alone. The clock reads
    // 3 s, which must not matter.
    clock->at(kStart + 3);
    EXPECT_NEAR(A()->node3d->pathCallback->getAnimationTime(), 10.0, 1e-9);
    // Both ship samples and the jump meet at 10, so the expected place is a control point and
    // needs no interpolation.
    const auto& pts = A()->node3d->pathCallback->getAnimationPath()->getTimeControlPointMap();
    EXPECT_NEAR((A()->node3d->entityTransform->getMatrix().getTrans() - pts.at(10.0).getPosition()).length(), 0.0,
                1e-3);
}

TEST_F(ScenarioPlayback, PlayControlsTouchPlayableEntitiesOnly)
{
    dlg->on_pauseButton_clicked();
    EXPECT_EQ(dlg->text("labelInfo"), QStringLiteral("Pause"));
    EXPECT_TRUE(A()->node3d->pathCallback->getPause());
    EXPECT_TRUE(B()->node2d->pathCallback->getPause());
    // With its single sample C has nothing to play, and the controls pass it over.
    EXPECT_FALSE(C()->node3d->pathCallback->getPause()); // period 0
    dlg->on_resetButton_clicked();
    // Reset also lifts the pause set above.
    EXPECT_FALSE(A()->node3d->pathCallback->getPause());
    // DBL_MAX is OSG's mark for a path that has not started: the next update frame takes its own
    // time as the first.
    EXPECT_EQ(A()->node3d->pathCallback->_firstTime, DBL_MAX);
    EXPECT_EQ(dlg->text("labelInfo"), QStringLiteral("Reset"));
}

TEST_F(ScenarioPlayback, RateChangeKeepsTheScenarioTime)
{
    // The path time is elapsed time times rate, so a new rate alone would make it jump. In the
    // first case 2 s at rate 1 would turn into 8 s at rate 4; it has to stay at 2 and reach 2.4
    // after another 0.1 s.
    const struct
    {
        int from, to;
    } cases[] = {{1, 4}, {4, 1}, {3, 7}, {10, 2}};
    // The clock's reading, which keeps growing through all cases even though the scenario is sent
    // back to its start.
    double t = 2;
    for (const auto& c : cases) {
        dlg->on_rateSlider_valueChanged(c.from);
        playTo(t);
        const double before = A()->node3d->pathCallback->getAnimationTime();
        // Compared without a frame in between, so the correction has to be made by the slot
        // itself.
        dlg->on_rateSlider_valueChanged(c.to);
        EXPECT_NEAR(A()->node3d->pathCallback->getAnimationTime(), before, 1e-9) << c.from << "->" << c.to;
        EXPECT_NEAR(B()->node2d->pathCallback->getAnimationTime(), before, 1e-9);
        // "%f" writes six decimals: the label for 4 ends in "4.000000".
        EXPECT_EQ(dlg->text("labelInfo"), QString::asprintf("速率:%f", double(c.to)));
        t += 0.1;
        playTo(t);
        EXPECT_NEAR(A()->node3d->pathCallback->getAnimationTime(), before + 0.1 * c.to, 1e-6);
        dlg->on_positionSlider_valueChanged(0); // start over for the next case
        t += 0.1;
        playTo(t);
    }
}

TEST_F(ScenarioPlayback, SpeedButtonsStayWithinOneAndThousand)
{
    // Playback starts at rate 1, so neither press may change it.
    dlg->on_speedDownButton_clicked();
    dlg->on_speedDownButton_clicked();
    EXPECT_FLOAT_EQ(dlg->getPlaybackRate(), 1.0f);
    dlg->on_speedUpButton_clicked();
    EXPECT_FLOAT_EQ(dlg->getPlaybackRate(), 2.0f);
    EXPECT_DOUBLE_EQ(A()->node3d->pathCallback->getTimeMultiplier(), 2.0);
    // The first press goes from 999 to 1000 and the second has to stop there.
    dlg->on_rateSlider_valueChanged(999);
    dlg->on_speedUpButton_clicked();
    dlg->on_speedUpButton_clicked();
    EXPECT_FLOAT_EQ(dlg->getPlaybackRate(), 1000.0f);
    EXPECT_EQ(dlg->slider("rateSlider")->value(), 1000);       // the slider shows what the buttons set
    EXPECT_EQ(dlg->text("rateLabel"), QStringLiteral("1000")); // and so does the label beside it
    // Zero is ignored and not raised to 1: the rate stays where it was.
    dlg->on_rateSlider_valueChanged(0);
    EXPECT_FLOAT_EQ(dlg->getPlaybackRate(), 1000.0f);
    dlg->on_speedDownButton_clicked();
    EXPECT_EQ(dlg->slider("rateSlider")->value(), 999);
    EXPECT_EQ(dlg->text("rateLabel"), QStringLiteral("999"));
}

TEST_F(ScenarioPlayback, EndOfTimelineShowsAllAndPauses)
{
    // 19 of 20 seconds are 95 %, so the bar must not be full yet.
    playTo(19);
    EXPECT_LT(dlg->progressBar()->value(), 100);
    // One second past the end: bar and label stop at the end of the timeline instead of following
    // the clock.
    playTo(21);
    EXPECT_EQ(dlg->progressBar()->value(), 100);
    EXPECT_EQ(dlg->text("simTimeLabel"), QStringLiteral("20"));
    EXPECT_TRUE(dlg->isPaused());
    EXPECT_TRUE(A()->node3d->pathCallback->getPause());
}

TEST_F(ScenarioPlayback, DisplayBoxesAndScaling)
{
    // setChecked does not emit clicked, so the slot is called by hand after it. The box has to be
    // set too, as the later tick goes by the user's choice.
    dlg->checkBox("trackLineCheckBox")->setChecked(false);
    dlg->on_trackLineCheckBox_clicked(false);
    EXPECT_EQ(A()->node2d->trackLineGroup->getNodeMask(), 0u);
    EXPECT_EQ(dlg->text("labelInfo"), QStringLiteral("Path state is changed."));
    playTo(2); // the normal look keeps the choice
    EXPECT_EQ(A()->node3d->trackLineGroup->getNodeMask(), 0u);
    dlg->on_dSolidCheckBox_clicked(false);
    EXPECT_EQ(B()->node3d->modelNode->getNodeMask(), 0u);
    dlg->on_followLineCheckBox_clicked(true);
    EXPECT_EQ(dlg->text("labelInfo"), QStringLiteral("coming soon..."));

    // The program object stays attached and only its shaders come and go; OSG draws with the fixed
    // pipeline when a program has none.
    dlg->on_redAndBlueCheckBox_clicked(true);
    EXPECT_EQ(highlightProgram->getNumShaders(), 2u);
    dlg->on_redAndBlueCheckBox_clicked(false);
    EXPECT_EQ(highlightProgram->getNumShaders(), 0u);

    // setValue emits valueChanged, so here the slot runs through its connection.
    dlg->slider("fixSizeSlider")->setValue(20);
    for (commonFunc::_tagBseInfo* e : {A(), B(), C()}) {
        for (commonFunc::_bseNode* n : {e->node3d, e->node2d}) {
            EXPECT_EQ(n->scaleTransform->getMatrix().getScale(), osg::Vec3d(20, 20, 20));
        }
    }
    dlg->radio("autoScalingRadioButton")->click();
    EXPECT_FALSE(dlg->slider("fixSizeSlider")->isEnabled());
    EXPECT_TRUE(A()->node3d->autoTransform->getAutoScaleToScreen());
    // A disabled slider still takes values from code. With automatic scaling on, the 30 must not
    // reach the models, whose fixed scale has gone back from 20 to 1.
    dlg->slider("fixSizeSlider")->setValue(30);
    EXPECT_EQ(A()->node3d->scaleTransform->getMatrix().getScale(), osg::Vec3d(1, 1, 1));
}

TEST(ScenarioControlsUnloaded, ChangeOnlyTheirOwnState)
{
    Dialog d;
    // click() toggles the box, which shows that it is checked in a new dialog.
    d.checkBox("labelCheckBox")->click();
    EXPECT_FALSE(d.checkBox("labelCheckBox")->isChecked());
    // The rate is taken even without a scenario, unlike the start button, which stays without
    // effect and message.
    d.on_rateSlider_valueChanged(4);
    EXPECT_FLOAT_EQ(d.getPlaybackRate(), 4.0f);
    d.on_startButton_clicked();
    EXPECT_TRUE(d.isPaused());
    EXPECT_EQ(d.text("labelInfo"), QString());
}

TEST(ScenarioEventClock, ZeroStepUsesTheWholeSecond)
{
    TagTranslator tags;
    QCoreApplication::installTranslator(&tags);
    QTemporaryDir dir;
    Dialog d;
    // The fifth header field, the event step, is 0 here.
    const std::string text = std::string(kScenarioTag) + "x||t||0||0||0||0||0||0||0||e\n" +
                             position(0, "A", "RED", 1, 1, 0, "Aircraft") +
                             position(10, "A", "RED", 2, 1, 0, "Aircraft") + event(2, "击毁", "A");
    d.openScn(writeScenario(dir, text));
    QCoreApplication::removeTranslator(&tags);
    ASSERT_TRUE(d.scenarioHeader);
    EXPECT_EQ(d.scenarioHeader->eventStep, 0.0f);
    Clock clock(d);
    clock.at(50);
    d.on_startButton_clicked();
    // 53.5 - 50 = 3.5 s, cut to the whole second 3; the event at 2 is then due.
    clock.tick(53.5);
    EXPECT_EQ(Dialog::lastEventSecond, 3u);
    EXPECT_EQ(d.entity("A")->state, "毁伤(平台被击毁)");
}

} // namespace

namespace {

TEST_F(ScenarioPlayback, ClosingEmptiesTheScenarioAndItsLinesLetGoOfTheEntities)
{
    // The lines have to exist before closing, or there would be nothing to let go of.
    playTo(4);
    ASSERT_EQ(shownLines(), 2u);
    dlg->close();
    EXPECT_FALSE(dlg->isScenarioLoaded());
    EXPECT_TRUE(dlg->entityTable.empty());
    EXPECT_TRUE(dlg->sinkFlags.empty());
    EXPECT_EQ(dlg->group3d()->getNumChildren(), 0u);
    // The lines stay, but no longer point at the freed entities.
    ASSERT_EQ(LasterToTarget::current()->entries().size(), 2u);
    for (const auto& e : LasterToTarget::current()->entries()) {
        EXPECT_FALSE(e.source.valid());
        EXPECT_FALSE(e.target.valid());
    }
    // Nothing is checked after these two calls: they have to get through lines without ends and an
    // empty entity table without crashing.
    LasterToTarget::current()->updateLine();
    dlg->updateScenario();
}

TEST(ScenarioChooseFile, StoresThePathAndOpensTheFile)
{
    // Keeps the stored path out of the user's own settings. Existing QSettings objects are not
    // affected, so this comes before the first dialog.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    TagTranslator tags;
    QCoreApplication::installTranslator(&tags);
    QTemporaryDir dir;
    {
        // This dialog is gone before the next one is made, so the path can reach the second one
        // through the settings alone.
        Dialog d;
        d.chosen = writeScenario(dir, position(0, "A", "RED", 1, 1, 0, "Aircraft"));
        d.on_chooseFilePushButton_clicked();
        // No event loop runs in between: a scenario of one entity is finished by the time the
        // button returns.
        EXPECT_TRUE(d.isScenarioLoaded());
        EXPECT_EQ(d.text("labelInfo"), QStringLiteral("Scenario open success"));
        // Cancelling the file dialog changes nothing.
        d.chosen.clear();
        // An empty path stands for a cancelled dialog; the open scenario has to stay.
        d.on_chooseFilePushButton_clicked();
        EXPECT_EQ(d.entityTable.size(), 1u);
    }
    Dialog again;
    again.initScenario();
    EXPECT_EQ(again.findChild<QLineEdit*>("filePathLineEdit")->text(), dir.filePath("scn.txt"));
    EXPECT_TRUE(again.entityTable.empty()); // the file is not opened by itself
    QCoreApplication::removeTranslator(&tags);
}

} // namespace
