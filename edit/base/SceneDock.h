#pragma once
// What the layer panels, the annotation editor, the analyses and the
// placement tools ask of the scene dock: keeping the resource tree in step
// with the maps (items, category items, check states), the dock's shell (the
// status bar, the shape dialog, the attribute editor, the add commands of a
// category) and the few members they read. SceneWidget implements it; a
// panel holds a SceneDock, so it can be built and tested without the dock.
#include <QString>
#include <Qt>
#include <osgEarth/Config>

class AnnotationProperty;
class QMainWindow;
class QWidget;
class ShapeDialog;
class SimpleLayersProperty;
class osgApp;

namespace osg {
class Node;
}

class SceneDock
{
public:
    virtual ~SceneDock() = default;

    // --- tree items ---
    // Files a layer's item under its category and workgroup.
    virtual void addNode(QString name, int category, QString workgroup, int index) = 0;
    // Files an item as addNode does, checked or not as given: for a caller
    // that knows the item's state, the category's other items keep theirs.
    virtual void addCheckedNode(QString name, int category, QString workgroup, int index, bool checked)
    {
        (void)checked;
        addNode(name, category, workgroup, index);
    }
    // Deletes the item with that index (-1: the current item) of a category.
    virtual void delNode(int category, int index) = 0;
    // Deletes a category's item with everything under it.
    virtual void delLayerItem(int category) = 0;
    virtual void deleteItemImage() = 0;
    virtual void updataNode(int category) = 0;
    virtual void updataAllLayer(int category, Qt::MouseButton button) = 0;
    virtual void updataLayerName(QString name, int category, int annotationIndex) = 0;
    // Bracket a run of addNode calls (see SceneWidget).
    virtual void holdCheckStates() = 0;
    virtual void releaseCheckStates() = 0;
    virtual void setHiddenItem(int category) = 0;

    // --- category items, one init function per category ---
    virtual void initImageItem() = 0;
    virtual void initElevationItem() = 0;
    virtual void initFeatureModelItem() = 0;
    virtual void initFeatureSourceItem() = 0;
    virtual void initModelItem() = 0;
    virtual void initAnnotationItem() = 0;
    virtual void initOtherItem() = 0;
    virtual void initSimpleItem() = 0;
    virtual void initExtensionsItem() = 0;
    virtual void initMaskItem() = 0;
    virtual void initViewPointItem() = 0;

    // --- the add commands a category's "insert" menu entry runs ---
    virtual void on_addImage() = 0;
    virtual void on_addElevation() = 0;
    virtual void on_addVector() = 0;
    virtual void on_addFeatureModel() = 0;
    virtual void on_addFeatureSource() = 0;
    virtual void on_addSimpleModel() = 0;
    virtual void on_addViewPoint() = 0;
    virtual void on_addMask() = 0;

    // --- shell ---
    virtual void setStatusBar() = 0;
    // Opens the shape dialog for a shape kind (getShapeDialog afterwards).
    virtual void addShapes(QString shapeKey, bool flag, int value) = 0;
    virtual void openAttributeEditDlg(osgEarth::Config config, int index, osg::Node* node) = 0;

    // --- members read by the panels; each may be null ---
    virtual osgApp* getApp() const = 0;
    // The main window the dock is bound to; its status bar shows the panels'
    // short messages.
    virtual QMainWindow* getMainWindow() const = 0;
    // The dock's content widget, parent of the dialogs the panels open.
    virtual QWidget* getContentWidget() const = 0;
    virtual AnnotationProperty* getAnnotationProperty() const = 0;
    virtual ShapeDialog* getShapeDialog() const = 0;
    virtual SimpleLayersProperty* getSimpleProperty() const = 0;
};
