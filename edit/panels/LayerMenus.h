#pragma once
// What the right-button menus of a layer panel offer: the entries of a
// scene-tree item's menu and of a property row's menu, and the menu path of
// a row. The panel turns the entries into actions connected to its slots and
// runs them; nothing here touches a live map or the tree.
#include "keyPropert.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <osgEarth/Config>
#include <vector>

class QTreeWidgetItem;
class SceneDock;

class LayerMenus
{
public:
    // What an entry does once chosen (the panel's slot behind it).
    enum class Action
    {
        Delete,
        Hide,
        Insert,
        Merge,
        ModelFlatten,
        ModelFlattenClear,
        Following,
        ExportModel,
        SetParameters,
        AttributeEdit,
        AddBlock,
        DeleteFromLayer,
        EditDocument,
        EditStyle,
        SwitchKey,
        AddToLayer
    };
    struct Entry
    {
        QString text;
        // The what's-this of the action: the key the slot reads.
        QString key;
        Action action;
        // A check box that is checked (a key the block already has).
        bool checked = false;
    };
    // What a scene-tree item menu's key names.
    enum class ItemKind
    {
        Category,
        Workgroup,
        Entry
    };

    explicit LayerMenus(int category);

    // The add command of the scene dock that the category's "insert" entry
    // runs; null where none.
    using DockCommand = void (SceneDock::*)();
    static DockCommand insertCommand(int category);

    static ItemKind itemKind(const QString& key);
    // The entries of the scene-tree item menu for key (category key,
    // "workgroup" or an entry's name) and the item's status-tip index.
    // layerConfig gives the panel's entry of an index; blockKeys the keys
    // the category's "add" entries offer.
    std::vector<Entry> itemEntries(const QString& key, int index, QTreeWidgetItem* item,
                                   const std::function<osgEarth::Config(int)>& layerConfig,
                                   const QStringList& blockKeys) const;
    // The "add" entries of the category item for the panels whose entries
    // are blocks (annotations, other layers, extensions); none elsewhere.
    std::vector<Entry> blockEntries(const QStringList& blockKeys) const;
    // The "add" entry of one block key.
    static Entry blockEntry(const QString& key);

    // The property path of a row: its root's last "@"-part and "@" suffix,
    // then every row's what's-this down to it, "+" joined.
    static QString rowPath(QTreeWidgetItem* row, const QString& suffix);
    // The menu path of a row: the row's option path, "@" and the layer index
    // ("options" and the key chain with a closing "@" on the map panel);
    // empty for the viewpoint panel (no row menu) or without a row.
    QString menuPath(QTreeWidgetItem* row, const QString& layerKey) const;

    // The schema table a row menu reads for menuPath: table, or the feature
    // rows for a path inside a "features" block (a segment of that key, not
    // a key that merely holds the word, as "crop_features" does).
    static PropertyMaps rowTable(const QString& menuPath, const PropertyMaps& table);
    // The path lies inside a "features" block, and inside the feature rows of
    // an intersect filter ("filters+intersect+features").
    static bool inFeatures(const QString& menuPath);
    static bool inIntersectFeatures(const QString& menuPath);
    // The entries of the row menu: row is the schema row of the menu path's
    // last key, styleKey the panel's style key, existing the keys the block
    // already has.
    std::vector<Entry> rowEntries(const QString& menuPath, const PropertyMaps& table, const keyPropert& row,
                                  const QString& styleKey, const QStringList& existing) const;
    // The keys directly under the menu path's block among the property paths
    // of its layer; repeated elements ("k*1") only withElements.
    static QStringList existingKeys(const QString& menuPath, const QStringList& layerPaths, bool withElements);
    // The check-box entry of a key the block may have once.
    static Entry switchEntry(const QString& key, const QStringList& existing);

private:
    int category;
};
