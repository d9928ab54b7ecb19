#pragma once
// Live tuning of the terrain splatting and land-cover shaders: 26 sliders,
// each writing one float uniform of the shader's own name, with the override
// flag, into the state sets of the 3D and the 2D scene roots. Nothing is
// stored; closing only hides the dialog and the uniforms stay.
#include "BaseDialog.h"

#include <osg/Group>
#include <osg/ref_ptr>
#include <string>

namespace Ui {
class splatParametersDialog;
}
class QLabel;
class QSlider;

class splatParametersDialog : public BaseDialog
{
    Q_OBJECT
public:
    splatParametersDialog(osg::ref_ptr<osg::Group> root3d, osg::ref_ptr<osg::Group> root2d, QWidget* parent = nullptr);
    ~splatParametersDialog() override;

    struct Parameter
    {
        const char* uniform;
        float divisor;
        int reset;
    };
    // The rows in form order (the first six in "splat", the rest in "splat edit").
    static const Parameter parameters[26];

    Ui::splatParametersDialog* form() const { return ui; }

public slots:
    void on_resetPushButton_clicked();
    void on_OKPushButton_clicked();

private slots:
    void setDensityChanged(int position);
    void setFillChanged(int position);
    void setBrightnessChanged(int position);
    void setContrastChanged(int position);
    void setMaxDistanceChanged(int position);
    void setWindFactorChanged(int position);
    void setDetailRangeChanged(int position);
    void setBlendingRangeChanged(int position);
    void setWarpChanged(int position);
    void setBlurChanged(int position);
    void setScaleOffsetChanged(int position);
    void setUseBilinearChanged(int position);
    void setFreqChanged(int position);
    void setPersChanged(int position);
    void setLacChanged(int position);
    void setOctavesChanged(int position);
    void setNoiseScaleChanged(int position);
    void setSaturationChanged(int position);
    void setSplatContrastChanged(int position);
    void setSplatBrightnessChanged(int position);
    void setThresholdChanged(int position);
    void setMinSlopeChanged(int position);
    void setsNowMinElevationChanged(int position);
    void setSnowPatchinessChanged(int position);
    void setBumpmapIntensityChanged(int position);
    void setBumpmapScaleChanged(int position);

private:
    void initSplatParameters();
    void setAllParameters(std::string name, float value);
    // One row's change: the value on its label and in both roots.
    void changed(int row, int position);

    osg::ref_ptr<osg::Group> firstGroup;
    osg::ref_ptr<osg::Group> secondGroup;
    Ui::splatParametersDialog* ui;
    QSlider* sliders[26];
    QLabel* labels[26];
};
