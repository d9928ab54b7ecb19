/*
 * Shows the pictures of a folder as icons and keeps the path of the chosen one. Changing the
 * folder text reads the file names, rebuilds the type box from their suffixes and then the icon
 * list; choosing a type rebuilds just the icon list from the stored names. Each rebuild makes the
 * first picture shown the chosen one, until a click or setPicQPath replaces it.
 */
#include "AddPicDialog.h"

#include "AddModelDialog.h"
#include "ui_AddPicDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QSettings>

namespace {

QSettings picSettings()
{
    return QSettings(QStringLiteral("Quorvia"), QStringLiteral("AddPicDialog"));
}

QString suffixOf(const QString& name)
{
    // Takes the text after the last dot with its case kept: "a.b.png" gives "png", and a name
    // without a dot gives an empty text.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.mid(dot + 1) : QString();
}

} // namespace

AddPicDialog::AddPicDialog(QWidget* parent) : QDialog(parent), ui(new Ui::AddPicDialog)
{
    ui->setupUi(this);
    // Set after setupUi has connected the slots, so this also fills the type box and the icon
    // list.
    ui->picPath->setText(picSettings().value(QStringLiteral("imagesPathDir"), QStringLiteral("/imgs/")).toString());
}

AddPicDialog::~AddPicDialog()
{
    delete ui;
}

void AddPicDialog::on_picPath_textChanged(QString text)
{
    static const QStringList filters = {"*.jpg", "*.jpeg", "*.bmp", "*.png", "*.svg", "*.gif"};
    const QDir folder(AddModelDialog::resolveFolder(text));
    fileNames = folder.exists() ? folder.entryList(filters, QDir::Files, QDir::Name | QDir::IgnoreCase) : QStringList();
    // The type box goes first: it resets typeIndex, which addPicToList uses as its filter.
    getAllExtList(fileNames);
    addPicToList(fileNames);
}

void AddPicDialog::getAllExtList(QStringList names)
{
    QStringList types = {tr("All")};
    for (const QString& name : names) {
        const QString suffix = suffixOf(name);
        // The first entry is the translated "All" and is left out of the test, so a suffix spelled
        // the same still gets its own entry. Case counts: "a.jpg" and "b.JPG" give two types.
        if (!QStringList(types.mid(1)).contains(suffix, Qt::CaseSensitive)) {
            types.append(suffix);
        }
    }
    // Filling the box selects its first entry, which lists every file.
    const QSignalBlocker blocker(ui->comboBoxType);
    ui->comboBoxType->clear();
    ui->comboBoxType->addItems(types);
    ui->comboBoxType->setCurrentIndex(0);
    // Set by hand because the blocked box does not run its slot. Unblocked, the box would rebuild
    // the icon list during the refill as well.
    typeIndex = 0;
}

void AddPicDialog::addPicToList(QStringList names)
{
    ui->listWidget->clear();
    ui->listWidget->setViewMode(QListView::IconMode);
    ui->listWidget->setIconSize(QSize(48, 48));
    ui->listWidget->setSpacing(5);
    ui->listWidget->setResizeMode(QListView::Adjust);
    ui->listWidget->setMovement(QListView::Static);
    // A former choice is dropped even if its picture is listed again; with nothing to show the
    // path stays empty.
    chosenPath.clear();
    QString prefix = ui->picPath->text();
    if (!prefix.endsWith(QLatin1Char('/'))) {
        prefix += QLatin1Char('/');
    }
    const QString type = ui->comboBoxType->itemText(typeIndex);
    const QDir listed(AddModelDialog::resolveFolder(ui->picPath->text()));
    for (const QString& name : names) {
        // Index 0 is "All" and skips the filter; above 0 the suffix must match the chosen type
        // exactly.
        if (typeIndex > 0 && suffixOf(name) != type) {
            continue;
        }
        const QString path = prefix + name;
        if (chosenPath.isEmpty()) {
            chosenPath = path;
        }
        // The icon comes from the folder as listed (the data folder for a
        // relative text); the path handed out keeps the text as typed.
        auto* item = new QListWidgetItem(QIcon(listed.filePath(name)), QString());
        // The item has no visible text, so the status tip carries the path that a click reads
        // back.
        item->setStatusTip(path);
        item->setSizeHint(QSize(60, 60));
        ui->listWidget->addItem(item);
    }
}

void AddPicDialog::on_comboBoxType_currentIndexChanged(int index)
{
    typeIndex = index;
    addPicToList(fileNames);
}

void AddPicDialog::on_listWidget_itemClicked(QListWidgetItem* item)
{
    if (item) {
        chosenPath = item->statusTip();
    }
}

void AddPicDialog::on_userPathButton_clicked()
{
    QString folder = QFileDialog::getExistingDirectory(this, tr("Open Directory"), QString(),
                                                       QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // Cancelling the dialog returns an empty text; the folder and the setting then stay as they
    // are.
    if (folder.isEmpty()) {
        return;
    }
    folder += QLatin1Char('/');
    ui->picPath->setText(folder);
    picSettings().setValue(QStringLiteral("imagesPathDir"), folder);
}
