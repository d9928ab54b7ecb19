// ZRCommon: actions on the ribbon.
#include "RibbonControl.h"
#include "RibbonControlSizeDefinition.h"
#include "RibbonGroup.h"
#include "ZRCommon.h"

#include <QAction>
#include <QIcon>

// Adds an action to a ribbon group and sets the image size and label of its button for each size
// the group can take; without a group it returns null, so callers must check the result.
QAction* ZRCommon::getAction(Qtitan::RibbonGroup* group, QString iconPath, QString text, bool checkable)
{
    using Qtitan::RibbonControlSizeDefinition;
    if (!group) {
        return nullptr;
    }
    QAction* action =
        group->addAction(QIcon(iconPath), text, Qt::ToolButtonTextBesideIcon, nullptr, QToolButton::MenuButtonPopup);
    // The action is returned even when the group has no control for it; only the size setup is
    // skipped then.
    if (Qtitan::RibbonControl* control = group->controlByAction(action)) {
        control->sizeDefinition(RibbonControlSizeDefinition::GroupLarge)
            ->setImageSize(RibbonControlSizeDefinition::ImageLarge);
        control->sizeDefinition(RibbonControlSizeDefinition::GroupMedium)
            ->setImageSize(RibbonControlSizeDefinition::ImageSmall);
        control->sizeDefinition(RibbonControlSizeDefinition::GroupSmall)
            ->setImageSize(RibbonControlSizeDefinition::ImageSmall);
        control->sizeDefinition(RibbonControlSizeDefinition::GroupPopup)
            ->setImageSize(RibbonControlSizeDefinition::ImageLarge);
        control->sizeDefinition(RibbonControlSizeDefinition::GroupMedium)->setLabelVisible(true);
        control->sizeDefinition(RibbonControlSizeDefinition::GroupSmall)->setLabelVisible(true);
        // Comes after the definitions above, so the size taken from the group is applied with them
        // in place.
        control->setCurrentSize(group->currentSize());
    }
    action->setCheckable(checkable);
    return action;
}
