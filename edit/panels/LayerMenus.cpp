/*
 * Builds the entry lists of the right-button menus from the panel's category, the clicked item's
 * key and the layer's Config. For a scene-tree item, itemEntries sorts the key into category,
 * workgroup or single entry and collects what fits. For a property row, menuPath first turns the
 * row's position into an option path. rowTable, existingKeys and rowEntries then take that path to
 * settle the schema table, the keys already set and the entries offered.
 */
#include "LayerMenus.h"

#include "OptionPath.h"
#include "PublicPropertMaps.h"
#include "PublicProperty.h"
#include "SceneCategories.h"
#include "SceneDock.h"
#include "UserDefineClass.h"

#include <QTreeWidgetItem>

using osgEarth::Config;

namespace {

QString tr_(const char* text)
{
    return PublicProperty::getTranslateString(QString::fromLatin1(text));
}

LayerMenus::Entry entry(const char* key, LayerMenus::Action action)
{
    // The key is stored untranslated beside the translated text, so a slot reads the same key
    // whatever language the menu is shown in.
    return {tr_(key), QString::fromLatin1(key), action};
}

} // namespace

LayerMenus::LayerMenus(int category) : category(category) {}

// The null of the remaining categories also steers itemEntries, which then leaves out "insert".
// Categories 5, 6 and 8 have no command here and get "add" entries from blockEntries instead.
LayerMenus::DockCommand LayerMenus::insertCommand(int category)
{
    switch (category) {
    case 0:
        return &SceneDock::on_addImage;
    case 1:
        return &SceneDock::on_addElevation;
    case 2:
        return &SceneDock::on_addFeatureModel;
    case 3:
        return &SceneDock::on_addFeatureSource;
    case 4:
        return &SceneDock::on_addVector;
    case 7:
        return &SceneDock::on_addSimpleModel;
    case 9:
        return &SceneDock::on_addMask;
    case 10:
        return &SceneDock::on_addViewPoint;
    default:
        return nullptr;
    }
}

LayerMenus::ItemKind LayerMenus::itemKind(const QString& key)
{
    if (SceneCategories::byKey(key)) {
        return ItemKind::Category;
    }
    return key == QLatin1String("workgroup") ? ItemKind::Workgroup : ItemKind::Entry;
}

std::vector<LayerMenus::Entry> LayerMenus::itemEntries(const QString& key, int index, QTreeWidgetItem* item,
                                                       const std::function<Config(int)>& layerConfig,
                                                       const QStringList& blockKeys) const
{
    std::vector<Entry> out;
    out.push_back(entry("delete", Action::Delete));
    switch (itemKind(key)) {
    case ItemKind::Category: {
        out.push_back(entry("hide", Action::Hide));
        if (insertCommand(category)) {
            out.push_back(entry("insert", Action::Insert));
            if (category == 7) {
                out.push_back(entry("merge", Action::Merge));
            }
        }
        const std::vector<Entry> blocks = blockEntries(blockKeys);
        out.insert(out.end(), blocks.begin(), blocks.end());
        return out;
    }
    case ItemKind::Workgroup:
        if (category == 5 && item) {
            // One exportable child is enough, and the break keeps further ones from adding the
            // entry again. Each child's status tip must hold its layer index, because it is parsed
            // as the number layerConfig is asked for.
            for (int i = 0; i < item->childCount(); ++i) {
                if (layerConfig(item->child(i)->statusTip(0).toInt()).key() == "feature") {
                    out.push_back(entry("export model", Action::ExportModel));
                    break;
                }
            }
        }
        return out;
    case ItemKind::Entry:
        break;
    }
    if (category == 7) {
        const Config conf = layerConfig(index);
        const QString url = QString::fromStdString(conf.value("url"));
        for (const char* ending : {"xml", "desc", "json"}) {
            // The endings are compared without a dot and without regard to case, so "site.JSON"
            // qualifies and "site.osgb" does not.
            if (url.endsWith(QLatin1String(ending), Qt::CaseInsensitive)) {
                out.push_back(entry("model flatten", Action::ModelFlatten));
                out.push_back(entry("model flatten clear", Action::ModelFlattenClear));
                break;
            }
        }
        const Config animation = conf.child("animation");
        if (!animation.empty() && !animation.value("path_name").empty()) {
            out.push_back(entry("following", Action::Following));
        }
    }
    if (category == 5 && layerConfig(index).key() == "feature") {
        out.push_back(entry("export model", Action::ExportModel));
    }
    if (key == QLatin1String("splat")) {
        out.push_back(entry("set parameters", Action::SetParameters));
    }
    // The annotation's free attributes (name/value pairs) open in their editor.
    if (category == 5 && index >= 0) {
        out.push_back(entry("attribute edit", Action::AttributeEdit));
    }
    return out;
}

std::vector<LayerMenus::Entry> LayerMenus::blockEntries(const QStringList& blockKeys) const
{
    std::vector<Entry> out;
    if (category != 5 && category != 6 && category != 8) {
        return out;
    }
    for (const QString& key : blockKeys) {
        out.push_back(blockEntry(key));
    }
    return out;
}

LayerMenus::Entry LayerMenus::blockEntry(const QString& key)
{
    return {tr_("add") + PublicProperty::getTranslateString(key), key, Action::AddBlock};
}

// Climbs to the root first and appends on the way back, so the segments run from root to row. With
// suffix "image", a root text ending in "@3" and the rows color_filters and gamma give
// "3@image+color_filters+gamma", the form menuPath takes apart.
QString LayerMenus::rowPath(QTreeWidgetItem* row, const QString& suffix)
{
    if (!row) {
        return QString();
    }
    const QString text = row->whatsThis(0);
    if (row->parent()) {
        return rowPath(row->parent(), suffix) + QLatin1Char('+') + text;
    }
    const QStringList parts = text.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    return parts.value(parts.size() - 1) + QLatin1Char('@') + suffix;
}

QString LayerMenus::menuPath(QTreeWidgetItem* row, const QString& layerKey) const
{
    if (category == 10 || !row) {
        return QString();
    }
    // The root's index came first: "3@image+color_filters+gamma" becomes
    // "image+color_filters+gamma@3".
    const QStringList parts = rowPath(row, layerKey).split(QLatin1Char('@'), Qt::SkipEmptyParts);
    // The map panel's path drops the index and starts with "options". With an empty layerKey, a
    // terrain row below a root text ending in "@0" has the row path "0@+terrain", which becomes
    // "options+terrain@".
    if (category == 100) {
        return QStringLiteral("options") + parts.value(parts.size() - 1) + QLatin1Char('@');
    }
    return parts.value(parts.size() - 1) + QLatin1Char('@') + parts.value(0);
}

bool LayerMenus::inFeatures(const QString& menuPath)
{
    return OptionPath::runsThrough(menuPath, {QStringLiteral("features")});
}

bool LayerMenus::inIntersectFeatures(const QString& menuPath)
{
    return OptionPath::runsThrough(
        menuPath, {QStringLiteral("filters"), QStringLiteral("intersect"), QStringLiteral("features")});
}

PropertyMaps LayerMenus::rowTable(const QString& menuPath, const PropertyMaps& table)
{
    // Outside a features block the caller's table goes back as it is; inside one it is ignored and
    // a fresh table is built. The intersect test can sit further down, since such a path also runs
    // through "features".
    if (!inFeatures(menuPath)) {
        return table;
    }
    PropertyMaps features;
    PublicPropertMaps::addFeaturesQPropertMaps(features, QString());
    if (inIntersectFeatures(menuPath)) {
        features =
            UserDefineClass::removeKeyPropert(QStringLiteral("filters"), QStringLiteral("features"), features, false);
    }
    return features;
}

std::vector<LayerMenus::Entry> LayerMenus::rowEntries(const QString& menuPath, const PropertyMaps& table,
                                                      const keyPropert& row, const QString& styleKey,
                                                      const QStringList& existing) const
{
    std::vector<Entry> out;
    // A required row gets no "delete", nor does one the schema lacks, except in category 2 inside
    // a features block, where both get it.
    if ((row.kind != keyPropert::NotFound && !row.required) || (inFeatures(menuPath) && category == 2)) {
        out.push_back(entry("delete", Action::DeleteFromLayer));
    }
    // This test comes before the one for plain values, so a document row gets its editor even when
    // its kind is Value.
    if (row.document) {
        out.push_back(entry("edit", Action::EditDocument));
        return out;
    }
    if (row.kind == keyPropert::Value) {
        return out;
    }
    if (row.name == styleKey) {
        out.push_back(entry("edit style", Action::EditStyle));
        return out;
    }
    for (const keyPropert& sub : table.value(OptionPath::lastKey(OptionPath::path(menuPath), false))) {
        // A key allowed once becomes a check box, a repeatable one an "add" entry. A key that is
        // both single and required gets neither, as it may not be switched off.
        if (sub.single && !sub.required) {
            out.push_back(switchEntry(sub.name, existing));
        } else if (!sub.single) {
            out.push_back({tr_("add") + PublicProperty::getTranslateString(sub.name), sub.name, Action::AddToLayer});
        }
    }
    return out;
}

QStringList LayerMenus::existingKeys(const QString& menuPath, const QStringList& layerPaths, bool withElements)
{
    const QString p = OptionPath::path(menuPath);
    QStringList out;
    for (const QString& q : layerPaths) {
        QString f = OptionPath::path(q);
        if (!f.contains(p)) {
            continue;
        }
        // Cutting off the block's path leaves the child key in front. For the block
        // "image+color_filters", the paths "image+color_filters+gamma+r" and
        // "image+color_filters+gamma+g" shrink to "gamma+r" and "gamma+g", and "gamma" is listed
        // once.
        f.remove(p + QLatin1Char('+'));
        const QString s = f.split(QLatin1Char('+'), Qt::SkipEmptyParts).value(0);
        if (s.isEmpty() || out.contains(s) || (!withElements && s.contains(QLatin1Char('*')))) {
            continue;
        }
        out << s;
    }
    return out;
}

LayerMenus::Entry LayerMenus::switchEntry(const QString& key, const QStringList& existing)
{
    // The key must match as a whole: with just "cache" in existing, a "cache_policy" entry stays
    // unchecked.
    return {PublicProperty::getTranslateString(key), key, Action::SwitchKey, existing.contains(key)};
}
