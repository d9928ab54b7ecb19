// The viewpoint panel over a map document: adding, moving loose entries into
// the block, the property tree, edits and deletions, each written to both
// copies of the document, with one question per deletion.
#include "PanelFixture.h"
#include "ViewPointProperty.h"
#include "qtvariantproperty.h"

#include <QTreeWidgetItem>

using osgEarth::Config;

namespace {

// Exercises the viewpoint panel on a map document kept in two copies, one at the map node and one
// at the map. A test builds a document, hands it to bind(), which makes the scene and connects the
// panel, and then adds, edits or deletes through the panel. Afterwards expectBoth() compares the
// entry names in both copies, so a change written to one of them is noticed.
class TestViewPoints : public ViewPointProperty
{
public:
    using BaseLayersProperty::currentItem;
    using BaseLayersProperty::getLayerCount;
    using BaseLayersProperty::itemChosen;
    using BaseLayersProperty::rootProperty;
    using BaseLayersProperty::variantPropertys;
    using ViewPointProperty::on_delNode;
};

// The workgroup key is written even when it is empty, so an entry without a group still has the
// key.
Config entry(const std::string& name, const std::string& workgroup = std::string())
{
    Config e("viewpoint");
    e.add("name", name);
    e.add("long", "110");
    e.add("lat", "30");
    e.add("workgroup", workgroup);
    return e;
}

} // namespace

class ViewPoints : public PanelFixture
{
protected:
    // Has to come first in a test, as it makes the scene the panel works on. The question is
    // answered with yes at once, so deletions go ahead without a dialog, and the counter shows how
    // often it was put.
    void bind(const Config& doc)
    {
        makeScene({}, doc);
        panel.initProperty(10, &m_app, nullptr);
        BaseLayersProperty::setDeleteQuestion([this](QWidget*) {
            ++questions;
            return true;
        });
    }
    // The names of the entries in a document copy.
    static QStringList namesIn(const Config& doc)
    {
        QStringList out;
        // Looks inside the block alone, so loose entries do not show up here until the panel has
        // moved them. A document without the block gives an empty list.
        for (const Config& e : doc.child("viewpoints").children("viewpoint")) {
            out << QString::fromStdString(e.value("name"));
        }
        return out;
    }
    void expectBoth(const QStringList& expected)
    {
        EXPECT_EQ(namesIn(m_app._mapNode->getDocumentConfig()), expected);
        EXPECT_EQ(namesIn(m_app._map->getDocumentConfig()), expected);
    }
    QtVariantProperty* row(const QString& key)
    {
        for (auto it = panel.variantPropertys.constBegin(); it != panel.variantPropertys.constEnd(); ++it) {
            // Keys end in "@" and an index, which is cut off first. The leading "+" demands a
            // whole path part: "name" does not match a key that ends in "+path_name". The first
            // match wins, and null means there is none.
            if (it.key().section('@', 0, 0).endsWith("+" + key)) {
                return it.value();
            }
        }
        return nullptr;
    }

    TestViewPoints panel;
    int questions = 0;
};

TEST_F(ViewPoints, TheFirstEntryMakesTheBlockInBothDocuments)
{
    bind(Config("map"));
    panel.addViewPoint({"home", "116", "39", "0", "0", "-45", "5000", ""});
    expectBoth({"home"});
    const Config doc = m_app._map->getDocumentConfig();
    // The eight values map to keys by position, and the empty workgroup is still stored.
    EXPECT_EQ(keys(doc.child("viewpoints").child("viewpoint")),
              QStringList({"name", "long", "lat", "height", "heading", "pitch", "range", "workgroup"}));
    panel.addViewPoint({"office", "1", "2", "3", "4", "5", "6", "W"});
    expectBoth({"home", "office"});
    EXPECT_EQ(panel.getLayerCount(), 2);
}

TEST_F(ViewPoints, LooseEntriesMoveIntoTheBlockWhichBecomesTheLastChild)
{
    Config doc("map");
    doc.add(entry("loose1"));
    Config block("viewpoints");
    block.add(entry("inside"));
    doc.add(block);
    doc.add(entry("loose2"));
    doc.add("annotations", Config("annotations"));
    bind(doc);
    panel.readAllLayer();
    // Entries already in the block come first, then the loose ones in document order, although
    // loose1 stood before the block.
    expectBoth({"inside", "loose1", "loose2"});
    const Config written = m_app._mapNode->getDocumentConfig();
    EXPECT_EQ(keys(written), QStringList({"annotations", "viewpoints"}));
    // After reading, the index stands on the last of the three entries.
    EXPECT_EQ(panel.getLayIndex(), 2);
}

TEST_F(ViewPoints, TheTreeShowsTheDefaultDurationWithoutWritingItAndTheRightButtonBuildsNothing)
{
    Config doc("map");
    Config block("viewpoints");
    block.add(entry("home"));
    doc.add(block);
    bind(doc);
    // The right button goes first, while no tree exists yet; after a left click the emptiness
    // check would prove nothing.
    panel.mousePressItem(0, Qt::RightButton, nullptr);
    EXPECT_TRUE(panel.variantPropertys.isEmpty());
    panel.mousePressItem(0, Qt::LeftButton, nullptr);
    QtVariantProperty* duration = row("duration");
    ASSERT_NE(duration, nullptr);
    EXPECT_EQ(duration->value().toInt(), 5);
    // The 5 is a display default. Showing the tree must not change the document.
    EXPECT_FALSE(m_app._mapNode->getDocumentConfig().child("viewpoints").child("viewpoint").hasChild("duration"));
    // An edit through the tree reaches both documents.
    QtVariantProperty* name = row("name");
    ASSERT_NE(name, nullptr);
    // Setting the value on the property runs the same change signal as an edit by the user.
    name->setValue(QString("renamed"));
    expectBoth({"renamed"});
}

TEST_F(ViewPoints, EachDeletionAsksOnceAndTheLastEntryTakesTheBlock)
{
    Config doc("map");
    Config block("viewpoints");
    block.add(entry("a"));
    block.add(entry("b", "W"));
    block.add(entry("c", "W"));
    doc.add(block);
    bind(doc);
    // The item menu's road: the slot asks, the deletion does not ask again.
    panel.mousePressItem(0, Qt::LeftButton, nullptr);
    panel.mouseReleaseItem(nullptr);
    panel.on_delNode();
    EXPECT_EQ(questions, 1);
    expectBoth({"b", "c"});
    // A workgroup item: its entries from the highest index down.
    QTreeWidgetItem group;
    group.setWhatsThis(0, "workgroup");
    // After the first deletion b and c have the indexes 0 and 1. Deleting 0 first would move c to
    // 0 and leave 1 pointing past the end, hence the order from the highest down.
    for (const char* index : {"0", "1"}) {
        auto* child = new QTreeWidgetItem(&group);
        child->setStatusTip(0, index);
    }
    panel.mousePressItem(-1, Qt::LeftButton, &group);
    panel.mouseReleaseItem(&group);
    panel.on_delNode();
    // Two entries were deleted with one more question, since a group is confirmed as a whole.
    EXPECT_EQ(questions, 2);
    EXPECT_FALSE(m_app._mapNode->getDocumentConfig().hasChild("viewpoints"));
    EXPECT_FALSE(m_app._map->getDocumentConfig().hasChild("viewpoints"));
    // Without a chosen item nothing is deleted.
    panel.addViewPoint({"d", "1", "2", "3", "4", "5", "6", ""});
    // An index alone is not enough: no item was clicked, so the entry has to survive.
    panel.setLayIndex(0);
    panel.deleteNode();
    expectBoth({"d"});
}
