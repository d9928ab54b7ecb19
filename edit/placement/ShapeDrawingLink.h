#pragma once
// What the building editor and the animated path dialog need of the scene
// dock's drawing: a fresh hidden shape dialog for a shape type, the dialog's
// operations on the shape being drawn, and the annotation panel's count and
// deletion. Every shape operation does nothing while the dock has no shape
// dialog.
#include <QString>
#include <QStringList>
#include <QVariant>

class ShapeDrawingLink
{
public:
    virtual ~ShapeDrawingLink();

    // SceneWidget::addShapes: the dock's new current shape dialog.
    virtual void addShapes(const QString& shapeKey, bool flag, int mode) = 0;
    virtual bool hasShapeDialog() const = 0;
    // Closes the dock's current shape dialog, which ends its drawing.
    virtual void closeShapeDialog() = 0;

    virtual QString getCurrentShapeName() const = 0;
    virtual void setCurrentShapeName(const QString& name) = 0;
    virtual void setIs2d3d(const QString& text) = 0;
    virtual void setWorkGroup(const QString& group) = 0;
    virtual bool isSaveShape() const = 0;
    virtual bool saveCurrentShape() = 0;
    virtual void deleteShape() = 0;
    virtual void removeHandler() = 0;
    virtual QStringList getBuildingStyle() const = 0;
    virtual void setBuildingStyle(int index) = 0;
    virtual QVariant getBuildingValue(const QString& shapeKey, const QString& styleKey) const = 0;
    virtual void editBuildingModel(const QString& shapeKey, const QString& styleKey, const QVariant& value) = 0;
    virtual void setDoubleLineWidth(double width) = 0;
    virtual void setHeightShape(double height) = 0;
    virtual void setClampToTerrain(bool clamp) = 0;

    // The annotation panel.
    virtual int getAnnotationNumber() const = 0;
    // The whole text of the annotation at that index (empty when there is
    // none): what tells a saved annotation apart from the others.
    virtual QString annotationText(int index) const = 0;
    // Makes that annotation the panel's current one and deletes it.
    virtual void deleteAnnotation(int index) = 0;
};
