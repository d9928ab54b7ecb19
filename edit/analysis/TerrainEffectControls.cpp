/*
 * Builds the widget rows that the terrain effect panels have in common and takes an effect off the
 * terrain engine. The row builders hand the new widgets back through reference parameters, so that
 * the panel can connect and read them. They connect no signals themselves, so updating the value
 * label is left to the caller.
 */
#include "TerrainEffectControls.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>

void TerrainEffectControls::addSliderRow(QGroupBox* group, QVBoxLayout* groupLayout, const QString& caption,
                                         int maximum, const QString& sliderName, QSlider*& slider,
                                         const QString& labelName, QLabel*& label)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, group), 2);
    slider = new QSlider(Qt::Horizontal, group);
    slider->setObjectName(sliderName);
    // The range comes before the value, because QSlider clamps a value to its current range; a
    // maximum below 100 would lower the start position too.
    slider->setRange(0, maximum);
    slider->setSingleStep(10);
    slider->setPageStep(1);
    slider->setValue(100);
    row->addWidget(slider, 9);
    label = new QLabel("1.0", group);
    label->setObjectName(labelName);
    label->setMinimumWidth(40);
    row->addWidget(label, 1);
    groupLayout->addLayout(row);
}

void TerrainEffectControls::addButtonRow(QWidget* owner, QVBoxLayout* column, const QString& resetText,
                                         const QString& okText, QPushButton*& reset, QPushButton*& ok)
{
    auto* buttons = new QHBoxLayout;
    reset = new QPushButton(resetText, owner);
    reset->setObjectName("resetPushButton");
    // Keeps Enter in a dialog from triggering the reset; OK takes that part instead.
    reset->setAutoDefault(false);
    buttons->addWidget(reset);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ok = new QPushButton(okText, owner);
    ok->setObjectName("OKPushButton");
    ok->setAutoDefault(true);
    buttons->addWidget(ok);
    column->addLayout(buttons);
}

void TerrainEffectControls::detach(osgEarth::MapNode* node, osgEarth::TerrainEffect* effect)
{
    // Any of the three may be missing, for instance when the panel closes before an effect was
    // built.
    if (effect && node && node->getTerrainEngine()) {
        node->getTerrainEngine()->removeEffect(effect);
    }
}
