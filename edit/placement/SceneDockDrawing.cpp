#include "SceneDockDrawing.h"

#include "AnnotationProperty.h"
#include "SceneWidget.h"
#include "ShapeDialog.h"
#include "osgApp.h"

#include <iterator>
#include <utility>

namespace {

// call_<member>(0, object, args...) calls object->member(args...) where the
// class has that member, else gives Ret's empty value.
#define PLACEMENT_OPTIONAL_MEMBER(member, Ret)                                                                         \
    template <class T, class... A>                                                                                     \
    auto call_##member(int, T* t, A&&... a)->decltype(Ret(t->member(std::forward<A>(a)...)))                           \
    {                                                                                                                  \
        return Ret(t->member(std::forward<A>(a)...));                                                                  \
    }                                                                                                                  \
    template <class T, class... A>                                                                                     \
    Ret call_##member(long, T*, A&&...)                                                                                \
    {                                                                                                                  \
        return Ret();                                                                                                  \
    }

PLACEMENT_OPTIONAL_MEMBER(getCurrentShapeName, QString)
PLACEMENT_OPTIONAL_MEMBER(setCurrentShapeName, void)
PLACEMENT_OPTIONAL_MEMBER(setIs2d3d, void)
PLACEMENT_OPTIONAL_MEMBER(setWorkGroup, void)
PLACEMENT_OPTIONAL_MEMBER(isSaveShape, bool)
PLACEMENT_OPTIONAL_MEMBER(saveCurrentShape, bool)
PLACEMENT_OPTIONAL_MEMBER(deleteShape, void)
PLACEMENT_OPTIONAL_MEMBER(getBuildingStyle, QStringList)
PLACEMENT_OPTIONAL_MEMBER(setBuildingStyle, void)
PLACEMENT_OPTIONAL_MEMBER(getBuildingValue, QVariant)
PLACEMENT_OPTIONAL_MEMBER(editBuildingModel, void)
PLACEMENT_OPTIONAL_MEMBER(setDoubleLineWidth, void)
PLACEMENT_OPTIONAL_MEMBER(setHeightShape, void)
PLACEMENT_OPTIONAL_MEMBER(setClampToTerrain, void)
PLACEMENT_OPTIONAL_MEMBER(getAnnotationNumber, int)

#undef PLACEMENT_OPTIONAL_MEMBER

} // namespace

SceneDockDrawing::SceneDockDrawing(SceneWidget* dock) : dock(dock) {}

ShapeDialog* SceneDockDrawing::shape() const
{
    return dock ? dock->shapeDialog : nullptr;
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
    return shape() ? call_getCurrentShapeName(0, shape()) : QString();
}

void SceneDockDrawing::setCurrentShapeName(const QString& name)
{
    if (shape()) {
        call_setCurrentShapeName(0, shape(), name);
    }
}

void SceneDockDrawing::setIs2d3d(const QString& text)
{
    if (shape()) {
        call_setIs2d3d(0, shape(), text);
    }
}

void SceneDockDrawing::setWorkGroup(const QString& group)
{
    if (shape()) {
        call_setWorkGroup(0, shape(), group);
    }
}

bool SceneDockDrawing::isSaveShape() const
{
    return shape() && call_isSaveShape(0, shape());
}

bool SceneDockDrawing::saveCurrentShape()
{
    return shape() && call_saveCurrentShape(0, shape());
}

void SceneDockDrawing::deleteShape()
{
    if (shape()) {
        call_deleteShape(0, shape());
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
    return shape() ? call_getBuildingStyle(0, shape()) : QStringList();
}

void SceneDockDrawing::setBuildingStyle(int index)
{
    if (shape()) {
        call_setBuildingStyle(0, shape(), index);
    }
}

QVariant SceneDockDrawing::getBuildingValue(const QString& shapeKey, const QString& styleKey) const
{
    return shape() ? call_getBuildingValue(0, shape(), shapeKey, styleKey) : QVariant();
}

void SceneDockDrawing::editBuildingModel(const QString& shapeKey, const QString& styleKey, const QVariant& value)
{
    if (shape()) {
        call_editBuildingModel(0, shape(), shapeKey, styleKey, value);
    }
}

void SceneDockDrawing::setDoubleLineWidth(double width)
{
    if (shape()) {
        call_setDoubleLineWidth(0, shape(), width);
    }
}

void SceneDockDrawing::setHeightShape(double height)
{
    if (shape()) {
        call_setHeightShape(0, shape(), height);
    }
}

void SceneDockDrawing::setClampToTerrain(bool clamp)
{
    if (shape()) {
        call_setClampToTerrain(0, shape(), clamp);
    }
}

int SceneDockDrawing::getAnnotationNumber() const
{
    AnnotationProperty* panel = dock ? dock->annotationProperty : nullptr;
    return panel ? call_getAnnotationNumber(0, panel) : 0;
}

void SceneDockDrawing::deleteAnnotation(int index)
{
    AnnotationProperty* panel = dock ? dock->annotationProperty : nullptr;
    if (panel && index >= 0) {
        panel->setLayIndex(index);
        panel->deleteNode();
    }
}

QString SceneDockDrawing::annotationText(int index) const
{
    if (!dock || !dock->app || !dock->app->_mapNode.valid() || index < 0) {
        return QString();
    }
    const osgEarth::ConfigSet elements =
        AnnotationProperty::annotationElements(dock->app->_mapNode->getDocumentConfig());
    if (index >= int(elements.size())) {
        return QString();
    }
    auto it = elements.begin();
    std::advance(it, index);
    return QString::fromStdString(it->toJSON());
}
