/*
 * Keeps the viewpoints of the document together in one "viewpoints" block and lists, shows, edits
 * and deletes them by index. Adding, moving and deleting work on a copy from documentConfig, which
 * takes effect when it is handed to setDocumentConfig. An index is the ordinal among the block's
 * "viewpoint" children, with other keys skipped, and counting, showing and deleting must agree on
 * it. readAllLayer moves loose entries into the block first, because the other methods look for
 * entries only there.
 */
#include "ViewPointProperty.h"

#include "OptionPath.h"
#include "PropertyRowWriter.h"
#include "PublicPropertMaps.h"
#include "PublicProperty.h"
#include "SceneDock.h"
#include "UserDefineClass.h"

#include <QTreeWidgetItem>

using osgEarth::Config;
using osgEarth::ConfigSet;

ViewPointProperty::ViewPointProperty(QWidget* parent) : BaseLayersProperty(parent) {}

// Appends to names without clearing it, so callers pass an empty list. Only the first block is
// read, and without one the result is 0.
int ViewPointProperty::getViewPointNumber(QStringList& names)
{
    const ConfigSet blocks = documentBlocks([](const std::string& key) { return key == "viewpoints"; });
    if (blocks.empty()) {
        return 0;
    }
    int count = 0;
    for (const Config& child : blocks.front().children()) {
        if (child.key() == "viewpoint") {
            names << QString::fromStdString(child.value("name"));
            ++count;
        }
    }
    return count;
}

Config ViewPointProperty::addConfig(QStringList values)
{
    static const char* const keys[] = {"name", "long", "lat", "height", "heading", "pitch", "range", "workgroup"};
    Config entry("viewpoint");
    // Texts are matched to keys by position. A short list leaves the rest empty: {"A", "10"} gives
    // name A, long 10 and six empty values.
    for (int i = 0; i < 8; ++i) {
        entry.set(keys[i], i < values.size() ? values.at(i).toStdString() : std::string());
    }
    if (map3d.valid()) {
        map3d->mapChange();
    }
    return entry;
}

void ViewPointProperty::addViewPoint(QStringList values)
{
    QStringList names;
    // The count is taken before the new entry is stored, so 0 means this is the first viewpoint;
    // the dock's viewpoint item is then set up ahead of the addNode call below.
    if (getViewPointNumber(names) == 0 && sceneWidget) {
        sceneWidget->initViewPointItem();
    }
    const Config entry = addConfig(values);
    Config doc = documentConfig();
    if (!doc.hasChild("viewpoints")) {
        Config block("viewpoints");
        block.add(entry);
        doc.add(block);
    } else {
        // This is a copy of the block, so the added entry reaches doc only through updateConfig.
        Config block = doc.child("viewpoints");
        block.add(entry);
        updateConfig(doc, block, "viewpoints", -1);
    }
    setDocumentConfig(doc);
    if (sceneWidget) {
        // Positions 0 and 7 are the name and workgroup in addConfig's order; value() gives an
        // empty text where the list is shorter. The layer count is read after the document was
        // stored.
        sceneWidget->addNode(values.value(0), category, values.value(7), getLayerCount() - 1);
    }
}

void ViewPointProperty::changeViewPointPlace()
{
    // Most documents have none: the whole document is copied only to move them.
    if (documentBlocks([](const std::string& key) { return key == "viewpoint"; }).empty()) {
        return;
    }
    Config doc = documentConfig();
    // The loose entries are copied out before their key is removed below. A block with A and B and
    // a loose C ends up as A, B, C.
    const ConfigSet loose = doc.children("viewpoint");
    Config block = doc.hasChild("viewpoints") ? doc.child("viewpoints") : Config("viewpoints");
    for (const Config& entry : loose) {
        block.add(entry);
    }
    // Both old places are cleared before the merged block goes in, so no entry stays loose and in
    // the block at once.
    doc.remove("viewpoint");
    doc.remove("viewpoints");
    doc.add(block);
    setDocumentConfig(doc);
}

void ViewPointProperty::readAllLayer()
{
    // Must come before the count, which reads only the block and would miss a loose entry.
    changeViewPointPlace();
    QStringList names;
    getViewPointNumber(names);
    listEntries(names, true);
}

void ViewPointProperty::setMapLayerPropert(Qt::MouseButton button)
{
    if (button == Qt::LeftButton) {
        setViewPoint();
    }
}

void ViewPointProperty::setViewPoint()
{
    const Config doc = documentConfig();
    if (!doc.hasChild("viewpoints")) {
        return;
    }
    int count = 0;
    for (const Config& child : doc.child("viewpoints").children()) {
        if (child.key() != "viewpoint") {
            continue;
        }
        // Only "viewpoint" children advance count. With the children viewpoint, another key,
        // viewpoint, a layIndex of 1 picks the third child.
        if (count == layIndex) {
            // The old tree is released before rootProperty is overwritten with the new root.
            releaseTree();
            rootProperty =
                PublicProperty::setPropertyName(QStringLiteral("viewpoints-"), variantManager, count, QString());
            registerRoot(rootProperty);
            setViewPointLayer(count, child);
            return;
        }
        ++count;
    }
}

void ViewPointProperty::setViewPointLayer(int index, Config entry)
{
    // A missing and an empty duration both read as empty. The default goes into this method's own
    // copy of the entry, so showing a viewpoint does not by itself write to the document.
    if (entry.value("duration").empty()) {
        entry.add("duration", "5");
    }
    const QString key = QString::fromStdString(entry.key());
    // For key "viewpoint" the path is "viewpoint+", and getPropertyMaps returns the table only
    // when the path's first key equals the key.
    const QString path = key + QLatin1Char('+');
    const PropertyMaps table = getPropertyMaps(key, path);
    setKeyNode(index, entry, rootProperty, path, key, table, QStringLiteral("viewpoints+"));
}

PropertyMaps ViewPointProperty::initViewPointPropertyMaps()
{
    PropertyMaps table;
    PropertyRowWriter(table, QStringLiteral("viewpoints"))
        .block(QStringLiteral("viewpoint"), QString(), PropertyRowWriter::Many);
    PropertyRowWriter(table, QStringLiteral("viewpoint")).text(QStringLiteral("name"), QStringLiteral("default"));
    UserDefineClass::connectQPropertMaps(table,
                                         PublicPropertMaps::initViewPointPropertyMaps(QStringLiteral("viewpoint")));
    // The last duration text, 5, is the same default that setViewPointLayer fills in; change both
    // together.
    PropertyRowWriter(table, QStringLiteral("viewpoint"))
        .integer(QStringLiteral("duration"), QStringLiteral("0"), QStringLiteral("100"), QStringLiteral("1"),
                 QStringLiteral("5"))
        .text(QStringLiteral("workgroup"), QString(), PropertyRowWriter::Required);
    return table;
}

// A path that starts with another key gets an empty table.
PropertyMaps ViewPointProperty::getPropertyMaps(QString key, QString path)
{
    if (OptionPath::firstKey(path) == key) {
        return initViewPointPropertyMaps();
    }
    return PropertyMaps();
}

void ViewPointProperty::editLayer(QString path, int index, const QVariant& value)
{
    Config doc = getParentLayConfig(index);
    editKeyNode(doc, path, path, index, value);
    updataCurentLayer(doc, path, index);
    // A new name only needs the dock's label changed, so the list is not rebuilt.
    if (path.contains(QLatin1String("+name")) && sceneWidget) {
        sceneWidget->updataLayerName(value.toString(), -1, -1);
    }
    // A changed workgroup rebuilds the list: the category's item is deleted from the dock first,
    // then readAllLayer lists the entries again from the updated document.
    if (path.contains(QLatin1String("+workgroup"))) {
        if (sceneWidget) {
            sceneWidget->delLayerItem(category);
        }
        readAllLayer();
    }
}

void ViewPointProperty::updataAllLayer()
{
    showTreeAgain(category);
}

void ViewPointProperty::delViewPoint(int index)
{
    Config doc = documentConfig();
    if (doc.hasChild("viewpoints")) {
        Config block("viewpoints");
        int count = 0;
        // The block is rebuilt from the entries to keep. count++ compares the ordinal before
        // raising it, so index 1 of A, B, C leaves A and C.
        for (const Config& child : doc.child("viewpoints").children()) {
            if (child.key() != "viewpoint") {
                continue;
            }
            if (count++ != index) {
                block.add(child);
            }
        }
        if (!block.children().empty()) {
            updateConfig(doc, block, "viewpoints", -1);
            setDocumentConfig(doc);
            return;
        }
    }
    // Reached when no entry is left or there was no block, so no empty "viewpoints" block stays in
    // the document.
    doc.remove("viewpoints");
    setDocumentConfig(doc);
}

void ViewPointProperty::on_delNode()
{
    // The base slot asks once and then deletes.
    BaseLayersProperty::on_delNode();
}

void ViewPointProperty::deleteNode()
{
    // Both roads here (the item menu and the dock's Delete key) have asked
    // already; a second question would only repeat the first.
    if (itemChosen) {
        // The layer count is passed as a function, not a number, so it can be asked again after
        // entries have gone. Clearing itemChosen afterwards keeps a repeated call from deleting
        // once more.
        deleteDocumentEntries([this](int index) { delViewPoint(index); }, [this] { return getLayerCount(); });
        itemChosen = false;
    }
    if (map3d.valid()) {
        map3d->mapChange();
    }
    BaseLayersProperty::deleteNode();
}
