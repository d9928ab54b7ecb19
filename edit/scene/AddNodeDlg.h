#pragma once
// The small frameless dialog through which the add commands create a map
// item. The category given at construction decides the form's rows, the
// drivers offered and the panel that receives the result. Image, elevation,
// feature model, feature source, vector, other and extension layers run
// modally and are handed over by the add functions after the dialog closed;
// the mask (9) and viewpoint (10) dialogs stay open and capture clicks on the
// globe (AddNodeDlgCapture.cpp). Both forms come from AddNodeDlg.ui, which
// holds every row; each builder drops the rows its category has not.
#include "BaseDialog.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <osg/Image>
#include <osg/ref_ptr>
#include <osgEarth/GeoData>
#include <osgEarthAnnotation/PlaceNode>
#include <osgEarthSymbology/Style>
#include <osgViewer/View>
#include <string>
#include <vector>

class ElevationLayersProperty;
class ExtensionsProperty;
class FeatureModelLayersProperty;
class FeatureSourceLayersProperty;
class ImageLayersProperty;
class MaskLayersProperty;
class ModelLayersProperty;
class OtherLayersProperty;
class ViewPointProperty;
class osgApp;
struct MaskLayerMouseHandler;
struct ViewPointMouseHandler;

class QHBoxLayout;

namespace Ui {
class AddNodeDlg;
}

class AddNodeDlg : public BaseDialog
{
    Q_OBJECT
public:
    AddNodeDlg(int count, int category, QString title, QWidget* parent = nullptr);
    AddNodeDlg(int count, int category, QString title, osgApp* app, MaskLayersProperty* maskPanel,
               QWidget* parent = nullptr);
    AddNodeDlg(int count, int category, QString title, osgApp* app, ViewPointProperty* viewPointPanel,
               QWidget* parent = nullptr);
    ~AddNodeDlg() override;

    // Hand the form to the category's panel; called after exec() accepted.
    void addImageLayer(ImageLayersProperty* panel);
    void addElevationLayer(ElevationLayersProperty* panel);
    void addFeatureModelLayer(FeatureModelLayersProperty* panel);
    void addFeatureSourceLayer(FeatureSourceLayersProperty* panel);
    void addModelLayer(ModelLayersProperty* panel);
    void addOtherLayer(OtherLayersProperty* panel);
    void addExtensions(ExtensionsProperty* panel);

    // The value lists the add functions hand over (entries as the panels
    // read them); the geometry code is that of the url.
    std::vector<std::string> imageValues() const;
    std::vector<std::string> elevationValues() const;
    std::vector<std::string> featureModelValues() const;
    std::vector<std::string> featureSourceValues() const;
    std::vector<std::string> vectorValues() const;
    // The untranslated key of the other-layer or extension choice.
    QString chosenKey() const;

    // Source tests, usable without a dialog.
    // 0 points, 1 lines, 2 polygons, 4 other or not openable, -1 no feature.
    static int getShapeType(QWidget* parent, std::string path, int category);
    static bool isValidFormat(QWidget* parent, std::string path, std::string driver);
    // 0 not a raster, 1 an image, 2 an elevation grid (one 16/32-bit band).
    static int isElevationFile(std::string path);

    // Capture (mask and viewpoint dialogs).
    void initHandler(int count);
    void mapClick(QList<osgEarth::GeoPoint> points);
    void mapClick(osgEarth::GeoPoint point, osgViewer::View* view, osg::ref_ptr<osg::Group> sceneGroup);
    void addMaskLayer(MaskLayersProperty* panel);
    void addViewPoint(ViewPointProperty* panel);
    void clearViewPoint();
    void removeHandler();

    // The values the mask and viewpoint dialogs hand to their panels.
    QStringList maskValues() const;
    QStringList viewPointValues() const;

    int getCategory() const { return category; }
    int getCount() const { return count; }
    QString getMaskWkt() const { return maskWkt; }
    MaskLayerMouseHandler* getMaskHandler() const { return maskHandler.get(); }
    osgEarth::Annotation::PlaceNode* getMarker3D() const { return marker3D.get(); }
    osgEarth::Annotation::PlaceNode* getMarker2D() const { return marker2D.get(); }
    // Whether the colour-ramp elevation box of an image dialog has been set up.
    bool elevationGroupBuilt = false;

public slots:
    void on_submit();
    void on_cancel();
    void on_choose();
    void on_chooseEle();
    void on_driverCurrentIndexChanged(QString driver);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Sets up the form, the title bar and the OK and cancel buttons.
    void setUpForm(const QString& title);
    void initLayer();
    // Takes a row of the form out of its rows layout, deletes its label,
    // field and button and clears the form's pointers to them.
    template <class... Widgets>
    void dropRow(QHBoxLayout*& row, Widgets*&... widgets)
    {
        deleteRow(row);
        row = nullptr;
        ((widgets = nullptr), ...);
    }
    void deleteRow(QHBoxLayout* row);
    // Deletes the colour-ramp elevation box and clears the form's pointers into it.
    void dropElevationGroup();
    void initViewPoint();
    void removeViewHandlers();
    void initialize();
    QString url() const;
    QString elevationUrl() const;
    QString translated(const char* text) const;

    int category;
    int count;
    QString maskWkt;
    osg::ref_ptr<MaskLayerMouseHandler> maskHandler;
    MaskLayersProperty* maskProperty = nullptr;
    ViewPointProperty* viewPointProperty = nullptr;
    osgEarth::Symbology::Style markerStyle;
    osg::ref_ptr<osg::Image> markerImage;
    osgApp* app = nullptr;
    osgViewer::View* view3D = nullptr;
    osgViewer::View* view2D = nullptr;
    osg::ref_ptr<ViewPointMouseHandler> viewHandler3D;
    osg::ref_ptr<ViewPointMouseHandler> viewHandler2D;
    osg::ref_ptr<osgEarth::Annotation::PlaceNode> marker3D;
    osg::ref_ptr<osgEarth::Annotation::PlaceNode> marker2D;

    Ui::AddNodeDlg* ui = nullptr;
};
