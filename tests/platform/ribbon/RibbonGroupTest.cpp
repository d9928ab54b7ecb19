// The ribbon stand-in: groups, their controls and the controls' size definitions.
#include "RibbonGroup.h"
#include "RibbonControl.h"
#include "RibbonControlSizeDefinition.h"
#include "RibbonPage.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using Qtitan::RibbonControl;
using Qtitan::RibbonControlSizeDefinition;
using Qtitan::RibbonGroup;
using Qtitan::RibbonPage;

// The two locals are declared after the group, so they are destroyed before it: first the menu,
// then the existing action. The group therefore has to cope with an action that goes away while
// its control is still there.
TEST(RibbonGroup, EachAddFormMakesOneControlForItsAction)
{
    RibbonGroup group(nullptr, "File");
    QAction* created = group.addAction(QIcon(), "Open");
    QAction existing("Save", nullptr);
    QMenu menu;
    QAction* returned = group.addAction(&existing, Qt::ToolButtonTextBesideIcon, &menu, QToolButton::InstantPopup);

    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->text(), "Open");
    // With the group as parent, the created action is deleted along with it and needs no delete
    // here.
    EXPECT_EQ(created->parent(), &group);
    EXPECT_EQ(returned, &existing);

    RibbonControl* openControl = group.controlByAction(created);
    RibbonControl* saveControl = group.controlByAction(&existing);
    ASSERT_NE(openControl, nullptr);
    ASSERT_NE(saveControl, nullptr);
    EXPECT_NE(openControl, saveControl);
    EXPECT_EQ(group.buttonByAction(created), openControl->button());
    EXPECT_EQ(saveControl->button()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    // A popup mode passed in is kept, even though a menu given without one leads to
    // MenuButtonPopup in the drop-down test below.
    EXPECT_EQ(saveControl->button()->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(existing.menu(), &menu);
    // A null action is turned away with a null result instead of getting an empty control.
    EXPECT_EQ(group.addAction(nullptr), nullptr);
}

TEST(RibbonGroup, ControlByActionIsNullForForeignActions)
{
    RibbonGroup group;
    QAction foreign("x", nullptr);
    EXPECT_EQ(group.controlByAction(&foreign), nullptr);
    EXPECT_EQ(group.controlByAction(nullptr), nullptr);
}

TEST(RibbonControl, SizeDefinitionsAreKeptPerGroupSizeAndApplied)
{
    RibbonGroup group;
    QAction* action = group.addAction(QIcon(), "Measure", Qt::ToolButtonTextBesideIcon);
    RibbonControl* control = group.controlByAction(action);
    ASSERT_NE(control, nullptr);

    // The control hands out its own definition for a size, and the same one on each request.
    // Changes made through these pointers therefore take effect when the group switches to that
    // size.
    RibbonControlSizeDefinition* large = control->sizeDefinition(RibbonControlSizeDefinition::GroupLarge);
    RibbonControlSizeDefinition* small = control->sizeDefinition(RibbonControlSizeDefinition::GroupSmall);
    ASSERT_NE(large, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_NE(large, small);
    EXPECT_EQ(control->sizeDefinition(RibbonControlSizeDefinition::GroupSmall), small);
    // A value the control keeps no definition for gives null, so callers with a computed size must
    // check the result.
    EXPECT_EQ(control->sizeDefinition(RibbonControlSizeDefinition::GroupSize(7)), nullptr);
    // Defaults: a large picture with its label.
    EXPECT_EQ(large->imageSize(), RibbonControlSizeDefinition::ImageLarge);
    EXPECT_TRUE(large->isLabelVisible());

    // Only the small definition is changed. The large one stays at its defaults, which lets the
    // switch back show that the two do not share state.
    small->setImageSize(RibbonControlSizeDefinition::ImageSmall);
    small->setLabelVisible(false);
    // The size is set on the group and passed on to its controls. Small pictures give a 16 by 16
    // icon, and a hidden label turns the style into icon only.
    group.setCurrentSize(RibbonControlSizeDefinition::GroupSmall);
    EXPECT_EQ(control->currentSize(), RibbonControlSizeDefinition::GroupSmall);
    EXPECT_EQ(control->button()->iconSize(), QSize(16, 16));
    EXPECT_EQ(control->button()->toolButtonStyle(), Qt::ToolButtonIconOnly);

    group.setCurrentSize(RibbonControlSizeDefinition::GroupLarge);
    EXPECT_EQ(control->button()->iconSize(), QSize(32, 32));
    // The style given to addAction comes back with the label. The icon-only style of the small
    // size must not overwrite it for good, or the button would stay without text.
    EXPECT_EQ(control->button()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

TEST(RibbonPage, AddGroupKeepsEachGroupOnceInOrder)
{
    RibbonPage page(nullptr, "Home");
    RibbonGroup* first = page.addGroup("File");
    // Created on the heap without a parent, because addGroup makes the page its parent and the
    // page then deletes it.
    auto* second = new RibbonGroup(nullptr, "Tools");
    page.addGroup(second);
    page.addGroup(second);
    // Three addGroup calls leave two groups, since adding the same one again changes nothing. The
    // count is asserted first because the index lookups below depend on it.
    ASSERT_EQ(page.groupCount(), 2);
    EXPECT_EQ(page.getGroup(0), first);
    EXPECT_EQ(page.getGroup(1), second);
    EXPECT_EQ(second->parent(), &page);
    EXPECT_EQ(first->title(), "File");
}

TEST(RibbonGroup, OnlyActionsWithAMenuShowADropDownArrow)
{
    RibbonGroup group(nullptr, "Tools");
    QMenu menu;
    QAction* plain = group.addAction(QIcon(), "Measure");
    // No popup mode is passed here, so the menu alone has to bring the arrow.
    QAction* withMenu = group.addAction(QIcon(), "Draw", Qt::ToolButtonTextUnderIcon, &menu);
    QAction* laterMenu = group.addAction(QIcon(), "Layers");

    QToolButton* plainButton = group.buttonByAction(plain);
    QToolButton* menuButton = group.buttonByAction(withMenu);
    ASSERT_NE(plainButton, nullptr);
    ASSERT_NE(menuButton, nullptr);
    EXPECT_NE(plainButton->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(menuButton->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(menuButton->defaultAction()->menu(), &menu);
    // The arrow's room: a plain button is as wide as a bare tool button.
    QToolButton bare;
    // The bare button takes the same action, style and auto raise, so room kept for an arrow would
    // show up as a difference in the size hints. "Measure" has no space, so label wrapping cannot
    // alter the width either.
    bare.setDefaultAction(plain);
    bare.setToolButtonStyle(plainButton->toolButtonStyle());
    bare.setAutoRaise(true);
    EXPECT_EQ(plainButton->sizeHint(), bare.sizeHint());

    // A menu given to the action afterwards brings its arrow.
    QMenu more;
    laterMenu->setMenu(&more);
    // The group gets no call about the new menu, so the popup mode has to follow from the change
    // of the action itself.
    EXPECT_EQ(group.buttonByAction(laterMenu)->popupMode(), QToolButton::MenuButtonPopup);
}

TEST(RibbonControl, LargeLabelsBreakIntoTwoLinesAtTheSpaceNearestTheMiddle)
{
    // In "add other layer", 15 characters long, the middle is 7.5 and the spaces are at 3 and 9,
    // so the break replaces the one at 9. In the 29 characters of the Equator label the spaces at
    // 7, 11 and 19 compete for 14.5, and 11 wins. Text without a space comes back unchanged.
    const struct
    {
        const char* text;
        const char* shown;
    } cases[] = {
        {"point", "point"},
        {"add image", "add\nimage"},
        {"add other layer", "add other\nlayer"},
        {"Equator and tropics (offline)", "Equator and\ntropics (offline)"},
        {"already\nwrapped", "already\nwrapped"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RibbonControl::wrappedLabel(c.text).toStdString(), c.shown) << c.text;
    }
    RibbonGroup group;
    QAction* large = group.addAction(QIcon(), "add image");
    // Text beside the icon stays on one line; wrapping is for the large form, with the label under
    // the picture.
    QAction* beside = group.addAction(QIcon(), "add image", Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(group.buttonByAction(large)->text(), "add\nimage");
    EXPECT_EQ(group.buttonByAction(beside)->text(), "add image");
    // A renamed action shows its new label, wrapped again.
    large->setText("add elevation layer");
    // The new text has 19 characters and spaces at 3 and 13, so the one at 13 is nearer to the
    // middle at 9.5.
    EXPECT_EQ(group.buttonByAction(large)->text(), "add elevation\nlayer");
}

TEST(RibbonControl, AButtonWhoseMenuClosedAwayFromItIsNoLongerHighlighted)
{
    // The pointer enters a menu button and opens its menu; an entry chosen
    // below it closes the menu with the pointer elsewhere. The button sees
    // no leave of its own (the menu had the pointer), yet is no longer the
    // one under the pointer, so it draws unhighlighted.
    QWidget window;
    window.resize(400, 300);
    RibbonGroup group(&window, "Weather");
    auto* menu = new QMenu(&window);
    QAction* heavy = menu->addAction("Heavy");
    QAction* rain = group.addAction(QIcon(), "Rain", Qt::ToolButtonTextUnderIcon, menu);
    QToolButton* button = group.buttonByAction(rain);
    ASSERT_NE(button, nullptr);
    window.show();
    QCursor::setPos(button->mapToGlobal(button->rect().center()));
    // The enter event and the attribute are set by hand, so the hovered state does not depend on
    // the window system reporting the pointer move in time.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(button, &enter);
    button->setAttribute(Qt::WA_UnderMouse, true);
    ASSERT_TRUE(button->underMouse());

    // The timer has to be armed before showMenu, which blocks until the menu closes; the callback
    // runs inside the menu's event loop. Capturing by reference works because the locals outlive
    // that call.
    QTimer::singleShot(50, menu, [&] {
        QCursor::setPos(window.mapToGlobal(QPoint(350, 280)));
        heavy->trigger();
        // Triggering an action from code does not close the menu, so it is hidden explicitly;
        // otherwise showMenu would not return.
        menu->hide();
    });
    button->showMenu();
    // Events still queued when the menu closes are handled before the state is read.
    QApplication::processEvents();
    EXPECT_FALSE(button->underMouse());
    EXPECT_FALSE(button->isDown());
}
