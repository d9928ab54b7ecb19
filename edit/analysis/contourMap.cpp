/*
 * Keeps three things in step: the panel's controls, the "contour_map" block in the map node's
 * document and the live effect. The document is the source: init() reads it into the controls, and
 * a user's change goes the other way, first into the block and then through rebuildEffect(). Slots
 * named on_... are connected by object name, the slider's two slots by hand. init() has to supply
 * the map node before the controls are used, since each handler works on that node.
 */
#include "contourMap.h"

#include "TerrainEffectBlock.h"
#include "TerrainEffectControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <osgEarth/TerrainEngineNode>
#include <osgEarthUtil/ContourMap>

namespace {
// Reads, writes, removal and rebuilding all use this key; with another one, maps already saved
// would lose their setting.
const char* const kBlock = "contour_map";
}

contourMap::contourMap(QString title, QWidget* parent) : BaseLayersProperty(parent)
{
    setObjectName("contourMap");
    resize(281, 152);
    setMaximumSize(3000, 1450);
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName("horizontalLayout_4");
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* column = new QVBoxLayout;
    column->setObjectName("verticalLayout_title");
    outer->addLayout(column);

    contourMapCheckGroup = new QGroupBox(tr("contourMap"), this);
    contourMapCheckGroup->setObjectName("contourMapCheckGroup");
    contourMapCheckGroup->setCheckable(true);
    contourMapCheckGroup->setChecked(true);
    contourMapCheckGroup->setFocusPolicy(Qt::NoFocus);
    auto* groupLayout = new QVBoxLayout(contourMapCheckGroup);
    grayscaleCheckBox = new QCheckBox(tr("grayscale"), contourMapCheckGroup);
    grayscaleCheckBox->setObjectName("grayscaleCheckBox");
    groupLayout->addWidget(grayscaleCheckBox);
    TerrainEffectControls::addSliderRow(contourMapCheckGroup, groupLayout, tr("opacity:"), 100, "opacitySlider",
                                        opacitySlider, "opacityLabel", opacityLabel);
    column->addWidget(contourMapCheckGroup);

    TerrainEffectControls::addButtonRow(this, column, tr("Reset"), tr("OK"), resetPushButton, OKPushButton);

    // Needs the children to exist with their object names set, so it stays after the widget code.
    // The setChecked(true) above ran before this connection and so wrote nothing to a document.
    QMetaObject::connectSlotsByName(this);
    addTitleRow(title, column, 10, 5);
    connect(opacitySlider, &QSlider::valueChanged, this, &contourMap::setOpacityChanged);
    connect(opacitySlider, &QSlider::valueChanged, this, &contourMap::setOpacityLabel);
}

// The effect is not detached here: contourEffect is a plain pointer that does not own, so the
// colouring outlives the panel.
contourMap::~contourMap() = default;

void contourMap::init(ImageLayersProperty*, QTreeWidgetItem*, osg::ref_ptr<osgEarth::MapNode> node)
{
    if (node != mapNode) {
        contourEffect = nullptr; // it belongs to the engine of the map node shown before
    }
    mapNode = node;
    const osgEarth::Config block = TerrainEffectBlock::read(mapNode.get(), kBlock);
    if (TerrainEffectBlock::isOn(block)) {
        {
            // Without the blocker, ticking the box would run the toggled slot and overwrite the
            // stored values with those still on the controls.
            QSignalBlocker quiet(contourMapCheckGroup);
            contourMapCheckGroup->setChecked(true);
        }
        rebuildEffect();
        {
            QSignalBlocker quiet(opacitySlider);
            opacitySlider->setValue(TerrainEffectBlock::sliderPosition(block.value("opacity", "1")));
        }
        // The blocked slider signal did not reach setOpacityLabel(), so the label is set by hand.
        opacityLabel->setText(TerrainEffectBlock::labelText(opacitySlider->value()));
        grayscaleCheckBox->setChecked(block.value("grayscale") == "true");
    } else {
        // If the box was ticked this runs the toggled slot, which finds no active block and leaves
        // the document alone.
        contourMapCheckGroup->setChecked(false);
        contourEffect = nullptr;
    }
}

void contourMap::rebuildEffect()
{
    contourEffect = TerrainEffectControls::rebuild(mapNode.get(), contourEffect, kBlock);
}

void contourMap::on_contourMapCheckGroup_toggled(bool on)
{
    if (on) {
        osgEarth::Config block = TerrainEffectBlock::read(mapNode.get(), kBlock);
        block.key() = kBlock;
        // The label keeps its text while the effect is off, so switching on again brings back the
        // last opacity.
        block.update("opacity", opacityLabel->text().toStdString());
        block.update("grayscale", grayscaleCheckBox->isChecked() ? "true" : "false");
        TerrainEffectBlock::replace(mapNode.get(), block);
        rebuildEffect();
        return;
    }
    if (TerrainEffectBlock::isOn(TerrainEffectBlock::read(mapNode.get(), kBlock))) {
        TerrainEffectControls::detach(mapNode.get(), contourEffect);
        TerrainEffectBlock::remove(mapNode.get(), kBlock);
    }
    contourEffect = nullptr;
}

void contourMap::setOpacityChanged(int v)
{
    TerrainEffectBlock::setValue(mapNode.get(), kBlock, "opacity", TerrainEffectBlock::storedText(v).toStdString());
    rebuildEffect();
}

void contourMap::setOpacityLabel(int v)
{
    opacityLabel->setText(TerrainEffectBlock::labelText(v));
}

void contourMap::on_grayscaleCheckBox_clicked(bool ticked)
{
    TerrainEffectBlock::setValue(mapNode.get(), kBlock, "grayscale", ticked ? "true" : "false");
    rebuildEffect();
}

void contourMap::on_resetPushButton_clicked()
{
    contourMapCheckGroup->setChecked(true);
    opacityLabel->setText("1");
    // setValue() emits nothing when the position is unchanged. From 40, it emits
    // valueChanged(100), and both slider slots run.
    if (opacitySlider->value() == 100) {
        setOpacityChanged(100); // stores "1" also when the slider stood there already
    } else {
        opacitySlider->setValue(100);
    }
    // setChecked() emits toggled but not clicked, so the slot is called directly to store "false"
    // and rebuild.
    grayscaleCheckBox->setChecked(false);
    on_grayscaleCheckBox_clicked(false);
}

void contourMap::on_OKPushButton_clicked()
{
    close();
}
