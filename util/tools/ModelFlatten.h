#pragma once
// Flattens a model layer under a polygon drawn on it: the clicked points give
// the polygon and its mean height; the double click starts a FlattenProcess
// on a BackgroundTask behind a modal progress dialog that can cancel it.
#include "BackgroundTask.h"
#include "DrawSurfacePolygon.h"

#include <QPointer>
#include <QProgressDialog>

class FlattenProcess;
namespace osgEarth {
class ModelLayer;
}

class ModelFlatten : public DrawSurfacePolygon
{
    Q_OBJECT
public:
    ModelFlatten(osg::Group* tileGroup, osg::Group* drawParent, osgEarth::MapNode* mapNode,
                 osgEarth::ModelLayer* modelLayer);
    ~ModelFlatten() override;

    void onLeftButton() override;
    void onDoubleClick() override;
    void onRightButton() override;

    osg::Vec2Array* boundary() const { return _boundary.get(); }
    double avgHeight() const { return _avgHeight; }
    QProgressDialog* progressDialog() const { return _dialog; }
    BackgroundTask* workerTask() const { return _task; }

signals:
    void startProcess(osgEarth::ModelLayer* modelLayer, osg::Group* selectedNode, QStringList tempList,
                      osg::Vec2Array* boundary, double avgHeight);

public slots:
    void cancel();

private:
    // Ends the tool: off the view, the draw root out of the scene, id 0.
    void finish();

    osg::ref_ptr<osg::Vec2Array> _boundary;
    double _avgHeight = 0.0;
    osg::Group* _tileGroup;
    osgEarth::ModelLayer* _modelLayer;
    osg::ref_ptr<osgViewer::View> _flattenView;
    QPointer<QProgressDialog> _dialog;
    QPointer<BackgroundTask> _task;
};
