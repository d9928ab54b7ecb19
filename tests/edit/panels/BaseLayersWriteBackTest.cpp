// Edited values written back into the map document along their option path.
#include "PanelFixture.h"
#include "SchemaTable.h"
#include "qtvariantproperty.h"

#include <QColor>

namespace {

using osgEarth::Config;

// Sends edits through the panel and reads the result back from the map document. The fixture
// stores a document with an options key and one layer block, then binds the panel and tells it
// through blockKeys which blocks are its layers. An edit comes in either as a direct editLayer
// call with path, layer index and value, or as setValue on an item from shown(). written() then
// fetches the layer from the document afresh, so the checks see what was stored and not what the
// panel shows. This list collects Qt messages for the one test that looks at the log.
QStringList logged;
// Qt takes a plain function pointer as message handler, so the text has to go into a list at file
// level.
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    logged << text;
}

class BaseLayersWriteBack : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        Config layer("layer");
        layer.add("name", "n");
        layer.add("url", "old");
        layer.add("present", "");
        for (const char* v : {"a", "b", "c"}) {
            layer.add("k", v);
        }
        layer.add("tail", "t");
        Config doc;
        doc.add("options", "o");
        doc.add(layer);
        makeScene({}, doc);
        panel.initProperty(8, &m_app, nullptr);
        panel.blockKeys << "layer";
        panel.table = schemaTable();
    }
    // A copy: changing it does not touch the document until it is written back with
    // setDocumentConfig.
    Config written() { return m_app._mapNode->getDocumentConfig().child("layer"); }
    QStringList values(const Config& conf, const std::string& key)
    {
        QStringList out;
        for (const Config& child : conf.children(key)) {
            out << QString::fromStdString(child.value());
        }
        return out;
    }
    // Builds the tree anew from the stored document, so the item starts from the last written
    // value. Gives null when the row has no item.
    QtVariantProperty* shown(const QString& path)
    {
        panel.build(0, written());
        return panel.variantPropertys.value(path);
    }
    TestPanel panel;
};

TEST_F(BaseLayersWriteBack, AMissingBlockIsCreatedWithTheOneKey)
{
    // The layer has no cache_policy block yet. The 3 is an index into the row's options and is
    // stored as the option's text, "no_cache".
    panel.editLayer("layer+cache_policy+usage", 0, 3);
    EXPECT_EQ(keys(written().child("cache_policy")), QStringList{"usage"});
    EXPECT_EQ(written().child("cache_policy").value("usage"), "no_cache");
    EXPECT_EQ(m_app._map->getDocumentConfig().child("layer").child("cache_policy").value("usage"), "no_cache");
    // The edited layer is replaced where it stands: it is neither added a second time nor moved
    // before "options".
    EXPECT_EQ(keys(m_app._mapNode->getDocumentConfig()), QString("options,layer").split(','));
}

TEST_F(BaseLayersWriteBack, AServerAddressLosesItsEscapedAmpersands)
{
    shown("layer+url@0")->setValue(QStringLiteral("http://host/tiles?a=1&amp;b=2"));
    EXPECT_EQ(written().value("url"), "http://host/tiles?a=1&b=2");
    // Only the address row decodes "&amp;". In a name it may be meant literally and is kept.
    shown("layer+name@0")->setValue(QStringLiteral("x&amp;y"));
    EXPECT_EQ(written().value("name"), "x&amp;y");
}

TEST_F(BaseLayersWriteBack, AProjectionChoiceWritesTheSrsAndItself)
{
    Config layer = written();
    Config profile("profile");
    profile.add("srs_enum", "unknown");
    layer.add(profile);
    panel.build(0, layer);
    Config doc = m_app._mapNode->getDocumentConfig();
    panel.updateConfig(doc, layer, "layer", -1);
    // The profile block has to be in the stored document before the edit, since the edit is
    // written there and not into the local copy.
    m_app._mapNode->setDocumentConfig(doc);
    panel.rebuilt = 0;
    panel.variantPropertys.value("layer+profile+srs_enum@0")->setValue(2);
    // One choice writes two keys, srs and srs_enum, and the count of two rebuilds goes with that.
    EXPECT_EQ(panel.rebuilt, 2);
    EXPECT_EQ(written().child("profile").value("srs"), "global-mercator");
    EXPECT_EQ(written().child("profile").value("srs_enum"), "global-mercator");
}

TEST_F(BaseLayersWriteBack, PresenceFlagsAreAKeyWithoutValueOrNone)
{
    panel.editLayer("layer+present", 0, true);
    // The fixture already has this key, so switching the flag on again must not add a second one.
    EXPECT_EQ(written().children("present").size(), 1u);
    EXPECT_EQ(written().child("present").value(), "");
    panel.editLayer("layer+present", 0, false);
    EXPECT_FALSE(written().hasChild("present"));
    panel.editLayer("layer+present", 0, true);
    EXPECT_TRUE(written().hasChild("present"));
}

TEST_F(BaseLayersWriteBack, OneValueOfARepeatedRowChanges)
{
    panel.editLayer("layer+k*2", 0, QStringLiteral("C"));
    EXPECT_EQ(values(written(), "k"), QString("a,b,C").split(','));
    panel.editLayer("layer+k*0", 0, QStringLiteral("A"));
    EXPECT_EQ(values(written(), "k"), QString("A,b,C").split(','));

    // With twelve values, ordinal 11 must not be mistaken for 1 or 10, which are checked as
    // untouched below.
    Config many("layer");
    for (int i = 0; i < 12; ++i) {
        many.add("k", std::to_string(i));
    }
    Config doc;
    doc.add(many);
    m_app._mapNode->setDocumentConfig(doc);
    panel.editLayer("layer+k*11", 0, QStringLiteral("last"));
    const QStringList after = values(written(), "k");
    ASSERT_EQ(after.size(), 12);
    EXPECT_EQ(after.at(11), "last");
    EXPECT_EQ(after.at(1), "1");
    EXPECT_EQ(after.at(10), "10");
}

TEST_F(BaseLayersWriteBack, TheEditedKeyMovesToTheEndOfItsBlock)
{
    panel.editLayer("layer+name", 0, QStringLiteral("renamed"));
    // The name stood first and "tail" last. A write removes the old key and appends the new one,
    // so a single key does not keep its place, unlike a repeated value.
    EXPECT_EQ(keys(written()).last(), "name");
    EXPECT_EQ(written().value("name"), "renamed");
}

TEST_F(BaseLayersWriteBack, ValuesAreWrittenAsText)
{
    panel.editLayer("layer+colour", 0, QColor(0, 0, 255, 128));
    // Alpha goes last: 128 is 0x80, hence "#0000ff80". This is the same order in which the tree
    // reads colours.
    EXPECT_EQ(written().value("colour"), "#0000ff80");
    panel.editLayer("layer+mode", 0, 1);
    EXPECT_EQ(written().value("mode"), "b");
    // An index outside the options writes nothing.
    panel.editLayer("layer+mode", 0, 9);
    EXPECT_EQ(written().value("mode"), "b");
    panel.editLayer("layer+ratio", 0, 0.5);
    EXPECT_EQ(written().value("ratio"), "0.5");
    panel.editLayer("layer+on", 0, false);
    EXPECT_EQ(written().value("on"), "false");
    panel.editLayer("layer+block+v", 0, QStringLiteral("inside"));
    EXPECT_EQ(written().child("block").value("v"), "inside");
}

TEST_F(BaseLayersWriteBack, CodeBlocksEditTheirOwnText)
{
    Config doc;
    Config layer("layer");
    layer.add(Config("code", "old code"));
    doc.add(layer);
    m_app._mapNode->setDocumentConfig(doc);
    // "code_segment" exists only in the path. It stands for the block's own text, so the write
    // changes the value of "code" and must not leave a child of that name.
    panel.editLayer("layer+code+code_segment", 0, QStringLiteral("new code"));
    EXPECT_EQ(written().child("code").value(), "new code");
    EXPECT_FALSE(written().child("code").hasChild("code_segment"));
}

TEST_F(BaseLayersWriteBack, AnnotationElementsCountEveryKind)
{
    Config doc;
    Config annotations("annotations");
    for (const char* kind : {"place", "label", "place"}) {
        Config element(kind);
        element.add("name", kind);
        annotations.add(element);
    }
    doc.add(annotations);
    m_app._mapNode->setDocumentConfig(doc);
    panel.initProperty(5, &m_app, nullptr);
    panel.blockKeys = QString("place,label").split(',');
    panel.table.clear();
    panel.table["label"].append(
        keyPropert("name", PropertyTypes::stringType(), keyPropert::Value, {}, "d", true, false, false));
    // The label is the only one of its kind but the second element overall, so "label*1" finds it
    // only when every kind is counted.
    panel.lastPath = "annotations+label*1+name@1";
    panel.editLayer("annotations+label*1+name", 1, QStringLiteral("renamed"));
    const Config after = m_app._mapNode->getDocumentConfig().child("annotations");
    EXPECT_EQ(keys(after), QString("place,label,place").split(','));
    EXPECT_EQ(std::next(after.children().begin(), 1)->value("name"), "renamed");
    EXPECT_EQ(after.children().front().value("name"), "place");
}

TEST_F(BaseLayersWriteBack, AWorkgroupEditListsTheCategoryAgain)
{
    panel.editLayer("layer+name", 0, QStringLiteral("x"));
    EXPECT_EQ(panel.listed, 0);
    // Only the workgroup edit lists the category again; the name edit before it did not.
    panel.editLayer("layer+workgroup", 0, QStringLiteral("g"));
    EXPECT_EQ(panel.listed, 1);
}

TEST_F(BaseLayersWriteBack, MaskedValuesNeverReachTheLog)
{
    QtVariantProperty* password = shown("layer+password@0");
    ASSERT_EQ(password, nullptr); // absent and not required
    // The password goes only into this local copy, which is enough for the tree to show a row for
    // it.
    Config layer = written();
    layer.add("password", "old");
    panel.build(0, layer);
    logged.clear();
    // No assertion stands between the two handler calls: a failing ASSERT returns from the test
    // and would leave the recorder installed for later tests.
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    panel.variantPropertys.value("layer+password@0")->setValue(QStringLiteral("s3cret"));
    panel.editLayer("layer+url", 0, QStringLiteral("u"));
    qInstallMessageHandler(previous);
    // An empty log would let the check for the password pass without proving anything.
    ASSERT_FALSE(logged.isEmpty());
    EXPECT_FALSE(logged.join('\n').contains("s3cret"));
    EXPECT_TRUE(logged.join('\n').contains("***"));
    EXPECT_EQ(written().value("password"), "s3cret");
}

TEST_F(BaseLayersWriteBack, ItemsWithoutAPathAreIgnored)
{
    // The item comes from the panel's own manager, so its change is signalled like that of a shown
    // item, but no path belongs to it and nothing is rebuilt.
    QtVariantProperty* stray = panel.getVariantPropertyManager()->addProperty(QVariant::String, "stray");
    stray->setValue(QStringLiteral("x"));
    EXPECT_EQ(panel.rebuilt, 0);
    delete stray;
}

} // namespace
