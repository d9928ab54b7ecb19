/*
 * Draws buildings and walls through a drawing link and edits their style. Choosing a type starts a
 * new shape and refills the style box; choosing a style applies it to the drawing and loads its
 * values into the fields. Edits in the fields go back to the drawing one property at a time. Next
 * names and saves the shape and remembers its text, which Undo later uses to find it. The type
 * box, keys and buildingTypes share one order, and the rows at index 0 and 1 are the walls.
 */
#include "BuildingEditDialog.h"

#include "ProgramFolder.h"
#include "PublicProperty.h"
#include "SceneDockDrawing.h"
#include "ZRStringUtil.h"
#include "ui_BuildingEditDialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

BuildingEditDialog::FileChooser& textureChooser()
{
    // One chooser serves all dialogs. It starts empty, and chooseTexture then opens the ordinary
    // file dialog.
    static BuildingEditDialog::FileChooser chooser;
    return chooser;
}

// The text is translated for the type box; the key is what the drawing is asked for and stays
// untranslated.
struct BuildingType
{
    const char* text;
    const char* key;
};

const BuildingType buildingTypes[] = {{"straight wall", "double_poly_area"}, {"curve wall", "double_curve_area"},
                                      {"polygon building", "polygon_area"},  {"circle building", "circle_area"},
                                      {"ellipse building", "ellipse_area"},  {"rect building", "rect_area"},
                                      {"curve building", "curve_close_area"}};

// The drawing's style list is split here: the first five entries are offered for walls, the rest
// for buildings.
const int wallStyleCount = 5;

} // namespace

BuildingEditDialog::BuildingEditDialog(osgApp* app, SceneDock* dock, QWidget* parent)
    : BaseDialog(parent), ownDrawing(std::make_unique<SceneDockDrawing>(dock)), drawing(ownDrawing.get()), app(app),
      ui(new Ui::BuildingEditDialog)
{
    build();
}

// The link is borrowed, not owned: it must outlive the dialog, which still uses it when closing.
BuildingEditDialog::BuildingEditDialog(osgApp* app, ShapeDrawingLink* link, QWidget* parent)
    : BaseDialog(parent), drawing(link), app(app), ui(new Ui::BuildingEditDialog)
{
    build();
}

BuildingEditDialog::~BuildingEditDialog()
{
    delete ui;
}

const QStringList& BuildingEditDialog::styleKeys()
{
    // setBuildingValue reads these by position, so the order is fixed: height, tiling, then image,
    // width and height for the vertical skin and the same three for the horizontal one.
    static const QStringList keys = {
        "extrusion-height",     "skin-tiled",          "skin-vertical-img",     "skin-vertical-width",
        "skin-vertical-height", "skin-horizontal-img", "skin-horizontal-width", "skin-horizontal-height"};
    return keys;
}

void BuildingEditDialog::setTextureChooser(FileChooser chooser)
{
    textureChooser() = std::move(chooser);
}

void BuildingEditDialog::build()
{
    ui->setupUi(this);
    // The view names pass through the property-key translation, as the shape dialog reads them.
    for (const char* item : {"map_2d_3d", "map_3d", "map_2d"}) {
        ui->is2d3dComboBox->addItem(PublicProperty::getTranslateString(item));
    }
    ui->is2d3dComboBox->setCurrentIndex(1);

    addTitleRow(PublicProperty::getTranslateString("Building Edit"), ui->verticalLayout_title, 10, 5);

    drawing->addShapes(QStringLiteral("polyline"), true, 0);
    for (const BuildingType& type : buildingTypes) {
        // The key goes in before its entry, because adding the first entry can already select it
        // and the type slot looks the key up by index.
        keys << QString::fromLatin1(type.key);
        ui->buildingTypeComboBox->addItem(tr(type.text));
    }
    ui->buildingTypeComboBox->setCurrentIndex(2);
    drawing->setDoubleLineWidth(ui->wallWidthSpinBox->value());

    const QStringList styles = drawing->getBuildingStyle();
    wallStyles = styles.mid(0, wallStyleCount);
    buildingStyles = styles.mid(wallStyleCount);
    // The first style's values only show here; preparing the dialog applies them.
    const QSignalBlocker height(ui->heightSpinBox), wallWidth(ui->wallTexWidthSpinBox),
        wallHeight(ui->wallTexHeightSpinBox), topWidth(ui->topTexWidthSpinBox), topHeight(ui->topTexHeightSpinBox);
    // Adding the first entry selects it, and the style slot then fills the fields. The blockers
    // last until the end of this function, so the spin boxes send nothing back meanwhile.
    ui->buildingStyleComboBox->addItems(wallStyles);
}

QString BuildingEditDialog::currentKey() const
{
    const int index = ui->buildingTypeComboBox->currentIndex();
    return index >= 0 && index < keys.size() ? keys.at(index) : QString();
}

bool BuildingEditDialog::isWall() const
{
    return ui->buildingTypeComboBox->currentIndex() <= 1;
}

void BuildingEditDialog::initBuildingEdit()
{
    const int remembered = ui->buildingTypeComboBox->currentIndex();
    // Selecting the current entry again would send no signal, so the box is moved away and back.
    // From 2 it goes 0, 6, 2; from 0 it goes 6, 0; from 6 it goes 0, 6. In each case the type slot
    // runs last for the remembered type.
    ui->buildingTypeComboBox->setCurrentIndex(0);
    ui->buildingTypeComboBox->setCurrentIndex(ui->buildingTypeComboBox->count() - 1);
    ui->buildingTypeComboBox->setCurrentIndex(remembered);
    ui->nameLineEdit->setText(getBuildingName());
    startNumber = drawing->getAnnotationNumber();
    // Undo can't reach buildings saved before this point.
    saved.clear();
}

QString BuildingEditDialog::getBuildingName() const
{
    QString name = drawing->getCurrentShapeName();
    // The drawing names a shape after its type's translated key; that part is exchanged for the
    // wording of the type box, and the remainder of the name stays.
    name.replace(PublicProperty::getTranslateString(currentKey()), ui->buildingTypeComboBox->currentText(),
                 Qt::CaseSensitive);
    return name;
}

void BuildingEditDialog::on_buildingTypeComboBox_currentIndexChanged(int index)
{
    if (index < 0 || index >= keys.size()) {
        return;
    }
    if (drawing->hasShapeDialog() && drawing->isSaveShape()) {
        // A shape waiting to be saved is stored before addShapes begins the next one.
        on_nextPushButton_clicked();
    }
    drawing->addShapes(keys.at(index), false, 1);
    ui->nameLineEdit->setText(getBuildingName());
    // Clearing sends index -1, which the style slot ignores. The style is applied once the new
    // entries come in and the first is selected.
    ui->buildingStyleComboBox->clear();
    const bool wall = index <= 1;
    ui->wallWidthLabel->setVisible(wall);
    ui->wallWidthSpinBox->setVisible(wall);
    if (wall) {
        drawing->setDoubleLineWidth(ui->wallWidthSpinBox->value());
    }
    ui->buildingStyleComboBox->addItems(wall ? wallStyles : buildingStyles);
    ui->buildingStyleComboBox->setCurrentIndex(ui->buildingStyleComboBox->count() > 0 ? 0 : -1);
}

void BuildingEditDialog::on_buildingStyleComboBox_currentIndexChanged(int index)
{
    if (index < 0) {
        return;
    }
    // Turns the position in the box into the drawing's style number. Walls start at 2, so their
    // first style is 2; with five wall styles the first building style is 0 + 5 + 2 = 7.
    drawing->setBuildingStyle(isWall() ? index + 2 : index + int(wallStyles.size()) + 2);
    // Follows the style change, since the values are read back from the drawing.
    setBuildingValue();
}

void BuildingEditDialog::setBuildingValue()
{
    const QString key = currentKey();
    const QStringList& style = styleKeys();
    // A spin box whose value changes here runs its slot and writes the value back under the same
    // key. The check box and the text fields don't, as their slots answer only to a click or a
    // finished edit.
    ui->heightSpinBox->setValue(drawing->getBuildingValue(key, style.at(0)).toDouble());
    ui->tiledCheckBox->setChecked(drawing->getBuildingValue(key, style.at(1)).toBool());
    ui->wallTexLineEdit->setText(drawing->getBuildingValue(key, style.at(2)).toString());
    ui->wallTexWidthSpinBox->setValue(drawing->getBuildingValue(key, style.at(3)).toDouble());
    ui->wallTexHeightSpinBox->setValue(drawing->getBuildingValue(key, style.at(4)).toDouble());
    ui->topTexLineEdit->setText(drawing->getBuildingValue(key, style.at(5)).toString());
    ui->topTexWidthSpinBox->setValue(drawing->getBuildingValue(key, style.at(6)).toDouble());
    ui->topTexHeightSpinBox->setValue(drawing->getBuildingValue(key, style.at(7)).toDouble());
}

void BuildingEditDialog::editStyle(const char* styleKey, const QVariant& value)
{
    drawing->editBuildingModel(currentKey(), QString::fromLatin1(styleKey), value);
}

void BuildingEditDialog::on_wallWidthSpinBox_valueChanged(double value)
{
    drawing->setDoubleLineWidth(value);
}

void BuildingEditDialog::on_heightSpinBox_valueChanged(double value)
{
    editStyle("extrusion-height", value);
}

void BuildingEditDialog::on_wallTexWidthSpinBox_valueChanged(double value)
{
    editStyle("skin-vertical-width", value);
}

void BuildingEditDialog::on_wallTexHeightSpinBox_valueChanged(double value)
{
    editStyle("skin-vertical-height", value);
}

void BuildingEditDialog::on_topTexWidthSpinBox_valueChanged(double value)
{
    editStyle("skin-horizontal-width", value);
}

void BuildingEditDialog::on_topTexHeightSpinBox_valueChanged(double value)
{
    editStyle("skin-horizontal-height", value);
}

void BuildingEditDialog::on_tiledCheckBox_clicked(bool checked)
{
    editStyle("skin-tiled", checked);
}

void BuildingEditDialog::on_wallTexLineEdit_editingFinished()
{
    editStyle("skin-vertical-img", ui->wallTexLineEdit->text());
}

void BuildingEditDialog::on_topTexLineEdit_editingFinished()
{
    editStyle("skin-horizontal-img", ui->topTexLineEdit->text());
}

// Setting the text from code doesn't count as a finished edit, so the field's own slot is passed
// in and called to hand the new path to the drawing. A cancelled choice changes nothing.
void BuildingEditDialog::chooseTexture(QLineEdit* edit, void (BuildingEditDialog::*written)())
{
    const QString path = textureChooser()
                             ? textureChooser()(this)
                             : QFileDialog::getOpenFileName(this, tr("Texture File"),
                                                            ProgramFolder::path() + QStringLiteral("/../data/Images"),
                                                            tr("Texture file (*.*)"));
    if (!path.isEmpty()) {
        edit->setText(path);
        (this->*written)();
    }
}

void BuildingEditDialog::on_chooseWallTexButton_clicked()
{
    chooseTexture(ui->wallTexLineEdit, &BuildingEditDialog::on_wallTexLineEdit_editingFinished);
}

void BuildingEditDialog::on_chooseTopTexButton_clicked()
{
    chooseTexture(ui->topTexLineEdit, &BuildingEditDialog::on_topTexLineEdit_editingFinished);
}

void BuildingEditDialog::on_nextPushButton_clicked()
{
    // Name, view and work group are set first so that they belong to the shape being saved.
    drawing->setCurrentShapeName(ui->nameLineEdit->text());
    drawing->setIs2d3d(ui->is2d3dComboBox->currentText());
    drawing->setWorkGroup(ui->workgroupLineEdit->text());
    if (drawing->saveCurrentShape()) {
        // A new annotation is expected at the end: if the count has become 5, its text is read at
        // index 4. Nothing is remembered when the save is declined.
        const int count = drawing->getAnnotationNumber();
        saved.append(drawing->annotationText(count - 1));
    }
    ui->nameLineEdit->setText(getBuildingName());
}

void BuildingEditDialog::on_okPushButton_clicked()
{
    // Saves before closing, because the close event shuts the drawing's shape dialog.
    on_nextPushButton_clicked();
    close();
}

void BuildingEditDialog::on_undoPushButton_clicked()
{
    // Only buildings saved here are taken back, newest first; one removed
    // or changed elsewhere meanwhile is passed over.
    while (!saved.isEmpty()) {
        const QString text = saved.takeLast();
        // Found by text, not by index, since indexes shift when other annotations are deleted. The
        // search runs from the end, so of equal texts the newest goes. After one deletion the
        // press is done.
        for (int i = drawing->getAnnotationNumber() - 1; i >= 0; --i) {
            if (drawing->annotationText(i) == text) {
                drawing->deleteAnnotation(i);
                return;
            }
        }
    }
}

void BuildingEditDialog::closeEvent(QCloseEvent* event)
{
    drawing->closeShapeDialog();
    event->accept();
}
