#pragma once
// The animated model path dialog: draws a path as a line annotation through
// a hidden shape dialog of the scene dock and attaches it to a simple model
// layer, which then carries the path's name, speed, clamping and height in
// its "animation" block.
#include "BaseDialog.h"

#include <QList>
#include <QStringList>
#include <memory>
#include <osgEarth/Config>

class ModelPanelLink;
class SceneDock;
class ShapeDrawingLink;
class osgApp;

namespace osgEarth {
class Map;
}

namespace Ui {
class AddAnimationPathDlg;
}

class AddAnimationPathDlg : public BaseDialog
{
    Q_OBJECT
public:
    AddAnimationPathDlg(osgApp* app, SceneDock* dock, QWidget* parent = nullptr);
    // The same over any drawing and panel links (not owned).
    AddAnimationPathDlg(osgApp* app, ShapeDrawingLink* drawing, ModelPanelLink* panel, QWidget* parent = nullptr);
    ~AddAnimationPathDlg() override;

    void initAddAnimationPath();

    // Whether a simple model layer's configuration is offered: none read
    // from an XML list, placed on a geometry or masked.
    static bool isListedModel(const osgEarth::Config& layer);
    static const QStringList& pathTypeKeys();
    // The panel indices of the layers the model box lists, in its order.
    const QList<int>& modelLayerIndices() const { return modelIndices; }

public slots:
    void on_militarytypeComboBox_currentIndexChanged(int index);
    void on_heightSpinBox_valueChanged(double value);
    void on_doubleLineSpinBox_valueChanged(double value);
    void on_clampToTerrainCheckBox_clicked(bool checked);
    void on_cancelPushButton_clicked();
    void on_nextPushButton_clicked();
    void on_oKPushButton_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The form, the view names and the first path type.
    void build();
    void initMilitarytype();
    void initModelList();
    QStringList getSimpleLayersName();
    osgEarth::Map* map3d() const;

    std::unique_ptr<ShapeDrawingLink> ownDrawing;
    std::unique_ptr<ModelPanelLink> ownPanel;
    ShapeDrawingLink* drawing;
    ModelPanelLink* panel;
    osgApp* app;
    QStringList keys;
    QList<int> modelIndices;
    Ui::AddAnimationPathDlg* ui;
};
