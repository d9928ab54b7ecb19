#include "PlaceModelDialog.h"

#include "ModelListMouseHandler.h"
#include "PlacementWidgets.h"
#include "ProgramFolder.h"
#include "PublicProperty.h"
#include "SimpleLayersLink.h"
#include "ZRCommon.h"
#include "ZRStringUtil.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <osgDB/ReadFile>
#include <osgDB/Registry>

namespace {

PlaceModelDialog::Warning& warning()
{
    static PlaceModelDialog::Warning w;
    return w;
}

QString dataFolder()
{
    return ProgramFolder::path() + QStringLiteral("/../data/");
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

PlaceModelDialog::PlaceModelDialog(int number, QString title, osg::ref_ptr<osgEarth::MapNode> mapNode,
                                   osg::ref_ptr<osgViewer::View> view, osg::ref_ptr<osg::Group> root,
                                   SimpleLayersProperty* simplePanel, QWidget* parent)
    : PlaceModelDialog(number, title, mapNode, view, root, static_cast<ModelPanelLink*>(nullptr), parent)
{
    ownLink = std::make_unique<SimpleLayersLink>(simplePanel);
    panel = ownLink.get();
}

PlaceModelDialog::PlaceModelDialog(int number, QString title, osg::ref_ptr<osgEarth::MapNode> mapNode,
                                   osg::ref_ptr<osgViewer::View> view, osg::ref_ptr<osg::Group> root,
                                   ModelPanelLink* link, QWidget* parent)
    : BaseDialog(parent), panel(link), mapNode(mapNode), view(view), root(root), random(std::random_device{}())
{
    buildForm(title);
    firstNum = nextNum = number;
    handler = new ModelListMouseHandler(this, mapNode);

    connect(userPathButton, &QToolButton::clicked, this, &PlaceModelDialog::openDir);
    connect(modelPath, &QLineEdit::textChanged, this, &PlaceModelDialog::setModelList);
    connect(modelList, &QTreeWidget::itemPressed, this, &PlaceModelDialog::setFilePath);
    connect(undoButton, &QPushButton::clicked, this, &PlaceModelDialog::removeLastNode);
    connectOrientation(true);
    connect(okButton, &QPushButton::clicked, this, &PlaceModelDialog::on_okButton_clicked);
    connect(iconPathBtn, &QPushButton::clicked, this, &PlaceModelDialog::on_iconPathBtn_clicked);
    connect(IntegrationCheckBox, &QCheckBox::clicked, this, &PlaceModelDialog::on_IntegrationCheckBox_clicked);
    connect(pageCheckBox, &QCheckBox::clicked, this, &PlaceModelDialog::on_pageCheckBox_clicked);

    modelPath->setText(storedModelFolder());
}

PlaceModelDialog::~PlaceModelDialog()
{
    if (view.valid() && handler.valid()) {
        view->removeEventHandler(handler.get());
    }
    if (handler.valid()) {
        handler->dialog = nullptr;
    }
    handler = nullptr;
    root = nullptr;
    view = nullptr;
    mapNode = nullptr;
}

void PlaceModelDialog::buildForm(const QString& title)
{
    setObjectName("PlaceModelDialog");
    resize(526, 859);
    auto* outer = new QVBoxLayout(this);
    auto* inner = new QVBoxLayout;
    outer->addLayout(inner);
    auto* columns = new QHBoxLayout;
    inner->addLayout(columns);

    // Common: folder, list, orientation, scale, position, workgroup.
    QGroupBox* common = PlacementWidgets::group("groupBox_5", tr("Common"), this);
    auto* commonLayout = new QVBoxLayout(common);
    QGroupBox* pathBox = PlacementWidgets::group("groupBox_8", tr("Model Path"), common);
    auto* pathRow = new QHBoxLayout(pathBox);
    modelPath = new QLineEdit(pathBox);
    modelPath->setObjectName("modelPath");
    modelPath->setMinimumSize(140, 25);
    userPathButton = new QToolButton(pathBox);
    userPathButton->setObjectName("userPathButton");
    userPathButton->setMinimumSize(65, 25);
    userPathButton->setToolTip(tr("Open Directory"));
    userPathButton->setText(tr("浏览..."));
    pathRow->addWidget(modelPath);
    pathRow->addWidget(userPathButton);
    commonLayout->addWidget(pathBox);

    QGroupBox* listBox = PlacementWidgets::group("groupBox_7", tr("Model List"), common);
    auto* listLayout = new QVBoxLayout(listBox);
    modelList = new QTreeWidget(listBox);
    modelList->setObjectName("modelList");
    modelList->setColumnCount(1);
    modelList->setHeaderHidden(true);
    modelList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    modelList->setIndentation(0);
    modelList->setMinimumSize(160, 250);
    modelList->setToolTip(tr("Model List"));
    listLayout->addWidget(modelList);
    commonLayout->addWidget(listBox);

    auto xyzGroup = [&](const char* name, const QString& titleText, QDoubleSpinBox*(&boxes)[3],
                        const char* const names[3], double minimum, double maximum, double step, double value) {
        QGroupBox* box = PlacementWidgets::group(name, titleText, common);
        auto* form = new QFormLayout(box);
        const char* labels[3] = {"X:", "Y:", "Z:"};
        for (int i = 0; i < 3; ++i) {
            boxes[i] = PlacementWidgets::spin(names[i], minimum, maximum, step, 6, value, box);
            form->addRow(tr(labels[i]), boxes[i]);
        }
        commonLayout->addWidget(box);
    };
    QDoubleSpinBox* rotate[3];
    const char* const rotateNames[3] = {"rotateXSpin", "rotateYSpin", "rotateZSpin"};
    xyzGroup("groupBox_4", tr("Oritation"), rotate, rotateNames, -360.0, 360.0, 1.0, 0.0);
    rotateXSpin = rotate[0];
    rotateYSpin = rotate[1];
    rotateZSpin = rotate[2];
    QDoubleSpinBox* scale[3];
    const char* const scaleNames[3] = {"scaleXSpin", "scaleYSpin", "scaleZSpin"};
    xyzGroup("groupBox_6", tr("Scale"), scale, scaleNames, 1.0, 1000000.0, 0.000001, 1.0);
    scaleXSpin = scale[0];
    scaleYSpin = scale[1];
    scaleZSpin = scale[2];

    QGroupBox* position = PlacementWidgets::group("groupBox_3", tr("Position"), common);
    auto* positionForm = new QFormLayout(position);
    posXSpin = PlacementWidgets::spin("posXSpin", -1000000000.0, 1000000000.0, 0.1, 6, 0.0, position);
    posYSpin = PlacementWidgets::spin("posYSpin", -1000000000.0, 1000000000.0, 0.1, 6, 0.0, position);
    posZSpin = PlacementWidgets::spin("posZSpin", -100000000.0, 1000000000.0, 0.1, 6, 0.0, position);
    for (QDoubleSpinBox* box : {posXSpin, posYSpin, posZSpin}) {
        box->setReadOnly(true);
    }
    positionForm->addRow(tr("Longitude:"), posXSpin);
    positionForm->addRow(tr("Latitude:"), posYSpin);
    positionForm->addRow(tr("Altitude:"), posZSpin);
    workGroupLineEdit = new QLineEdit(position);
    workGroupLineEdit->setObjectName("workGroupLineEdit");
    positionForm->addRow(tr("Workgroup:"), workGroupLineEdit);
    commonLayout->addWidget(position);
    columns->addWidget(common);

    // Advance: integration, alignment, randomness, level of detail, icon, path animation.
    QGroupBox* advance = PlacementWidgets::group("groupBox", tr("Advance"), this);
    auto* advanceLayout = new QVBoxLayout(advance);
    QGroupBox* integration = PlacementWidgets::group("IntegrationBox", tr("Integration To Terrain"), advance);
    IntegrationCheckBox = PlacementWidgets::check("IntegrationCheckBox", tr("Integration"), false, integration);
    (new QVBoxLayout(integration))->addWidget(IntegrationCheckBox);
    advanceLayout->addWidget(integration);
    QGroupBox* align = PlacementWidgets::group("groupBox_10", tr("Align"), advance);
    snapNormalCheckBox = PlacementWidgets::check("snapNormalCheckBox", tr("Align Normal"), false, align);
    (new QVBoxLayout(align))->addWidget(snapNormalCheckBox);
    advanceLayout->addWidget(align);
    QGroupBox* randomBox = PlacementWidgets::group("groupBox_9", tr("Random"), advance);
    auto* randomLayout = new QVBoxLayout(randomBox);
    autoScaleCheckBox = PlacementWidgets::check("autoScaleCheckBox", tr("Random Size"), false, randomBox);
    autoRotateCheckBox = PlacementWidgets::check("autoRotateCheckBox", tr("Random Rotation"), false, randomBox);
    autoNumberCheckBox = PlacementWidgets::check("autoNumberCheckBox", tr("Random Number"), false, randomBox);
    randomLayout->addWidget(autoScaleCheckBox);
    randomLayout->addWidget(autoRotateCheckBox);
    randomLayout->addWidget(autoNumberCheckBox);
    advanceLayout->addWidget(randomBox);

    const double huge = 10000000000000.0;
    QGroupBox* lod = PlacementWidgets::group("pagegroupBox", tr("Model LOD"), advance);
    auto* lodForm = new QFormLayout(lod);
    pageCheckBox = PlacementWidgets::check("pageCheckBox", QString(), false, lod);
    minRangeSpin = PlacementWidgets::spin("minRangeSpin", 0.0, huge, 10.0, 1, 0.0, lod);
    maxRangeSpin = PlacementWidgets::spin("maxRangeSpin", 0.0, huge, 10.0, 1, 10000.0, lod);
    lodForm->addRow(tr("PagedLOD:"), pageCheckBox);
    lodForm->addRow(tr("MinRange:"), minRangeSpin);
    lodForm->addRow(tr("MaxRange:"), maxRangeSpin);
    advanceLayout->addWidget(lod);

    iconGroup = PlacementWidgets::group("iconGroup", tr("Model Icon"), advance);
    iconGroup->setCheckable(true);
    iconGroup->setChecked(false);
    auto* iconForm = new QFormLayout(iconGroup);
    minIconRangeSpin = PlacementWidgets::spin("minIconRangeSpin", 0.0, huge, 100.0, 1, 10000.0, iconGroup);
    maxIconRangeSpin = PlacementWidgets::spin("maxIconRangeSpin", 0.0, huge, 100.0, 1, 1000000000.0, iconGroup);
    iconPathEdit = new QLineEdit(QStringLiteral("images/icons/car.png"), iconGroup);
    iconPathEdit->setObjectName("iconPathEdit");
    iconPathBtn = new QPushButton(QStringLiteral("..."), iconGroup);
    iconPathBtn->setObjectName("iconPathBtn");
    iconPathBtn->setAutoDefault(false);
    auto* iconRow = new QHBoxLayout;
    iconRow->addWidget(iconPathEdit);
    iconRow->addWidget(iconPathBtn);
    iconForm->addRow(tr("MinRange:"), minIconRangeSpin);
    iconForm->addRow(tr("MaxRange:"), maxIconRangeSpin);
    iconForm->addRow(tr("IconPath:"), iconRow);
    advanceLayout->addWidget(iconGroup);

    AnimationGroup = PlacementWidgets::group("AnimationGroup", tr("Model Path Animation"), advance);
    AnimationGroup->setCheckable(true);
    AnimationGroup->setChecked(false);
    auto* animationForm = new QFormLayout(AnimationGroup);
    clampToTerrainCheckBox = PlacementWidgets::check("clampToTerrainCheckBox", QString(), true, AnimationGroup);
    turningRadiusSpin = PlacementWidgets::spin("turningRadiusSpin", 0.0, huge, 10.0, 1, 0.0, AnimationGroup);
    startTimeSpin = PlacementWidgets::spin("startTimeSpin", 0.0, huge, 10.0, 1, 0.0, AnimationGroup);
    speedSpin = PlacementWidgets::spin("speedSpin", 0.0, huge, 10.0, 1, 10.0, AnimationGroup);
    endSpeedSpin = PlacementWidgets::spin("endSpeedSpin", 0.0, huge, 100.0, 1, 0.0, AnimationGroup);
    initialSpeedSpin = PlacementWidgets::spin("initialSpeedSpin", 0.0, huge, 10.0, 1, 0.0, AnimationGroup);
    pathComboBox = new QComboBox(AnimationGroup);
    pathComboBox->setObjectName("pathComboBox");
    pathComboBox->addItem(QStringLiteral("unknown"));
    animationForm->addRow(tr("ClampToTerrain:"), clampToTerrainCheckBox);
    animationForm->addRow(tr("TurningRadius:"), turningRadiusSpin);
    animationForm->addRow(tr("StartTime:"), startTimeSpin);
    animationForm->addRow(tr("Speed:"), speedSpin);
    animationForm->addRow(tr("EndSpeed:"), endSpeedSpin);
    animationForm->addRow(tr("InitialSpeed:"), initialSpeedSpin);
    animationForm->addRow(tr("AnimationPath:"), pathComboBox);
    advanceLayout->addWidget(AnimationGroup);
    advanceLayout->addStretch();
    columns->addWidget(advance);

    auto* buttons = new QHBoxLayout;
    undoButton = new QPushButton(tr("Undo"), this);
    undoButton->setObjectName("undoButton");
    undoButton->setAutoDefault(false);
    okButton = new QPushButton(tr("OK"), this);
    okButton->setObjectName("okButton");
    buttons->addStretch();
    buttons->addWidget(undoButton);
    buttons->addWidget(okButton);
    inner->addLayout(buttons);

    initTitle();
    titleLabel->setText(title);
    setVerticalLayout(inner, 0, 10, 5);
}

void PlaceModelDialog::connectOrientation(bool on)
{
    const struct
    {
        QDoubleSpinBox* box;
        void (PlaceModelDialog::*slot)(double);
    } links[] = {{rotateXSpin, &PlaceModelDialog::setPitch},   {rotateYSpin, &PlaceModelDialog::setRotate},
                 {rotateZSpin, &PlaceModelDialog::setHeading}, {scaleXSpin, &PlaceModelDialog::setScaleX},
                 {scaleYSpin, &PlaceModelDialog::setScaleY},   {scaleZSpin, &PlaceModelDialog::setScaleZ}};
    for (const auto& l : links) {
        if (on) {
            connect(l.box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, l.slot);
        } else {
            disconnect(l.box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, l.slot);
        }
    }
}

void PlaceModelDialog::setWarning(Warning w)
{
    warning() = std::move(w);
}

const QStringList& PlaceModelDialog::modelPatterns()
{
    static const QStringList patterns = {"*.ive", "*.osg",  "*.osga", "*.osgt", "*.osgb",   "*.3ds", "*.obj", "*.dae",
                                         "*.shp", "*.ac",   "*.gltf", "*.flt",  "*.earth",  "*.bsp", "*.dw",  "*.dxf",
                                         "*.fbx", "*.logo", "*.mdl",  "*.ogr",  "*.osgtgz", "*.p3d", "*.pfb", "*.ply",
                                         "*.stl", "*.tgz",  "*.vrml", "*.x",    "*.las",    "*.zip", "*.ifc", "*.3dc"};
    return patterns;
}

QString PlaceModelDialog::storedModelFolder()
{
    QSettings settings(QStringLiteral("Quorvia"), QStringLiteral("simpleModelPathDir"));
    return settings.value(QStringLiteral("simpleModelPathDir"), QStringLiteral("/models/")).toString();
}

void PlaceModelDialog::storeModelFolder(const QString& folder)
{
    QSettings settings(QStringLiteral("Quorvia"), QStringLiteral("simpleModelPathDir"));
    settings.setValue(QStringLiteral("simpleModelPathDir"), folder);
}

QString PlaceModelDialog::resolveFolder(const QString& text)
{
    if (QDir(text).exists()) {
        return text;
    }
    return dataFolder() + text;
}

void PlaceModelDialog::initHandler(int number)
{
    firstNum = nextNum = number;
    placed.clear();
    if (view.valid() && handler.valid()) {
        view->removeEventHandler(handler.get());
        view->addEventHandler(handler.get());
    }
    pathComboBox->clear();
    QStringList names;
    names << QStringLiteral("unknown");
    if (panel) {
        panel->setPathName(names);
    }
    pathComboBox->addItems(names);
}

void PlaceModelDialog::setMapNode(osg::ref_ptr<osgEarth::MapNode> node)
{
    mapNode = node;
    if (handler.valid()) {
        handler->mapNode = node;
    }
}

void PlaceModelDialog::removeHandler()
{
    if (view.valid() && handler.valid()) {
        view->removeEventHandler(handler.get());
    }
    close();
}

void PlaceModelDialog::on_okButton_clicked()
{
    removeHandler();
}

void PlaceModelDialog::keyPressEvent(QKeyEvent* event)
{
    BaseDialog::keyPressEvent(event);
}

void PlaceModelDialog::closeEvent(QCloseEvent* event)
{
    if (view.valid() && handler.valid()) {
        view->removeEventHandler(handler.get());
    }
    event->accept();
    ZRStringUtil::setCurID(0);
}

void PlaceModelDialog::openDir()
{
    const QString dir = QFileDialog::getExistingDirectory(this, PublicProperty::getTranslateString("Open Directory"),
                                                          modelPath->text(), QFileDialog::ShowDirsOnly);
    if (dir.isEmpty()) {
        return;
    }
    const QString folder = dir + QStringLiteral("/");
    modelPath->setText(folder);
    storeModelFolder(folder);
}

void PlaceModelDialog::setModelList(QString path)
{
    modelList->clear();
    QDir dir(resolveFolder(path));
    if (!dir.exists()) {
        return;
    }
    // Without QDir::CaseSensitive the patterns match in any case, as users expect of suffixes.
    const QStringList names =
        dir.entryList(modelPatterns(), QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        modelList->addTopLevelItem(new QTreeWidgetItem(QStringList(name)));
    }
}

void PlaceModelDialog::setFilePath()
{
    QString base = modelPath->text();
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!base.endsWith(QLatin1Char('/'))) {
        base += QLatin1Char('/');
    }
    files.clear();
    for (QTreeWidgetItem* item : modelList->selectedItems()) {
        files.append(base + item->text(0));
    }
}

void PlaceModelDialog::on_iconPathBtn_clicked()
{
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Open icon File"), QString(), "icon files (*.png)");
    if (!path.isEmpty()) {
        iconPathEdit->setText(path);
    }
}

void PlaceModelDialog::on_IntegrationCheckBox_clicked(bool checked)
{
    pageCheckBox->setChecked(false);
    maxRangeSpin->setValue(checked ? 1000000.0 : 10000.0);
}

void PlaceModelDialog::on_pageCheckBox_clicked(bool)
{
    IntegrationCheckBox->setChecked(false);
}

void PlaceModelDialog::mapMove(osgEarth::GeoPoint point)
{
    posXSpin->setValue(point.x());
    posYSpin->setValue(point.y());
    posZSpin->setValue(point.z());
}

void PlaceModelDialog::mapClick(osgEarth::GeoPoint point, osg::Vec3d n, osg::Vec3d u)
{
    normal = osg::Vec3f(n);
    up = osg::Vec3f(u);
    mapMove(point);
    positionTexts = QStringList{posXSpin->text(), posYSpin->text(), posZSpin->text()};
    if (files.isEmpty()) {
        const QString text = PublicProperty::getTranslateString("Please select at least one model file");
        if (warning()) {
            warning()(this, text);
        } else {
            QMessageBox::warning(this, QCoreApplication::applicationName(), text, QMessageBox::Ok);
        }
        return;
    }
    lastFile = files.at(int(nextRandom() % unsigned(files.size())));
    addSimpleLayer();
}

QStringList PlaceModelDialog::optionList(const QString& file) const
{
    QStringList values;
    values << PublicProperty::getTranslateString("model") + QString::number(nextNum) << file;
    values << (positionTexts.size() == 3 ? positionTexts
                                         : QStringList{posXSpin->text(), posYSpin->text(), posZSpin->text()});
    values << minRangeSpin->text() << maxRangeSpin->text() << boolText(pageCheckBox->isChecked());
    values << scaleXSpin->text() << scaleYSpin->text() << scaleZSpin->text();
    values << rotateZSpin->text() << rotateXSpin->text() << rotateYSpin->text();
    values << minIconRangeSpin->text() << maxIconRangeSpin->text();
    values << (iconGroup->isChecked() ? iconPathEdit->text() : QStringLiteral("Invalid"));
    values << turningRadiusSpin->text() << startTimeSpin->text() << speedSpin->text() << endSpeedSpin->text()
           << initialSpeedSpin->text();
    values << (AnimationGroup->isChecked() ? pathComboBox->currentText() : QStringLiteral("Invalid"));
    values << boolText(clampToTerrainCheckBox->isChecked()) << boolText(IntegrationCheckBox->isChecked());
    values << workGroupLineEdit->text();
    return values;
}

bool PlaceModelDialog::lastModelReadable() const
{
    QString file = lastFile;
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString readPath = QFileInfo(file).isFile() ? file : dataFolder() + file;
    return osgDB::readNodeFile(readPath.toStdString(), osgDB::Registry::instance()->getOptions()) != nullptr;
}

void PlaceModelDialog::addSimpleLayer()
{
    if (!lastModelReadable()) {
        return;
    }
    QString file = lastFile;
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (autoParams) {
        setModelParam();
    }
    const QList<ModelPanelLink::LayerId> before = panel ? panel->layers() : QList<ModelPanelLink::LayerId>();
    if (panel) {
        panel->addSimpleLayer(optionList(file));
    }
    placed.append(panel ? panel->addedSince(before) : nullptr);
    ++nextNum;
}

void PlaceModelDialog::setModelParam()
{
    connectOrientation(false);
    if (autoScaleCheckBox->isChecked()) {
        const float s = float(30 + int(nextRandom() % 200u)) / 100.0f;
        for (QDoubleSpinBox* box : {scaleXSpin, scaleYSpin, scaleZSpin}) {
            box->setValue(s);
        }
    }
    if (autoRotateCheckBox->isChecked()) {
        rotateXSpin->setValue(0.0);
        rotateYSpin->setValue(0.0);
        rotateZSpin->setValue(double(nextRandom() % 360u));
    }
    if (snapNormalCheckBox->isChecked()) {
        osg::Vec3d n(normal), u(up);
        n.normalize();
        u.normalize();
        const osg::Vec3d hpr = ZRCommon::getNormalHPRDegrees(n, u);
        if (!autoRotateCheckBox->isChecked()) {
            rotateZSpin->setValue(hpr.x());
        }
        rotateXSpin->setValue(hpr.y());
        rotateYSpin->setValue(hpr.z());
    }
    connectOrientation(true);
}

void PlaceModelDialog::valueChanged()
{
    // A model file that can no longer be read is not taken away for a rebuild that would fail.
    if (placed.isEmpty() || nextNum == firstNum || !lastModelReadable()) {
        return;
    }
    autoParams = false;
    --nextNum;
    const ModelPanelLink::LayerId last = placed.takeLast();
    const int index = panel ? panel->indexOf(last) : -1;
    if (index >= 0) {
        panel->deleteLayer(index);
        addSimpleLayer();
    }
    // A model removed elsewhere in the meantime is not brought back.
    autoParams = true;
}

void PlaceModelDialog::removeLastNode()
{
    if (placed.isEmpty() || nextNum == firstNum) {
        return;
    }
    --nextNum;
    const ModelPanelLink::LayerId last = placed.takeLast();
    const int index = panel ? panel->indexOf(last) : -1;
    if (index >= 0) {
        panel->deleteLayer(index);
    }
}

void PlaceModelDialog::setHeading(double)
{
    valueChanged();
}

void PlaceModelDialog::setRotate(double)
{
    valueChanged();
}

void PlaceModelDialog::setPitch(double)
{
    valueChanged();
}

void PlaceModelDialog::setScaleX(double)
{
    valueChanged();
}

void PlaceModelDialog::setScaleY(double)
{
    valueChanged();
}

void PlaceModelDialog::setScaleZ(double)
{
    valueChanged();
}
