#pragma once
// The drawing dialog for annotations and plotting symbols. Not shown by
// construction; the scene dock opens it for one shape type key and hands it
// the picture of the next place mark.
#include "BaseLayersProperty.h"

#include <QString>

class ShapeDialog : public BaseLayersProperty
{
    Q_OBJECT
public:
    ShapeDialog(QString title, osgApp* app, SceneWidget* dock, QWidget* parent = nullptr);
    ~ShapeDialog() override;

    // Finds the 3D and 2D views in the plug-in data, keeps flag and value,
    // makes drawing the current tool (id 9) and takes the number of
    // annotation elements from the annotation panel.
    void initHandler(bool flag, int value);
    // Selects the shape type of the key; "place" selects a place mark.
    void setShapesIndex(QString shapeKey);
    // The picture of the next place mark.
    void setPlaceImageUrl(QString path);
    // Forgets the shape being drawn and the current shape type.
    void removeHandler();

    QString shapeKey() const { return currentShapeKey; }
    QString placeImageUrl() const { return placeImagePath; }
    bool handlerFlag() const { return flag; }
    int handlerValue() const { return value; }
    int annotationCount() const { return elementCount; }

private:
    osgViewer::View* view3d = nullptr;
    osgViewer::View* view2d = nullptr;
    QString currentShapeKey;
    QString placeImagePath;
    bool flag = false;
    int value = 0;
    int elementCount = 0;
};
