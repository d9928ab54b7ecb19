// What the property-row menu offers for each kind of schema row (delete,
// "edit" of a document, "edit style", the check boxes and "add" entries of
// a block), the menu path of a row, and the keys a block already has.
#include "LayerMenus.h"
#include "SchemaTable.h"

#include <QTreeWidgetItem>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each entry as its key, with "[x]" for a checked box and the action's name.
QStringList rendered(const std::vector<LayerMenus::Entry>& entries)
{
    using A = LayerMenus::Action;
    QStringList out;
    for (const LayerMenus::Entry& e : entries) {
        QString action;
        switch (e.action) {
        case A::DeleteFromLayer:
            action = "remove";
            break;
        case A::EditDocument:
            action = "document";
            break;
        case A::EditStyle:
            action = "style";
            break;
        case A::SwitchKey:
            action = "switch";
            break;
        case A::AddToLayer:
            action = "add";
            break;
        default:
            action = "other";
        }
        out << e.key + (e.checked ? "[x]" : "") + ":" + action;
    }
    return out;
}

keyPropert rowOf(const PropertyMaps& table, const QString& group, const QString& name)
{
    for (const keyPropert& row : table.value(group)) {
        if (row.name == name) {
            return row;
        }
    }
    return keyPropert(QString(), 0, keyPropert::NotFound, {}, "default", true, false, false);
}

TEST(LayerMenus, RowEntriesFollowTheSchemaRow)
{
    const PropertyMaps table = schemaTable();
    const keyPropert document("doc", 0, keyPropert::Value, {}, "", true, true, false);
    const keyPropert style("mystyle", 0, keyPropert::Block, {}, "", true, false, false);
    struct Case
    {
        const char* name;
        int category;
        const char* menuPath;
        keyPropert row;
        QStringList existing;
        QStringList expected;
    };
    const Case cases[] = {
        // A required block offers only its optional single keys as boxes.
        {"required block", 0, "layer+block@0", rowOf(table, "layer", "block"), {}, {"w:switch"}},
        {"box of a present key", 0, "layer+block@0", rowOf(table, "layer", "block"), {"w"}, {"w[x]:switch"}},
        // An optional repeated element can be removed, and has its own boxes.
        {"element", 0, "layer+elem*1@0", rowOf(table, "layer", "elem"), {}, {"delete:remove", "v:switch"}},
        {"required value", 0, "layer+name@0", rowOf(table, "layer", "name"), {}, {}},
        {"optional value", 0, "layer+url@0", rowOf(table, "layer", "url"), {}, {"delete:remove"}},
        {"document", 0, "layer+doc@0", document, {}, {"delete:remove", "edit:document"}},
        {"style", 0, "layer+mystyle@0", style, {}, {"delete:remove", "edit style:style"}},
        // A key the schema does not know cannot be removed, except inside a
        // feature model's "features".
        {"unknown key", 0, "layer+nothing@0", rowOf(table, "", ""), {}, {}},
        {"unknown key in features", 2, "layer+features+x@0", rowOf(table, "", ""), {}, {"delete:remove"}},
        {"unknown key in features, other panel", 3, "layer+features+x@0", rowOf(table, "", ""), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rendered(LayerMenus(c.category).rowEntries(c.menuPath, table, c.row, "mystyle", c.existing)),
                  c.expected);
    }
}

TEST(LayerMenus, RepeatedRowsGetAddEntries)
{
    const PropertyMaps table = schemaTable();
    const std::vector<LayerMenus::Entry> entries =
        LayerMenus(0).rowEntries("layer@0", table, rowOf(table, "group", "layer"), "mystyle", {"on"});
    // The fall-back row of the layer's own key lists the layer's rows: the
    // optional single keys as boxes, the repeated ones as "add" entries.
    const QStringList got = rendered(entries);
    EXPECT_TRUE(got.contains("on[x]:switch")) << got.join(' ').toStdString();
    EXPECT_TRUE(got.contains("k:add")) << got.join(' ').toStdString();
    EXPECT_TRUE(got.contains("elem:add")) << got.join(' ').toStdString();
    EXPECT_FALSE(got.contains("name:switch")) << "a required key has no box";
}

TEST(LayerMenus, MenuPathOfARow)
{
    // imagelayers@3 > color_filters > gamma
    QTreeWidgetItem root;
    root.setWhatsThis(0, "imagelayers@3");
    auto* filters = new QTreeWidgetItem(&root);
    filters->setWhatsThis(0, "color_filters");
    auto* gamma = new QTreeWidgetItem(filters);
    gamma->setWhatsThis(0, "gamma*1");
    EXPECT_EQ(LayerMenus(0).menuPath(gamma, "image"), "image+color_filters+gamma*1@3");
    EXPECT_EQ(LayerMenus(0).menuPath(&root, "image"), "image@3");
    // The viewpoint panel has no row menu.
    EXPECT_EQ(LayerMenus(10).menuPath(gamma, "image"), "");
    EXPECT_EQ(LayerMenus(0).menuPath(nullptr, "image"), "");

    // The map panel: "options" and the key chain, no index.
    QTreeWidgetItem scene;
    scene.setWhatsThis(0, "scene");
    auto* profile = new QTreeWidgetItem(&scene);
    profile->setWhatsThis(0, "profile");
    auto* srs = new QTreeWidgetItem(profile);
    srs->setWhatsThis(0, "srs");
    EXPECT_EQ(LayerMenus(100).menuPath(srs, ""), "options+profile+srs@");
}

TEST(LayerMenus, ExistingKeysUnderTheMenuPath)
{
    const QStringList paths = {
        "image+name@3", "image+cache_policy+usage@3", "image+cache_policy+max_age@3", "image+k*0@3",
        "image+k*1@3",  "image+color_filters+gamma@3"};
    EXPECT_EQ(LayerMenus::existingKeys("image@3", paths, false),
              QStringList({"name", "cache_policy", "color_filters"}));
    EXPECT_EQ(LayerMenus::existingKeys("image@3", paths, true),
              QStringList({"name", "cache_policy", "k*0", "k*1", "color_filters"}));
    EXPECT_EQ(LayerMenus::existingKeys("image+cache_policy@3", paths, false), QStringList({"usage", "max_age"}));
}

TEST(LayerMenus, FeaturesPathsReadTheFeatureRows)
{
    PropertyMaps own;
    own["layer"].append(keyPropert("x", 0, keyPropert::Value, {}, "", true, false, false));
    EXPECT_EQ(LayerMenus::rowTable("layer+x@0", own), own);
    const PropertyMaps features = LayerMenus::rowTable("model+features@0", own);
    EXPECT_NE(features, own);
    EXPECT_TRUE(features.contains("features"));
}

TEST(LayerMenus, OnlyAFeaturesBlockReadsTheFeatureRows)
{
    PropertyMaps own;
    own["layer"].append(keyPropert("x", 0, keyPropert::Value, {}, "", true, false, false));
    struct Case
    {
        const char* menuPath;
        bool featureRows;
        bool intersect;
    };
    const Case cases[] = {
        {"feature_model+features@0", true, false},
        {"feature_model+features+url@0", true, false},
        {"feature_model+features+filters*0+intersect+features+url@0", true, true},
        // Keys and layers whose names hold the word are their layer's own.
        {"feature_model+layout*0+crop_features@0", false, false},
        {"feature_model+feature_indexing+embed_features@1", false, false},
        {"feature_source+maxfeatures@0", false, false},
        {"features_cache+x@0", false, false},
        {"layer+x@0", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menuPath);
        EXPECT_EQ(LayerMenus::inFeatures(c.menuPath), c.featureRows);
        EXPECT_EQ(LayerMenus::inIntersectFeatures(c.menuPath), c.intersect);
        EXPECT_EQ(LayerMenus::rowTable(c.menuPath, own) == own, !c.featureRows);
    }
    // Without a "features" block a feature model's unknown key is not offered
    // for removal.
    const PropertyMaps table = schemaTable();
    EXPECT_EQ(rendered(LayerMenus(2).rowEntries("layer+crop_features@0", table, rowOf(table, "", ""), "mystyle", {})),
              QStringList());
    EXPECT_EQ(rendered(LayerMenus(2).rowEntries("layer+features+crop@0", table, rowOf(table, "", ""), "mystyle", {})),
              QStringList({"delete:remove"}));
}

} // namespace
