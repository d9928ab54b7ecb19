#pragma once
// The colour filter editor: sets one filter of the "color_filters" chain of
// the top-most image layer of the chosen view (brightness and contrast,
// chroma key, CMYK, gamma, HSL, RGB or a GLSL function), whose name the
// dialog shows above its view choice. Every value goes
// through the image layer panel's property of its key (option path + layer
// index), whose edit road writes the layer's Config and rebuilds the layer in
// the maps its is2d3d names.
#include "BaseLayersProperty.h"

#include <QString>
#include <QVariant>
#include <vector>

class ImageLayersProperty;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSlider;
class QTextEdit;
class QVBoxLayout;

class ColorFiltersDlg : public BaseLayersProperty
{
    Q_OBJECT
public:
    ColorFiltersDlg(int filterCode, QString title, ImageLayersProperty* panel, QWidget* parent = nullptr);
    ~ColorFiltersDlg() override;

    // One numeric channel of a filter.
    struct Channel
    {
        int filter;       // filter code 0..5
        const char* name; // row text and the key in the stored block
        int minimum;
        int maximum;
        int start;
        double factor;
    };
    static const std::vector<Channel>& channels();
    // The filter key of a code ("brightness_contrast" ... "glsl").
    static QString filterKey(int code);
    // The option path a channel writes ("image+color_filters+gamma+rgb@").
    static QString channelPath(int channel);

    QSlider* slider(int channel) const { return sliders[channel]; }
    QLabel* label(int channel) const { return labels[channel]; }
    QLineEdit* nameEdit() const { return glslNameEdit; }
    QLineEdit* functionEdit() const { return glslFunctionEdit; }
    QComboBox* typeBox() const { return glslTypeBox; }
    QTextEdit* codeEdit() const { return glslCodeEdit; }
    QComboBox* viewBox() const { return is2d3dBox; }
    // The name of the layer the values go to ("no image layer" when none).
    QLabel* targetLabel() const { return targetName; }

    void initImage3d();
    void initImage2d();
    void resetVal2d3d(const osgEarth::Config& filters);
    // The options Config of the map's target layer; empty when none.
    osgEarth::Config getCurrentConfig(osg::ref_ptr<osgEarth::Map> map, const std::string& excluded);
    void setColorFiltersVal(const QVariant& value, QString path);
    void setColorFiltersVal(osg::ref_ptr<osgEarth::Map> map, const std::string& excluded, QString path,
                            const QVariant& value);

public slots:
    void onChannelMoved(int channel, int position);
    void onChannelLabel(int channel, int position);
    void setSliderVal();
    void on_editTextName();
    void on_editTextFunction();
    void on_comBoxTypeCurrentIndexChanged(const QString& text);
    void on_submit();
    void on_comBoxIs2d3dCurrentIndexChanged(int index);
    void on_reset();
    void on_ok();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void initVariable();
    void initColorFilter(int filterCode);
    QHBoxLayout* getHBoxLayout(int channel);
    QVBoxLayout* getVBoxLayout_glsl();
    // The index of the map's target layer: the top-most image layer not
    // limited to the other view; -1 when none.
    static int targetIndex(osgEarth::Map* map, const std::string& excluded);
    // Shows the name of the chosen view's target layer.
    void showTarget();

    std::vector<QSlider*> sliders;
    std::vector<QLabel*> labels;
    QLineEdit* glslNameEdit = nullptr;
    QLineEdit* glslFunctionEdit = nullptr;
    QComboBox* glslTypeBox = nullptr;
    QTextEdit* glslCodeEdit = nullptr;
    QComboBox* is2d3dBox = nullptr;
    QLabel* targetName = nullptr;
    ImageLayersProperty* imageLayersProperty = nullptr;
    int filterType = -1;
    bool loading = false;
};
