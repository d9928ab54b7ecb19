#pragma once
// What the terrain effect panels (contour map, vertical scale) share: the
// slider row of their group box, the Reset / OK button row, and putting a
// freshly built effect of the document's block in place of the one before on
// the 3D map node's terrain engine.
#include "TerrainEffectBlock.h"

#include <QString>
#include <osg/ref_ptr>
#include <osgEarth/Config>
#include <osgEarth/MapNode>
#include <osgEarth/TerrainEffect>
#include <osgEarth/TerrainEngineNode>
#include <string>

class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;
class QWidget;

class TerrainEffectControls
{
public:
    // Adds a row "caption slider value" to the group's layout: a horizontal
    // slider from 0 to maximum standing at 100 and a value label showing "1.0".
    static void addSliderRow(QGroupBox* group, QVBoxLayout* groupLayout, const QString& caption, int maximum,
                             const QString& sliderName, QSlider*& slider, const QString& labelName, QLabel*& label);
    // Adds the row "Reset ... OK" to the column.
    static void addButtonRow(QWidget* owner, QVBoxLayout* column, const QString& resetText, const QString& okText,
                             QPushButton*& reset, QPushButton*& ok);

    // Takes the current effect off the node's terrain engine and adds one
    // built from the document's block of that key; returns the new effect, or
    // the current one unchanged when the node has no terrain engine.
    template <class Effect>
    static Effect* rebuild(osgEarth::MapNode* node, Effect* current, const std::string& key)
    {
        if (!node || !node->getTerrainEngine()) {
            return current;
        }
        osgEarth::TerrainEngineNode* engine = node->getTerrainEngine();
        if (current) {
            engine->removeEffect(current);
        }
        osg::ref_ptr<Effect> effect = new Effect(osgEarth::ConfigOptions(TerrainEffectBlock::read(node, key)));
        engine->addEffect(effect.get());
        return effect.get();
    }

    // Takes the effect off the node's terrain engine, when both are there.
    static void detach(osgEarth::MapNode* node, osgEarth::TerrainEffect* effect);
};
