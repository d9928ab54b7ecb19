#include "BuildingEditDialog.h"

#include "PlacementWidgets.h"
#include "ProgramFolder.h"
#include "PublicProperty.h"
#include "SceneDockDrawing.h"
#include "ZRStringUtil.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

BuildingEditDialog::FileChooser& textureChooser()
{
    static BuildingEditDialog::FileChooser chooser;
    return chooser;
}

struct BuildingType
{
    const char* text;
    const char* key;
};

const BuildingType buildingTypes[] = {{"straight wall", "double_poly_area"}, {"curve wall", "double_curve_area"},
                                      {"polygon building", "polygon_area"},  {"circle building", "circle_area"},
                                      {"ellipse building", "ellipse_area"},  {"rect building", "rect_area"},
                                      {"curve building", "curve_close_area"}};

const int wallStyleCount = 5;

} // namespace

BuildingEditDialog::BuildingEditDialog(osgApp* app, SceneDock* dock, QWidget* parent)
    : BaseDialog(parent), ownDrawing(std::make_unique<SceneDockDrawing>(dock)), drawing(ownDrawing.get()), app(app)
{
    build();
}

BuildingEditDialog::BuildingEditDialog(osgApp* app, ShapeDrawingLink* link, QWidget* parent)
    : BaseDialog(parent), drawing(link), app(app)
{
    build();
}

BuildingEditDialog::~BuildingEditDialog() = default;

const QStringList& BuildingEditDialog::styleKeys()
{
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
    setObjectName("BuildingEditDialog");
    resize(349, 627);
    auto* outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* inner = new QVBoxLayout;
    outer->addLayout(inner);

    auto* common = new QGroupBox(tr("Common"), this);
    auto* commonForm = new QFormLayout(common);
    nameLineEdit = new QLineEdit(common);
    nameLineEdit->setObjectName("nameLineEdit");
    nameLineEdit->setMaximumWidth(150);
    is2d3dComboBox = new QComboBox(common);
    is2d3dComboBox->setObjectName("is2d3dComboBox");
    for (const char* item : {"map_2d_3d", "map_3d", "map_2d"}) {
        is2d3dComboBox->addItem(PublicProperty::getTranslateString(item));
    }
    is2d3dComboBox->setCurrentIndex(1);
    buildingTypeComboBox = new QComboBox(common);
    buildingTypeComboBox->setObjectName("buildingTypeComboBox");
    buildingTypeComboBox->setMaximumWidth(150);
    buildingStyleComboBox = new QComboBox(common);
    buildingStyleComboBox->setObjectName("buildingStyleComboBox");
    buildingStyleComboBox->setMaximumWidth(150);
    workgroupLineEdit = new QLineEdit(common);
    workgroupLineEdit->setObjectName("workgroupLineEdit");
    commonForm->addRow(tr("Name"), nameLineEdit);
    commonForm->addRow(tr("Is2d3d"), is2d3dComboBox);
    commonForm->addRow(tr("Building Type"), buildingTypeComboBox);
    commonForm->addRow(tr("Building Style"), buildingStyleComboBox);
    commonForm->addRow(tr("Workgroup"), workgroupLineEdit);
    inner->addWidget(common);

    auto* advanced = new QGroupBox(tr("Advanced"), this);
    auto* advancedLayout = new QVBoxLayout(advanced);
    auto* advancedForm = new QFormLayout;
    wallWidthLabel = new QLabel(tr("Wall Width"), advanced);
    wallWidthLabel->setObjectName("wallWidthLabel");
    wallWidthSpinBox = PlacementWidgets::spin("wallWidthSpinBox", 0.0, 1e11, 0.1, 2, 0.5, advanced);
    heightSpinBox = PlacementWidgets::spin("heightSpinBox", 0.0, 1e11, 1.0, 2, 5.0, advanced);
    tiledCheckBox = new QCheckBox(advanced);
    tiledCheckBox->setObjectName("tiledCheckBox");
    tiledCheckBox->setChecked(true);
    advancedForm->addRow(wallWidthLabel, wallWidthSpinBox);
    advancedForm->addRow(tr("Height"), heightSpinBox);
    advancedForm->addRow(tr("Texture Tiled"), tiledCheckBox);
    advancedLayout->addLayout(advancedForm);
    auto textureGroup = [&](const QString& title, const char* width, const char* height, const char* line,
                            const char* chooser, double value, QDoubleSpinBox*& widthBox, QDoubleSpinBox*& heightBox,
                            QLineEdit*& lineEdit, QPushButton*& chooseButton) {
        auto* box = new QGroupBox(title, advanced);
        auto* form = new QFormLayout(box);
        widthBox = PlacementWidgets::spin(width, 0.0, 1e9, 1.0, 2, value, box);
        heightBox = PlacementWidgets::spin(height, 0.0, 1e9, 1.0, 2, value, box);
        lineEdit = new QLineEdit(box);
        lineEdit->setObjectName(line);
        lineEdit->setMinimumWidth(170);
        chooseButton = PlacementWidgets::button(chooser, QStringLiteral("..."), false, box);
        auto* row = new QHBoxLayout;
        row->addWidget(lineEdit);
        row->addWidget(chooseButton);
        form->addRow(tr("Width"), widthBox);
        form->addRow(tr("Height"), heightBox);
        form->addRow(row);
        advancedLayout->addWidget(box);
    };
    textureGroup(tr("Wall Texture"), "wallTexWidthSpinBox", "wallTexHeightSpinBox", "wallTexLineEdit",
                 "chooseWallTexButton", 15.0, wallTexWidthSpinBox, wallTexHeightSpinBox, wallTexLineEdit,
                 chooseWallTexButton);
    textureGroup(tr("Top Texture"), "topTexWidthSpinBox", "topTexHeightSpinBox", "topTexLineEdit", "chooseTopTexButton",
                 10.0, topTexWidthSpinBox, topTexHeightSpinBox, topTexLineEdit, chooseTopTexButton);
    inner->addWidget(advanced);

    auto* buttons = new QHBoxLayout;
    undoPushButton = PlacementWidgets::button("undoPushButton", tr("Undo"), false, this);
    nextPushButton = PlacementWidgets::button("nextPushButton", tr("Next"), false, this);
    okPushButton = PlacementWidgets::button("okPushButton", tr("OK"), true, this);
    buttons->addWidget(undoPushButton);
    buttons->addStretch();
    buttons->addWidget(nextPushButton);
    buttons->addStretch();
    buttons->addWidget(okPushButton);
    inner->addLayout(buttons);

    initTitle();
    titleLabel->setText(PublicProperty::getTranslateString("Building Edit"));
    setVerticalLayout(inner, 0, 10, 5);

    drawing->addShapes(QStringLiteral("polyline"), true, 0);
    connect(buildingTypeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &BuildingEditDialog::on_buildingTypeComboBox_currentIndexChanged);
    for (const BuildingType& type : buildingTypes) {
        keys << QString::fromLatin1(type.key);
        buildingTypeComboBox->addItem(tr(type.text));
    }
    buildingTypeComboBox->setCurrentIndex(2);
    drawing->setDoubleLineWidth(wallWidthSpinBox->value());

    const QStringList styles = drawing->getBuildingStyle();
    wallStyles = styles.mid(0, wallStyleCount);
    buildingStyles = styles.mid(wallStyleCount);
    connect(buildingStyleComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &BuildingEditDialog::on_buildingStyleComboBox_currentIndexChanged);
    buildingStyleComboBox->addItems(wallStyles);

    connect(wallWidthSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &BuildingEditDialog::on_wallWidthSpinBox_valueChanged);
    connect(heightSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &BuildingEditDialog::on_heightSpinBox_valueChanged);
    connect(wallTexWidthSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &BuildingEditDialog::on_wallTexWidthSpinBox_valueChanged);
    connect(wallTexHeightSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &BuildingEditDialog::on_wallTexHeightSpinBox_valueChanged);
    connect(topTexWidthSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &BuildingEditDialog::on_topTexWidthSpinBox_valueChanged);
    connect(topTexHeightSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &BuildingEditDialog::on_topTexHeightSpinBox_valueChanged);
    connect(tiledCheckBox, &QCheckBox::clicked, this, &BuildingEditDialog::on_tiledCheckBox_clicked);
    connect(wallTexLineEdit, &QLineEdit::editingFinished, this,
            &BuildingEditDialog::on_wallTexLineEdit_editingFinished);
    connect(topTexLineEdit, &QLineEdit::editingFinished, this, &BuildingEditDialog::on_topTexLineEdit_editingFinished);
    connect(chooseWallTexButton, &QPushButton::clicked, this, &BuildingEditDialog::on_chooseWallTexButton_clicked);
    connect(chooseTopTexButton, &QPushButton::clicked, this, &BuildingEditDialog::on_chooseTopTexButton_clicked);
    connect(undoPushButton, &QPushButton::clicked, this, &BuildingEditDialog::on_undoPushButton_clicked);
    connect(nextPushButton, &QPushButton::clicked, this, &BuildingEditDialog::on_nextPushButton_clicked);
    connect(okPushButton, &QPushButton::clicked, this, &BuildingEditDialog::on_okPushButton_clicked);
}

QString BuildingEditDialog::currentKey() const
{
    const int index = buildingTypeComboBox->currentIndex();
    return index >= 0 && index < keys.size() ? keys.at(index) : QString();
}

bool BuildingEditDialog::isWall() const
{
    return buildingTypeComboBox->currentIndex() <= 1;
}

void BuildingEditDialog::initBuildingEdit()
{
    const int remembered = buildingTypeComboBox->currentIndex();
    buildingTypeComboBox->setCurrentIndex(0);
    buildingTypeComboBox->setCurrentIndex(buildingTypeComboBox->count() - 1);
    buildingTypeComboBox->setCurrentIndex(remembered);
    nameLineEdit->setText(getBuildingName());
    startNumber = drawing->getAnnotationNumber();
    saved.clear();
}

QString BuildingEditDialog::getBuildingName() const
{
    QString name = drawing->getCurrentShapeName();
    name.replace(PublicProperty::getTranslateString(currentKey()), buildingTypeComboBox->currentText(),
                 Qt::CaseSensitive);
    return name;
}

void BuildingEditDialog::on_buildingTypeComboBox_currentIndexChanged(int index)
{
    if (index < 0 || index >= keys.size()) {
        return;
    }
    if (drawing->hasShapeDialog() && drawing->isSaveShape()) {
        on_nextPushButton_clicked();
    }
    drawing->addShapes(keys.at(index), false, 1);
    nameLineEdit->setText(getBuildingName());
    buildingStyleComboBox->clear();
    const bool wall = index <= 1;
    wallWidthLabel->setVisible(wall);
    wallWidthSpinBox->setVisible(wall);
    if (wall) {
        drawing->setDoubleLineWidth(wallWidthSpinBox->value());
    }
    buildingStyleComboBox->addItems(wall ? wallStyles : buildingStyles);
    buildingStyleComboBox->setCurrentIndex(buildingStyleComboBox->count() > 0 ? 0 : -1);
}

void BuildingEditDialog::on_buildingStyleComboBox_currentIndexChanged(int index)
{
    if (index < 0) {
        return;
    }
    drawing->setBuildingStyle(isWall() ? index + 2 : index + int(wallStyles.size()) + 2);
    setBuildingValue();
}

void BuildingEditDialog::setBuildingValue()
{
    const QString key = currentKey();
    const QStringList& style = styleKeys();
    heightSpinBox->setValue(drawing->getBuildingValue(key, style.at(0)).toDouble());
    tiledCheckBox->setChecked(drawing->getBuildingValue(key, style.at(1)).toBool());
    wallTexLineEdit->setText(drawing->getBuildingValue(key, style.at(2)).toString());
    wallTexWidthSpinBox->setValue(drawing->getBuildingValue(key, style.at(3)).toDouble());
    wallTexHeightSpinBox->setValue(drawing->getBuildingValue(key, style.at(4)).toDouble());
    topTexLineEdit->setText(drawing->getBuildingValue(key, style.at(5)).toString());
    topTexWidthSpinBox->setValue(drawing->getBuildingValue(key, style.at(6)).toDouble());
    topTexHeightSpinBox->setValue(drawing->getBuildingValue(key, style.at(7)).toDouble());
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
    editStyle("skin-vertical-img", wallTexLineEdit->text());
}

void BuildingEditDialog::on_topTexLineEdit_editingFinished()
{
    editStyle("skin-horizontal-img", topTexLineEdit->text());
}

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
    chooseTexture(wallTexLineEdit, &BuildingEditDialog::on_wallTexLineEdit_editingFinished);
}

void BuildingEditDialog::on_chooseTopTexButton_clicked()
{
    chooseTexture(topTexLineEdit, &BuildingEditDialog::on_topTexLineEdit_editingFinished);
}

void BuildingEditDialog::on_nextPushButton_clicked()
{
    drawing->setCurrentShapeName(nameLineEdit->text());
    drawing->setIs2d3d(is2d3dComboBox->currentText());
    drawing->setWorkGroup(workgroupLineEdit->text());
    if (drawing->saveCurrentShape()) {
        const int count = drawing->getAnnotationNumber();
        saved.append(drawing->annotationText(count - 1));
    }
    nameLineEdit->setText(getBuildingName());
}

void BuildingEditDialog::on_okPushButton_clicked()
{
    on_nextPushButton_clicked();
    close();
}

void BuildingEditDialog::on_undoPushButton_clicked()
{
    // Only buildings saved here are taken back, newest first; one removed
    // or changed elsewhere meanwhile is passed over.
    while (!saved.isEmpty()) {
        const QString text = saved.takeLast();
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
