// The annotation panel built against a recording scene dock: listing a
// document's elements and the element menu's attribute editor.
#include "AnnotationProperty.h"
#include "FakeSceneDock.h"
#include "PanelFixture.h"

#include <QAction>
#include <QMenu>

using osgEarth::Config;

namespace {

// Runs the panel against a dock that logs its calls as text, so a test can compare exactly what
// the panel asked for and in which order. The using line makes fillItemMenu() callable from the
// tests. SetUp() creates the scene with its two places before initProperty() connects the panel to
// the application and the dock.
class MenuAnnotations : public AnnotationProperty
{
public:
    using BaseLayersProperty::fillItemMenu;
};

// A place element at (110, 30).
Config place(const std::string& name, const std::string& workgroup)
{
    Config out("place");
    out.add("text", name);
    if (!workgroup.empty()) {
        out.add("workgroup", workgroup);
    }
    Config position("position");
    position.add("long", "110");
    position.add("lat", "30");
    position.add("alt", "0");
    out.add(position);
    return out;
}

class AnnotationSceneDock : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        Config block("annotations");
        block.add(place("p", ""));
        block.add(place("q", "group"));
        Config doc("map");
        doc.add(block);
        makeScene({}, doc);
        panel.initProperty(5, &m_app, &dock);
    }
    FakeSceneDock dock;
    MenuAnnotations panel;
};

TEST_F(AnnotationSceneDock, ListingFilesTheElementsWithTheCheckStatesHeld)
{
    dock.calls.clear();
    panel.readAllLayer();
    // The two spaces after p's 5 enclose its empty workgroup; the last number is the element
    // index. Check states are held before the first node is added and released after the last.
    EXPECT_EQ(dock.calls, QStringList({"initAnnotationItem", "holdCheckStates", "addNode p 5  0", "addNode q 5 group 1",
                                       "releaseCheckStates"}));
}

TEST_F(AnnotationSceneDock, TheElementMenusAttributeEntryOpensTheDocksEditor)
{
    panel.readAllLayer();
    QMenu menu;
    panel.fillItemMenu(&menu, QStringLiteral("q"), 1, nullptr);
    QAction* edit = nullptr;
    for (QAction* action : menu.actions()) {
        if (action->whatsThis() == "attribute edit") {
            edit = action;
        }
    }
    ASSERT_NE(edit, nullptr);
    dock.calls.clear();
    edit->trigger();
    EXPECT_EQ(dock.calls, QStringList{"openAttributeEditDlg 1"});
    // actions() returns a copy, so the loop is not disturbed when a deleted action leaves the
    // menu.
    qDeleteAll(menu.actions());
}

} // namespace
