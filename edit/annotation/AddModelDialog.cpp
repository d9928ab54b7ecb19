/*
 * Lets the user pick a model file from a folder and set its scale and rotation, and turns the
 * choice into style text and back. Changing the folder text fires the slot that refills the list,
 * so the constructor, the browse button and setModelStyle just set the text. A mouse press stores
 * the picks, getModelQPath settles on one of them and keeps it in lastModelPath, and getModelStyle
 * writes that stored path, so the path has to be asked for before the style. The folder and, until
 * a style is loaded, the scale are remembered in the settings.
 */
#include "AddModelDialog.h"

#include "ZRCommon.h"
#include "ui_AddModelDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QRandomGenerator>
#include <QSettings>
#include <cmath>

namespace {

// QSettings cannot be copied, so returning it by value relies on C++17 building it in place.
// Callers may write through the temporary, because its destructor saves pending changes.
QSettings modelSettings()
{
    return QSettings(QStringLiteral("Quorvia"), QStringLiteral("AddModelDialog"));
}

const QStringList& modelFilters()
{
    static const QStringList filters = {"*.ive", "*.osg",  "*.osga", "*.osgt", "*.osgb",   "*.3ds", "*.obj", "*.dae",
                                        "*.shp", "*.ac",   "*.gltf", "*.flt",  "*.earth",  "*.bsp", "*.dw",  "*.dxf",
                                        "*.fbx", "*.logo", "*.mdl",  "*.ogr",  "*.osgtgz", "*.p3d", "*.pfb", "*.ply",
                                        "*.stl", "*.tgz",  "*.vrml", "*.x",    "*.las",    "*.zip"};
    return filters;
}

} // namespace

AddModelDialog::AddModelDialog(QWidget* parent) : QDialog(parent), ui(new Ui::AddModelDialog)
{
    ui->setupUi(this);
    // These lines must follow setupUi, which connects the on_... slots by name: setting the path
    // then also fills the model list.
    QSettings settings = modelSettings();
    ui->modelPath->setText(settings.value(QStringLiteral("modelPathDir"), QStringLiteral("/models/")).toString());
    ui->scaleSpinBox->setValue(settings.value(QStringLiteral("modelScale"), QStringLiteral("1")).toInt());
}

AddModelDialog::~AddModelDialog()
{
    delete ui;
}

QString AddModelDialog::resolveFolder(const QString& text)
{
    // An empty text would make QDir mean the working directory, so it goes to the data folder
    // instead. The fallback may not exist either; callers test for that.
    if (!text.isEmpty() && QDir(text).exists()) {
        return text;
    }
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../data/") + text;
}

QString AddModelDialog::folderPrefix(QString text)
{
    // Examples: "C:\models" becomes "C:/models/", and an empty text becomes "/".
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!text.endsWith(QLatin1Char('/'))) {
        text += QLatin1Char('/');
    }
    return text;
}

void AddModelDialog::on_modelPath_textChanged(QString text)
{
    const QDir folder(resolveFolder(text));
    // QDir matches name filters without regard to case, so "*.ive" also finds "TREE.IVE". A
    // missing folder gives an empty list.
    const QStringList names =
        folder.exists() ? folder.entryList(modelFilters(), QDir::Files, QDir::Name | QDir::IgnoreCase) : QStringList();
    ui->modelList->clear();
    for (const QString& name : names) {
        // Passing the tree as parent appends the item and makes the tree its owner, so clear()
        // deletes it on the next refill.
        auto* item = new QTreeWidgetItem(ui->modelList);
        item->setText(0, name);
    }
}

void AddModelDialog::on_modelList_itemPressed(QTreeWidgetItem*, int)
{
    pickList.clear();
    // The picks keep the folder text as typed, not the data folder it may resolve to.
    const QString prefix = folderPrefix(ui->modelPath->text());
    for (QTreeWidgetItem* item : ui->modelList->selectedItems()) {
        pickList.append(prefix + item->text(0));
    }
}

QString AddModelDialog::getModelQPath()
{
    QTreeWidgetItem* current = ui->modelList->currentItem();
    // Refilling the list drops the current item, so right after a folder change the picks of the
    // former folder are passed over.
    if (current && !pickList.isEmpty()) {
        // bounded(n) yields 0 to n-1. With several picks each call draws again, so two calls can
        // return different models.
        chosenPath = pickList.at(int(QRandomGenerator::global()->bounded(quint32(pickList.size()))));
    } else {
        // Nothing picked with the mouse yet: the current entry (made so by
        // the keyboard or by a loaded style), else the first one listed.
        QTreeWidgetItem* entry = current ? current : ui->modelList->topLevelItem(0);
        chosenPath = entry ? folderPrefix(ui->modelPath->text()) + entry->text(0) : QString();
    }
    QString result = chosenPath;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const int scale = ui->scaleSpinBox->value();
    // Auto-scale puts no number into the style, so the factor travels in the file name, in the
    // form osgDB's scale pseudo-loader reads: "/models/tree.ive" at 5 becomes
    // "/models/tree.ive.5.scale". An empty path gets no suffix.
    if (!result.isEmpty() && scale != 1 && ui->autoScaleCheckBox->isChecked()) {
        result += QStringLiteral(".%1.scale").arg(scale);
    }
    lastModelPath = result;
    return result;
}

std::string AddModelDialog::getModelPath()
{
    return getModelQPath().toUtf8().toStdString();
}

QString AddModelDialog::getModelStyle() const
{
    QString style = QStringLiteral("model:\"%1\";").arg(lastModelPath);
    if (ui->autoScaleCheckBox->isChecked()) {
        style += QStringLiteral("model-scale: auto;");
    } else {
        style += QStringLiteral("model-scale:%1;").arg(ui->scaleSpinBox->value());
    }
    return style;
}

bool AddModelDialog::getAutoScale() const
{
    return ui->autoScaleCheckBox->isChecked();
}

int AddModelDialog::getScale() const
{
    return ui->scaleSpinBox->value();
}

QString AddModelDialog::getAutoScaleString() const
{
    return ui->autoScaleCheckBox->isChecked() ? QStringLiteral("auto") : QStringLiteral("false");
}

osg::Quat AddModelDialog::getRotateQuat() const
{
    return osg::Quat(rotation.x(), osg::X_AXIS, rotation.y(), osg::Y_AXIS, rotation.z(), osg::Z_AXIS);
}

void AddModelDialog::setModelParam()
{
    if (ui->randomScaleCheckBox->isChecked()) {
        // The bound of 2^30 keeps the value inside a positive int, so the remainder below cannot
        // be negative.
        const int r = int(QRandomGenerator::global()->bounded(1u << 30));
        ui->scaleSpinBox->setValue(int((r % 200 + 30) / 100.0));
    }
    if (ui->snapNormalCheckBox->isChecked()) {
        if (normal.length() > 0.0f) {
            normal.normalize();
        }
        if (upVec.length() > 0.0f) {
            upVec.normalize();
        }
        const osg::Vec3d h = ZRCommon::getNormalHPRRadians(osg::Vec3d(normal), osg::Vec3d(upVec));
        // The result is reordered to fit rotation: its y becomes the angle about x, its z the
        // angle about y and its x the angle about z.
        rotation = osg::Vec3d(h.y(), h.z(), h.x());
    }
    // This comes after the alignment because it replaces just the z angle; the tilt about x and y
    // stays. The angle is a whole degree from 0 to 359, so 90 gives pi/2.
    if (ui->autoRotateCheckBox->isChecked()) {
        const int r = int(QRandomGenerator::global()->bounded(1u << 30));
        rotation.z() = (r % 360) * M_PI / 180.0;
    }
}

void AddModelDialog::setModelStyle(QString style)
{
    // Cleared before the spin box is touched, since setValue runs the slot that would store the
    // loaded scale as the user's default.
    saveScale = false;
    style.remove(QLatin1Char(' '));
    const QStringList pieces = style.split(QLatin1Char(';'));
    for (const QString& piece : pieces) {
        if (piece.contains(QLatin1String("model:"))) {
            QString path = piece;
            path.remove(QLatin1String("model:"));
            path.remove(QLatin1Char('"'));
            pickList.clear();
            // Example: "/models/tree.ive.5.scale" splits into tree, ive, 5 and scale. The entry
            // name is "tree.ive", the spin box gets 5 and the stored pick is "/models/tree.ive".
            const QString fileName = path.section(QLatin1Char('/'), -1);
            const QStringList dots = fileName.split(QLatin1Char('.'));
            QString entryName = dots.value(0);
            if (dots.size() > 1) {
                entryName += QLatin1Char('.') + dots.value(1);
            }
            if (dots.size() > 2) {
                ui->scaleSpinBox->setValue(int(dots.value(2).toDouble()));
                path.remove(QStringLiteral(".%1.scale").arg(dots.value(2)));
            }
            pickList.append(path);
            // The folder is the path up to its last "/" (the file name may
            // also occur inside a folder name).
            const int slash = path.lastIndexOf(QLatin1Char('/'));
            const QString folder = slash >= 0 ? path.left(slash + 1) : QString();
            // Refills the list at once through the text slot, so the search below runs over the
            // new folder. Setting the current item there is no mouse press and leaves the pick in
            // place.
            ui->modelPath->setText(folder);
            modelSettings().setValue(QStringLiteral("modelPathDir"), folder);
            for (int i = 0; i < ui->modelList->topLevelItemCount(); ++i) {
                if (ui->modelList->topLevelItem(i)->text(0) == entryName) {
                    ui->modelList->setCurrentItem(ui->modelList->topLevelItem(i));
                    break;
                }
            }
        } else if (piece.contains(QLatin1String("model-scale:"))) {
            QString rest = piece;
            rest.remove(QLatin1String("model-scale:"));
            if (rest.contains(QLatin1String("auto"))) {
                ui->autoScaleCheckBox->setChecked(true);
            } else {
                ui->autoScaleCheckBox->setChecked(false);
                ui->scaleSpinBox->setValue(int(rest.toDouble()));
            }
        }
    }
}

void AddModelDialog::on_scaleSpinBox_valueChanged(int value)
{
    if (saveScale) {
        modelSettings().setValue(QStringLiteral("modelScale"), value);
    }
}

void AddModelDialog::on_userPathButton_clicked()
{
    QString folder = QFileDialog::getExistingDirectory(this, tr("Open Directory"), QString(),
                                                       QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (folder.isEmpty()) {
        return;
    }
    folder += QLatin1Char('/');
    ui->modelPath->setText(folder);
    modelSettings().setValue(QStringLiteral("modelPathDir"), folder);
}
