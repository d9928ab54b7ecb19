/*
 * Lets a panel run without a real scene tree: requests to change the dock leave a line in one
 * shared list, in call order, and have no other effect. The getters leave no line; most hand back
 * public members, which a test fills in before the panel asks for them. The pointers start out
 * null and are not deleted here, while the window and the content widget live as long as the fake.
 */
#pragma once
// A scene dock that only records what a panel asks of it, one line per call
// ("addNode a 0 group 1"), with a main window of its own for the status bar.
#include "SceneDock.h"

#include <QMainWindow>
#include <QStringList>
#include <QWidget>

class FakeSceneDock : public SceneDock
{
public:
    // Grows with each recorded call and is not emptied here, so a test that wants the lines of one
    // step clears it first.
    QStringList calls;
    osgApp* app = nullptr;
    // Widgets held by value need a running QApplication before the fake is constructed.
    QMainWindow window;
    QWidget content;
    AnnotationProperty* annotationPanel = nullptr;
    ShapeDialog* shapeDialog = nullptr;

    void addNode(QString name, int category, QString workgroup, int index) override
    {
        // An empty workgroup keeps its place between two spaces: name a, category 0 and index 1
        // give "addNode a 0  1".
        record({"addNode", name, QString::number(category), workgroup, QString::number(index)});
    }
    void delNode(int category, int index) override
    {
        record({"delNode", QString::number(category), QString::number(index)});
    }
    void delLayerItem(int category) override { record({"delLayerItem", QString::number(category)}); }
    void deleteItemImage() override { record({"deleteItemImage"}); }
    void updataNode(int category) override { record({"updataNode", QString::number(category)}); }
    void updataAllLayer(int category, Qt::MouseButton button) override
    {
        // The button is written as its Qt number, so a left click on category 0 reads
        // "updataAllLayer 0 1" and a right click ends in 2.
        record({"updataAllLayer", QString::number(category), QString::number(int(button))});
    }
    void updataLayerName(QString name, int category, int annotationIndex) override
    {
        record({"updataLayerName", name, QString::number(category), QString::number(annotationIndex)});
    }
    void holdCheckStates() override { record({"holdCheckStates"}); }
    void releaseCheckStates() override { record({"releaseCheckStates"}); }
    void setHiddenItem(int category) override { record({"setHiddenItem", QString::number(category)}); }

    void initImageItem() override { record({"initImageItem"}); }
    void initElevationItem() override { record({"initElevationItem"}); }
    void initFeatureModelItem() override { record({"initFeatureModelItem"}); }
    void initFeatureSourceItem() override { record({"initFeatureSourceItem"}); }
    void initModelItem() override { record({"initModelItem"}); }
    void initAnnotationItem() override { record({"initAnnotationItem"}); }
    void initOtherItem() override { record({"initOtherItem"}); }
    void initSimpleItem() override { record({"initSimpleItem"}); }
    void initExtensionsItem() override { record({"initExtensionsItem"}); }
    void initMaskItem() override { record({"initMaskItem"}); }
    void initViewPointItem() override { record({"initViewPointItem"}); }

    void on_addImage() override { record({"on_addImage"}); }
    void on_addElevation() override { record({"on_addElevation"}); }
    void on_addVector() override { record({"on_addVector"}); }
    void on_addFeatureModel() override { record({"on_addFeatureModel"}); }
    void on_addFeatureSource() override { record({"on_addFeatureSource"}); }
    void on_addSimpleModel() override { record({"on_addSimpleModel"}); }
    void on_addViewPoint() override { record({"on_addViewPoint"}); }
    void on_addMask() override { record({"on_addMask"}); }

    void setStatusBar() override { record({"setStatusBar"}); }
    void addShapes(QString shapeKey, bool flag, int value) override
    {
        record({"addShapes", shapeKey, flag ? "true" : "false", QString::number(value)});
    }
    void openAttributeEditDlg(osgEarth::Config, int index, osg::Node*) override
    {
        // Just the index is written down; the Config and the node leave no trace in the line.
        record({"openAttributeEditDlg", QString::number(index)});
    }

    osgApp* getApp() const override { return app; }
    // Members are const inside a const method, while the interface wants plain pointers. The cast
    // is valid as long as the fake itself is not a const object.
    QMainWindow* getMainWindow() const override { return const_cast<QMainWindow*>(&window); }
    QWidget* getContentWidget() const override { return const_cast<QWidget*>(&content); }
    AnnotationProperty* getAnnotationProperty() const override { return annotationPanel; }
    ShapeDialog* getShapeDialog() const override { return shapeDialog; }
    // There is no member behind this one, so callers get null whatever the test sets up.
    SimpleLayersProperty* getSimpleProperty() const override { return nullptr; }

private:
    // Joins with single spaces and no quoting, so a name that holds a space reads like two words
    // in the expected line.
    void record(const QStringList& words) { calls << words.join(' '); }
};
