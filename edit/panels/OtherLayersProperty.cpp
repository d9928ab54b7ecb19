/*
 * Keeps the graticule blocks of the map document and their live layers in the 3D map in step.
 * Reading the document builds a layer for each block; an edit writes the document first and then
 * rebuilds the one layer from it, while a visibility switch sets the live layer first and then the
 * document. The methods share graticuleLayers, whose entry i belongs to block i in document order,
 * so whatever adds or removes a block must do the same to that list.
 */
#include "OtherLayersProperty.h"

#include "OptionPath.h"
#include "PropertyRowWriter.h"
#include "PublicPropertMaps.h"
#include "SceneDock.h"
#include "UserDefineClass.h"

#include <QTreeWidgetItem>
#include <osgEarth/VisibleLayer>

using osgEarth::Config;
using osgEarth::ConfigSet;

OtherLayersProperty::OtherLayersProperty(QWidget* parent) : BaseLayersProperty(parent)
{
    // These keys must match isGraticule: updateLayersVisible removes blocks by this list and puts
    // back those isGraticule finds. A key only here would lose its blocks, a key only there would
    // double them.
    blockKeys << "geodetic_graticule"
              << "utm_graticule"
              << "mgrs_graticule"
              << "gars_graticule";
}

bool OtherLayersProperty::isGraticule(const std::string& key)
{
    return key == "geodetic_graticule" || key == "utm_graticule" || key == "mgrs_graticule" || key == "gars_graticule";
}

ConfigSet OtherLayersProperty::graticules(const Config& doc)
{
    ConfigSet out;
    for (const Config& child : doc.children()) {
        if (isGraticule(child.key())) {
            out.push_back(child);
        }
    }
    return out;
}

osgEarth::Layer* OtherLayersProperty::graticuleLayer(int index) const
{
    return index >= 0 && index < graticuleLayers.size() ? graticuleLayers.at(index).get() : nullptr;
}

void OtherLayersProperty::addOtherLayersToMapNode()
{
    // The old layers leave the map before the list is cleared, as afterwards nothing here could
    // find them. lock() fails for a layer that is already destroyed, which is then skipped.
    for (const osg::observer_ptr<osgEarth::Layer>& entry : graticuleLayers) {
        osg::ref_ptr<osgEarth::Layer> layer;
        if (entry.lock(layer) && map3d.valid()) {
            map3d->removeLayer(layer.get());
        }
    }
    graticuleLayers.clear();
    for (const Config& block : documentBlocks(isGraticule)) {
        osg::ref_ptr<osgEarth::Layer> layer = osgEarth::Layer::create(osgEarth::ConfigOptions(block));
        if (layer.valid() && map3d.valid()) {
            map3d->addLayer(layer.get());
        }
        // Appended even when no layer could be made, to hold the block's place: if the second of
        // three blocks fails, index 2 still finds the third. Without a 3D map the entry turns null
        // as soon as the local reference goes.
        graticuleLayers.append(layer.get());
    }
}

void OtherLayersProperty::readAllLayer()
{
    listDocumentBlocks();
    addOtherLayersToMapNode();
}

void OtherLayersProperty::setMapLayerPropert(Qt::MouseButton button)
{
    if (button == Qt::LeftButton) {
        setOtherLayers();
    }
}

void OtherLayersProperty::setOtherLayers()
{
    showDocumentBlock(QStringLiteral("otherlayers-"));
}

void OtherLayersProperty::setOtherLayersLayer(int index, Config block)
{
    showBlockTree(index, block);
}

PropertyMaps OtherLayersProperty::getPropertyMaps(QString, QString path)
{
    return documentBlockRows(QStringLiteral("otherlayers"), path,
                             {{"utm_graticule", PublicPropertMaps::initUtmGraticuleOptionsPropertyMaps},
                              {"mgrs_graticule", PublicPropertMaps::initMgrsGraticuleOptionsPropertyMaps},
                              {"geodetic_graticule", PublicPropertMaps::initGeodeticGraticuleOptionsPropertyMaps},
                              {"gars_graticule", PublicPropertMaps::initGARSGraticuleOptionsPropertyMaps}});
}

void OtherLayersProperty::editLayer(QString path, int index, const QVariant& value)
{
    Config doc = getParentLayConfig(index);
    editKeyNode(doc, path, path, index, value);
    // The document must be written before the layer is rebuilt, because updateMapOtherLayers reads
    // the block back from the document and not from doc.
    updataCurentLayer(doc, path, index);
    updateMapOtherLayers(index);
}

void OtherLayersProperty::updateMapOtherLayers(int index)
{
    const ConfigSet blocks = graticules(documentConfig());
    if (index < 0 || index >= int(blocks.size()) || !map3d.valid()) {
        return;
    }
    osgEarth::Layer* old = graticuleLayer(index);
    // Without a live layer there is no place in the map to take over, so the edit stays in the
    // document alone.
    if (!old) {
        return;
    }
    osg::ref_ptr<osgEarth::Layer> layer =
        osgEarth::Layer::create(osgEarth::ConfigOptions(*std::next(blocks.begin(), index)));
    // If nothing can be built from the edited block, the old layer stays in the map and in the
    // list.
    if (!layer.valid()) {
        return;
    }
    // The rebuilt layer takes the old one's place in the map.
    replaceInPlace(map3d.get(), old, layer.get());
    graticuleLayers[index] = layer.get();
}

void OtherLayersProperty::updataAllLayer()
{
    showTreeAgain(category);
    addOtherLayersToMapNode();
}

void OtherLayersProperty::setVisibleLayer(QTreeWidgetItem* item, bool visible)
{
    if (!item) {
        return;
    }
    auto switchOne = [&](int index) {
        // The cast gives null for an empty entry as well as for a layer without a visibility
        // switch; in both cases the document is left unchanged too.
        if (auto* layer = dynamic_cast<osgEarth::VisibleLayer*>(graticuleLayer(index))) {
            layer->setVisible(visible);
            updateLayersVisible(index, visible);
        }
    };
    if (item->toolTip(0) == QLatin1String("otherlayers") && item->childCount() > 0) {
        for (int i = 0; i < graticuleLayers.size(); ++i) {
            switchOne(i);
        }
        return;
    }
    if (item->whatsThis(0) == QLatin1String("otherlayer") && item->childCount() == 0) {
        switchOne(item->statusTip(0).toInt());
    }
    // A group below the category owns no layer, so the call is passed on to its children, whose
    // status tips hold the indexes.
    if (item->parent() && item->parent()->toolTip(0) == QLatin1String("otherlayers") && item->childCount() > 0) {
        for (int i = 0; i < item->childCount(); ++i) {
            setVisibleLayer(item->child(i), visible);
        }
    }
}

void OtherLayersProperty::updateLayersVisible(int index, bool visible)
{
    Config doc = documentConfig();
    const ConfigSet blocks = graticules(doc);
    // Taking out all graticule blocks and adding them back moves them behind the document's other
    // children, but their order among themselves stays, so the indexes still fit graticuleLayers.
    for (const QString& key : blockKeys) {
        doc.remove(key.toStdString());
    }
    int count = 0;
    for (Config block : blocks) {
        // The counter runs over all graticule kinds together, as the index does: index 1 changes
        // the second block, whatever its key.
        if (count++ == index) {
            block.set("visible", visible ? "true" : "false");
        }
        doc.add(block);
    }
    setDocumentConfig(doc);
}

void OtherLayersProperty::delOtherLayer(int index)
{
    removeDocumentBlock(index, [this](int at) { removeOneOtherLayer(at); });
}

void OtherLayersProperty::removeOneOtherLayer(int index)
{
    if (index < 0 || index >= graticuleLayers.size()) {
        return;
    }
    osg::ref_ptr<osgEarth::Layer> layer;
    if (graticuleLayers.at(index).lock(layer) && map3d.valid()) {
        map3d->removeLayer(layer.get());
    }
    // Dropped even when the layer itself is already gone, so that later entries move down with
    // their blocks: after removing 0, the former entry 1 answers to 0.
    graticuleLayers.removeAt(index);
}

void OtherLayersProperty::deleteNode()
{
    deleteDocumentBlocks([this](int index) { delOtherLayer(index); });
}
