#pragma once
// The command object of the editing library: its slots carry out the host's
// ribbon commands. A slot opens a dialog beside the scene dock (modal and
// freed once closed, or modeless and kept for the life of the object),
// forwards to a layer panel or the scene dock, or only emits a signal the
// host handles.
//
// Commands whose tools are not part of this build have no slot yet; their
// tools' members are listed below in the place the destructor takes them,
// so the slots that bring the tools slot in without reordering anything.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <osg/ref_ptr>
#include <osgViewer/View>
#include <string>

class AddAnimationPathDlg;
class AddNodeDlg;
class QDialog;
class CutFillAnalysis;
class FloodAnalysis;
class LosDialog;
class colorramp;
class contourMap;
class verticalScale;
class ScenarioCtrDlg;
class AnimationDialog;
class BuildingEditDialog;
class PlaceModelDialog;
class ParticleDialog;
class QMainWindow;
class QWidget;
class SceneWidget;
class osgApp;

class HandleSolts : public QObject
{
    Q_OBJECT
public:
    HandleSolts(osgApp* app, osgViewer::View* view, SceneWidget* sceneWidget, QMainWindow* mainWindow);
    ~HandleSolts() override;

    // The kept capture forms (null until their command ran, or once freed).
    AddNodeDlg* getMaskDlg() const;
    AddNodeDlg* getViewPointDlg() const;

    // The number the add commands propose for a category's next item.
    int categoryCount(int category) const;
    // The model number of the model placing tool: simple models, those in
    // workgroups included, plus one.
    int simpleModelNumber() const;
    // The template path of an online-template action's what's-this text.
    static QString templatePath(const QString& prefix, const QString& whatsThis);
    // The file filter of the KML import: both kinds together first, then
    // each alone.
    static QString kmlFileFilter();
    // Reads a VAPS XT display (suffix "externdll") in place of the last one,
    // as a child of the 3D scene root.
    void loadVapsDisplay(const std::string& path);

    // Terrain analyses and styling: a document just opened gets the terrain
    // effects its blocks switch on, and a panel that exists re-reads it.
    void applyDocumentEffects();
    contourMap* getContourMapDlg() const;
    verticalScale* getVerticalScaleDlg() const;

signals:
    void terrainProfile();
    void pathFlight();
    void addEarthFly();
    void udpFlight();
    void readFlightFile();
    void addFg();

public slots:
    // The commands, public so that the host's ribbon holds pointers to them.
    void on_addImage();
    void on_addElevation();
    void on_addFeatureModel();
    void on_addFeatureSource();
    void on_addVector();
    void on_addOtherLayer();
    void on_addExtensions();

    void on_addMask();
    void on_addViewPoint();

    void on_addOnLineImage();
    void on_addOnLineDem();
    void on_addOnLineModel();

    void on_addObliquePhotograph();
    void on_importKml();
    void on_importVAPS_XT();

    void on_brightnessContrast();
    void on_chromaKey();
    void on_cmyk();
    void on_gamma();
    void on_hsl();
    void on_rgb();
    void on_glsl();
    void on_nightImage();

    void on_drawArc();
    void on_drawArrawAssaultDirection();
    void on_drawArrawAttack();
    void on_drawArrawAttackTailled();
    void on_drawArrawFine();
    void on_drawArrawSquadCambat();
    void on_drawArrawTailedSquadCambat();
    void on_drawArrowStraight();
    void on_drawCircle();
    void on_drawCurve();
    void on_drawDoubleArraw();
    void on_drawDoubleCurve();
    void on_drawDoublePolyline();
    void on_drawEllipse();
    void on_drawFreehandLine();
    void on_drawGather();
    void on_drawLine();
    void on_drawLune();
    void on_drawModel();
    void on_drawCurveCloseArea();
    void on_drawParallelSearch();
    void on_drawPic();
    void on_drawPoint();
    void on_drawPolygon();
    void on_drawRectangle();
    void on_drawSector();
    void on_drawSectorSearch();
    void on_drawText();
    void on_drawThreeArrowLine();
    void on_drawCustom();

    void on_terrainSection();
    void on_pathFlight();
    void on_addEarthFly();
    void on_udpFlight();
    void on_readFlightFile();
    void on_startFg();

    // Model placement and camera paths (HandleSoltsPlacement.cpp).
    void on_addSimpleModel();
    void on_buildingEdit();
    void on_addAnimation();
    void on_addAnnoPath();

    // Annotation export (HandleSoltsAnnotations.cpp)
    void on_exportAnnotations();
    // Tile stores: the conversion dialog in its modes, the map tiler and the
    // TFS packager (HandleSoltsTiles.cpp).
    void on_tmsToMbtiles();
    void on_tfsToMbtiles();
    void on_mbtilesToTms();
    void on_mbtilesToBigTif();
    void on_mbtilesToTfs();
    void on_mbtilesMerge();
    void on_tileStitching();
    void on_mapTiler();
    void on_tfsPackager();
    // Colour-ramp layers, analyses and terrain styling.
    void on_HSVShader();
    void on_atlasShader();
    void on_globalShader();
    void on_NDVIShader();
    void on_colorRampShader();
    void on_gradientShader();
    void on_NDWIShader();
    void on_contourmapShader();
    void on_customShader();
    void on_contourMap();
    void on_flood();
    void on_cutFill();
    void on_intervisibility();
    void on_verticalScale();
    // Scenario playback
    void on_scenario();
    // Conversion and utility tools: each a new dialog beside the dock, the
    // place search modeless, the others modal.
    void on_location();
    void on_vectorCutting();
    void on_modelConv();
    void on_imageConv();
    // Particle effects (HandleSoltsParticles.cpp).
    void on_addParticle();

private:
    // Closes and frees the place-model dialog and the building editor, the
    // first of the kept tools to go.
    void releasePlacementTools();

    QWidget* contentWidget() const;
    QPoint placeAt(int x) const;
    // Runs a new add-layer dialog of a category; true when it was accepted.
    // The dialog is freed once it has been used.
    template <class Add>
    void runAddDialog(int category, const char* title, int x, Add add);
    void openCaptureForm(QPointer<AddNodeDlg>& form, int category, const char* title, int curId);
    void drawShape(const char* key);
    // Runs a new tile store tool under the dock at (530, 5); it lives on under the dock once closed.
    void runTileTool(QDialog* dialog);
    void openTileConversion(int mode);
    bool hasMap() const;
    void newColorRamp(void (colorramp::*add)());
    void openContourMap(bool show);
    void openVerticalScale(bool show);

    osg::ref_ptr<osgViewer::View> view;
    osgApp* app;
    QMainWindow* mainWindow;
    SceneWidget* sceneWidget;
    // Kept tools, in the destructor's order. The tools have the dock's
    // content widget as Qt parent, so each is held weakly: when the dock
    // goes first, the pointer is empty here and nothing is deleted twice.
    QPointer<PlaceModelDialog> placeModelDialog;
    QPointer<BuildingEditDialog> buildingEditDialog;
    QPointer<AddNodeDlg> viewPointDlg;
    QPointer<AddNodeDlg> maskDlg;
    QPointer<contourMap> contourMapDlg;
    QPointer<colorramp> colorRampDlg;
    QPointer<AddAnimationPathDlg> animationPathDlg;
    QPointer<ParticleDialog> particleDialog;
    QPointer<verticalScale> verticalScaleDlg;
    QPointer<ScenarioCtrDlg> scenarioDlg;
    QPointer<FloodAnalysis> floodDlg;
    QPointer<CutFillAnalysis> cutFillDlg;
    QPointer<LosDialog> losDialog;
    QPointer<AnimationDialog> animationDialog;
};
