// Actions added to a ribbon group by the toolbox.
#include "RibbonControl.h"
#include "RibbonGroup.h"
#include "ZRCommon.h"

#include <QAction>
#include <QToolButton>
#include <gtest/gtest.h>

using Qtitan::RibbonControlSizeDefinition;

TEST(ZRCommonRibbon, GetActionAddsAControlSizedForEachGroupSize)
{
    Qtitan::RibbonGroup group(nullptr, "Measure");
    // The icon path names no existing resource. The action must be created all the same, and the
    // last argument decides whether it can be checked.
    QAction* plain = ZRCommon::getAction(&group, ":/no/icon", "Distance", false);
    QAction* toggle = ZRCommon::getAction(&group, ":/no/icon", "Area", true);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->text(), "Distance");
    EXPECT_FALSE(plain->isCheckable());
    EXPECT_TRUE(toggle->isCheckable());

    // The group finds the control by its action, which shows that getAction has added it to the
    // group and not merely created it.
    Qtitan::RibbonControl* control = group.controlByAction(plain);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->button()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    // The split button's mode waits for a menu; without one there is no arrow.
    EXPECT_EQ(control->menuPopupMode(), QToolButton::MenuButtonPopup);
    EXPECT_NE(control->button()->popupMode(), QToolButton::MenuButtonPopup);
    struct Case
    {
        // One row for each group size. The label stays visible in all of them and only the image
        // changes: large in the large and popup groups, small in the medium and small ones.
        RibbonControlSizeDefinition::GroupSize size;
        RibbonControlSizeDefinition::ControlImageSize image;
        bool label;
    };
    const Case cases[] = {{RibbonControlSizeDefinition::GroupLarge, RibbonControlSizeDefinition::ImageLarge, true},
                          {RibbonControlSizeDefinition::GroupMedium, RibbonControlSizeDefinition::ImageSmall, true},
                          {RibbonControlSizeDefinition::GroupSmall, RibbonControlSizeDefinition::ImageSmall, true},
                          {RibbonControlSizeDefinition::GroupPopup, RibbonControlSizeDefinition::ImageLarge, true}};
    for (const Case& c : cases) {
        const RibbonControlSizeDefinition* d = control->sizeDefinition(c.size);
        // Stops here if a size has no definition, since the next lines dereference it.
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->imageSize(), c.image) << int(c.size);
        EXPECT_EQ(d->isLabelVisible(), c.label) << int(c.size);
    }
    // Without a group there is nowhere to put the action, so null comes back and nothing is
    // created for the caller to own.
    EXPECT_EQ(ZRCommon::getAction(nullptr, "", "x", false), nullptr);
}
