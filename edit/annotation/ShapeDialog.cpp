#include "ShapeDialog.h"

#include "AnnotationProperty.h"
#include "PluginData.h"
#include "SceneWidget.h"
#include "ZRStringUtil.h"

#include <QLabel>
#include <QVBoxLayout>

ShapeDialog::ShapeDialog(QString title, osgApp* record, SceneWidget* dock, QWidget* parent)
    : BaseLayersProperty(dock, parent)
{
    initProperty(5, record, dock);
    initTitle();
    titleLabel->setText(title);
    auto* layout = new QVBoxLayout;
    setVerticalLayout(layout, 1, 0, 0);
    setLayout(layout);
    setWindowTitle(title);
}

ShapeDialog::~ShapeDialog() = default;

void ShapeDialog::initHandler(bool handlerFlag, int handlerValue)
{
    view3d = PluginData::get<osgViewer::View>(PluginData::View3d);
    view2d = PluginData::get<osgViewer::View>(PluginData::View2d);
    flag = handlerFlag;
    value = handlerValue;
    ZRStringUtil::setCurID(9);
    elementCount = 0;
    if (mapNode3d.valid()) {
        elementCount = int(AnnotationProperty::annotationElements(mapNode3d->getDocumentConfig()).size());
    }
}

void ShapeDialog::setShapesIndex(QString key)
{
    currentShapeKey = key;
}

void ShapeDialog::setPlaceImageUrl(QString path)
{
    placeImagePath = path;
}

void ShapeDialog::removeHandler()
{
    currentShapeKey.clear();
}
