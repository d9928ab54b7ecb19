// The ribbon as a user reads it: each command in one place, a command that
// does nothing disabled with a word why.
#include "JourneyHost.h"

#include <QAction>
#include <gtest/gtest.h>

TEST(RibbonJourney, TheImageAdjustmentsAppearOnceAndTheNightImageSaysWhyItIsOff)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    int brightness = 0;
    for (const JourneyHost::RibbonEntry& e : host.ribbonEntries())
        brightness +=
            QString(e.text).replace('_', ' ').compare("brightness contrast", Qt::CaseInsensitive) == 0 ? 1 : 0;
    EXPECT_EQ(brightness, 1);

    QAction* night = host.ribbonAction("Image", "night image");
    ASSERT_NE(night, nullptr);
    EXPECT_FALSE(night->isEnabled());
    EXPECT_FALSE(night->toolTip().isEmpty());
    EXPECT_NE(night->toolTip(), night->text());
}
