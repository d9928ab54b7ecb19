/*
 * Turns ribbon commands into work on the scene dock, the layer panels and the scene graph. Layer
 * commands run a one-off modal dialog and wrap an accepted change in a map update, while the mask
 * and view point forms are made once and prepared again at each use. Online templates derive a
 * file path from the action that fired, imports start with a file chooser, and the drawing
 * commands differ only in a string key. The kept tools sit in QPointer members, which the
 * destructor empties in a fixed order while the view is still held.
 */
#include "HandleSolts.h"

#include "AddAnimationPathDlg.h"
#include "AddNodeDlg.h"
#include "AnimationDialog.h"
#include "CutFillAnalysis.h"
#include "ElevationLayersProperty.h"
#include "ExtensionsProperty.h"
#include "FeatureModelLayersProperty.h"
#include "FeatureSourceLayersProperty.h"
#include "FloodAnalysis.h"
#include "ImageLayersProperty.h"
#include "LosDialog.h"
#include "MaskLayersProperty.h"
#include "ModelLayersProperty.h"
#include "OtherLayersProperty.h"
#include "ParticleDialog.h"
#include "ScenarioCtrDlg.h"
#include "SceneWidget.h"
#include "ViewPointProperty.h"
#include "ZRStringUtil.h"
#include "colorramp.h"
#include "contourMap.h"
#include "osgApp.h"
#include "verticalScale.h"

#include <QAction>
#include <QFileDialog>
#include <QMainWindow>
#include <QStatusBar>
#include <QTreeWidgetItem>
#include <osgDB/Options>
#include <osgDB/ReadFile>
#include <osgEarth/Map>

// Only the view is reference-counted here. The application object, main window and scene widget
// are plain pointers that this object uses without owning. No Qt parent is passed on, so by itself
// no parent frees this object.
HandleSolts::HandleSolts(osgApp* app, osgViewer::View* view, SceneWidget* sceneWidget, QMainWindow* mainWindow)
    : QObject(nullptr), view(view), app(app), mainWindow(mainWindow), sceneWidget(sceneWidget)
{
}

HandleSolts::~HandleSolts()
{
    // This step runs the place-model dialog's OK handler before deleting the dialog, so it comes
    // while the view is still held and before any other tool is deleted here.
    releasePlacementTools();
    // The capture forms take their mouse handlers off the views first.
    for (QPointer<AddNodeDlg>* form : {&viewPointDlg, &maskDlg}) {
        // The pointer is already empty when the command never ran or when the dock's content
        // widget took the form down with it.
        if (*form) {
            (*form)->removeHandler();
            delete form->data();
        }
        *form = nullptr;
    }
    // Then the kept tools, in this order (the particle tool takes its click
    // handler off the 3D view itself).
    for (QWidget* tool : std::initializer_list<QWidget*>{contourMapDlg.data(), colorRampDlg.data(),
                                                         animationPathDlg.data(), particleDialog.data(),
                                                         verticalScaleDlg.data(), scenarioDlg.data(), floodDlg.data(),
                                                         cutFillDlg.data(), losDialog.data(), animationDialog.data()}) {
        // Deleting a null pointer does nothing, so tools that were not opened need no test. The
        // list holds raw pointers copied before the first delete, so no tool in it may free
        // another one in it.
        delete tool;
    }
    // The reference is dropped last because several of the tools deleted above were handed this
    // view.
    view = nullptr;
}

AddNodeDlg* HandleSolts::getMaskDlg() const
{
    return maskDlg.data();
}

AddNodeDlg* HandleSolts::getViewPointDlg() const
{
    return viewPointDlg.data();
}

QWidget* HandleSolts::contentWidget() const
{
    return sceneWidget->widget();
}

QPoint HandleSolts::placeAt(int x) const
{
    // The dialogs are placed in screen coordinates, so the dock-relative point has to be
    // converted. With the dock's top left corner at (100, 50), an x of 410 gives (510, 55).
    return sceneWidget->mapToGlobal(QPoint(x, 5));
}

int HandleSolts::categoryCount(int category) const
{
    QTreeWidgetItem* item = sceneWidget->getTypeItem(category);
    // Only direct children count, and a category without a tree item counts as empty, so the first
    // number proposed for it is 1.
    return item ? item->childCount() : 0;
}

int HandleSolts::simpleModelNumber() const
{
    QTreeWidgetItem* item = sceneWidget->getTypeItem(SceneSimpleModel);
    if (!item) {
        return 1;
    }
    const QMap<QString, QTreeWidgetItem*> groups = sceneWidget->getTypeQMap(SceneSimpleModel);
    // The groups are themselves children of the category item, so they are taken off first and
    // their own children added instead. With five children of which two are groups holding four
    // and one models, this gives 5 - 2 = 3, then 3 + 4 + 1 = 8, and the number returned is 9. A
    // null group adds nothing.
    int total = item->childCount() - groups.size();
    for (QTreeWidgetItem* group : groups) {
        total += group ? group->childCount() : 0;
    }
    return total + 1;
}

QString HandleSolts::kmlFileFilter()
{
    return QStringLiteral("kml and kmz files (*.kml *.kmz);;kml files (*.kml);;kmz files (*.kmz)");
}

QString HandleSolts::templatePath(const QString& prefix, const QString& whatsThis)
{
    // Each space becomes a folder level and the last part becomes the file name: prefix "image/"
    // with text "a b" gives "image/a/b.xml". Empty parts are kept, so two spaces in a row produce
    // a double slash, and an empty text still yields one part, giving "image/.xml".
    const QStringList parts = whatsThis.split(' ', Qt::KeepEmptyParts, Qt::CaseSensitive);
    QString path = prefix;
    for (int i = 0; i < parts.size(); ++i) {
        path += parts.at(i);
        path += i + 1 == parts.size() ? QStringLiteral(".xml") : QStringLiteral("/");
    }
    return path;
}

// The callable receives the accepted dialog and passes it the category's panel. It runs only after
// acceptance, so the panel is looked up then and not when the command starts.
template <class Add>
void HandleSolts::runAddDialog(int category, const char* title, int x, Add add)
{
    auto* dlg = new AddNodeDlg(categoryCount(category) + 1, category, tr(title), contentWidget());
    dlg->move(placeAt(x));
    if (dlg->exec() == 1) {
        // Between beginUpdate and endUpdate the map treats its changes as one batch. Both calls
        // must stay paired around the callable, and without a map the callable still runs.
        if (app->_map.valid()) {
            app->_map->beginUpdate();
        }
        add(dlg);
        if (app->_map.valid()) {
            app->_map->endUpdate();
        }
    }
    // The dialog must live until the callable has read its input. Deletion then waits for the
    // event loop, whether the dialog was accepted or cancelled.
    dlg->deleteLater();
}

void HandleSolts::on_addImage()
{
    runAddDialog(SceneImage, "add image", 410,
                 [this](AddNodeDlg* d) { d->addImageLayer(sceneWidget->getImageProperty()); });
}

void HandleSolts::on_addElevation()
{
    runAddDialog(SceneElevation, "add elevation", 450,
                 [this](AddNodeDlg* d) { d->addElevationLayer(sceneWidget->getElevationProperty()); });
}

void HandleSolts::on_addFeatureModel()
{
    runAddDialog(SceneFeatureModel, "add featuremodel", 490,
                 [this](AddNodeDlg* d) { d->addFeatureModelLayer(sceneWidget->getFeatureModelProperty()); });
}

void HandleSolts::on_addFeatureSource()
{
    runAddDialog(SceneFeatureSource, "add featuresource", 490,
                 [this](AddNodeDlg* d) { d->addFeatureSourceLayer(sceneWidget->getFeatureSourceProperty()); });
}

void HandleSolts::on_addVector()
{
    runAddDialog(SceneVector, "add vector", 490,
                 [this](AddNodeDlg* d) { d->addModelLayer(sceneWidget->getModelProperty()); });
}

void HandleSolts::on_addOtherLayer()
{
    runAddDialog(SceneOther, "add other layer", 490,
                 [this](AddNodeDlg* d) { d->addOtherLayer(sceneWidget->getOtherProperty()); });
}

void HandleSolts::on_addExtensions()
{
    runAddDialog(SceneExtensions, "add extensions", 490,
                 [this](AddNodeDlg* d) { d->addExtensions(sceneWidget->getExtensionsProperty()); });
}

// The form is taken by reference so that a newly made one lands in the member and is found again
// at the next command. Any category other than the mask gets the view point panel.
void HandleSolts::openCaptureForm(QPointer<AddNodeDlg>& form, int category, const char* title, int curId)
{
    const int number = categoryCount(category) + 1;
    if (!form) {
        if (category == SceneMask) {
            form = new AddNodeDlg(number, category, tr(title), app, sceneWidget->getMaskProperty(), contentWidget());
        } else {
            form =
                new AddNodeDlg(number, category, tr(title), app, sceneWidget->getViewPointProperty(), contentWidget());
        }
    }
    // The number is counted afresh at every command and passed on here, because a kept form was
    // built with the count of its first use.
    form->initHandler(number);
    form->move(placeAt(580));
    form->show();
    ZRStringUtil::setCurID(curId);
}

void HandleSolts::on_addMask()
{
    openCaptureForm(maskDlg, SceneMask, "add mask", 2);
}

void HandleSolts::on_addViewPoint()
{
    openCaptureForm(viewPointDlg, SceneViewPoint, "add viewpoint", 5);
}

void HandleSolts::on_addOnLineImage()
{
    // One slot serves many template actions, and the sender's what's-this text tells them apart.
    // When the slot is called directly, or fired by something other than an action, the cast gives
    // null and nothing happens.
    auto* action = qobject_cast<QAction*>(sender());
    if (action && sceneWidget->getImageProperty()) {
        sceneWidget->getImageProperty()->on_addOnLineImage(templatePath("image/", action->whatsThis()));
    }
}

void HandleSolts::on_addOnLineDem()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (action && sceneWidget->getElevationProperty()) {
        sceneWidget->getElevationProperty()->on_addOnLineDem(templatePath("elevation/", action->whatsThis()));
    }
}

void HandleSolts::on_addOnLineModel()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (action && sceneWidget->getModelProperty()) {
        sceneWidget->getModelProperty()->on_addOnLineModel(templatePath("model/", action->whatsThis()));
    }
}

void HandleSolts::on_addObliquePhotograph()
{
    const QString path = QFileDialog::getOpenFileName(sceneWidget, ZRStringUtil::getBarTranslate("Open"), QString(),
                                                      QStringLiteral("*.xml | *.desc | *.json"));
    // The chooser returns an empty string when it is cancelled, and the command then ends before
    // the status bar or the scene is touched.
    if (path.isEmpty()) {
        return;
    }
    if (mainWindow) {
        mainWindow->statusBar()->showMessage(ZRStringUtil::getMainTranslate("Loading Data,Please Wait!"), 2000);
    }
    sceneWidget->addObliquePhotographToScene(path.toUtf8().toStdString());
}

void HandleSolts::on_importKml()
{
    const QString path = QFileDialog::getOpenFileName(sceneWidget, ZRStringUtil::getMainTranslate("Open KML File"),
                                                      QString(), HandleSolts::kmlFileFilter());
    if (path.isEmpty()) {
        return;
    }
    sceneWidget->setStatusBar();
    sceneWidget->addNewLayer(path.toUtf8().toStdString());
}

void HandleSolts::on_importVAPS_XT()
{
    const QString path = QFileDialog::getOpenFileName(sceneWidget, ZRStringUtil::getMainTranslate("Open VAPS_XT File"),
                                                      QString(), QStringLiteral("externdlldll files (*.externdll)"));
    if (path.isEmpty()) {
        return;
    }
    sceneWidget->setStatusBar();
    loadVapsDisplay(path.toUtf8().toStdString());
}

void HandleSolts::loadVapsDisplay(const std::string& path)
{
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
    // The reader plugin gets the view through this named entry. The options store a bare pointer
    // without taking a reference, so the view must outlive its use by the plugin.
    options->setPluginData("osgViewer::View", view.get());
    // The previous display leaves the scene before its reference is replaced below; otherwise it
    // would stay under the root with nothing here left to remove it by.
    if (sceneWidget->getVapsNode().valid() && app->_root.valid()) {
        app->_root->removeChild(sceneWidget->getVapsNode().get());
    }
    // A failed read returns null, which is stored as well. The scene then has no display, since
    // the old one is already gone, and the next load skips the removal.
    sceneWidget->setVapsNode(osgDB::readNodeFile(path, options.get()));
    if (sceneWidget->getVapsNode().valid() && app->_root.valid()) {
        app->_root->addChild(sceneWidget->getVapsNode().get());
    }
}

// This and the other image effect commands only forward to the image panel, and do nothing while
// that panel does not exist.
void HandleSolts::on_brightnessContrast()
{
    if (sceneWidget && sceneWidget->getImageProperty()) {
        sceneWidget->getImageProperty()->on_brightnessContrast();
    }
}
void HandleSolts::on_chromaKey()
{
    if (sceneWidget && sceneWidget->getImageProperty()) {
        sceneWidget->getImageProperty()->on_chromaKey();
    }
}
void HandleSolts::on_cmyk()
{
    if (sceneWidget && sceneWidget->getImageProperty()) {
        sceneWidget->getImageProperty()->on_cmyk();
    }
}
void HandleSolts::on_gamma()
{
    if (sceneWidget && sceneWidget->getImageProperty()) {
        sceneWidget->getImageProperty()->on_gamma();
    }
}
void HandleSolts::on_hsl()
{
    if (sceneWidget && sceneWidget->getImageProperty()) {
        sceneWidget->getImageProperty()->on_hsl();
    }
}
void HandleSolts::on_rgb()
{
    if (sceneWidget && sceneWidget->getImageProperty()) {
        sceneWidget->getImageProperty()->on_rgb();
    }
}
void HandleSolts::on_glsl()
{
    if (sceneWidget && sceneWidget->getImageProperty()) {
        sceneWidget->getImageProperty()->on_glsl();
    }
}
void HandleSolts::on_nightImage()
{
    if (sceneWidget->getImageProperty()) {
        sceneWidget->getImageProperty()->on_nightImage();
    }
}

// The key alone selects the shape, and the compiler cannot check it. Keys do not always follow the
// slot names: the line command sends "polyline", the picture command "imageoverlay" and the point
// command "place". Both spellings, "arraw" and "arrow", occur, so copy a key exactly.
void HandleSolts::drawShape(const char* key)
{
    sceneWidget->addShapes(QString::fromLatin1(key), false, 0);
}

void HandleSolts::on_drawArc()
{
    drawShape("arc_line");
}
void HandleSolts::on_drawArrawAssaultDirection()
{
    drawShape("arraw_assault_direction");
}
void HandleSolts::on_drawArrawAttack()
{
    drawShape("arraw_attack");
}
void HandleSolts::on_drawArrawAttackTailled()
{
    drawShape("arraw_attack_tailled");
}
void HandleSolts::on_drawArrawFine()
{
    drawShape("arraw_fine_line");
}
void HandleSolts::on_drawArrawSquadCambat()
{
    drawShape("arraw_squad_cambat");
}
void HandleSolts::on_drawArrawTailedSquadCambat()
{
    drawShape("arraw_tailed_squad_cambat");
}
void HandleSolts::on_drawArrowStraight()
{
    drawShape("arrow_straight_line");
}
void HandleSolts::on_drawCircle()
{
    drawShape("circle_line");
}
void HandleSolts::on_drawCurve()
{
    drawShape("curve");
}
void HandleSolts::on_drawDoubleArraw()
{
    drawShape("double_arraw");
}
void HandleSolts::on_drawDoubleCurve()
{
    drawShape("double_curve");
}
void HandleSolts::on_drawDoublePolyline()
{
    drawShape("double_polyline");
}
void HandleSolts::on_drawEllipse()
{
    drawShape("ellipse_line");
}
void HandleSolts::on_drawFreehandLine()
{
    drawShape("freehand_line");
}
void HandleSolts::on_drawGather()
{
    drawShape("gather_place");
}
void HandleSolts::on_drawLine()
{
    drawShape("polyline");
}
void HandleSolts::on_drawLune()
{
    drawShape("lune_line");
}
void HandleSolts::on_drawModel()
{
    drawShape("model");
}
void HandleSolts::on_drawCurveCloseArea()
{
    drawShape("curve_close_line");
}
void HandleSolts::on_drawParallelSearch()
{
    drawShape("parallel_search");
}
void HandleSolts::on_drawPic()
{
    drawShape("imageoverlay");
}
void HandleSolts::on_drawPoint()
{
    drawShape("place");
}
void HandleSolts::on_drawPolygon()
{
    drawShape("polygon_line");
}
void HandleSolts::on_drawRectangle()
{
    drawShape("rect_line");
}
void HandleSolts::on_drawSector()
{
    drawShape("sector_line");
}
void HandleSolts::on_drawSectorSearch()
{
    drawShape("sector_search");
}
void HandleSolts::on_drawText()
{
    drawShape("label");
}
void HandleSolts::on_drawThreeArrowLine()
{
    drawShape("three_arrow_line");
}
void HandleSolts::on_drawCustom()
{
    drawShape("custom_line");
}

// From here on the commands only emit a signal, so nothing happens unless the host has connected
// to it.
void HandleSolts::on_terrainSection()
{
    emit terrainProfile();
}
void HandleSolts::on_pathFlight()
{
    emit pathFlight();
}
void HandleSolts::on_addEarthFly()
{
    emit addEarthFly();
}
void HandleSolts::on_udpFlight()
{
    emit udpFlight();
}
void HandleSolts::on_readFlightFile()
{
    emit readFlightFile();
}
// The signal is named differently from its slot here, so connect to addFg for this command.
void HandleSolts::on_startFg()
{
    emit addFg();
}
