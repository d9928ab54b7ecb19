/*
 * Keeps the live extensions of the 3D map node matched to the extension blocks of the document,
 * and supplies the property tables for editing them. The link between both sides is position:
 * extensionList has one slot per known block in document order, with an empty slot where a block
 * has no live extension. Reading the document rebuilds the whole list, an edit replaces one slot,
 * and a deletion takes one out. The lod_blending block has a slot too, but its effect lives on the
 * terrain engine and is tracked apart.
 */
#include "ExtensionsProperty.h"

#include "OptionPath.h"
#include "PropertyRowWriter.h"
#include "PublicPropertMaps.h"
#include "SceneDock.h"

#include <iostream>
#include <osgEarth/TerrainEngineNode>

using osgEarth::Config;

// blockKeys decides which children of the document count as extension blocks, and so how the slots
// are numbered. terrainshader stands in both lists: as a multi-block key and, through the last
// append, as a known key.
ExtensionsProperty::ExtensionsProperty(QWidget* parent) : BaseLayersProperty(parent)
{
    parametersDialog = nullptr;
    multiBlockKeys << "terrainshader";
    blockKeys << "bumpmap"
              << "splat"
              << "lod_blending"
              << "detail"
              << "screen_space_layout"
              << "contour_map" << multiBlockKeys;
}

ExtensionsProperty::~ExtensionsProperty()
{
    if (parametersDialog) {
        parametersDialog->close();
        delete parametersDialog;
        parametersDialog = nullptr;
    }
}

osgEarth::Extension* ExtensionsProperty::extensionAt(int index) const
{
    return index >= 0 && index < extensionList.size() ? extensionList.at(index).get() : nullptr;
}

// The blocks are listed before the extensions are made from them.
void ExtensionsProperty::readAllLayer()
{
    listDocumentBlocks();
    addExtensionsToMapNode();
}

// Without a map node or terrain engine nothing is installed, and the observer stays as it was. The
// options come from the whole block.
void ExtensionsProperty::installLodBlending(const Config& block)
{
    osgEarth::TerrainEngineNode* engine = mapNode3d.valid() ? mapNode3d->getTerrainEngine() : nullptr;
    if (!engine) {
        return;
    }
    // This reference keeps the new effect alive until the engine holds it. The member is an
    // observer and would not.
    osg::ref_ptr<osgEarth::Util::LODBlending> effect =
        new osgEarth::Util::LODBlending(osgEarth::Util::LODBlendingOptions(osgEarth::ConfigOptions(block)));
    engine->addEffect(effect.get());
    lodBlendingEffect = effect.get();
}

// The observer is locked first because the engine may have dropped the effect already. It is
// cleared in any case, so that a later addExtensionsToMapNode sees no effect and installs one.
void ExtensionsProperty::removeLodBlending()
{
    osg::ref_ptr<osgEarth::Util::LODBlending> effect;
    osgEarth::TerrainEngineNode* engine = mapNode3d.valid() ? mapNode3d->getTerrainEngine() : nullptr;
    if (lodBlendingEffect.lock(effect) && engine) {
        engine->removeEffect(effect.get());
    }
    lodBlendingEffect = nullptr;
}

// Removes the extensions this panel put on the map node and makes new ones from the document.
// Without a map node the list is left alone.
void ExtensionsProperty::addExtensionsToMapNode()
{
    if (!mapNode3d.valid()) {
        return;
    }
    const osgEarth::ConfigSet children =
        documentBlocks([this](const std::string& key) { return blockKeys.contains(QString::fromStdString(key)); });
    // This has to happen before the list is cleared, since the list is how the panel finds its old
    // extensions. Entries that have died meanwhile fail to lock and are passed over.
    for (const osg::observer_ptr<osgEarth::Extension>& entry : extensionList) {
        osg::ref_ptr<osgEarth::Extension> extension;
        if (entry.lock(extension)) {
            mapNode3d->removeExtension(extension.get());
        }
    }
    extensionList.clear();
    for (const Config& block : children) {
        const QString key = QString::fromStdString(block.key());
        if (!blockKeys.contains(key)) {
            continue;
        }
        if (key == QLatin1String("lod_blending")) {
            // A live effect is kept here and not built again; updateMapExtensions is what renews
            // it after an edit.
            if (!lodBlendingEffect.valid()) {
                installLodBlending(block);
            }
            // The empty slot keeps the numbering. For the blocks bumpmap, lod_blending, detail the
            // slots are 0, an empty 1, and 2, so detail is found at 2 in both the document and the
            // list.
            extensionList.append(nullptr);
            continue;
        }
        osg::ref_ptr<osgEarth::Extension> extension = createExtension(block);
        if (extension.valid()) {
            mapNode3d->addExtension(extension.get());
        } else {
            std::cout << "Failed to load an extension for \"" << block.key() << "\"" << std::endl;
        }
        // Appended even when the extension could not be made, as an empty slot, so that the blocks
        // behind it keep their index.
        extensionList.append(extension.get());
    }
}

// Tries the block's key first and then key, underscore and driver: a splat block with the driver
// "abc" is tried as "splat" and then as "splat_abc". The result is a bare pointer that may be
// null; both callers put it into a ref_ptr at once, which then owns it.
osgEarth::Extension* ExtensionsProperty::createExtension(const Config& conf)
{
    // Only names the program registered make an extension; a document never
    // chooses a library to load.
    osgEarth::Extension* extension = osgEarth::Extension::create(conf.key(), osgEarth::ConfigOptions(conf));
    if (!extension) {
        extension = osgEarth::Extension::create(conf.key() + "_" + conf.value("driver"), osgEarth::ConfigOptions(conf));
    }
    return extension;
}

void ExtensionsProperty::setMapLayerPropert(Qt::MouseButton button)
{
    if (button == Qt::LeftButton) {
        setExtensions();
    }
}

// Unlike updateMapExtensions, which swaps one extension, this redraws the tree and remakes the
// whole list.
void ExtensionsProperty::updataAllLayer()
{
    showTreeAgain(category);
    addExtensionsToMapNode();
}

void ExtensionsProperty::setExtensions()
{
    showDocumentBlock(QStringLiteral("extensions-"));
}

void ExtensionsProperty::setExtensionsLayer(int index, Config conf)
{
    showBlockTree(index, conf);
}

// The seven names are those in blockKeys, and a new kind of block needs an entry in both. bumpmap
// and terrainshader use shared tables that are told the key to file their rows under; the other
// five are built below under a fixed block name.
PropertyMaps ExtensionsProperty::getPropertyMaps(QString, QString path)
{
    return documentBlockRows(
        QStringLiteral("extensions"), path,
        {{"bumpmap", [](const QString& key) { return PublicPropertMaps::initBumpMapOptionsPropertyMaps(key, true); }},
         {"splat", [](const QString&) { return initSplatPropertyMaps(); }},
         {"terrainshader",
          [](const QString& key) { return PublicPropertMaps::initTerrainShaderOptionsPropertyMaps(key, true); }},
         {"lod_blending", [](const QString&) { return initLodBlendingPropertyMaps(); }},
         {"detail", [](const QString&) { return initDetailOptionsPropertyMaps(); }},
         {"screen_space_layout", [](const QString&) { return initScreenSpaceLayoutOptionsPropertyMaps(); }},
         {"contour_map", [](const QString&) { return initContourMapOptionsPropertyMaps(); }}});
}

// The value is first written into doc and then passed on. updateMapExtensions comes last because
// it reads the document again and is not given doc.
void ExtensionsProperty::editLayer(QString path, int index, const QVariant& value)
{
    Config doc = getParentLayConfig(index);
    editKeyNode(doc, path, path, index, value);
    updataCurentLayer(doc, path, index);
    updateMapExtensions(index);
}

// Replaces the live extension of one block. Blocks are counted exactly as in
// addExtensionsToMapNode, so the count can be used as a slot number.
void ExtensionsProperty::updateMapExtensions(int index)
{
    const Config doc = documentConfig();
    int count = 0;
    for (const Config& block : doc.children()) {
        const QString key = QString::fromStdString(block.key());
        if (!blockKeys.contains(key)) {
            continue;
        }
        // Children with unknown keys do not count: among name, bumpmap, profile, detail the block
        // detail has number 1. The count also goes up for lod_blending, which has a slot of its
        // own.
        const int at = count++;
        if (key == QLatin1String("lod_blending")) {
            // The effect is renewed whichever block was edited, but only if it is live; this does
            // not install a missing one.
            if (lodBlendingEffect.valid()) {
                removeLodBlending();
                installLodBlending(block);
            }
            continue;
        }
        if (at != index || !mapNode3d.valid()) {
            continue;
        }
        osg::ref_ptr<osgEarth::Extension> extension = createExtension(block);
        osg::ref_ptr<osgEarth::Extension> old;
        // The new extension is made before the old one is touched, so a block that yields none
        // leaves the old one running. A slot whose extension has gone is not filled again here.
        if (!extension.valid() || at >= extensionList.size() || !extensionList.at(at).lock(old)) {
            continue;
        }
        mapNode3d->removeExtension(old.get());
        extensionList[at] = extension.get();
        mapNode3d->addExtension(extension.get());
    }
}

// Takes the live object away and then its slot. The name is looked up by index, so index must
// still refer to the block being deleted when this runs.
void ExtensionsProperty::removeOneExtension(int index)
{
    const QStringList names = getExtensionsNameList();
    // value() gives an empty string for an index outside the list, which leads to the other
    // branch, where the range is tested.
    if (names.value(index) == QLatin1String("lod_blending")) {
        removeLodBlending();
    } else {
        osg::ref_ptr<osgEarth::Extension> extension;
        if (index >= 0 && index < extensionList.size() && extensionList.at(index).lock(extension) &&
            mapNode3d.valid()) {
            mapNode3d->removeExtension(extension.get());
        }
    }
    // The slot goes even if it was empty, for the blocks behind move down as well: after slot 1 of
    // three is removed, the former slot 2 answers to index 1.
    if (index >= 0 && index < extensionList.size()) {
        extensionList.removeAt(index);
    }
}

void ExtensionsProperty::delExtension(int index)
{
    removeDocumentBlock(index, [this](int at) { removeOneExtension(at); });
}

// Deletion passes back and forth between this class and the base: the base calls delExtension for
// an index, which hands the block to removeDocumentBlock with removeOneExtension as the step for
// the live side.
void ExtensionsProperty::deleteNode()
{
    deleteDocumentBlocks([this](int index) { delExtension(index); });
}

// --- tables ---

PropertyMaps ExtensionsProperty::initContourMapOptionsPropertyMaps()
{
    PropertyMaps table;
    PropertyRowWriter(table, "contour_map")
        .number("opacity", "0", "1", "0.1", "6", "1.0")
        .boolean("grayscale", "false");
    return table;
}

PropertyMaps ExtensionsProperty::initDetailOptionsPropertyMaps()
{
    PropertyMaps table;
    PropertyRowWriter(table, "detail")
        .file("image", QStringList(), "/noise3.png")
        .integer("lod", "0", "-", "1", "23")
        .number("alpha", "0", "1", "0.1", "6", "0.5")
        .number("max_range", "0", "-", "1", "6", "6000.0")
        .number("attenuation", "0", "-", "1", "6", "2000.0");
    return table;
}

PropertyMaps ExtensionsProperty::initLodBlendingPropertyMaps()
{
    PropertyMaps table;
    PropertyRowWriter(table, "lod_blending")
        .number("delay", "-", "-", "1", "6", "0.0")
        .number("duration", "-", "-", "1", "6", "0.25")
        .number("vertical_scale", "-", "-", "1", "6", "1.0")
        .boolean("blend_imagery", "true")
        .boolean("blend_elevation", "true");
    return table;
}

PropertyMaps ExtensionsProperty::initScreenSpaceLayoutOptionsPropertyMaps()
{
    PropertyMaps table;
    PropertyRowWriter(table, "screen_space_layout")
        .number("min_animation_scale", "0", "-", "0.1", "6", "1.0")
        .number("min_animation_alpha", "0", "-", "0.1", "6", "1.0")
        .number("in_animation_time", "0", "-", "0.1", "6", "0.0")
        .number("out_animation_time", "0", "-", "0.1", "6", "0.0")
        .boolean("sort_by_priority", "true")
        .boolean("snap_to_pixel", "true")
        .integer("max_objects", "0", "-", "1", "1")
        .integer("render_order", "-", "-", "1", "0");
    return table;
}

// Describes a nested block from the outside in: splat holds coverage and zones, a zone holds
// boundaries, surface and land_cover, and land_cover leads through layers, layer, biomes and biome
// to billboard. Each to() names a block that an earlier row has declared, so rows cannot be moved
// freely.
PropertyMaps ExtensionsProperty::initSplatPropertyMaps()
{
    const QStringList any{"*"};
    const char* const floatMax = "3.402823466e+38";
    // The most negative float, not the smallest positive one. Together the two limits span the
    // whole range of a float, so the default boundaries shut nothing out.
    const char* const floatMin = "-3.402823466e+38";
    PropertyMaps table;
    PropertyRowWriter rows(table, "splat");
    rows.block("coverage", "default").element("zones", "default");
    rows.to("coverage").text("layer", "CLASSMAP").file("legend", any, "/splat/GLOBCOVER_legend.xml");
    // Many marks a block that can occur repeatedly. The same goes for layer, biome and billboard
    // below, which likewise have an empty default.
    rows.to("zones").block("zone", QString(), PropertyRowWriter::Many);
    rows.to("zone")
        .text("name", "default")
        .block("boundaries", "default")
        .block("surface", "default")
        .block("land_cover", "default");
    rows.to("boundaries")
        .number("xmin", "-", "-", "1", "6", floatMin)
        .number("ymin", "-", "-", "1", "6", floatMin)
        .number("zmin", "-", "-", "1", "6", floatMin)
        .number("xmax", "-", "-", "1", "6", floatMax)
        .number("ymax", "-", "-", "1", "6", floatMax)
        .number("zmax", "-", "-", "1", "6", floatMax);
    rows.to("surface").file("catalog", any, "/splat/splat_catalog.xml");
    rows.to("land_cover").file("library", any, "0").text("mask_layer", "default").element("layers", "default");
    rows.to("layers").block("layer", QString(), PropertyRowWriter::Many);
    rows.to("layer")
        .text("name", "default")
        .boolean("cast_shadows", "true")
        .number("max_distance", "-", "-", "1", "6", "6400")
        .number("density", "-", "-", "1", "6", "3.4")
        .number("fill", "-", "-", "1", "6", "0.45")
        .number("wind", "-", "-", "1", "6", "0")
        .number("brightness", "-", "-", "1", "6", "2.0")
        .number("contrast", "-", "-", "1", "6", "0.5")
        .element("biomes", "default");
    rows.to("biomes").element("biome", QString(), PropertyRowWriter::Many);
    rows.to("biome")
        .text("classes", "forest forest1 forest2 forest3 forest4")
        .textBlock("billboard", QString(), PropertyRowWriter::Many);
    rows.to("billboard")
        .file("url", any, "/splat/cypress.png")
        .number("width", "-", "-", "1", "6", "0")
        .number("height", "-", "-", "1", "6", "0");
    return table;
}
