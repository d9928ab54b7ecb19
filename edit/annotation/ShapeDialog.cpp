/*
 * Holds the table of shape types and the dialog's life from set-up to close. The current type is
 * an index, a kind and a key, set together by selectShape for a new shape or by setShapeType for
 * an existing annotation; the visible form rows follow from the key. The constructor makes the
 * drawing groups, handlers and pickers, and initHandler then installs the handlers and starts the
 * tool. Closing calls endCreate unless saveOnEnd is -1, then stopDrawing ends the drawing and
 * hands back an edited element still pending.
 */
#include "ShapeDialog.h"

#include "AddModelDialog.h"
#include "AddPicDialog.h"
#include "AnnotationProperty.h"
#include "PluginData.h"
#include "PublicProperty.h"
#include "SceneDock.h"
#include "ShapeMouseHandler.h"
#include "StylePropertyWidget.h"
#include "ZRStringUtil.h"
#include "ui_ShapeDialog.h"

#include <QCloseEvent>
#include <QTimer>

namespace {

// Keys whose shape ends at a fixed number of control points.
struct EndRule
{
    int points;
    QStringList keys;
};

// Keys absent here, such as "polyline" or "curve", have no fixed count, and endPointCount answers
// 0 for them. A key belongs in one rule at most, since the first match wins.
const QList<EndRule>& endRules()
{
    static const QList<EndRule> rules = {
        {1, {"place", "label", "model", "circle", "ellipse", "rectangle", "local_geometry"}},
        {5, {"three_arrow_line", "three_arrow_area"}},
        {4, {"double_arraw", "double_arraw_area"}},
        {3,
         {"arc_line", "rect_line", "rect_area", "imageoverlay", "ellipse_line", "ellipse_area", "lune_line",
          "lune_area", "sector_line", "sector_area", "gather_place", "gather_area"}},
        {2,
         {"sector_search", "circle_line", "circle_area", "arrow_straight_line", "arraw_fine_line", "arraw_fine_area",
          "arraw_assault_direction", "arraw_assault_direction_area", "custom_line"}}};
    return rules;
}

} // namespace

const QStringList& ShapeDialog::shapeKeys()
{
    // The order is a contract: kindOfIndex and twinIndex work on positions alone, so a key
    // inserted in the middle shifts the ranges and the offset of 19 they rely on.
    static const QStringList keys = {"place",
                                     "polyline",
                                     "arc_line",
                                     "curve",
                                     "sector_search",
                                     "parallel_search",
                                     "arrow_straight_line",
                                     "custom_line",
                                     "double_polyline",
                                     "double_curve",
                                     "polygon_line",
                                     "circle_line",
                                     "ellipse_line",
                                     "rect_line",
                                     "lune_line",
                                     "freehand_line",
                                     "sector_line",
                                     "gather_place",
                                     "arraw_fine_line",
                                     "arraw_assault_direction",
                                     "arraw_squad_cambat",
                                     "arraw_attack",
                                     "arraw_tailed_squad_cambat",
                                     "arraw_attack_tailled",
                                     "double_arraw",
                                     "three_arrow_line",
                                     "curve_close_line",
                                     "double_poly_area",
                                     "double_curve_area",
                                     "polygon_area",
                                     "circle_area",
                                     "ellipse_area",
                                     "rect_area",
                                     "lune_area",
                                     "freehand_area",
                                     "sector_area",
                                     "gather_area",
                                     "arraw_fine_area",
                                     "arraw_assault_direction_area",
                                     "arraw_squad_cambat_area",
                                     "arraw_attack_area",
                                     "arraw_tailed_squad_cambat_area",
                                     "arraw_attack_tailled_area",
                                     "double_arraw_area",
                                     "three_arrow_area",
                                     "curve_close_area",
                                     "label",
                                     "model",
                                     "circle",
                                     "ellipse",
                                     "imageoverlay",
                                     "local_geometry",
                                     "rectangle"};
    return keys;
}

int ShapeDialog::kindOfIndex(int index)
{
    // 52 is the last position of the 53 keys and has to change with the table.
    if (index < 0 || index > 52) {
        return -1;
    }
    if (index == 0) {
        return PlaceKind;
    }
    if (index <= 26) {
        return LineKind;
    }
    if (index <= 45) {
        return AreaKind;
    }
    return index - 42; // 46 label (4) ... 52 rectangle (10)
}

int ShapeDialog::twinIndex(int index)
{
    // Line keys at 8 to 26 and area keys at 27 to 45 run in the same order, 19 apart:
    // "circle_line" at 11 pairs with "circle_area" at 30. Positions 0 to 7 and 46 upwards have no
    // twin.
    if (index >= 8 && index <= 26) {
        return index + 19;
    }
    if (index >= 27 && index <= 45) {
        return index - 19;
    }
    return -1;
}

int ShapeDialog::endPointCount(const QString& key)
{
    for (const EndRule& rule : endRules()) {
        if (rule.keys.contains(key)) {
            return rule.points;
        }
    }
    return 0;
}

ShapeDialog::ShapeDialog(QString title, osgApp* record, SceneDock* dock, QWidget* parent)
    : BaseLayersProperty(dock, parent), ui(new Ui::ShapeDialog)
{
    initProperty(11, record, dock);
    ui->setupUi(this);
    addTitleRow(title, ui->verticalLayout, 10, 5);

    // The drawing groups live under the map nodes while the dialog lives.
    group3d = new osg::Group;
    group3d->setName("shape drawing");
    group2d = new osg::Group;
    group2d->setName("shape drawing");
    if (mapNode3d.valid()) {
        mapNode3d->addChild(group3d);
    }
    if (mapNode2d.valid()) {
        mapNode2d->addChild(group2d);
    }
    root3d = group3d;
    root2d = group2d;
    handler3d = new ShapeMouseHandler(this, mapNode3d.get());
    handler2d = new ShapeMouseHandler(this, mapNode2d.get());

    styleDock = new StylePropertyWidget(this);
    styleDock->setTitleBarWidget(new QWidget(styleDock));
    styleDock->setMinimumHeight(400);
    modelPicker = new AddModelDialog(this);
    // Qt::Widget replaces the dialog's window flags, so the picker sits in the layout as a child
    // and not in a window of its own.
    modelPicker->setWindowFlags(Qt::Widget);
    picPicker = new AddPicDialog(this);
    picPicker->setWindowFlags(Qt::Widget);
    ui->horizontalLayout_style->addWidget(styleDock);
    ui->horizontalLayout_style->addWidget(modelPicker);
    ui->horizontalLayout_style->addWidget(picPicker);

    // Starts on "polyline". This has to follow the creation of the style dock and both pickers,
    // because updateRows shows and hides them.
    selectShape(LineKind, 1);

    // Adding the first entry to an empty combo box makes it current and emits currentIndexChanged;
    // the blocker keeps that signal from going out while the list is filled.
    const QSignalBlocker blocker(ui->comboBoxbuildingStyles);
    QStringList modes = {"line", "polygon", "wall_1", "wall_2", "wall_3", "wall_4", "wall_5"};
    // Positions matter to code that works with entry numbers: "line" and "polygon" are 0 and 1,
    // the walls 2 to 6, build_1 to build_10 take 7 to 16, and the trees 17 and 18.
    for (int i = 1; i <= 10; ++i) {
        modes << QStringLiteral("build_%1").arg(i);
    }
    modes << "trees_1"
          << "trees_2";
    for (const QString& mode : modes) {
        ui->comboBoxbuildingStyles->addItem(tr(mode.toUtf8().constData()), mode);
    }
}

ShapeDialog::~ShapeDialog()
{
    // The handlers were given a pointer to this dialog, so they leave the views before anything
    // else is torn down.
    uninstallHandlers();
    // The drawing groups go with the dialog that made them.
    if (mapNode3d.valid() && group3d.valid()) {
        mapNode3d->removeChild(group3d);
    }
    if (mapNode2d.valid() && group2d.valid()) {
        mapNode2d->removeChild(group2d);
    }
    releaseEditedElement();
    // The dock shows properties of this panel's manager: it goes first.
    delete styleDock;
    styleDock = nullptr;
    delete ui;
}

AnnotationProperty* ShapeDialog::annotationPanel() const
{
    // Null when there is no scene dock, so callers must test the result.
    return sceneWidget ? sceneWidget->getAnnotationProperty() : nullptr;
}

void ShapeDialog::initHandler(bool edit, int frontEnd)
{
    view3d = PluginData::get<osgViewer::View>(PluginData::View3d);
    view2d = PluginData::get<osgViewer::View>(PluginData::View2d);
    ui->heightSpinBox->setEnabled(false);
    editMode = edit;
    frontEndMode = frontEnd;
    installHandler(true);
    installHandler(false);
    ZRStringUtil::setCurID(9);
    AnnotationProperty* panel = annotationPanel();
    // Set before proposeName, which appends the counter to the translated key.
    nameCounter = panel ? panel->getAnnotationNumber() : 0;
    undoFloor = nameCounter;
    proposeName();
}

void ShapeDialog::setShapesIndex(QString key)
{
    const int index = getNameEnumListIndex(key);
    // kindOfIndex would answer -1 for an unknown key, so LineKind is passed instead, and
    // selectShape leaves the key empty.
    selectShape(index < 0 ? LineKind : kindOfIndex(index), index);
    const bool lineOrArea = geometryKind == LineKind || geometryKind == AreaKind;
    if (lineOrArea) {
        ui->clampToTerrainCheckBox->setEnabled(true);
    } else {
        ui->clampToTerrainCheckBox->hide();
        ui->heightLabel->hide();
        ui->heightSpinBox->hide();
    }
}

void ShapeDialog::setPlaceImageUrl(QString name)
{
    placeImageName = name;
}

void ShapeDialog::selectShape(int kind, int index)
{
    // Lifts the -1 left by stopDrawing, so that closing the dialog calls endCreate again.
    saveOnEnd = 0;
    geometryKind = kind;
    shapeIndex = index;
    // Comes before the calls below because updateRows and proposeName read typeKey. The test keeps
    // -1 away from at(), which needs a valid index.
    typeKey = index >= 0 ? shapeKeys().at(index) : QString();
    updateRows();
    proposeName();
    onChickShape();
}

void ShapeDialog::updateRows()
{
    static const QStringList doubleKeys = {"double_poly_area", "double_polyline", "double_curve", "double_curve_area"};
    static const QStringList noMode = {"place",   "label",     "model",          "circle",
                                       "ellipse", "rectangle", "local_geometry", "imageoverlay"};
    const bool doubleLine = doubleKeys.contains(typeKey);
    ui->labelW->setVisible(doubleLine);
    ui->doubleSpinBox->setVisible(doubleLine);
    const bool mode = !noMode.contains(typeKey);
    ui->label_buildingStyles->setVisible(mode);
    ui->comboBoxbuildingStyles->setVisible(mode);
    // The underscore matters: "circle_line" and "circle_area" match, the plain "circle" kind does
    // not.
    const bool radius = typeKey.contains(QLatin1String("circle_"));
    ui->label_radius->setVisible(radius);
    ui->radiusSpinBox->setVisible(radius);
    modelPicker->setVisible(typeKey == QLatin1String("model"));
    picPicker->setVisible(typeKey == QLatin1String("imageoverlay"));
    // Exactly one of the two pickers and the style dock is visible for any key.
    styleDock->setVisible(typeKey != QLatin1String("model") && typeKey != QLatin1String("imageoverlay"));
}

void ShapeDialog::proposeName()
{
    ui->lineEdit->setText(PublicProperty::getTranslateString(typeKey) + QString::number(nameCounter));
}

void ShapeDialog::setShapeType(std::string key, int kind, QString styleText, QString is2d3d, double width)
{
    saveOnEnd = 0;
    fromAnnotation = true;
    typeKey = QString::fromStdString(key);
    updateRows();
    setIs2d3d(is2d3d);
    ui->doubleSpinBox->setValue(width);
    shapeIndex = getNameEnumListIndex(typeKey);
    // An unknown key is cleared only after updateRows has used it, and the style steps at the end
    // are then skipped. The kind is still taken from the caller, not from the table.
    if (shapeIndex < 0) {
        typeKey.clear();
    }
    geometryKind = kind;
    openShape = true;
    // This is the flag behind isDrawingIn3d, not the coordinate list points3D, whose name differs
    // only in case.
    points3d = true;
    {
        // Going back to no entry would otherwise emit currentIndexChanged as if the user had
        // changed the mode.
        const QSignalBlocker blocker(ui->comboBoxbuildingStyles);
        ui->comboBoxbuildingStyles->setCurrentIndex(-1);
    }
    if (shapeIndex >= 0) {
        getShapeStyle(styleText);
        setLayIndex(shapeIndex);
        setShapeStyle();
    }
}

void ShapeDialog::setImageOverlayParameter(QString url, std::string alpha, osgEarth::Config overlay)
{
    picPicker->setPicQPath(url);
    alphaText = alpha.empty() ? QStringLiteral("1.0") : QString::fromStdString(alpha);
    overlayConfig = overlay;
}

void ShapeDialog::setShapeName(QString name)
{
    ui->lineEdit->setText(name);
}

void ShapeDialog::setCurrentShapeName(QString name)
{
    setShapeName(name);
}

void ShapeDialog::setWorkGroup(QString workgroup)
{
    ui->workgroupLineEdit->setText(workgroup);
}

void ShapeDialog::setIs2d3d(QString text)
{
    ui->is2d3dComboBox->setCurrentText(text);
}

void ShapeDialog::setDoubleLineWidth(double width)
{
    ui->doubleSpinBox->setValue(width);
}

void ShapeDialog::setHeightShape(double height)
{
    ui->heightSpinBox->setValue(height);
}

void ShapeDialog::setClampToTerrain(bool clamp)
{
    ui->clampToTerrainCheckBox->setChecked(clamp);
    // setChecked does not emit clicked, so the slot has to be called by hand.
    on_clampToTerrainCheckBox_clicked(clamp);
}

void ShapeDialog::setBuildingStyle(int entry)
{
    ui->comboBoxbuildingStyles->setCurrentIndex(entry);
}

QStringList ShapeDialog::getBuildingStyle() const
{
    QStringList out;
    // Skips "line" and "polygon", so result position 0 is combo entry 2. The names returned are
    // the translated texts; the untranslated keys are the items' data.
    for (int i = 2; i < ui->comboBoxbuildingStyles->count(); ++i) {
        out << ui->comboBoxbuildingStyles->itemText(i);
    }
    return out;
}

QString ShapeDialog::getCurrentShapeName() const
{
    return ui->lineEdit->text();
}

bool ShapeDialog::saveCurrentShape()
{
    // Saving comes first because the next two calls discard the shape; they run whether or not it
    // succeeded, so the result is kept for the caller.
    const bool saved = saveShape();
    removeShape();
    clearShape();
    openShape = true;
    return saved;
}

void ShapeDialog::deleteShape()
{
    removeShape();
    clearShape();
    openShape = true;
}

void ShapeDialog::removeHandler()
{
    stopDrawing();
}

void ShapeDialog::stopDrawing()
{
    removeShape();
    uninstallHandlers();
    clearShape();
    // Tells closeEvent not to save any more; selectShape and setShapeType set it back to 0.
    saveOnEnd = -1;
    typeKey.clear();
    releaseEditedElement();
}

void ShapeDialog::releaseEditedElement()
{
    if (!editPending) {
        return;
    }
    // Cleared before the panel is called, so a second call, such as the destructor's after a
    // close, does not restore the element twice.
    editPending = false;
    if (AnnotationProperty* panel = annotationPanel()) {
        panel->restoreEditedElement();
    }
}

void ShapeDialog::closeDlg()
{
    // Returns to the caller first and closes about 100 ms later. With the dialog as context
    // object, the timer call is dropped if the dialog is destroyed in the meantime.
    QTimer::singleShot(100, this, &ShapeDialog::on_pushButton_OK_clicked);
}

void ShapeDialog::on_pushButton_OK_clicked()
{
    close();
}

void ShapeDialog::closeEvent(QCloseEvent* event)
{
    if (saveOnEnd != -1) {
        saveOnEnd = 1;
        // Has to run before stopDrawing, which removes the shape and sets saveOnEnd to -1.
        endCreate();
    }
    stopDrawing();
    event->accept();
    // Counterpart of the 9 set in initHandler: drawing is no longer the current tool.
    ZRStringUtil::setCurID(0);
}
