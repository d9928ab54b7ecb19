/*
 * Checks the attribute editor from its text functions up to the whole dialog. Attributes travel as
 * name:value pairs joined by semicolons in the description of an element; parse and compose
 * convert them, and OK writes the result to the map document, the picked node and a template in
 * the settings. The dialog tests click real buttons on a subclass that supplies the typed text and
 * counts warnings.
 */
#include "AttributeEditDlg.h"
#include "ConvertFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <osg/Group>
#include <osgEarth/Map>
#include <osgEarth/MapNode>

namespace {

class TestAttributeEditDlg : public AttributeEditDlg
{
public:
    using AttributeEditDlg::AttributeEditDlg;
    QString typed;
    int warnings = 0;

protected:
    // Takes the place of a user typing into the change dialog: the text must be in typed before a
    // change button is clicked.
    void runChangeDialog() override { findChild<QLineEdit*>("changeEdit")->setText(typed); }
    void warnRepeatedName() override { ++warnings; }
};

osgEarth::Config element(const std::string& description)
{
    osgEarth::Config c("place");
    c.add("name", "mark");
    // An empty argument leaves the description out altogether, which is how a test gets an element
    // without attributes.
    if (!description.empty()) {
        c.add("description", description);
    }
    return c;
}

class AttributeEditDlgTest : public ConvertFixture
{
protected:
    void click(QWidget& d, const char* name) { QTest::mouseClick(d.findChild<QPushButton*>(name), Qt::LeftButton); }
    void select(QWidget& d, int row)
    {
        auto* tree = d.findChild<QTreeWidget*>("treeWidget");
        tree->setCurrentItem(tree->topLevelItem(row));
    }
};

} // namespace

TEST(AttributeText, ParseAndCompose)
{
    // A repeated name keeps its place in the list, but the map holds one value per name, the last:
    // a:1;b:2;a:3 composes to a:3;b:2;a:3. Only the first colon splits, so a web address keeps its
    // own; a name without a colon is its own value, and empty pieces vanish.
    const struct
    {
        const char* text;
        QStringList names;
        QStringList values; // per listed row
        const char* composed;
    } cases[] = {
        {"a:1;b:2;a:3", {"a", "b", "a"}, {"3", "2", "3"}, "a:3;b:2;a:3"},
        {"site:https://x.org", {"site"}, {"https://x.org"}, "site:https://x.org"},
        {"type:a:b", {"type"}, {"a:b"}, "type:a:b"},
        {"lone;;", {"lone"}, {"lone"}, "lone:lone"},
        {"", {}, {}, ""},
    };
    for (const auto& c : cases) {
        QStringList names;
        const QMap<QString, QString> values = AttributeEditDlg::parse(c.text, names);
        EXPECT_EQ(names, c.names) << c.text;
        QStringList rows;
        for (const QString& n : names) {
            rows << values.value(n);
        }
        EXPECT_EQ(rows, c.values) << c.text;
        EXPECT_EQ(AttributeEditDlg::compose(names, values), QString(c.composed)) << c.text;
    }
}

TEST(AttributeText, AnnotationsBlockIsRebuiltAtTheIndexAndMovedToTheEnd)
{
    osgEarth::Config doc("map");
    osgEarth::Config block("annotations");
    block.add(osgEarth::Config("place", "p0"));
    block.add(osgEarth::Config("place", "p1"));
    doc.add(block);
    doc.add(osgEarth::Config("image", "layer"));
    const osgEarth::Config edited("place", "edited");

    // The index counts the children of the block, not of the map: 1 replaces p1 and leaves p0, and
    // the block goes behind the image layer.
    osgEarth::Config out = AttributeEditDlg::rebuildAnnotations(doc, edited, 1);
    ASSERT_EQ(out.children().size(), 2u);
    EXPECT_EQ(out.children().back().key(), "annotations");
    EXPECT_EQ(out.children().back().children().front().value(), "p0");
    EXPECT_EQ(out.children().back().children().back().value(), "edited");

    out = AttributeEditDlg::rebuildAnnotations(doc, edited, 5); // past the end: unchanged, moved
    EXPECT_EQ(out.children().back().key(), "annotations");
    EXPECT_EQ(out.children().back().children().back().value(), "p1");

    // Without a block there is nothing to rebuild, and none is created.
    osgEarth::Config none("map");
    none.add(osgEarth::Config("image", "layer"));
    EXPECT_EQ(AttributeEditDlg::rebuildAnnotations(none, edited, 0).children().size(), 1u);
}

TEST_F(AttributeEditDlgTest, OkWritesDocumentNodeAndTemplate)
{
    osg::ref_ptr<osgEarth::MapNode> mapNode = new osgEarth::MapNode(new osgEarth::Map);
    osgEarth::Config doc("map");
    osgEarth::Config block("annotations");
    block.add(element("name:tank;type:a"));
    doc.add(block);
    mapNode->setDocumentConfig(doc);
    osg::ref_ptr<osg::Group> picked = new osg::Group;

    TestAttributeEditDlg d;
    d.setDescription(mapNode.get(), element("name:tank;type:a"), 0, picked.get());
    EXPECT_EQ(d.getNames(), (QStringList{"name", "type"}));
    // The name is already taken, so this click warns and adds no row, as the expected text below
    // also shows.
    d.findChild<QLineEdit*>("nameLineEdit")->setText("name");
    click(d, "addPushButton");
    EXPECT_EQ(d.warnings, 1);
    d.findChild<QLineEdit*>("nameLineEdit")->setText("size");
    d.findChild<QLineEdit*>("valueLineEdit")->setText("3");
    click(d, "addPushButton");
    select(d, 1);
    d.typed = "b";
    click(d, "changeValuePushButton");
    click(d, "OKPushButton");

    const std::string expected = "name:tank;type:b;size:3";
    std::string user;
    ASSERT_TRUE(picked->getUserValue("description", user));
    EXPECT_EQ(user, expected);
    const osgEarth::Config written = mapNode->getDocumentConfig().child("annotations").children().front();
    EXPECT_EQ(written.value("description"), expected);
    EXPECT_EQ(written.value("name"), "mark");

    // An element without attributes lists the template names with empty values.
    d.setDescription(mapNode.get(), element(""), 0, nullptr);
    // These names come from the template that the OK click above stored, so this part depends on
    // that click; the values are left behind.
    EXPECT_EQ(d.getNames(), (QStringList{"name", "type", "size"}));
    EXPECT_EQ(d.getValues().value("type"), "");
    EXPECT_FALSE(d.getConfig().hasChild("description"));
}

TEST_F(AttributeEditDlgTest, RenameToAnExistingNameAndDeleteTheOnlyRow)
{
    TestAttributeEditDlg d;
    d.setDescription(nullptr, element("a:1;b:2"), 0, nullptr);
    select(d, 1);
    // Both rows now look up the same name, and the renamed row's value 2 replaces the 1 of the
    // first.
    d.typed = "a";
    click(d, "changeNamePushButton");
    auto* tree = d.findChild<QTreeWidget*>("treeWidget");
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(1), "2");
    EXPECT_EQ(tree->topLevelItem(1)->text(1), "2");

    d.setDescription(nullptr, element("only:1"), 0, nullptr);
    click(d, "deletePushButton"); // no row selected: nothing
    EXPECT_EQ(d.getNames().size(), 1);
    select(d, 0);
    click(d, "deletePushButton");
    click(d, "OKPushButton");
    EXPECT_EQ(d.getConfig().value("description"), "");
    // The fixture points the user's settings to a temporary folder, so this opens the store the
    // dialog wrote during the test.
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Quorvia", "Attribute_Description");
    EXPECT_EQ(store.value("Description").toString(), "");
}
