// The symbol style editor: what it shows for a style element, what it gives
// back after edits, and its run from an annotation's "edit style".
#include "stylesPropert.h"

#include "AnnotationFixture.h"
#include "TestSupport.h"
#include "qttreepropertybrowser.h"
#include "qtvariantproperty.h"

#include <QApplication>
#include <QColor>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using osgEarth::Config;

namespace {

// Adds the pairs as children in the order given, without sorting or merging them, so a case can
// feed the editor unsorted text. The key names the element itself and has to survive the editor.
Config style(std::initializer_list<std::pair<const char*, const char*>> keys, const char* key = "default")
{
    Config out(key);
    for (const auto& k : keys) {
        out.add(k.first, k.second);
    }
    return out;
}

// Flattens the editor's result to "key=value" strings in child order, so comparing two lists
// checks the order as well as the values.
QStringList result(stylesPropert& editor)
{
    QStringList out;
    const Config config = editor.getStylesConfig();
    for (const Config& c : config.children()) {
        out << QString::fromStdString(c.key()) + "=" + QString::fromStdString(c.value());
    }
    return out;
}

// One run of the editor: build it from input, apply edit, then compare what result gives with
// expected.
struct StyleCase
{
    const char* name;
    Config input;
    // Null for a case that reads the editor back untouched.
    std::function<void(stylesPropert&)> edit;
    QStringList expected;
};

TEST(StylesPropert, ResultsAfterEdits)
{
    // The expected lists put name first and the other keys in alphabetical order, whatever the
    // order of the input. In the colour case alpha 128 is hex 80 and comes last, giving #ff000080.
    // In the case that clears a flag, stroke and stroke-width hold bits 0 and 2, so the value 5 &
    // ~1 becomes 4 and just stroke-width stays.
    const std::vector<StyleCase> cases{
        {"untouched keeps text and sorts",
         style({{"stroke-width", "3.0px"}, {"name", "default"}, {"stroke", "#ffff00"}}),
         nullptr,
         {"name=default", "stroke=#ffff00", "stroke-width=3.0px"}},
        {"untouched double keeps its text",
         style({{"name", "s"}, {"stroke-rounding-ratio", "1234.5"}}),
         nullptr,
         {"name=s", "stroke-rounding-ratio=1234.5"}},
        {"edited double reads back equal",
         style({{"name", "s"}, {"stroke-rounding-ratio", "1234.5"}}),
         [](stylesPropert& e) { e.shownRow("stroke-rounding-ratio")->setValue(2.125); },
         {"name=s", "stroke-rounding-ratio=2.125"}},
        {"colour edit is #rrggbbaa",
         style({{"name", "s"}, {"fill", "#00ff00"}}),
         [](stylesPropert& e) { e.shownRow("fill")->setValue(QColor(255, 0, 0, 128)); },
         {"name=s", "fill=#ff000080"}},
        {"type dropped, missing name empty",
         style({{"type", "text/css"}, {"stroke", "#ffffff"}}),
         nullptr,
         {"name=", "stroke=#ffffff"}},
        {"unknown keys pass through",
         style({{"name", "s"}, {"zz-custom", "7"}, {"stroke", "#ffffff"}}),
         nullptr,
         {"name=s", "stroke=#ffffff", "zz-custom=7"}},
        {"enum text not an option becomes the first",
         style({{"name", "s"}, {"altitude-clamping", "sideways"}}),
         nullptr,
         {"name=s", "altitude-clamping=none"}},
        {"file paths are quoted", style({{"name", "s"}, {"icon", "\"a.png\""}}), nullptr, {"name=s", "icon=\"a.png\""}},
        {"an empty file path is two quotes", style({{"name", "s"}, {"icon", ""}}), nullptr, {"name=s", "icon=\"\""}},
        {"an address keeps all its colons",
         style({{"name", "s"}, {"icon", "http://h:8080/a.png"}}),
         nullptr,
         {"name=s", "icon=\"http://h:8080/a.png\""}},
        {"clearing a flag removes the row",
         style({{"name", "s"}, {"stroke", "#ffffff"}, {"stroke-width", "2px"}}),
         [](stylesPropert& e) { e.flagProperty("stroke")->setValue(e.flagProperty("stroke")->value().toInt() & ~1); },
         {"name=s", "stroke-width=2px"}},
        {"ticking a key the text lacks shows its default",
         style({{"name", "s"}}),
         [](stylesPropert& e) { e.flagProperty("stroke")->setValue(1); },
         {"name=s", "stroke=#ffff00"}},
    };
    for (const StyleCase& c : cases) {
        // A new editor for each case, so no edit carries over to the next one.
        stylesPropert editor(c.input);
        // Calling an empty std::function throws, hence the test before the call.
        if (c.edit) {
            c.edit(editor);
        }
        EXPECT_EQ(result(editor), c.expected) << c.name;
        EXPECT_EQ(editor.getStylesConfig().key(), c.input.key()) << c.name;
    }
}

// Follows one symbol group through its flag property, whose bits stand for the rows of the group:
// a set bit shows the row, a cleared bit takes it away.
TEST(StylesPropert, FlagsListTheTableAndReTickingRestoresTheTextsValue)
{
    stylesPropert editor(style({{"name", "default"}, {"stroke", "#ffff00"}, {"stroke-width", "3.0px"}}));
    QtVariantProperty* flag = editor.flagProperty("stroke");
    ASSERT_NE(flag, nullptr);
    // Row 0 "stroke", row 2 "stroke-width".
    EXPECT_EQ(flag->value().toInt(), 0b101);
    QtProperty* group = editor.symbolGroup("stroke");
    ASSERT_NE(group, nullptr);
    // The flag itself plus the two ticked rows, stroke and stroke-width.
    ASSERT_EQ(group->subProperties().size(), 3);
    EXPECT_EQ(group->subProperties().first(), flag);
    // A symbol the text does not use holds only its flag.
    EXPECT_EQ(editor.symbolGroup("text")->subProperties().size(), 1);
    EXPECT_EQ(editor.flagProperty("text")->value().toInt(), 0);

    // The edit to 9px is lost on purpose: 0b001 clears bit 2 and removes the row, and 0b101 brings
    // it back with the 3.0px of the original text, not with the last edited value.
    editor.shownRow("stroke-width")->setValue(QStringLiteral("9px"));
    flag->setValue(0b001);
    EXPECT_EQ(editor.shownRow("stroke-width"), nullptr);
    flag->setValue(0b101);
    ASSERT_NE(editor.shownRow("stroke-width"), nullptr);
    EXPECT_EQ(editor.currentValueMap().value("stroke-width"), "3.0px");
    // The style text holds the shown rows as "key:value;" inside braces; the name is not part of
    // it.
    EXPECT_EQ(editor.getStylesStyle(), "{stroke:#ffff00;stroke-width:3.0px;}");
}

TEST(StylesPropert, SubmitAcceptsAndCancelRejects)
{
    stylesPropert submitted(style({{"name", "s"}}));
    // A queued call waits for the event loop that exec starts, so the slot runs while the dialog
    // is open. A direct call would be over before exec began, and nothing would then end the
    // dialog.
    QMetaObject::invokeMethod(&submitted, "on_submit", Qt::QueuedConnection);
    EXPECT_EQ(submitted.exec(), 1);
    stylesPropert cancelled(style({{"name", "s"}}));
    QMetaObject::invokeMethod(&cancelled, "on_cancel", Qt::QueuedConnection);
    EXPECT_EQ(cancelled.exec(), 0);
    EXPECT_EQ(submitted.browser()->size(), QSize(600, 768));
}

TEST(StylesPropert, TheFormFitsTheScreenWithTheButtonsBelowTheTree)
{
    stylesPropert editor(style({{"name", "default"}, {"stroke", "#ffff00"}, {"stroke-width", "3.0px"}}));
    const QSize frame = quorvia_test::showAndPicture(editor, "stylesPropert");
    EXPECT_LE(frame.width(), 1600);
    EXPECT_LE(frame.height(), 1000);
    // The buttons are looked up by object name, and findChild gives null for a name that is not
    // there, so both are asserted before use.
    auto* submit = editor.findChild<QPushButton*>("submit");
    auto* cancel = editor.findChild<QPushButton*>("cancel");
    ASSERT_TRUE(submit && cancel);
    EXPECT_EQ(submit->text(), "submit");
    EXPECT_EQ(cancel->text(), "cancel");
    EXPECT_EQ(editor.browser()->objectName(), "propertyBrowser");
    // In the dialog's coordinates: a scrolled tree and the buttons below it
    // have different parents.
    const QRect tree =
        editor.browser()->visibleRegion().boundingRect().translated(editor.browser()->mapTo(&editor, QPoint(0, 0)));
    // QRect::bottom() is top + height - 1: for a tree from y 0 with height 500 it is 499, so a
    // button starting at 500 passes.
    EXPECT_GE(submit->mapTo(&editor, QPoint(0, 0)).y(), tree.bottom());
    EXPECT_TRUE(editor.rect().contains(QRect(submit->mapTo(&editor, QPoint(0, 0)), submit->size())));
    // geometry() is relative to the parent, so this comparison relies on both buttons having the
    // same one.
    EXPECT_LT(submit->geometry().left(), cancel->geometry().left());
}

} // namespace

namespace {

// Runs the whole path from the panel's command to the stored document: the panel opens the editor
// through the registered function, a timer edits and submits it from inside the modal loop, and
// the document is read again afterwards.
TEST_F(AnnotationFixture, EditStyleOnAnAnnotationRunsTheEditorAndStoresWhatItAccepts)
{
    Config element = place("p");
    // The CSS text is the value of the style element, while type is a child beside it.
    Config css("style", "fill:#00ff00;stroke:#ffffff;");
    css.add("type", "text/css");
    element.add(css);
    open(document({element}));
    // The hook is set on the class, not on this panel, so it outlives the test unless it is reset
    // below.
    BaseLayersProperty::setStyleEditor(&stylesPropert::editStyle);
    // Points the panel at the style of the first place, as place*0 counts from zero.
    panel()->menuPath = "annotations+place*0+style@0";
    panel()->lastPath = panel()->menuPath;
    bool ran = false;
    // Has to be queued before on_editStyleNode, which does not return while the editor is open.
    // The timer fires once the modal loop runs.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<stylesPropert*>(QApplication::activeModalWidget());
        // A failed assertion in here leaves just the lambda, so ran stays false and the check
        // after the call reports it too.
        ASSERT_NE(editor, nullptr);
        ran = true;
        ASSERT_NE(editor->shownRow("fill"), nullptr);
        editor->shownRow("fill")->setValue(QColor(255, 0, 0, 255));
        editor->on_submit();
    });
    panel()->on_editStyleNode();
    BaseLayersProperty::setStyleEditor(nullptr);
    EXPECT_TRUE(ran);
    const QString stored =
        QString::fromStdString(AnnotationProperty::annotationElements(doc3d()).front().child("style").value());
    // The edited colour is written with its alpha, 255 as ff, while the untouched stroke below
    // keeps its six digits.
    EXPECT_TRUE(stored.contains("fill:#ff0000ff")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("stroke:#ffffff")) << stored.toStdString();
}

} // namespace
