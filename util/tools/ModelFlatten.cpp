#include "ModelFlatten.h"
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
    FlattenProcess::cancelFlag = true;
}

void ModelFlatten::onLeftButton()
{
    if (!_isDrawing && !_tileGroup) {
        onRightButton();
        return;
    }
    if (!_isDrawing) {
        _boundary = new osg::Vec2Array;
        _avgHeight = 0.0;
    }
    _avgHeight += _currentLocalPos.z();
    _boundary->push_back(osg::Vec2(static_cast<float>(_currentLocalPos.x()), static_cast<float>(_currentLocalPos.y())));
    DrawSurfacePolygon::onLeftButton();
}

void ModelFlatten::onRightButton()
{
    DrawSurfacePolygon::onRightButton();
    // Nothing else would take the tool off its view.
    if (!_thread) {
        finish();
    }
}

void ModelFlatten::finish()
{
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
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    _dialog = dialog;

    auto* thread = new QThread;
    auto* worker = new FlattenProcess;
    worker->moveToThread(thread);
    _thread = thread;

    connect(this, &ModelFlatten::startProcess, worker, &FlattenProcess::doFlatten, Qt::QueuedConnection);
    connect(dialog, &QProgressDialog::canceled, this, &ModelFlatten::cancel);
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::finished, dialog, &QObject::deleteLater);
    connect(worker, &FlattenProcess::updateProgress, dialog, &QProgressDialog::setValue, Qt::QueuedConnection);
    osg::ref_ptr<osg::Group> tiles = _tileGroup;
    osgEarth::ModelLayer* layer = _modelLayer;
    connect(
        worker, &FlattenProcess::finished, this,
        [this, worker, thread, tiles, layer]() {
            // GUI thread, outside the traversals: the scene changes here.
            worker->applyToScene(layer, tiles.get());
            thread->quit();
            finish();
        },
        Qt::QueuedConnection);

    // End drawing and clear the outline; the fill is not drawn.
    DrawSurfacePolygon::onRightButton();

    thread->start(QThread::InheritPriority);
    emit startProcess(_modelLayer, _tileGroup, QStringList(), _boundary.get(), _avgHeight);
    dialog->show();
}
