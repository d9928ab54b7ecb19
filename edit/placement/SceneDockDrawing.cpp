/*
 * Forwards drawing requests to whatever shape dialog the dock has at the moment of the call, and
 * annotation requests to the dock's annotation panel. The dialog is looked up anew on each
 * request, so replacing or closing it leaves no stale pointer here. When the dock, dialog or panel
 * is null, commands do nothing and queries return an empty, false or zero result. Annotation text
 * is the exception in its source: it is read from the map's document configuration, not from the
 * panel.
 */
#include "SceneDockDrawing.h"

#include "AnnotationProperty.h"
#include "SceneDock.h"
#include "ShapeDialog.h"
#include "osgApp.h"

#include <iterator>

SceneDockDrawing::SceneDockDrawing(SceneDock* dock) : dock(dock) {}

// Single point of access to the dialog: a null dock and a dock without a dialog both give null, so
// callers need one test.
ShapeDialog* SceneDockDrawing::shape() const
{
    return dock ? dock->getShapeDialog() : nullptr;
}

void SceneDockDrawing::addShapes(const QString& shapeKey, bool flag, int mode)
{
    if (dock) {
        dock->addShapes(shapeKey, flag, mode);
    }
}

bool SceneDockDrawing::hasShapeDialog() const
{
    return shape() != nullptr;
}

void SceneDockDrawing::closeShapeDialog()
{
    if (ShapeDialog* d = shape()) {
        d->close();
    }
}

QString SceneDockDrawing::getCurrentShapeName() const
{
    return shape() ? shape()->getCurrentShapeName() : QString();
}

void SceneDockDrawing::setCurrentShapeName(const QString& name)
{
    if (shape()) {
        shape()->setCurrentShapeName(name);
    }
}

void SceneDockDrawing::setIs2d3d(const QString& text)
{
    if (shape()) {
        shape()->setIs2d3d(text);
    }
}

void SceneDockDrawing::setWorkGroup(const QString& group)
{
    if (shape()) {
        shape()->setWorkGroup(group);
    }
}

bool SceneDockDrawing::isSaveShape() const
{
    return shape() && shape()->isSaveShape();
}

// False means either that there was no dialog or that the dialog's own save returned false;
// hasShapeDialog tells the two apart.
bool SceneDockDrawing::saveCurrentShape()
{
    return shape() && shape()->saveCurrentShape();
}

void SceneDockDrawing::deleteShape()
{
    if (shape()) {
        shape()->deleteShape();
    }
}

void SceneDockDrawing::removeHandler()
{
    if (shape()) {
        shape()->removeHandler();
    }
}

QStringList SceneDockDrawing::getBuildingStyle() const
{
    return shape() ? shape()->getBuildingStyle() : QStringList();
}

void SceneDockDrawing::setBuildingStyle(int index)
{
    if (shape()) {
        shape()->setBuildingStyle(index);
    }
}

QVariant SceneDockDrawing::getBuildingValue(const QString& shapeKey, const QString& styleKey) const
{
    return shape() ? shape()->getBuildingValue(shapeKey, styleKey) : QVariant();
}

void SceneDockDrawing::editBuildingModel(const QString& shapeKey, const QString& styleKey, const QVariant& value)
{
    if (shape()) {
        shape()->editBuildingModel(shapeKey, styleKey, value);
    }
}

void SceneDockDrawing::setDoubleLineWidth(double width)
{
    if (shape()) {
        shape()->setDoubleLineWidth(width);
    }
}

void SceneDockDrawing::setHeightShape(double height)
{
    if (shape()) {
        shape()->setHeightShape(height);
    }
}

void SceneDockDrawing::setClampToTerrain(bool clamp)
{
    if (shape()) {
        shape()->setClampToTerrain(clamp);
    }
}

int SceneDockDrawing::getAnnotationNumber() const
{
    AnnotationProperty* panel = dock ? dock->getAnnotationProperty() : nullptr;
    return panel ? panel->getAnnotationNumber() : 0;
}

void SceneDockDrawing::deleteAnnotation(int index)
{
    AnnotationProperty* panel = dock ? dock->getAnnotationProperty() : nullptr;
    // A negative index is dropped before the panel's selection is touched.
    if (panel && index >= 0) {
        // deleteNode takes no index, so the panel has to be pointed at the annotation first.
        panel->setLayIndex(index);
        panel->deleteNode();
    }
}

QString SceneDockDrawing::annotationText(int index) const
{
    if (!dock || !dock->getApp() || !dock->getApp()->_mapNode.valid() || index < 0) {
        return QString();
    }
    const osgEarth::ConfigSet elements =
        AnnotationProperty::annotationElements(dock->getApp()->_mapNode->getDocumentConfig());
    // Valid indexes run from 0 to size - 1: with three elements, 2 passes and 3 gives an empty
    // string. This must precede the advance below, which does no bounds check.
    if (index >= int(elements.size())) {
        return QString();
    }
    auto it = elements.begin();
    std::advance(it, index);
    return QString::fromStdString(it->toJSON());
}
