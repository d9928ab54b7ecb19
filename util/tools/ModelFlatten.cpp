/*
 * Collects a polygon from left clicks on the model and flattens the tiles under it in the
 * background. Each click adds a point and its height; the double click turns the sum into a mean,
 * wires up a task, a worker and a dialog, and emits startProcess to set the work going. When the
 * task reports finished, the results are applied to the scene and finish() takes the tool off its
 * view.
 */
#include "ModelFlatten.h"

#include "BackgroundTask.h"
#include "FlattenProcess.h"
#include "MeasureModelToolbar.h"
#include "PluginData.h"
#include "ZRStringUtil.h"

#include <QProgressDialog>
#include <QThread>

ModelFlatten::ModelFlatten(osg::Group* tileGroup, osg::Group* drawParent, osgEarth::MapNode* mapNode,
                           osgEarth::ModelLayer* modelLayer)
    : DrawSurfacePolygon(drawParent, mapNode), _tileGroup(tileGroup), _modelLayer(modelLayer)
{
    setNameKind("Model Flatten", "Edit");
    // A queued connection can only carry argument types known to the meta-object system; these are
    // the pointer types startProcess passes.
    qRegisterMetaType<osgEarth::ModelLayer*>("osgEarth::ModelLayer*");
    qRegisterMetaType<osg::Group*>("osg::Group*");
    qRegisterMetaType<osg::Vec2Array*>("osg::Vec2Array*");
    _flattenView = PluginData::get<osgViewer::View>(PluginData::View3d);
    if (_flattenView.valid()) {
        _flattenView->addEventHandler(this);
    }
    ZRStringUtil::setCurID(1);
}

ModelFlatten::~ModelFlatten() = default;

void ModelFlatten::cancel()
{
    // Raises a flag and returns at once. The clean-up still comes from the task's finished signal,
    // as after a full run.
    FlattenProcess::cancelFlag = true;
}

void ModelFlatten::onLeftButton()
{
    // Without tiles there is nothing to flatten, so the first click already ends the tool.
    if (!_isDrawing && !_tileGroup) {
        onRightButton();
        return;
    }
    if (!_isDrawing) {
        _boundary = new osg::Vec2Array;
        _avgHeight = 0.0;
    }
    // Holds the sum of heights while drawing and the mean after the double click: heights 10, 12
    // and 14 add up to 36, and 36 / 3 gives 12.
    _avgHeight += _currentLocalPos.z();
    _boundary->push_back(osg::Vec2(static_cast<float>(_currentLocalPos.x()), static_cast<float>(_currentLocalPos.y())));
    DrawSurfacePolygon::onLeftButton();
}

void ModelFlatten::onRightButton()
{
    // During a run the tool stays on its view, because the task's finished handler calls finish()
    // itself.
    DrawSurfacePolygon::onRightButton();
    // Nothing else would take the tool off its view.
    if (!_task) {
        finish();
    }
}

void ModelFlatten::finish()
{
    // The view's handler list may hold the last reference, so without this one removeEventHandler
    // could delete the tool in the middle of the method.
    osg::ref_ptr<ModelFlatten> keep = this;
    if (_flattenView.valid()) {
        osg::ref_ptr<osgViewer::View> view = _flattenView;
        _flattenView = nullptr;
        view->removeEventHandler(this);
    }
    MousePicker::removeNode();
    ZRStringUtil::setCurID(0);
}

void ModelFlatten::onDoubleClick()
{
    // Also stops a second run, since drawing has ended by then; the empty test keeps the division
    // below from dividing by zero.
    if (!_isDrawing || !_boundary.valid() || _boundary->empty()) {
        return;
    }
    _avgHeight /= static_cast<double>(_boundary->size());

    auto* dialog =
        new QProgressDialog(ZRStringUtil::getBarTranslate("Processing..."), ZRStringUtil::getMainTranslate("Cancel"), 0,
                            _tileGroup ? static_cast<int>(_tileGroup->getNumChildren()) : 0, nullptr);
    dialog->setWindowTitle(ZRStringUtil::getBarTranslate("Flatten Model"));
    dialog->setWindowFlags((dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::CustomizeWindowHint |
                           Qt::WindowStaysOnTopHint);
    dialog->setWindowModality(Qt::ApplicationModal);
    // Reaching the last tile must not close or reset the dialog, which stays until the task has
    // finished.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    _dialog = dialog;

    // The task, the worker and the dialog go once the run has ended.
    auto* task = new BackgroundTask;
    auto* worker = new FlattenProcess;
    _task = task;

    // The walk runs on the task's worker; the scene changes on this thread
    // when the task has finished (also after a cancel, which leaves no results).
    connect(this, &ModelFlatten::startProcess, task,
            [task, worker](osgEarth::ModelLayer* layer, osg::Group* node, QStringList list, osg::Vec2Array* boundary,
                           double height) {
                task->start(
                    [=](osgEarth::ProgressCallback&) { worker->doFlatten(layer, node, list, boundary, height); });
            });
    connect(dialog, &QProgressDialog::canceled, this, &ModelFlatten::cancel);
    // deleteLater waits for the event loop, so the worker still exists when the finished handler
    // connected further down reads its results.
    connect(task, &BackgroundTask::finished, worker, &QObject::deleteLater);
    connect(task, &BackgroundTask::finished, task, &QObject::deleteLater);
    connect(task, &BackgroundTask::finished, dialog, &QObject::deleteLater);
    // The lambda runs in the thread that emits, so it leaves the dialog alone and passes the
    // update to the task.
    connect(
        worker, &FlattenProcess::updateProgress, dialog,
        [task, dialog](int index) { task->report([dialog, index] { dialog->setValue(index); }); },
        Qt::DirectConnection);
    // This reference keeps the tile group alive until the results have been applied.
    osg::ref_ptr<osg::Group> tiles = _tileGroup;
    osgEarth::ModelLayer* layer = _modelLayer;
    connect(task, &BackgroundTask::finished, this, [this, worker, tiles, layer]() {
        // GUI thread, outside the traversals: the scene changes here.
        worker->applyToScene(layer, tiles.get());
        finish();
    });

    // End drawing and clear the outline; the fill is not drawn.
    DrawSurfacePolygon::onRightButton();

    // Emitted after all connections are made, so that neither progress nor the end of the run can
    // be missed.
    emit startProcess(_modelLayer, _tileGroup, QStringList(), _boundary.get(), _avgHeight);
    dialog->show();
}
