#pragma once
// The document block of a terrain effect panel ("contour_map",
// "vertical_scale"): whether it reads as on, replacing and removing it in the
// 3D map node's document, and the number formats of the panels' sliders.
#include <QString>
#include <osgEarth/Config>
#include <osgEarth/MapNode>
#include <string>

class TerrainEffectBlock
{
public:
    // The document's block of that key; empty when there is none.
    static osgEarth::Config read(const osgEarth::MapNode* node, const std::string& key);
    // A block reads as on when it is not empty and has no "enabled" or an
    // "enabled" of exactly "true".
    static bool isOn(const osgEarth::Config& block);
    // Puts the block into the document in place of every block of its key.
    static void replace(osgEarth::MapNode* node, const osgEarth::Config& block);
    static void remove(osgEarth::MapNode* node, const std::string& key);
    // Sets one value of the document's block (made when absent), replacing
    // an earlier value, and returns the block as stored.
    static osgEarth::Config setValue(osgEarth::MapNode* node, const std::string& key, const std::string& name,
                                     const std::string& value);

    // Slider position v shown as v / 100 with up to 6 significant digits
    // (the label) or stored with 2 (the document): 1234 shows "12.34" and
    // stores "12". Always in C-locale notation.
    static QString labelText(int v);
    static QString storedText(int v);
    // The nearest slider position of a stored number (0.29 gives 29); a text
    // that is no number gives 0.
    static int sliderPosition(const std::string& text);
};
