/*
 * Implements the drawing interface on top of a scene dock, holding nothing but the dock pointer.
 * Shape state stays in the dialog and annotation state in the panel and map, so several of these
 * objects over one dock would see the same drawing.
 */
#pragma once
// The drawing link over the scene dock: its current shape dialog and its
// annotation panel.
#include "ShapeDrawingLink.h"

class SceneDock;
class ShapeDialog;

class SceneDockDrawing : public ShapeDrawingLink
{
public:
    explicit SceneDockDrawing(SceneDock* dock);

    void addShapes(const QString& shapeKey, bool flag, int mode) override;
    bool hasShapeDialog() const override;
    void closeShapeDialog() override;

    QString getCurrentShapeName() const override;
    void setCurrentShapeName(const QString& name) override;
    void setIs2d3d(const QString& text) override;
    void setWorkGroup(const QString& group) override;
    bool isSaveShape() const override;
    bool saveCurrentShape() override;
    void deleteShape() override;
    void removeHandler() override;
    QStringList getBuildingStyle() const override;
    void setBuildingStyle(int index) override;
    QVariant getBuildingValue(const QString& shapeKey, const QString& styleKey) const override;
    void editBuildingModel(const QString& shapeKey, const QString& styleKey, const QVariant& value) override;
    void setDoubleLineWidth(double width) override;
    void setHeightShape(double height) override;
    void setClampToTerrain(bool clamp) override;

    int getAnnotationNumber() const override;
    QString annotationText(int index) const override;
    void deleteAnnotation(int index) override;

private:
    // Null while there is no dock or no dialog; fetch it per call instead of storing it.
    ShapeDialog* shape() const;

    // Not owned. May be null, but otherwise has to stay alive for as long as calls are made.
    SceneDock* dock;
};
