/*
 * Places models from globe clicks and keeps the last one in step with the form. mapClick stores
 * the position and surface directions, draws a file and calls addSimpleLayer, which hands the
 * panel an option list and records the new layer's identity. The orientation and scale boxes lead
 * to valueChanged, which deletes the last layer and adds it again from the stored file and
 * position. The list of placed layers and the next number move together through adding, rebuilding
 * and undoing. The constructor only creates the mouse handler; initHandler must run before clicks
 * arrive.
 */
#include "PlaceModelDialog.h"

#include "ModelListMouseHandler.h"
#include "ProgramFolder.h"
#include "PublicProperty.h"
#include "SimpleLayersLink.h"
#include "ZRCommon.h"
#include "ZRStringUtil.h"
#include "ui_PlaceModelDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QTreeWidget>
#include <osgDB/ReadFile>
#include <osgDB/Registry>

namespace {

// A local static is built on first use; while it holds no function, mapClick shows a message box
// instead.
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

// The delegated constructor runs with a null panel, which nothing in it reads; the real link is
// set once the adapter exists. The dialog owns that adapter, unlike a link passed in by the
// caller.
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
    : BaseDialog(parent), ui(new Ui::PlaceModelDialog), panel(link), mapNode(mapNode), view(view), root(root),
      random(std::random_device{}())
{
    buildForm(title);
    firstNum = nextNum = number;
    handler = new ModelListMouseHandler(this, mapNode);

    connect(ui->userPathButton, &QToolButton::clicked, this, &PlaceModelDialog::openDir);
    connect(ui->modelPath, &QLineEdit::textChanged, this, &PlaceModelDialog::setModelList);
    connect(ui->modelList, &QTreeWidget::itemPressed, this, &PlaceModelDialog::setFilePath);
    connect(ui->undoButton, &QPushButton::clicked, this, &PlaceModelDialog::removeLastNode);
    connectOrientation(true);

    // Set after textChanged is connected, so that the stored folder fills the model list through
    // setModelList.
    ui->modelPath->setText(storedModelFolder());
}

PlaceModelDialog::~PlaceModelDialog()
{
    if (view.valid() && handler.valid()) {
        view->removeEventHandler(handler.get());
    }
    // The handler is reference counted and can outlive the dialog if someone else still holds it,
    // so its pointer back must be cleared.
    if (handler.valid()) {
        handler->dialog = nullptr;
    }
    handler = nullptr;
    root = nullptr;
    view = nullptr;
    mapNode = nullptr;
    delete ui;
}

void PlaceModelDialog::buildForm(const QString& title)
{
    ui->setupUi(this);
    ui->pathComboBox->addItem(QStringLiteral("unknown"));
    addTitleRow(title, ui->verticalLayout_title, 10, 5);
}

// One table serves connecting and disconnecting, so both always cover the same pairs. Calls must
// alternate: connecting twice would rebuild the model twice for a single change.
void PlaceModelDialog::connectOrientation(bool on)
{
    const struct
    {
        QDoubleSpinBox* box;
        void (PlaceModelDialog::*slot)(double);
    } links[] = {{ui->rotateXSpin, &PlaceModelDialog::setPitch},   {ui->rotateYSpin, &PlaceModelDialog::setRotate},
                 {ui->rotateZSpin, &PlaceModelDialog::setHeading}, {ui->scaleXSpin, &PlaceModelDialog::setScaleX},
                 {ui->scaleYSpin, &PlaceModelDialog::setScaleY},   {ui->scaleZSpin, &PlaceModelDialog::setScaleZ}};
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

// A text that names an existing folder wins as it stands. Otherwise it is appended to the data
// folder, so "/models/" becomes the program folder followed by "/../data//models/".
QString PlaceModelDialog::resolveFolder(const QString& text)
{
    if (QDir(text).exists()) {
        return text;
    }
    return dataFolder() + text;
}

void PlaceModelDialog::initHandler(int number)
{
    // Starting a new series forgets the earlier layers, so undo cannot reach back beyond this
    // call.
    firstNum = nextNum = number;
    placed.clear();
    if (view.valid() && handler.valid()) {
        // Removing the handler first keeps it from being registered twice when this runs again,
        // which would place two models per click.
        view->removeEventHandler(handler.get());
        view->addEventHandler(handler.get());
    }
    ui->pathComboBox->clear();
    QStringList names;
    names << QStringLiteral("unknown");
    if (panel) {
        panel->setPathName(names);
    }
    ui->pathComboBox->addItems(names);
}

void PlaceModelDialog::setMapNode(osg::ref_ptr<osgEarth::MapNode> node)
{
    mapNode = node;
    // The handler holds its own reference to the map node and would go on picking on the old map
    // if only the dialog's changed.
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
    // The window can also be closed without the OK button, so the handler is taken off here too;
    // otherwise clicks would go on placing models.
    if (view.valid() && handler.valid()) {
        view->removeEventHandler(handler.get());
    }
    event->accept();
    ZRStringUtil::setCurID(0);
}

void PlaceModelDialog::openDir()
{
    const QString dir = QFileDialog::getExistingDirectory(this, PublicProperty::getTranslateString("Open Directory"),
                                                          ui->modelPath->text(), QFileDialog::ShowDirsOnly);
    if (dir.isEmpty()) {
        return;
    }
    const QString folder = dir + QStringLiteral("/");
    // Changing the text also refills the model list. Only a folder picked here is stored; one
    // typed into the field is not.
    ui->modelPath->setText(folder);
    storeModelFolder(folder);
}

void PlaceModelDialog::setModelList(QString path)
{
    // Clearing comes before the folder test, so a text that names no folder leaves an empty list,
    // not the files of the previous one.
    ui->modelList->clear();
    QDir dir(resolveFolder(path));
    if (!dir.exists()) {
        return;
    }
    // Without QDir::CaseSensitive the patterns match in any case, as users expect of suffixes.
    const QStringList names =
        dir.entryList(modelPatterns(), QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        ui->modelList->addTopLevelItem(new QTreeWidgetItem(QStringList(name)));
    }
}

// Joins the folder text as typed, not the resolved folder, so a relative path stays relative:
// "trees\oak" and "a.ive" give "trees/oak/a.ive". The data folder is added only when the file is
// read for the test in lastModelReadable.
void PlaceModelDialog::setFilePath()
{
    QString base = ui->modelPath->text();
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!base.endsWith(QLatin1Char('/'))) {
        base += QLatin1Char('/');
    }
    files.clear();
    for (QTreeWidgetItem* item : ui->modelList->selectedItems()) {
        files.append(base + item->text(0));
    }
}

void PlaceModelDialog::on_iconPathBtn_clicked()
{
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Open icon File"), QString(), "icon files (*.png)");
    if (!path.isEmpty()) {
        ui->iconPathEdit->setText(path);
    }
}

// Integration and paging exclude each other. setChecked does not emit clicked, so the two slots
// cannot set each other off.
void PlaceModelDialog::on_IntegrationCheckBox_clicked(bool checked)
{
    ui->pageCheckBox->setChecked(false);
    ui->maxRangeSpin->setValue(checked ? 1000000.0 : 10000.0);
}

void PlaceModelDialog::on_pageCheckBox_clicked(bool)
{
    ui->IntegrationCheckBox->setChecked(false);
}

void PlaceModelDialog::mapMove(osgEarth::GeoPoint point)
{
    ui->posXSpin->setValue(point.x());
    ui->posYSpin->setValue(point.y());
    ui->posZSpin->setValue(point.z());
}

void PlaceModelDialog::mapClick(osgEarth::GeoPoint point, osg::Vec3d n, osg::Vec3d u)
{
    normal = osg::Vec3f(n);
    up = osg::Vec3f(u);
    mapMove(point);
    // Later mouse moves overwrite the position boxes through mapMove, so the clicked position is
    // kept as text for this placement and for rebuilds.
    positionTexts = QStringList{ui->posXSpin->text(), ui->posYSpin->text(), ui->posZSpin->text()};
    if (files.isEmpty()) {
        const QString text = PublicProperty::getTranslateString("Please select at least one model file");
        if (warning()) {
            warning()(this, text);
        } else {
            QMessageBox::warning(this, QCoreApplication::applicationName(), text, QMessageBox::Ok);
        }
        return;
    }
    // The remainder keeps the index within the list: with 3 files a draw of 10 picks index 1. The
    // empty list was handled above, so there is no division by zero.
    lastFile = files.at(int(nextRandom() % unsigned(files.size())));
    addSimpleLayer();
}

// The values are positional, so their order must match what the panel expects. The name uses the
// number before it is counted up: with nextNum at 5 the layer's name ends in 5.
QStringList PlaceModelDialog::optionList(const QString& file) const
{
    QStringList values;
    values << PublicProperty::getTranslateString("model") + QString::number(nextNum) << file;
    values << (positionTexts.size() == 3
                   ? positionTexts
                   : QStringList{ui->posXSpin->text(), ui->posYSpin->text(), ui->posZSpin->text()});
    values << ui->minRangeSpin->text() << ui->maxRangeSpin->text() << boolText(ui->pageCheckBox->isChecked());
    values << ui->scaleXSpin->text() << ui->scaleYSpin->text() << ui->scaleZSpin->text();
    // Heading comes first, hence Z before X and Y.
    values << ui->rotateZSpin->text() << ui->rotateXSpin->text() << ui->rotateYSpin->text();
    values << ui->minIconRangeSpin->text() << ui->maxIconRangeSpin->text();
    values << (ui->iconGroup->isChecked() ? ui->iconPathEdit->text() : QStringLiteral("Invalid"));
    values << ui->turningRadiusSpin->text() << ui->startTimeSpin->text() << ui->speedSpin->text()
           << ui->endSpeedSpin->text() << ui->initialSpeedSpin->text();
    values << (ui->AnimationGroup->isChecked() ? ui->pathComboBox->currentText() : QStringLiteral("Invalid"));
    values << boolText(ui->clampToTerrainCheckBox->isChecked()) << boolText(ui->IntegrationCheckBox->isChecked());
    values << ui->workGroupLineEdit->text();
    return values;
}

bool PlaceModelDialog::lastModelReadable() const
{
    QString file = lastFile;
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A path that is not an existing file is looked up under the data folder.
    const QString readPath = QFileInfo(file).isFile() ? file : dataFolder() + file;
    return osgDB::readNodeFile(readPath.toStdString(), osgDB::Registry::instance()->getOptions()) != nullptr;
}

void PlaceModelDialog::addSimpleLayer()
{
    // An unreadable file ends the placement before the number or the list of placed layers
    // changes.
    if (!lastModelReadable()) {
        return;
    }
    QString file = lastFile;
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // This must precede optionList, which reads the boxes it fills. A rebuild switches it off, or
    // the value just edited would be overwritten by a random or snapped one.
    if (autoParams) {
        setModelParam();
    }
    // Adding returns no identity, so the layers are listed beforehand and compared afterwards.
    const QList<ModelPanelLink::LayerId> before = panel ? panel->layers() : QList<ModelPanelLink::LayerId>();
    if (panel) {
        panel->addSimpleLayer(optionList(file));
    }
    // An entry is appended even when it is null, which keeps the length of placed equal to nextNum
    // minus firstNum: starting at 3, two placements give 5 and two entries.
    placed.append(panel ? panel->addedSince(before) : nullptr);
    ++nextNum;
}

void PlaceModelDialog::setModelParam()
{
    // Each setValue below would otherwise reach valueChanged and rebuild the previously placed
    // model with values meant for the new one.
    connectOrientation(false);
    if (ui->autoScaleCheckBox->isChecked()) {
        // The draw gives 30 to 229, hence a scale of 0.30 to 2.29, shared by all three axes to
        // keep the proportions; a remainder of 120 gives 1.5.
        const float s = float(30 + int(nextRandom() % 200u)) / 100.0f;
        for (QDoubleSpinBox* box : {ui->scaleXSpin, ui->scaleYSpin, ui->scaleZSpin}) {
            box->setValue(s);
        }
    }
    if (ui->autoRotateCheckBox->isChecked()) {
        ui->rotateXSpin->setValue(0.0);
        ui->rotateYSpin->setValue(0.0);
        ui->rotateZSpin->setValue(double(nextRandom() % 360u));
    }
    // Runs after the random rotation so that the tilt from the surface replaces the zeros set
    // there, while a random heading is kept.
    if (ui->snapNormalCheckBox->isChecked()) {
        osg::Vec3d n(normal), u(up);
        n.normalize();
        u.normalize();
        const osg::Vec3d hpr = ZRCommon::getNormalHPRDegrees(n, u);
        if (!ui->autoRotateCheckBox->isChecked()) {
            ui->rotateZSpin->setValue(hpr.x());
        }
        ui->rotateXSpin->setValue(hpr.y());
        ui->rotateYSpin->setValue(hpr.z());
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
    // Stepping back lets the rebuilt layer take the same number again: 6 goes to 5, the layer is
    // named with 5, and the count returns to 6.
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

// The newest entry and its number are given up even if its layer is already gone. With A, B and C
// placed and C deleted elsewhere, the first undo only drops the entry of C and the second deletes
// B.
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

// The orientation and scale slots ignore their argument, because the box already holds the new
// value and optionList reads it from there during the rebuild.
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
