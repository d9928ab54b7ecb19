/*
 * Draws a path as a shape through the drawing link and attaches the saved shape to a simple model
 * layer through the panel link. Choosing a path type starts a shape; Next names and saves it and
 * writes the animation options to the chosen model, and OK does the same and then closes. Two
 * pairs must stay in step: the type box with keys, and the model box with modelIndices, since a
 * box index is used directly in its list.
 */
#include "AddAnimationPathDlg.h"

#include "PluginData.h"
#include "PublicProperty.h"
#include "SceneDock.h"
#include "SceneDockDrawing.h"
#include "ShapeDialog.h"
#include "SimpleLayersLink.h"
#include "osgApp.h"
#include "ui_AddAnimationPathDlg.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalBlocker>
#include <QStatusBar>
#include <osgEarth/Map>
#include <osgEarth/ModelLayer>

// Members are initialised in the order of their declaration, so ownDrawing and ownPanel must stay
// declared ahead of drawing and panel, which borrow their pointers here. A null dock gives the
// panel link a null property panel.
AddAnimationPathDlg::AddAnimationPathDlg(osgApp* app, SceneDock* dock, QWidget* parent)
    : BaseDialog(parent), ownDrawing(std::make_unique<SceneDockDrawing>(dock)),
      ownPanel(std::make_unique<SimpleLayersLink>(dock ? dock->getSimpleProperty() : nullptr)),
      drawing(ownDrawing.get()), panel(ownPanel.get()), app(app), ui(new Ui::AddAnimationPathDlg)
{
    build();
}

// The owning pointers stay empty here, so the caller must keep both links alive as long as the
// dialog uses them.
AddAnimationPathDlg::AddAnimationPathDlg(osgApp* app, ShapeDrawingLink* drawingLink, ModelPanelLink* panelLink,
                                         QWidget* parent)
    : BaseDialog(parent), drawing(drawingLink), panel(panelLink), app(app), ui(new Ui::AddAnimationPathDlg)
{
    build();
}

AddAnimationPathDlg::~AddAnimationPathDlg()
{
    // Only the form structure is freed here; the widgets are children of the dialog and go with
    // it.
    delete ui;
}

const QStringList& AddAnimationPathDlg::pathTypeKeys()
{
    // The shape dialog's line kinds from the polyline to the closed curve,
    // less the custom line.
    static const QStringList keys = [] {
        const QStringList& shapes = ShapeDialog::shapeKeys();
        const int first = shapes.indexOf(QStringLiteral("polyline"));
        const int last = shapes.indexOf(QStringLiteral("curve_close_line"));
        // Both ends are included: with first 2 and last 6, five keys are taken. The range depends
        // on the order of shapeKeys, so a kind inserted there between the two also appears here.
        QStringList out = shapes.mid(first, last - first + 1);
        out.removeAll(QStringLiteral("custom_line"));
        return out;
    }();
    return keys;
}

void AddAnimationPathDlg::build()
{
    // setupUi also connects the on_widget_signal slots by name, so renaming a slot or its widget
    // breaks the link without a compile error.
    ui->setupUi(this);
    // The view names pass through the property-key translation, as the shape dialog reads them.
    for (const char* item : {"map_2d_3d", "map_3d", "map_2d"}) {
        ui->is2d3dComboBox->addItem(PublicProperty::getTranslateString(item));
    }
    ui->is2d3dComboBox->setCurrentIndex(0);

    addTitleRow(PublicProperty::getTranslateString("Add Animation Path"), ui->verticalLayout_title, 10, 5);
    ui->doubleLineLabel->hide();
    ui->doubleLineSpinBox->hide();

    initMilitarytype();
    ui->militarytypeComboBox->setCurrentIndex(0);
    // Called by hand because filling the box was done with signals blocked, and setting index 0
    // again emits nothing.
    on_militarytypeComboBox_currentIndexChanged(0);
}

void AddAnimationPathDlg::initMilitarytype()
{
    // Set before the box is filled, in the same order, so that a box index finds its key.
    keys = pathTypeKeys();
    // Filling selects the first type; the constructor starts it once afterwards.
    const QSignalBlocker blocker(ui->militarytypeComboBox);
    ui->militarytypeComboBox->clear();
    for (const QString& key : keys) {
        ui->militarytypeComboBox->addItem(PublicProperty::getTranslateString(key));
    }
}

osgEarth::Map* AddAnimationPathDlg::map3d() const
{
    return app && app->_mapNode.valid() ? app->_mapNode->getMap() : nullptr;
}

bool AddAnimationPathDlg::isListedModel(const osgEarth::Config& layer)
{
    // The address is searched for ".xml" anywhere and in either case, and only the exact text
    // "true" counts as masked.
    return layer.value("driver") == "simple" &&
           !QString::fromStdString(layer.value("url")).contains(QStringLiteral(".xml"), Qt::CaseInsensitive) &&
           !layer.hasChild("geometry") && layer.value("mask_enabled") != "true";
}

QStringList AddAnimationPathDlg::getSimpleLayersName()
{
    QStringList names;
    modelIndices.clear();
    osgEarth::Map* map = map3d();
    if (!map) {
        return names;
    }
    osgEarth::ModelLayerVector layers;
    map->getModelLayers(layers);
    int simpleIndex = 0; // the panel's index counts the simple layers in map order
    for (const auto& layer : layers) {
        if (layer->options().driver().getDriver() != "simple") {
            continue;
        }
        // Layers that are filtered out still advance simpleIndex. With three simple layers of
        // which the first reads an XML list, the box shows two names and modelIndices holds 1 and
        // 2.
        if (isListedModel(layer->getConfig())) {
            names << QString::fromStdString(layer->getName());
            modelIndices << simpleIndex;
        }
        ++simpleIndex;
    }
    return names;
}

void AddAnimationPathDlg::initModelList()
{
    ui->modelComboBox->clear();
    ui->modelComboBox->insertItems(0, getSimpleLayersName());
    // With no layers the index is -1, which the Next step takes as no model chosen.
    ui->modelComboBox->setCurrentIndex(ui->modelComboBox->count() > 0 ? 0 : -1);
}

void AddAnimationPathDlg::initAddAnimationPath()
{
    const int remembered = ui->militarytypeComboBox->currentIndex();
    // setChecked does not emit clicked, so the check box's slot does not run and the height box is
    // disabled by hand.
    ui->clampToTerrainCheckBox->setChecked(true);
    ui->heightSpinBox->setEnabled(false);
    // Setting an index the box already has emits nothing. Going to the first, the last and then
    // back makes the type slot run even if the remembered type was already selected, as long as
    // there are two or more types, and its last run is for the remembered one.
    ui->militarytypeComboBox->setCurrentIndex(0);
    ui->militarytypeComboBox->setCurrentIndex(ui->militarytypeComboBox->count() - 1);
    ui->militarytypeComboBox->setCurrentIndex(remembered);
    // Read after the type changes, since each of them can start another shape with its own name.
    ui->nameLineEdit->setText(drawing->getCurrentShapeName());
    initModelList();
}

void AddAnimationPathDlg::on_militarytypeComboBox_currentIndexChanged(int index)
{
    if (index < 0 || index >= keys.size()) {
        return;
    }
    // A shape the drawing still reports for saving goes through the Next step first, with the name
    // and model now in the form, before addShapes starts another.
    if (drawing->hasShapeDialog() && drawing->isSaveShape()) {
        on_nextPushButton_clicked();
    }
    const QString key = keys.at(index);
    const bool doubleLine = key == QLatin1String("double_polyline") || key == QLatin1String("double_curve");
    ui->doubleLineLabel->setVisible(doubleLine);
    ui->doubleLineSpinBox->setVisible(doubleLine);
    drawing->addShapes(key, false, 1);
    ui->nameLineEdit->setText(drawing->getCurrentShapeName());
    drawing->setBuildingStyle(0);
}

void AddAnimationPathDlg::on_heightSpinBox_valueChanged(double value)
{
    drawing->setHeightShape(value);
}

void AddAnimationPathDlg::on_doubleLineSpinBox_valueChanged(double value)
{
    drawing->setDoubleLineWidth(value);
}

void AddAnimationPathDlg::on_clampToTerrainCheckBox_clicked(bool checked)
{
    drawing->setClampToTerrain(checked);
    // The height can be edited only while the path is not clamped to the terrain.
    ui->heightSpinBox->setEnabled(!checked);
}

void AddAnimationPathDlg::on_cancelPushButton_clicked()
{
    // Only the shape is deleted; the dialog stays open.
    drawing->deleteShape();
}

void AddAnimationPathDlg::on_nextPushButton_clicked()
{
    // Name and view are handed over before saveCurrentShape, so they are in place when the shape
    // is saved.
    drawing->setCurrentShapeName(ui->nameLineEdit->text());
    drawing->setIs2d3d(ui->is2d3dComboBox->currentText());
    const bool saved = drawing->saveCurrentShape();
    const int model = ui->modelComboBox->currentIndex();
    // Without a successful save, a chosen model or a panel the attaching is skipped, and a saved
    // shape then simply remains a path without a model.
    if (saved && model >= 0 && model < modelIndices.size() && panel) {
        QStringList names;
        panel->setPathName(names);
        // Positions count from 1: the third name gives 3, and a name that is not in the list gives
        // 0.
        const int position = names.indexOf(ui->nameLineEdit->text()) + 1;
        // The layer's own panel index, not its place in the filtered list.
        const int layerIndex = modelIndices.at(model);
        panel->editSimpleLayer(QStringLiteral("model+animation+path_name"), layerIndex, position);
        panel->editSimpleLayer(QStringLiteral("model+animation+speed"), layerIndex, ui->seedSpinBox->value());
        panel->editSimpleLayer(QStringLiteral("model+animation+clamp_to_terrain"), layerIndex,
                               ui->clampToTerrainCheckBox->isChecked());
        // The height is written even when the path is clamped and its box is disabled.
        panel->editSimpleLayer(QStringLiteral("model+animation+height"), layerIndex, ui->heightSpinBox->value());
        // The globe engine keeps the animation options but moves no model
        // along its path: the user is told so where the path is attached.
        if (auto* window = PluginData::get<QMainWindow>(PluginData::MainWindow)) {
            window->statusBar()->showMessage(
                tr("The path is attached to %1 and saved with the document; the model does not move along it "
                   "in this version.")
                    .arg(ui->modelComboBox->currentText()),
                10000);
        }
    }
    ui->nameLineEdit->setText(drawing->getCurrentShapeName());
}

void AddAnimationPathDlg::on_oKPushButton_clicked()
{
    // The dialog closes whether or not the shape was saved.
    on_nextPushButton_clicked();
    close();
}

void AddAnimationPathDlg::closeEvent(QCloseEvent* event)
{
    // close() from the OK button also ends here, so the drawing's handler is removed on that way
    // out too.
    drawing->removeHandler();
    event->accept();
}
