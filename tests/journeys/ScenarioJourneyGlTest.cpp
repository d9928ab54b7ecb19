// Scenario playback as a user meets it: Tools > "Scenario Playback" opens
// the control window over the globe; with the bundled sample scenario
// playing, "Speed +" and "Speed -" change the rate and the speed slider and
// the number beside it say so.
#include "JourneyHost.h"

#include "ScenarioCtrDlg.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>
#include <gtest/gtest.h>

TEST(ScenarioJourney, SpeedButtonsShowTheRateOnTheSliderAndItsLabel)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    host.expectDialog([&] { host.clickRibbon("Tools", "Scenario Playback"); },
                      [&](QWidget* window) {
                          auto* dlg = qobject_cast<ScenarioCtrDlg*>(window);
                          ASSERT_NE(dlg, nullptr) << window->metaObject()->className();
                          dlg->openScn(quorvia_test::dataDir() + "/scenario/sample_scenario.txt");
                          ASSERT_TRUE(dlg->isScenarioLoaded());
                          QAbstractButton* start = JourneyHost::buttonByText(dlg, "Start");
                          QAbstractButton* faster = JourneyHost::buttonByText(dlg, "Speed +");
                          QAbstractButton* slower = JourneyHost::buttonByText(dlg, "Speed -");
                          auto* slider = dlg->findChild<QSlider*>("rateSlider");
                          auto* label = dlg->findChild<QLabel*>("rateLabel");
                          ASSERT_TRUE(start && faster && slower && slider && label);
                          host.click(start);
                          host.waitFrames(3);
                          for (int i = 0; i < 3; ++i)
                              host.click(faster);
                          host.click(slower);
                          host.waitFrames(3);
                          host.writePng(dlg, "speed-3");
                          EXPECT_FLOAT_EQ(dlg->getPlaybackRate(), 3.0f);
                          EXPECT_EQ(slider->value(), 3);
                          EXPECT_EQ(label->text(), QStringLiteral("3"));
                      });
}
