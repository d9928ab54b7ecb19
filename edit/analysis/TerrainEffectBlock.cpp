/*
 * Keeps a terrain effect's settings as one keyed block in the map node's document and converts
 * slider positions to and from text. Changes go through a copy of the whole document, which is
 * edited and then set back on the node. setValue combines read and replace.
 */
#include "TerrainEffectBlock.h"

#include <QByteArray>
#include <cmath>
#include <cstdlib>

using osgEarth::Config;

Config TerrainEffectBlock::read(const osgEarth::MapNode* node, const std::string& key)
{
    if (!node) {
        return Config();
    }
    // Only the block is copied, not the whole document with its annotations.
    const osgEarth::ConfigSet blocks = node->getDocumentBlocks([&key](const std::string& k) { return k == key; });
    return blocks.empty() ? Config() : blocks.front();
}

bool TerrainEffectBlock::isOn(const Config& block)
{
    if (block.empty()) {
        return false;
    }
    return !block.hasChild("enabled") || block.value("enabled") == "true";
}

void TerrainEffectBlock::replace(osgEarth::MapNode* node, const Config& block)
{
    if (!node) {
        return;
    }
    Config doc = node->getDocumentConfig();
    doc.remove(block.key());
    doc.add(block);
    node->setDocumentConfig(doc);
}

void TerrainEffectBlock::remove(osgEarth::MapNode* node, const std::string& key)
{
    if (!node) {
        return;
    }
    Config doc = node->getDocumentConfig();
    doc.remove(key);
    node->setDocumentConfig(doc);
}

Config TerrainEffectBlock::setValue(osgEarth::MapNode* node, const std::string& key, const std::string& name,
                                    const std::string& value)
{
    Config block = read(node, key);
    // When the document has no such block, read returns one without a key, and replace relies on
    // the key to remove and add.
    block.key() = key;
    block.update(name, value);
    replace(node, block);
    return block;
}

QString TerrainEffectBlock::labelText(int v)
{
    return QString::number(v / 100.0, 'g', 6);
}

QString TerrainEffectBlock::storedText(int v)
{
    // Position 127 is stored as "1.3", which reads back as 130; 10000 becomes "1e+02", which
    // sliderPosition also understands.
    return QString::number(v / 100.0, 'g', 2);
}

int TerrainEffectBlock::sliderPosition(const std::string& text)
{
    bool ok = false;
    const double value = QByteArray::fromStdString(text).trimmed().toDouble(&ok);
    // The texts "inf" and "nan" parse as numbers, so they need the second test.
    if (!ok || !std::isfinite(value)) {
        return 0;
    }
    // 0.29 * 100 is slightly below 29 in binary, so a plain cast would give 28.
    return static_cast<int>(std::lround(value * 100.0));
}
