#pragma once
// The vertical scale panel: switches the multiplying of the terrain's heights
// on and off on the 3D globe and sets its factor from 0 to 20. The state lives
// in the block "vertical_scale" of the 3D map node's document, so it is saved
// with the map.
#include "BaseLayersProperty.h"

#include <osg/ref_ptr>
#include <osgEarth/MapNode>

class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

namespace osgEarth {
namespace Util {
class VerticalScale;
}
} // namespace osgEarth

class verticalScale : public BaseLayersProperty
{
    Q_OBJECT
public:
    verticalScale(QString title, QWidget* parent = nullptr);
    ~verticalScale() override;

    void init(osg::ref_ptr<osgEarth::MapNode> node);

    QGroupBox* checkGroup() const { return verticalScaleCheckGroup; }
    QSlider* slider() const { return scaleSlider; }
    QLabel* valueLabel() const { return scaleLabel; }
    osgEarth::Util::VerticalScale* effect() const { return scaleEffect; }

public slots:
    void on_verticalScaleCheckGroup_toggled(bool on);
    void on_resetPushButton_clicked();
    void setScaleChanged(int v);
    void setScaleLabel(int v);

private:
    void rebuildEffect();

    osg::ref_ptr<osgEarth::MapNode> mapNode;
    osgEarth::Util::VerticalScale* scaleEffect = nullptr;

    QGroupBox* verticalScaleCheckGroup = nullptr;
    QSlider* scaleSlider = nullptr;
    QLabel* scaleLabel = nullptr;
    QPushButton* resetPushButton = nullptr;
    QPushButton* OKPushButton = nullptr;
};
