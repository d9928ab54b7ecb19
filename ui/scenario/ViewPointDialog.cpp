/*
 * Lists the scenario's entities by side and type and switches the 3D view between the globe
 * manipulator and a trackball. The entity list is the source for both trees: a change of list or
 * side rebuilds the types, and a change of type rebuilds the names. The globe manipulator is held
 * by a counted reference, so it outlives the time another manipulator drives the view. The earth
 * button and closing the dialog both put it back through the same method.
 */
#include "ViewPointDialog.h"

#include "PluginData.h"
#include "ZRManip.h"
#include "ui_ViewPointDialog.h"

#include <QCloseEvent>
#include <QFile>
#include <QIcon>
#include <osgGA/TrackballManipulator>

// Set on the first call of instance or showDialog and cleared by the destructor, so if a parent
// deletes the dialog the next call makes a new one.
ViewPointDialog* ViewPointDialog::_instence = nullptr;

namespace {
QIcon typeIcon(const std::string& code)
{
    const QString path =
        QStringLiteral(":Resources/icon_2d/") + QString::fromUtf8(code.c_str()) + QStringLiteral(".svg");
    return QFile::exists(path) ? QIcon(path) : QIcon();
}
} // namespace

ViewPointDialog::ViewPointDialog(QWidget* parent) : BaseDialog(parent), ui(std::make_unique<Ui::ViewPointDialog>())
{
    ui->setupUi(this);
    addTitleRow(tr("视点设置"), ui->verticalLayout_title, 10, 5);
    view3d = PluginData::get<osgViewer::View>(PluginData::View3d);
    if (view3d) {
        // Null when the view is driven by another kind of manipulator; restoreGlobe then does
        // nothing until keepGlobeManipulator supplies one.
        earthManipulator = dynamic_cast<ZRManip*>(view3d->getCameraManipulator());
    }
    connect(ui->redRadioButton, &QRadioButton::toggled, this, &ViewPointDialog::setRedState);
    connect(ui->blueRadioButton, &QRadioButton::toggled, this, &ViewPointDialog::setBlueState);
    connect(ui->typeList, &QTreeWidget::itemSelectionChanged, this, &ViewPointDialog::refreshNameList);
    for (QRadioButton* b : {ui->top, ui->botton, ui->left, ui->right, ui->front, ui->back}) {
        connect(b, &QRadioButton::clicked, this, &ViewPointDialog::onRadioClickOrientation);
    }
}

ViewPointDialog::~ViewPointDialog()
{
    earthManipulator = nullptr;
    entityList.clear();
    typeSet.clear();
    if (_instence == this) {
        _instence = nullptr;
    }
}

ViewPointDialog* ViewPointDialog::instance(QWidget* parent)
{
    if (!_instence) {
        _instence = new ViewPointDialog(parent);
    }
    return _instence;
}

void ViewPointDialog::showDialog()
{
    if (!_instence) {
        _instence = new ViewPointDialog(nullptr);
    }
    _instence->show();
}

QTreeWidget* ViewPointDialog::getViewList()
{
    return ui->viewList;
}

ZRManip* ViewPointDialog::globeManipulator() const
{
    return earthManipulator.get();
}

void ViewPointDialog::on_earthButton_clicked()
{
    // Without a globe manipulator the view keeps the one it has.
    restoreGlobe();
}

void ViewPointDialog::keepGlobeManipulator(ZRManip* manipulator)
{
    if (manipulator) {
        earthManipulator = manipulator;
    }
}

void ViewPointDialog::restoreGlobe()
{
    if (!view3d || !earthManipulator.valid() || dynamic_cast<ZRManip*>(view3d->getCameraManipulator())) {
        return;
    }
    // The second argument sends the camera to the manipulator's home position. The check above
    // therefore also keeps a view that is already on a globe from jumping.
    view3d->setCameraManipulator(earthManipulator.get(), true);
}

void ViewPointDialog::on_trackBallButton_clicked()
{
    if (view3d) {
        view3d->setCameraManipulator(new osgGA::TrackballManipulator, true);
    }
}

std::string ViewPointDialog::getOrientName()
{
    // The names are what callers receive, so "botton" must be matched in this spelling. With no
    // button checked the result is empty.
    const std::pair<QRadioButton*, const char*> buttons[] = {{ui->top, "top"},     {ui->botton, "botton"},
                                                             {ui->left, "left"},   {ui->right, "right"},
                                                             {ui->front, "front"}, {ui->back, "back"}};
    for (const auto& b : buttons) {
        if (b.first->isChecked()) {
            return b.second;
        }
    }
    return std::string();
}

void ViewPointDialog::setViewPointList(NameMap list)
{
    entityList = list;
    refreshTwoList(ui->redRadioButton->isChecked());
}

void ViewPointDialog::setRedState(bool on)
{
    // toggled is also sent by the button that goes off; acting only on the one going on avoids
    // rebuilding for the side just left.
    if (on) {
        refreshTwoList(true);
    }
}

void ViewPointDialog::setBlueState(bool on)
{
    if (on) {
        refreshTwoList(false);
    }
}

// The side passed must be the one the red button shows, because refreshNameList reads that button
// again for the names.
void ViewPointDialog::refreshTwoList(bool red)
{
    typeSet.clear();
    ui->viewList->clear();
    ui->typeList->clear();
    for (const auto& e : entityList) {
        if (e.first == red) {
            // Only the keys matter: the map drops repeated types and sorts them, so three entities
            // of two types give two rows.
            typeSet[e.second.first] = std::string();
        }
    }
    for (const auto& t : typeSet) {
        auto* item = new QTreeWidgetItem(ui->typeList);
        item->setText(0, QString::fromUtf8(t.first.c_str()));
        item->setIcon(0, typeIcon(t.first));
    }
    refreshNameList();
}

void ViewPointDialog::refreshNameList()
{
    ui->viewList->clear();
    QTreeWidgetItem* current = ui->typeList->currentItem();
    if (!current && ui->typeList->topLevelItemCount() > 0) {
        // Selecting the first row would otherwise re-enter this method through
        // itemSelectionChanged. The inner call would fill the list, the outer one would go on to
        // append the same rows, and each name would appear twice.
        const QSignalBlocker block(ui->typeList);
        ui->typeList->setCurrentItem(ui->typeList->topLevelItem(0));
        current = ui->typeList->currentItem();
    }
    if (!current) {
        return;
    }
    // The row's text serves as the key for the type, so showing a different text there would leave
    // the name list empty.
    const std::string type = current->text(0).toUtf8().toStdString();
    const bool red = ui->redRadioButton->isChecked();
    for (const auto& e : entityList) {
        if (e.first == red && e.second.first == type) {
            auto* item = new QTreeWidgetItem(ui->viewList);
            item->setText(0, QString::fromUtf8(e.second.second.c_str()));
            item->setIcon(0, typeIcon(type));
        }
    }
}

void ViewPointDialog::onRadioClickOrientation()
{
    emit setOrientation();
}

void ViewPointDialog::closeEvent(QCloseEvent* event)
{
    // The flag is cleared here, but showDialog does not set it; that is left to callers of
    // setShow.
    shown = false;
    restoreGlobe();
    BaseDialog::closeEvent(event);
}
