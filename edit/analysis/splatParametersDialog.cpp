/*
 * Turns slider positions into shader uniforms by way of one table of 26 rows. Moving a slider
 * calls its own small slot, which passes a fixed row number to changed(); that scales the
 * position, shows the result on the row's label and hands it to setAllParameters(), which puts it
 * on both scene roots. The row number is the only link between the table, the slider and label
 * arrays and the slots, so all of them have to keep the same order.
 */
#include "splatParametersDialog.h"

#include "ui_splatParametersDialog.h"

#include <QLabel>
#include <QSlider>
#include <osg/StateSet>
#include <osg/Uniform>

// Each row holds the uniform's name, the divisor that turns a slider position into its value, and
// the position that Reset restores. The value after a reset is therefore reset / divisor: 1000 /
// 1000 = 1 for oe_landcover_density, but 7000 / 1 = 7000 for oe_landcover_maxDistance. Inserting
// or moving a row means changing both arrays in initSplatParameters() and the row numbers in the
// slots as well.
const splatParametersDialog::Parameter splatParametersDialog::parameters[26] = {
    {"oe_landcover_density", 1000.f, 1000},
    {"oe_landcover_fill", 1000.f, 1000},
    {"oe_landcover_brightness", 1000.f, 1000},
    {"oe_landcover_contrast", 1000.f, 0},
    {"oe_landcover_maxDistance", 1.f, 7000},
    {"oe_landcover_windFactor", 1000.f, 0},
    {"oe_splat_detailRange", 1.f, 100000},
    {"oe_splat_blending_range", 1.f, 200000},
    {"oe_splat_warp", 100000.f, 0},
    {"oe_splat_blur", 1000.f, 1000},
    {"oe_splat_scaleOffset", 1000.f, 0},
    {"oe_splat_useBilinear", 1000.f, 1000},
    {"oe_splat_freq", 1000.f, 1000},
    {"oe_splat_pers", 1000.f, 1000},
    {"oe_splat_lac", 1000.f, 1000},
    {"oe_splat_octaves", 1000.f, 1000},
    {"oe_splat_noiseScale", 1000.f, 1000},
    {"oe_splat_saturation", 1000.f, 1000},
    {"oe_splat_contrast", 1000.f, 1000},
    {"oe_splat_brightness", 1000.f, 1000},
    {"oe_splat_threshold", 1000.f, 0},
    {"oe_splat_minSlope", 10000.f, 0},
    {"oe_splat_snowMinElevation", 1.f, 8000},
    {"oe_splat_snowPatchiness", 1000.f, 1000},
    {"oe_bumpmap_intensity", 1000.f, 0},
    {"oe_bumpmap_scale", 1000.f, 1000}};

// Either root may be null; setAllParameters() skips it. The ref_ptr members keep the roots alive
// as long as the dialog.
splatParametersDialog::splatParametersDialog(osg::ref_ptr<osg::Group> root3d, osg::ref_ptr<osg::Group> root2d,
                                             QWidget* parent)
    : BaseDialog(parent), firstGroup(root3d), secondGroup(root2d), ui(new Ui::splatParametersDialog)
{
    // Environment variables belong to the whole process: they stay set after the dialog is gone,
    // and code that read them before this point does not notice the change.
    qputenv("OSGEARTH_SPLAT_EDIT", "1");
    qputenv("OSGEARTH_SPLAT_GPU_NOISE", "1");
    ui->setupUi(this);
    addTitleRow(tr("set splat parameters"), ui->verticalLayout_title, 10, 5);
    initSplatParameters();
}

// ui only holds pointers to the widgets, which Qt frees as children of the dialog. The uniforms
// already added stay in the roots' state sets.
splatParametersDialog::~splatParametersDialog()
{
    delete ui;
}

// Runs after setupUi(), because it needs the form's widgets. The start positions given by the form
// were set before these connections, so opening the dialog writes no uniform; a uniform is first
// written when its slider moves.
void splatParametersDialog::initSplatParameters()
{
    // Entry i has to be the slider of parameters[i]. Mind the similar names: contrastSlider is row
    // 3 (land cover), splatContrastSlider is row 18 (splat), and the brightness pair is rows 2 and
    // 19.
    QSlider* const s[26] = {ui->densitySlider,
                            ui->fillSlider,
                            ui->brightnessSlider,
                            ui->contrastSlider,
                            ui->maxDistanceSlider,
                            ui->windFactorSlider,
                            ui->detailRangeSlider,
                            ui->blendingRangeSlider,
                            ui->warpSlider,
                            ui->blurSlider,
                            ui->scaleOffsetSlider,
                            ui->useBilinearSlider,
                            ui->freqSlider,
                            ui->persSlider,
                            ui->lacSlider,
                            ui->octavesSlider,
                            ui->noiseScaleSlider,
                            ui->saturationSlider,
                            ui->splatContrastSlider,
                            ui->splatBrightnessSlider,
                            ui->thresholdSlider,
                            ui->minSlopeSlider,
                            ui->snowMinElevationSlider,
                            ui->snowPatchinessSlider,
                            ui->bumpmapIntensitySlider,
                            ui->bumpmapScaleSlider};
    // Same order as the sliders; a swapped entry would show one row's value beside another row's
    // slider.
    QLabel* const l[26] = {ui->densityLabel,
                           ui->fillLabel,
                           ui->brightnessLabel,
                           ui->contrastLabel,
                           ui->maxDistanceLabel,
                           ui->windFactorLabel,
                           ui->detailRangeLabel,
                           ui->blendingRangeLabel,
                           ui->warpLabel,
                           ui->blurLabel,
                           ui->scaleOffsetLabel,
                           ui->useBilinearLabel,
                           ui->freqLabel,
                           ui->persLabel,
                           ui->lacLabel,
                           ui->octavesLabel,
                           ui->noiseScaleLabel,
                           ui->saturationLabel,
                           ui->splatContrastLabel,
                           ui->splatBrightnessLabel,
                           ui->thresholdLabel,
                           ui->minSlopeLabel,
                           ui->snowMinElevationLabel,
                           ui->snowPatchinessLabel,
                           ui->bumpmapIntensityLabel,
                           ui->bumpmapScaleLabel};
    // The members outlive this call: the reset slot walks the sliders, and changed() picks its
    // label by row.
    for (int i = 0; i < 26; ++i) {
        sliders[i] = s[i];
        labels[i] = l[i];
    }
    connect(ui->densitySlider, &QSlider::valueChanged, this, &splatParametersDialog::setDensityChanged);
    connect(ui->fillSlider, &QSlider::valueChanged, this, &splatParametersDialog::setFillChanged);
    connect(ui->brightnessSlider, &QSlider::valueChanged, this, &splatParametersDialog::setBrightnessChanged);
    connect(ui->contrastSlider, &QSlider::valueChanged, this, &splatParametersDialog::setContrastChanged);
    connect(ui->maxDistanceSlider, &QSlider::valueChanged, this, &splatParametersDialog::setMaxDistanceChanged);
    connect(ui->windFactorSlider, &QSlider::valueChanged, this, &splatParametersDialog::setWindFactorChanged);
    connect(ui->detailRangeSlider, &QSlider::valueChanged, this, &splatParametersDialog::setDetailRangeChanged);
    connect(ui->blendingRangeSlider, &QSlider::valueChanged, this, &splatParametersDialog::setBlendingRangeChanged);
    connect(ui->warpSlider, &QSlider::valueChanged, this, &splatParametersDialog::setWarpChanged);
    connect(ui->blurSlider, &QSlider::valueChanged, this, &splatParametersDialog::setBlurChanged);
    connect(ui->scaleOffsetSlider, &QSlider::valueChanged, this, &splatParametersDialog::setScaleOffsetChanged);
    connect(ui->useBilinearSlider, &QSlider::valueChanged, this, &splatParametersDialog::setUseBilinearChanged);
    connect(ui->freqSlider, &QSlider::valueChanged, this, &splatParametersDialog::setFreqChanged);
    connect(ui->persSlider, &QSlider::valueChanged, this, &splatParametersDialog::setPersChanged);
    connect(ui->lacSlider, &QSlider::valueChanged, this, &splatParametersDialog::setLacChanged);
    connect(ui->octavesSlider, &QSlider::valueChanged, this, &splatParametersDialog::setOctavesChanged);
    connect(ui->noiseScaleSlider, &QSlider::valueChanged, this, &splatParametersDialog::setNoiseScaleChanged);
    connect(ui->saturationSlider, &QSlider::valueChanged, this, &splatParametersDialog::setSaturationChanged);
    connect(ui->splatContrastSlider, &QSlider::valueChanged, this, &splatParametersDialog::setSplatContrastChanged);
    connect(ui->splatBrightnessSlider, &QSlider::valueChanged, this, &splatParametersDialog::setSplatBrightnessChanged);
    connect(ui->thresholdSlider, &QSlider::valueChanged, this, &splatParametersDialog::setThresholdChanged);
    connect(ui->minSlopeSlider, &QSlider::valueChanged, this, &splatParametersDialog::setMinSlopeChanged);
    connect(ui->snowMinElevationSlider, &QSlider::valueChanged, this,
            &splatParametersDialog::setsNowMinElevationChanged);
    connect(ui->snowPatchinessSlider, &QSlider::valueChanged, this, &splatParametersDialog::setSnowPatchinessChanged);
    connect(ui->bumpmapIntensitySlider, &QSlider::valueChanged, this,
            &splatParametersDialog::setBumpmapIntensityChanged);
    connect(ui->bumpmapScaleSlider, &QSlider::valueChanged, this, &splatParametersDialog::setBumpmapScaleChanged);
}

// Divides in float, so fractions survive: position 250 in row 8 (divisor 100000) gives 0.0025, and
// position 500 in row 0 gives 0.5. The row is not checked, so callers must pass 0 to 25.
void splatParametersDialog::changed(int row, int position)
{
    const Parameter& p = parameters[row];
    const float value = p.divisor == 1.f ? float(position) : float(position) / p.divisor;
    // setNum() prints six significant digits, which hides float noise: 0.0025 appears as such, and
    // 200000 still appears in full.
    labels[row]->setNum(double(value));
    setAllParameters(p.uniform, value);
}

// Makes a new one-element uniform at each call and shares it between both roots. A state set keeps
// its uniforms by name, so the new one takes the place of the one from the previous slider move
// instead of piling up.
void splatParametersDialog::setAllParameters(std::string name, float value)
{
    osg::ref_ptr<osg::Uniform> uniform = new osg::Uniform(osg::Uniform::FLOAT, name, 1);
    uniform->set(value);
    for (osg::Group* group : {firstGroup.get(), secondGroup.get()}) {
        if (group) {
            // OVERRIDE lets the value at the root win over a uniform of the same name set further
            // down the graph, unless that one is protected.
            group->getOrCreateStateSet()->addUniform(uniform.get(), osg::StateAttribute::OVERRIDE);
        }
    }
}

// Moves the sliders rather than writing uniforms itself, so for each slider whose position changes
// the normal slot updates both label and uniform.
void splatParametersDialog::on_resetPushButton_clicked()
{
    for (int i = 0; i < 26; ++i) {
        sliders[i]->setValue(parameters[i].reset);
    }
}

// Nothing is left to apply here, as each value took effect while its slider moved.
void splatParametersDialog::on_OKPushButton_clicked()
{
    close();
}

// This slot and those below differ only in the row number, which has to match the slider connected
// to it in initSplatParameters().
void splatParametersDialog::setDensityChanged(int position)
{
    changed(0, position);
}

void splatParametersDialog::setFillChanged(int position)
{
    changed(1, position);
}

void splatParametersDialog::setBrightnessChanged(int position)
{
    changed(2, position);
}

void splatParametersDialog::setContrastChanged(int position)
{
    changed(3, position);
}

// Divisor 1: the position is the value itself, so 7000 is sent as 7000.
void splatParametersDialog::setMaxDistanceChanged(int position)
{
    changed(4, position);
}

void splatParametersDialog::setWindFactorChanged(int position)
{
    changed(5, position);
}

void splatParametersDialog::setDetailRangeChanged(int position)
{
    changed(6, position);
}

void splatParametersDialog::setBlendingRangeChanged(int position)
{
    changed(7, position);
}

// The finest step of the table: one slider position changes the value by 0.00001.
void splatParametersDialog::setWarpChanged(int position)
{
    changed(8, position);
}

void splatParametersDialog::setBlurChanged(int position)
{
    changed(9, position);
}

void splatParametersDialog::setScaleOffsetChanged(int position)
{
    changed(10, position);
}

void splatParametersDialog::setUseBilinearChanged(int position)
{
    changed(11, position);
}

void splatParametersDialog::setFreqChanged(int position)
{
    changed(12, position);
}

void splatParametersDialog::setPersChanged(int position)
{
    changed(13, position);
}

void splatParametersDialog::setLacChanged(int position)
{
    changed(14, position);
}

// The value goes out as a float without rounding, so position 1500 gives 1.5.
void splatParametersDialog::setOctavesChanged(int position)
{
    changed(15, position);
}

void splatParametersDialog::setNoiseScaleChanged(int position)
{
    changed(16, position);
}

void splatParametersDialog::setSaturationChanged(int position)
{
    changed(17, position);
}

// Row 18 is oe_splat_contrast; the land-cover contrast has its own slot with row 3.
void splatParametersDialog::setSplatContrastChanged(int position)
{
    changed(18, position);
}

void splatParametersDialog::setSplatBrightnessChanged(int position)
{
    changed(19, position);
}

void splatParametersDialog::setThresholdChanged(int position)
{
    changed(20, position);
}

// Divisor 10000, unlike the neighbouring rows: position 2500 gives 0.25.
void splatParametersDialog::setMinSlopeChanged(int position)
{
    changed(21, position);
}

// The odd capitals are part of the name that the header and the connect call use, so a rename has
// to cover all three places.
void splatParametersDialog::setsNowMinElevationChanged(int position)
{
    changed(22, position);
}

void splatParametersDialog::setSnowPatchinessChanged(int position)
{
    changed(23, position);
}

void splatParametersDialog::setBumpmapIntensityChanged(int position)
{
    changed(24, position);
}

// Last row of the table; a further parameter needs index 26 and larger arrays and loop bounds.
void splatParametersDialog::setBumpmapScaleChanged(int position)
{
    changed(25, position);
}
