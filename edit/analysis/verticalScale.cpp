/*
 * Ties a check box and a slider to the "vertical_scale" block of the map node's document and to
 * the live effect built from it. init() copies the document into the controls with their signals
 * blocked; afterwards a user's change is written to the block first and the effect is rebuilt from
 * there. Position 100 of the slider stands for factor 1, so its top of 2000 gives 20.
 */
#include "verticalScale.h"

#include "TerrainEffectBlock.h"
#include "TerrainEffectControls.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <osgEarth/TerrainEngineNode>
#include <osgEarthUtil/VerticalScale>

namespace {
// The document is searched by this key, so changing it would cut off the setting in maps already
// saved.
const char* const kBlock = "vertical_scale";
}

verticalScale::verticalScale(QString title, QWidget* parent) : BaseLayersProperty(parent)
{
    setObjectName("verticalScale");
    resize(307, 124);
    setMaximumSize(10000, 10000);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName("verticalLayout");
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* column = new QVBoxLayout;
    column->setObjectName("verticalLayout_title");
    outer->addLayout(column);

    verticalScaleCheckGroup = new QGroupBox(tr("verticalScale"), this);
    verticalScaleCheckGroup->setObjectName("verticalScaleCheckGroup");
    verticalScaleCheckGroup->setCheckable(true);
    verticalScaleCheckGroup->setChecked(true);
    auto* groupLayout = new QVBoxLayout(verticalScaleCheckGroup);
    TerrainEffectControls::addSliderRow(verticalScaleCheckGroup, groupLayout, tr("scale:"), 2000, "scaleSlider",
                                        scaleSlider, "scaleLabel", scaleLabel);
    column->addWidget(verticalScaleCheckGroup);

    TerrainEffectControls::addButtonRow(this, column, tr("Reset"), tr("OK"), resetPushButton, OKPushButton);
    // Connected by hand because this class has no on_OKPushButton_clicked slot for the name lookup
    // below to find.
    connect(OKPushButton, &QPushButton::clicked, this, &QWidget::close);

    QMetaObject::connectSlotsByName(this);
    addTitleRow(title, column, 10, 5);
    connect(scaleSlider, &QSlider::valueChanged, this, &verticalScale::setScaleChanged);
    connect(scaleSlider, &QSlider::valueChanged, this, &verticalScale::setScaleLabel);
}

verticalScale::~verticalScale() = default;

void verticalScale::init(osg::ref_ptr<osgEarth::MapNode> node)
{
    if (node != mapNode) {
        scaleEffect = nullptr; // it belongs to the engine of the map node shown before
    }
    mapNode = node;
    const osgEarth::Config block = TerrainEffectBlock::read(mapNode.get(), kBlock);
    if (TerrainEffectBlock::isOn(block)) {
        {
            // An unblocked tick would run the toggled slot, which would store the label's old text
            // before the document's scale has been read.
            QSignalBlocker quiet(verticalScaleCheckGroup);
            verticalScaleCheckGroup->setChecked(true);
        }
        rebuildEffect();
        {
            QSignalBlocker quiet(scaleSlider);
            scaleSlider->setValue(TerrainEffectBlock::sliderPosition(block.value("scale", "1")));
        }
        // Set by hand, since the blocked slider did not call setScaleLabel().
        scaleLabel->setText(TerrainEffectBlock::labelText(scaleSlider->value()));
    } else {
        verticalScaleCheckGroup->setChecked(false);
        scaleEffect = nullptr;
    }
}

void verticalScale::rebuildEffect()
{
    scaleEffect = TerrainEffectControls::rebuild(mapNode.get(), scaleEffect, kBlock);
}

void verticalScale::on_verticalScaleCheckGroup_toggled(bool on)
{
    if (on) {
        // Switching off leaves the label untouched, so its text still holds the last factor when
        // the box is ticked again.
        TerrainEffectBlock::setValue(mapNode.get(), kBlock, "scale", scaleLabel->text().toStdString());
        rebuildEffect();
        return;
    }
    // When init() unticks the box for a map without the block, this test keeps the document
    // unchanged.
    if (TerrainEffectBlock::isOn(TerrainEffectBlock::read(mapNode.get(), kBlock))) {
        TerrainEffectControls::detach(mapNode.get(), scaleEffect);
        TerrainEffectBlock::remove(mapNode.get(), kBlock);
    }
    scaleEffect = nullptr;
}

void verticalScale::setScaleChanged(int v)
{
    TerrainEffectBlock::setValue(mapNode.get(), kBlock, "scale", TerrainEffectBlock::storedText(v).toStdString());
    rebuildEffect();
}

void verticalScale::setScaleLabel(int v)
{
    scaleLabel->setText(TerrainEffectBlock::labelText(v));
}

void verticalScale::on_resetPushButton_clicked()
{
    verticalScaleCheckGroup->setChecked(true);
    scaleLabel->setText("1");
    // At 100 already, setValue(100) would emit nothing, so the slot is called directly to store
    // the factor and rebuild. From 250, the signal does both.
    if (scaleSlider->value() == 100) {
        setScaleChanged(100);
    } else {
        scaleSlider->setValue(100);
    }
}
