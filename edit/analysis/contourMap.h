#pragma once
// The contour map panel: switches the terrain's colouring by height on and
// off on the 3D globe and sets its opacity and grayscale mode. The state lives
// in the block "contour_map" of the 3D map node's document, so it is saved
// with the map. The image layers keep the visibility the user gave them: the
// colouring lies over them (fully at opacity 1), so the tree, both views and
// the saved document always agree on which layers show.
#include "BaseLayersProperty.h"

#include <osg/ref_ptr>
#include <osgEarth/MapNode>

class ImageLayersProperty;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QTreeWidgetItem;

namespace osgEarth {
namespace Util {
class ContourMap;
}
} // namespace osgEarth

class contourMap : public BaseLayersProperty
{
    Q_OBJECT
public:
    contourMap(QString title, QWidget* parent = nullptr);
    ~contourMap() override;

    // Shows the document's state; the image panel and category item are taken
    // for the calling convention only: no layer is shown or hidden here.
    void init(ImageLayersProperty* panel, QTreeWidgetItem* imageCategoryItem, osg::ref_ptr<osgEarth::MapNode> node);

    // The controls, for the host's tests.
    QGroupBox* checkGroup() const { return contourMapCheckGroup; }
    QCheckBox* grayscaleBox() const { return grayscaleCheckBox; }
    QSlider* slider() const { return opacitySlider; }
    QLabel* valueLabel() const { return opacityLabel; }
    osgEarth::Util::ContourMap* effect() const { return contourEffect; }

public slots:
    void on_contourMapCheckGroup_toggled(bool on);
    void on_grayscaleCheckBox_clicked(bool ticked);
    void on_resetPushButton_clicked();
    void on_OKPushButton_clicked();
    void setOpacityChanged(int v);
    void setOpacityLabel(int v);

private:
    void rebuildEffect();

    osg::ref_ptr<osgEarth::MapNode> mapNode;
    osgEarth::Util::ContourMap* contourEffect = nullptr;

    QGroupBox* contourMapCheckGroup = nullptr;
    QCheckBox* grayscaleCheckBox = nullptr;
    QSlider* opacitySlider = nullptr;
    QLabel* opacityLabel = nullptr;
    QPushButton* resetPushButton = nullptr;
    QPushButton* OKPushButton = nullptr;
};
