#pragma once
// The place-model dialog: every click on the 3D globe adds a simple-model
// layer at the clicked point, drawing one of the chosen model files at
// random, with the form's orientation, scale, level of detail, icon, path
// animation, terrain integration and workgroup. The models placed since the
// dialog was opened can be taken back newest first, and the last one is
// rebuilt when its orientation or scale changes. The dialog remembers which
// layers it placed, so layers added or removed elsewhere meanwhile are never
// touched.
#include "BaseDialog.h"
#include "ModelPanelLink.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <osg/Group>
#include <osg/Vec3f>
#include <osg/ref_ptr>
#include <osgEarth/GeoPoint>
#include <osgEarth/MapNode>
#include <osgViewer/View>
#include <random>

class SimpleLayersProperty;
struct ModelListMouseHandler;

namespace Ui {
class PlaceModelDialog;
}

class PlaceModelDialog : public BaseDialog
{
    Q_OBJECT
public:
    PlaceModelDialog(int number, QString title, osg::ref_ptr<osgEarth::MapNode> mapNode,
                     osg::ref_ptr<osgViewer::View> view, osg::ref_ptr<osg::Group> root, SimpleLayersProperty* panel,
                     QWidget* parent = nullptr);
    // The same over any panel link (not owned).
    PlaceModelDialog(int number, QString title, osg::ref_ptr<osgEarth::MapNode> mapNode,
                     osg::ref_ptr<osgViewer::View> view, osg::ref_ptr<osg::Group> root, ModelPanelLink* panel,
                     QWidget* parent = nullptr);
    ~PlaceModelDialog() override;

    void initHandler(int number);
    // The 3D map node clicks are picked on (the host's changes with each document).
    void setMapNode(osg::ref_ptr<osgEarth::MapNode> node);
    osgEarth::MapNode* getMapNode() const { return mapNode.get(); }
    void removeHandler();
    void mapClick(osgEarth::GeoPoint point, osg::Vec3d normal, osg::Vec3d up);
    void mapMove(osgEarth::GeoPoint point);
    void addSimpleLayer();

    // The option list a placement of file hands the panel.
    QStringList optionList(const QString& file) const;

    int firstNumber() const { return firstNum; }
    int nextNumber() const { return nextNum; }
    const QStringList& chosenFiles() const { return files; }
    const QString& lastModelFile() const { return lastFile; }
    ModelListMouseHandler* mouseHandler() const { return handler.get(); }
    void setRandomSeed(unsigned seed) { random.seed(seed); }

    // The warning of a click without a chosen file (replaceable in tests).
    using Warning = std::function<void(QWidget* parent, const QString& text)>;
    static void setWarning(Warning warning);

    // The stored model folder and the folder a text names (relative folders
    // lie under the data folder beside the program).
    static QString storedModelFolder();
    static void storeModelFolder(const QString& folder);
    static QString resolveFolder(const QString& text);
    static const QStringList& modelPatterns();

public slots:
    void openDir();
    void setModelList(QString path);
    void setFilePath();
    void removeLastNode();
    void setHeading(double);
    void setRotate(double);
    void setPitch(double);
    void setScaleX(double);
    void setScaleY(double);
    void setScaleZ(double);
    void on_okButton_clicked();
    void on_iconPathBtn_clicked();
    void on_IntegrationCheckBox_clicked(bool checked);
    void on_pageCheckBox_clicked(bool checked);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildForm(const QString& title);
    void init(int number);
    void setModelParam();
    void valueChanged();
    void connectOrientation(bool on);
    bool lastModelReadable() const;
    unsigned nextRandom() { return unsigned(random()); }

    Ui::PlaceModelDialog* ui;
    std::unique_ptr<ModelPanelLink> ownLink;
    ModelPanelLink* panel;
    osg::ref_ptr<osgEarth::MapNode> mapNode;
    osg::ref_ptr<osgViewer::View> view;
    osg::ref_ptr<osg::Group> root;
    osg::ref_ptr<ModelListMouseHandler> handler;
    int firstNum = 1;
    int nextNum = 1;
    QString lastFile;
    QStringList files;
    osg::Vec3f normal;
    osg::Vec3f up;
    QStringList positionTexts;
    bool autoParams = true;
    // The layers placed since the dialog was opened, oldest first.
    QList<ModelPanelLink::LayerId> placed;
    std::mt19937 random;
};
