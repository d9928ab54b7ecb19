/*
 * Fills a ribbon group with flight commands and opens what stands behind them. Three commands come
 * back as signals of the window's command object, while the atmosphere choice and the mesh import
 * are called directly. Playback and imported models hang their nodes under the current map node,
 * so documentClosing has to run while that node is still the window's. The fly-through takes its
 * path from lineAnnotation, which reads the document configuration of the same map node.
 */
#include "FlightDialogsHost.h"

#include "AnnotationProperty.h"
#include "ChooseAtmosDlg.h"
#include "FlightDlg.h"
#include "FrameScheduler.h"
#include "HandleSolts.h"
#include "MainWindow.h"
#include "ReadFlightFileDlg.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "SceneWidget.h"
#include "SimModel.h"
#include "StartFgDialog.h"
#include "ZRManip.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QStatusBar>
#include <osg/MatrixTransform>
#include <osgEarth/MapNode>
#include <osgEarthFeatures/GeometryUtils>
#include <osgViewer/View>

FlightDialogsHost::FlightDialogsHost(MainWindow* window) : QObject(window), m_window(window)
{
    Qtitan::RibbonGroup* group = window->ribbonPage(tr("Flight"))->addGroup(tr("Flight dialogs"));
    // The atmosphere and the mesh import are the host's own; the frames
    // follow what they changed.
    const auto own = [this](void (FlightDialogsHost::*step)()) {
        // The step is captured by value because the parameter of own is gone by the time the
        // command runs. Frames are requested after the step returns, so for a modal dialog the
        // grace time starts when the dialog has closed.
        return [this, step] {
            (this->*step)();
            m_window->frameScheduler()->requestFrames();
        };
    };
    window->addRibbonCommands(
        group,
        {
            {"actionReadFlightFile", tr("Flight File Playback"), &HandleSolts::on_readFlightFile},
            {"actionPathFlight", tr("Fly Through"), &HandleSolts::on_pathFlight},
            {"actionStartFg", tr("Start Simulator"), &HandleSolts::on_startFg},
            {"actionAtmosphere", tr("Atmosphere..."), nullptr, own(&FlightDialogsHost::chooseAtmosphere)},
            {"actionImportMeshModel", tr("Import Mesh Model..."), nullptr, own(&FlightDialogsHost::chooseMeshModel)},
        });
    // The action can be found by name only after addRibbonCommands has run.
    if (QAction* atmosphere = group->findChild<QAction*>(QStringLiteral("actionAtmosphere"))) {
        atmosphere->setToolTip(atmosphereNote());
        atmosphere->setStatusTip(atmosphereNote());
    }
    // The host is the context object of these connections, so Qt drops them when the host is
    // destroyed.
    if (HandleSolts* commands = window->commands()) {
        connect(commands, &HandleSolts::readFlightFile, this, [this] { openFlightFile(); });
        connect(commands, &HandleSolts::pathFlight, this, [this] { openFlyThrough(); });
        connect(commands, &HandleSolts::addFg, this, [this] { openLauncher(); });
    }
}

// The window takes the dialogs and models out of its scene (documentClosing)
// while the scene still stands.
FlightDialogsHost::~FlightDialogsHost() = default;

void FlightDialogsHost::documentClosing()
{
    // Deleting a null pointer does nothing, so a dialog that was never opened needs no test. The
    // QPointer turns null by itself, and the next openFlightFile then builds a new dialog.
    delete m_flightFile.data();
    if (m_flyThrough) {
        // clearNode is a call on the living dialog, so it has to come before the deletion.
        m_flyThrough->clearNode();
        delete m_flyThrough.data();
    }
    osgApp* app = m_window->sceneRecord();
    // The nodes leave the map before m_meshes is cleared, because clearing drops the place
    // references needed to find them. Without a map node there is nothing to detach from, and the
    // models are still released.
    for (const auto& mesh : m_meshes) {
        if (app->_mapNode.valid()) {
            app->_mapNode->removeChild(mesh->place.get());
        }
    }
    m_meshes.clear();
    if (m_playbackGroup.valid() && app->_mapNode.valid()) {
        app->_mapNode->removeChild(m_playbackGroup.get());
    }
    // With the group forgotten, the next openFlightFile makes a fresh one under the new document's
    // map node instead of reusing one attached to the old map.
    m_playbackGroup = nullptr;
}

ReadFlightFileDlg* FlightDialogsHost::openFlightFile()
{
    osgApp* app = m_window->sceneRecord();
    if (!app->_mapNode.valid()) {
        m_window->statusBar()->showMessage(tr("Open a map first."), 5000);
        return nullptr;
    }
    // An existing dialog is only shown again. If it has been deleted while the document stayed
    // open, the new dialog gets the same group, so the map never collects a second one.
    if (!m_flightFile) {
        if (!m_playbackGroup.valid()) {
            m_playbackGroup = new osg::Group;
            app->_mapNode->addChild(m_playbackGroup.get());
        }
        m_flightFile = new ReadFlightFileDlg(m_playbackGroup.get(), m_window->view3d());
    }
    m_flightFile->show();
    return m_flightFile;
}

namespace {
// The vertices of an annotation element holding a line; empty otherwise.
std::vector<osg::Vec3d> linePoints(const osgEarth::Config& element)
{
    std::vector<osg::Vec3d> points;
    const std::string wkt = element.value("geometry");
    if (wkt.find("LINESTRING") == std::string::npos) {
        return points;
    }
    osg::ref_ptr<osgEarth::Symbology::Geometry> line = osgEarth::Features::GeometryUtils::geometryFromWKT(wkt);
    // Fewer than two vertices make no path. Such an element gives the same empty result as one
    // that is not a line, and callers test just for emptiness.
    if (line.valid() && line->size() >= 2) {
        points.assign(line->begin(), line->end());
    }
    return points;
}
} // namespace

std::vector<osg::Vec3d> FlightDialogsHost::lineAnnotation() const
{
    MainWindow* window = m_window;
    const osgApp* app = window->sceneRecord();
    if (!app->_mapNode.valid()) {
        return {};
    }
    // The annotations are read from the map node's configuration at each call, so lines added to
    // it since the last call are found.
    const osgEarth::Config annotations = app->_mapNode->getDocumentConfig().child("annotations");
    // The line the user selected in the annotation panel first, while the
    // open document still holds it.
    if (window->sceneWidget() && window->sceneWidget()->getAnnotationProperty()) {
        const osgEarth::Config& current = window->sceneWidget()->getAnnotationProperty()->getCurrentElement();
        const std::vector<osg::Vec3d> selected = linePoints(current);
        for (const osgEarth::Config& element : annotations.children()) {
            // The selected element is matched by its geometry text, not by identity. If the
            // document no longer holds that text, or the selection is not a line, the search goes
            // on to the first line below.
            if (!selected.empty() && element.value("geometry") == current.value("geometry")) {
                return selected;
            }
        }
    }
    for (const osgEarth::Config& element : annotations.children()) {
        const std::vector<osg::Vec3d> points = linePoints(element);
        if (!points.empty()) {
            return points;
        }
    }
    return {};
}

FlightDlg* FlightDialogsHost::openFlyThrough()
{
    osgApp* app = m_window->sceneRecord();
    // lineAnnotation tests the map node itself and returns nothing without one, so it can be
    // called ahead of the check.
    const std::vector<osg::Vec3d> points = lineAnnotation();
    if (!app->_mapNode.valid() || points.empty()) {
        m_window->statusBar()->showMessage(tr("Draw a line annotation first: the fly-through follows its points."),
                                           5000);
        return nullptr;
    }
    // The points are handed over at construction, so an open dialog is replaced rather than shown
    // again; the new one follows the line chosen now.
    if (m_flyThrough) {
        m_flyThrough->clearNode();
        delete m_flyThrough.data();
    }
    m_flyThrough = new FlightDlg(app->_root, points, m_window);
    // Changing window flags can hide a widget in Qt, so show() comes afterwards.
    m_flyThrough->setWindowFlags(m_flyThrough->windowFlags() | Qt::Window);
    m_flyThrough->show();
    return m_flyThrough;
}

StartFgDialog* FlightDialogsHost::openLauncher()
{
    auto* dialog = new StartFgDialog(m_window->documentPath(), m_window);
    // No member keeps this dialog: each call opens another, and the returned pointer is good only
    // until that dialog is closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowFlags(dialog->windowFlags() | Qt::Window);
    dialog->show();
    return dialog;
}

QString FlightDialogsHost::atmosphereNote()
{
    return tr("This globe draws its own sky and no ocean whichever mode is chosen: the choice is only kept.");
}

void FlightDialogsHost::chooseMeshModel()
{
    const QString path =
        QFileDialog::getOpenFileName(m_window, tr("Import Mesh Model"), QString(), tr("Mesh models (*)"));
    // The path is empty when the user cancels the file dialog.
    if (!path.isEmpty()) {
        importMeshModel(path);
    }
}

void FlightDialogsHost::chooseAtmosphere()
{
    ChooseAtmosDlg dialog(m_window);
    // Neither mode changes the picture: say so where the choice is made.
    auto* note = new QLabel(atmosphereNote(), &dialog);
    note->setObjectName(QStringLiteral("inertNote"));
    note->setWordWrap(true);
    note->setMaximumWidth(340);
    if (dialog.layout()) {
        dialog.layout()->addWidget(note);
    }
    // exec() blocks until the dialog closes. After a cancel m_atmosMode keeps its earlier value,
    // which is 0 until a first choice is accepted.
    if (dialog.exec() == QDialog::Accepted) {
        m_atmosMode = dialog.getAtmosMode();
        m_window->statusBar()->showMessage(
            tr("Atmosphere mode %1 kept; the globe draws its one sky whatever the mode.").arg(m_atmosMode), 8000);
    }
}

SimModel* FlightDialogsHost::importMeshModel(const QString& path)
{
    osgApp* app = m_window->sceneRecord();
    if (!app->_mapNode.valid()) {
        m_window->statusBar()->showMessage(tr("Open a map first."), 5000);
        return nullptr;
    }
    // At the 3D view's focal point, upright on the globe.
    osgEarth::GeoPoint focal(app->_mapNode->getMapSRS(), 0, 0, 0, osgEarth::ALTMODE_ABSOLUTE);
    // With another kind of manipulator, or a viewpoint without a focal point, the model lands at
    // longitude 0, latitude 0, height 0.
    if (auto* manip = dynamic_cast<ZRManip*>(m_window->view3d()->getCameraManipulator())) {
        const osgEarth::Viewpoint vp = manip->getViewpoint();
        if (vp.focalPoint().isSet()) {
            focal = vp.focalPoint().get();
        }
    }
    osg::Matrixd local;
    // The matrix puts the model's origin at the focal point with its axes along local east, north
    // and up.
    focal.createLocalToWorld(local);
    auto mesh = std::make_unique<Mesh>();
    osg::ref_ptr<osg::MatrixTransform> place = new osg::MatrixTransform(local);
    mesh->place = place;
    mesh->model = std::make_unique<SimModel>();
    const QFileInfo info(path);
    // create() takes folder and file name apart, the folder ending in a separator: on Windows
    // "C:/m/tank.obj" becomes "C:\m\" and "tank.obj". The two byte arrays are named variables so
    // that their data outlives the call.
    QByteArray folder = QDir::toNativeSeparators(info.absolutePath() + "/").toLocal8Bit();
    QByteArray file = info.fileName().toLocal8Bit();
    float box[6];
    mesh->model->create(folder.data(), file.data(), place, box, nullptr, 0);
    // Nothing has to be undone here: place is not in the map yet, and the mesh is freed on return.
    if (!mesh->model->loaded) {
        const QString why = QString::fromStdString(mesh->model->refusal);
        m_window->statusBar()->showMessage(why.isEmpty()
                                               ? tr("%1 is not a mesh model that can be read.").arg(path)
                                               : tr("%1 is not a mesh model that can be read: %2.").arg(path, why),
                                           8000);
        return nullptr;
    }
    // The model tells how many control values its meshes use.
    mesh->controls.assign(size_t(mesh->model->controlValueCount()), 0.0);
    mesh->model->setControlValues(mesh->controls.data(), int(mesh->controls.size()));
    mesh->model->render(box, 0);
    app->_mapNode->addChild(place.get());
    m_meshes.push_back(std::move(mesh));
    m_window->statusBar()->showMessage(tr("Mesh model %1 placed at the view's centre.").arg(info.fileName()), 5000);
    // The model stays owned by m_meshes, and the pointer is good until documentClosing clears the
    // list. Each Mesh is a separate heap object, so importing more models does not move it.
    return m_meshes.back()->model.get();
}
