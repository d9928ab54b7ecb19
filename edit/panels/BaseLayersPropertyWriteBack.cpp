// An edited property value written back into the layer's Config: the option
// path is walked down block by block, the value written, and each block put
// back on the way up before the panel rebuilds the layer. The steps that need
// no schema (value text, repeated values, flags, elements) are
// ConfigValueWriter's.
#include "BaseLayersProperty.h"
#include "ConfigValueWriter.h"
#include "OptionPath.h"
#include "PropertyTypes.h"
#include "PublicPropertMaps.h"
#include "PublicProperty.h"
#include "SceneDock.h"
#include "UserDefineClass.h"
#include "qtvariantproperty.h"

#include <QColor>
#include <QDebug>
#include <osgDB/FileNameUtils>

using osgEarth::Config;

namespace {

// The position is the number that the srs_enum property delivers, so 2 stands for
// "global-mercator". Reordering the list changes what an edit writes into srs.
const char* const kProjections[] = {"unknown", "global-geodetic", "global-mercator", "local", "spherical-mercator"};

// Whether a key names a secret whose value must not reach the log.
bool isMaskedKey(const QString& key, const keyPropert& row)
{
    // The schema can mark a row as a password, whatever its key is called; the key names below are
    // checked in addition.
    if (row.options.contains(QLatin1String(keyPropert::passwordMarker))) {
        return true;
    }
    // Lower case makes the test independent of spelling. "key" must match as a whole or after an
    // underscore, so "keyword" does not count.
    const QString name = key.toLower();
    return name.contains(QLatin1String("password")) || name.contains(QLatin1String("token")) ||
           name == QLatin1String("key") || name.endsWith(QLatin1String("_key")) ||
           name.endsWith(QLatin1String("apikey"));
}

} // namespace

// Takes an edit from the property browser to the layer: the property gives its path, the path
// gives the option path and layer index, and editLayer does the writing. Properties without a
// registered path, or whose path is in no layer's list, are ignored.
void BaseLayersProperty::valueChanged(QtProperty* property, const QVariant& value)
{
    auto found = propertyPaths.constFind(property);
    if (found == propertyPaths.constEnd()) {
        return;
    }
    const QString propertyPath = found.value();
    bool listed = false;
    for (auto it = layerPaths.constBegin(); it != layerPaths.constEnd(); ++it) {
        if (it.value().contains(propertyPath)) {
            listed = true;
            break;
        }
    }
    if (!listed) {
        return;
    }
    const QString optionPath = OptionPath::path(propertyPath);
    const int index = OptionPath::index(propertyPath);

    showStatusMessage(PublicProperty::getTranslateString(QStringLiteral("processing data...")), 1000);
    if (mapNode3d.valid() && mapNode3d->getMap()) {
        mapNode3d->getMap()->mapChange();
    } else if (map3d.valid()) {
        map3d->mapChange();
    }
    // modifiedKeyNode reads lastPath to tell whether elements lie under annotations, so it must be
    // set before editLayer runs.
    lastPath = propertyPath;

    QString text = value.toString();
    // This text serves the log and the address test; the last editLayer call passes the value
    // itself, so the type conversion is left to editKeyConf.
    if (value.type() == QVariant::Color) {
        text = ConfigValueWriter::colourText(value.value<QColor>());
    }
    const keyPropert row = getCurrentKeyPropert(optionPath, getCurPropertyMaps(optionPath));
    const bool masked = isMaskedKey(getCurPropertyName(optionPath, false), row);
    qDebug().noquote() << QStringLiteral("%1 = %2").arg(propertyPath, masked ? QStringLiteral("***") : text);

    // An address is written as text with plain ampersands, the form findOnlineSource compares
    // with.
    if (osgDB::containsServerAddress(text.toStdString())) {
        text.replace(QLatin1String("&amp;"), QLatin1String("&"));
        editLayer(optionPath, index, text);
        return;
    }
    // This choice takes two writes: first the projection name into srs, then the choice itself
    // into srs_enum by the last call. Value 3 puts "local" into srs; a value that is no number
    // counts as 0, "unknown", and a number outside the list leaves srs alone.
    if (optionPath.contains(QLatin1String("srs_enum"))) {
        bool ok = false;
        const int at = value.toInt(&ok);
        const int position = ok ? at : 0;
        if (position >= 0 && position < int(sizeof(kProjections) / sizeof(kProjections[0]))) {
            QString srsPath = optionPath;
            srsPath.replace(QLatin1String("srs_enum"), QLatin1String("srs"));
            editLayer(srsPath, index, QString::fromLatin1(kProjections[position]));
        }
    }
    editLayer(optionPath, index, value);
}

// Works on a Config of the layer's parent, so the first path segment names the layer block. The
// edit takes effect through updataCurentLayer, which receives the changed Config.
void BaseLayersProperty::editLayer(QString path, int index, const QVariant& value)
{
    Config conf = getParentLayConfig(index);
    // The path goes in twice: one copy stays whole for the schema look-ups, the other loses a
    // segment at each level.
    editKeyNode(conf, path, path, index, value);
    updataCurentLayer(conf, path, index);
    if (path.contains(QLatin1String("+workgroup"))) {
        if (sceneWidget) {
            sceneWidget->delLayerItem(category);
        }
        readAllLayer();
    }
}

// The two conversions enclose the edit, because the paths were built on the converted form while
// the layer is rebuilt from the unconverted one.
void BaseLayersProperty::editKeyNode(Config& conf, QString fullPath, QString restPath, int index, const QVariant& value)
{
    changeStyleOrConfig(conf, true);
    modifiedKeyNode(conf, fullPath, restPath, index, value, EditMode);
    changeStyleOrConfig(conf, false);
}

// Follows restPath one segment per call. For "a+b+c" block a is taken from conf, b from a, and c
// is the leaf changed in b; then b is put back into a and a into conf. The blocks are copies, so a
// level that skipped its put-back would lose the edit.
void BaseLayersProperty::modifiedKeyNode(Config& conf, QString fullPath, QString restPath, int index,
                                         const QVariant& value, modifiedMode mode)
{
    if (mapNode3d.valid() && mapNode3d->getMap()) {
        mapNode3d->getMap()->mapChange();
    }
    QStringList segments = restPath.split(QLatin1Char('+'));
    const QString head = segments.takeFirst();
    if (segments.isEmpty()) {
        // Handling a repeated value empties conf of its siblings; they are restored from this
        // snapshot.
        const Config snapshot = conf;
        QString key = head;
        QString path = fullPath;
        if (mode != DeleteMode) {
            // The element number is stripped from key first, since the flag look-up that follows
            // needs the bare name.
            handleLeafConfig(key, path, snapshot, conf, true);
            handleLeafNoValue(key, path, conf, true);
        }
        if (mode == EditMode) {
            editKeyConf(conf, path, key, value);
        } else if (mode == AddMode) {
            addKeyConf(conf, fullPath);
        } else {
            // Deletion gets the segment with its element number and skips the steps that prepare
            // and restore a leaf.
            delKeyConf(conf, head);
            return;
        }
        // The preparation is undone in reverse order: the flag first, then the element among its
        // siblings.
        handleLeafNoValue(key, path, conf, false);
        // key has lost its element number by now, and putElement needs it, so the untouched
        // segment is used.
        QString original = head;
        handleLeafConfig(original, path, snapshot, conf, false);
        return;
    }
    const QString rest = segments.join(QLatin1Char('+'));
    const OptionPath::Segment segment = OptionPath::segment(head);
    if (!segment.repeated) {
        const std::string key = head.toStdString();
        Config block = conf.child(key);
        int place = -1;
        // In these categories index selects the block, counted over the children whose key is in
        // blockKeys: index 1 takes the second of them. Without a hit, the child found by key stays
        // and place remains -1.
        if (category == 6 || category == 8) {
            int counted = 0;
            for (const Config& child : conf.children()) {
                if (blockKeys.contains(QString::fromStdString(child.key()))) {
                    if (counted == index) {
                        block = child;
                        place = index;
                        break;
                    }
                    ++counted;
                }
            }
        }
        // A block that is not there yet is created, so a value can be written below it.
        if (block.empty()) {
            block = Config(key);
            conf.add(block);
        }
        // A code block makes its own descent inside handleBranchValue; the plain descent must not
        // run a second time.
        if (!handleBranchValue(head, block, fullPath, rest, index, value, mode)) {
            modifiedKeyNode(block, fullPath, rest, index, value, mode);
        }
        updateConfig(conf, block, key, place);
        return;
    }
    auto descend = [&](Config& element) {
        if (!handleBranchValue(QString::fromStdString(element.key()), element, fullPath, rest, index, value, mode)) {
            modifiedKeyNode(element, fullPath, rest, index, value, mode);
        }
    };
    // Under annotations the number counts children of every key, elsewhere only those with the
    // segment's key.
    ConfigValueWriter::editElement(conf, segment.key.toStdString(), segment.ordinal,
                                   lastPath.contains(QLatin1String("annotations+")), descend);
}

// Lets the text of a code block be edited like a child. The text moves into "code_segment", the
// descent changes it there, and it moves back. Returns false, with nothing done, for a block of
// another kind.
bool BaseLayersProperty::handleBranchValue(QString key, Config& block, QString fullPath, QString restPath, int index,
                                           const QVariant& value, modifiedMode mode)
{
    const keyPropert row = UserDefineClass::getKeyPropert(key, getCurPropertyMaps(fullPath));
    if (row.kind != keyPropert::Code) {
        return false;
    }
    block.add("code_segment", block.value());
    block.setValue(std::string());
    modifiedKeyNode(block, fullPath, restPath, index, value, mode);
    // The text must be read back before the helper child is removed; a child left behind would
    // stay in the layer's Config.
    block.setValue(block.value("code_segment"));
    block.remove("code_segment");
    return true;
}

void BaseLayersProperty::handleLeafConfig(QString& key, QString& fullPath, Config snapshot, Config& conf, bool before)
{
    if (before) {
        ConfigValueWriter::takeElement(key, fullPath, snapshot, conf);
    } else {
        ConfigValueWriter::putElement(key, snapshot, conf);
    }
}

// Before the edit a flag becomes a child with the text "true" or "false", which can be overwritten
// like another value; afterwards "true" becomes a bare child and other text removes it.
void BaseLayersProperty::handleLeafNoValue(QString key, QString fullPath, Config& conf, bool before)
{
    const keyPropert row = UserDefineClass::getKeyPropert(key, getCurPropertyMaps(fullPath));
    if (row.kind != keyPropert::Flag) {
        return;
    }
    if (before) {
        ConfigValueWriter::flagToValue(key.toStdString(), conf);
    } else {
        ConfigValueWriter::valueToFlag(key.toStdString(), conf);
    }
}

void BaseLayersProperty::editKeyConf(Config& block, QString fullPath, QString key, const QVariant& value)
{
    const QString parentPath = OptionPath::parentPath(fullPath);
    PropertyMaps table = getCurPropertyMaps(fullPath);
    const QString driver = QString::fromStdString(block.value("driver"));
    // The same choice of table as in setKeyConf, so the edit finds the row its item was built
    // from.
    if (block.key() == "features") {
        table.clear();
        PublicPropertMaps::addFeaturesQPropertMaps(table, driver);
    } else if (!driver.isEmpty() && fullPath.count(QLatin1Char('+')) >= 2) {
        // "a+b" names a value of the topmost block, which needs no extra rows here; from "a+b+c"
        // on the block is nested and its driver's rows are added.
        addDriverQPropertMaps(table, driver, false);
    }
    const keyPropert row = getCurrentKeyPropert(fullPath, table);
    if (!block.hasChild(key.toStdString())) {
        block.add(Config(key.toStdString()));
    }
    // The number is cast to ConfigValueWriter::Conversion in editValuePropert, so it has to keep
    // in step with that enum.
    int conversion = 0;
    if (row.type == PropertyTypes::colourType()) {
        conversion = 2;
    } else if (row.type == QtVariantPropertyManager::enumTypeId()) {
        conversion = 1;
    }
    editValuePropert(parentPath, key, conversion, row.options, block, fullPath, value);
}

void BaseLayersProperty::editValuePropert(QString parentPath, QString key, int conversion, QStringList options,
                                          Config& block, QString fullPath, const QVariant& value)
{
    ConfigValueWriter::writeValue(parentPath, key, ConfigValueWriter::Conversion(conversion), options, block, fullPath,
                                  value);
}
