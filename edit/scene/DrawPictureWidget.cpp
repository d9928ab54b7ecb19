/*
 * A picture browser made of a path field, a folder tree and an icon list. A change of the path is
 * stored in the settings and rebuilds the tree from that folder; a click in the tree lists the
 * pictures of the chosen folder, and a click on a picture emits its full path through
 * sendChoosePath. rootPath links the steps: it is set with the tree and later turns a tree item
 * back into a folder.
 */
#include "DrawPictureWidget.h"

#include "ProgramFolder.h"
#include "ui_DrawPictureWidget.h"

#include <QDir>
#include <QFileDialog>
#include <QListWidgetItem>
#include <QSettings>
#include <QTreeWidgetItem>
#include <memory>

namespace {

QSettings* pictureStore()
{
    return new QSettings(QStringLiteral("Quorvia"), QStringLiteral("DrawPictureWidget"));
}

} // namespace

DrawPictureWidget::DrawPictureWidget(QWidget* parent) : QWidget(parent), ui(new Ui::DrawPictureWidget)
{
    ui->setupUi(this);
    setWindowTitle(tr("DrawPictureWidget"));
    filters << QStringLiteral("*.jpg") << QStringLiteral("*.jpeg") << QStringLiteral("*.bmp") << QStringLiteral("*.png")
            << QStringLiteral("*.svg") << QStringLiteral("*.gif");
    std::unique_ptr<QSettings> store(pictureStore());
    // setupUi has already connected the slots by name, so setting the stored path also builds the
    // first tree.
    ui->lineEditPath->setText(store->value(QStringLiteral("imgPathDir"), QStringLiteral("/svg_img/")).toString());
    connect(ui->listWidget, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { emit sendChoosePath(item->statusTip()); });
}

DrawPictureWidget::~DrawPictureWidget()
{
    delete ui;
}

void DrawPictureWidget::on_lineEditPath_textChanged(QString text)
{
    std::unique_ptr<QSettings> store(pictureStore());
    store->setValue(QStringLiteral("imgPathDir"), text);
    ui->treeWidget->clear();
    auto* top = new QTreeWidgetItem(ui->treeWidget);
    rootPath = text;
    QString folder = text;
    // A path that doesn't exist as typed is looked up in the data folder beside the program's
    // folder. With the program in /opt/app/bin, "/svg_img/" gives the root /opt/app/data/svg_img.
    if (!QDir(text).exists()) {
        folder = ProgramFolder::path() + QStringLiteral("/../data/") + text;
        rootPath = QDir::cleanPath(QDir(folder).absolutePath());
    }
    // The last component as typed: "/svg_img/" shows svg_img.
    QString shown = text;
    while (shown.endsWith(QLatin1Char('/')) || shown.endsWith(QLatin1Char('\\'))) {
        shown.chop(1);
    }
    top->setText(0, QDir(shown).dirName());
    walked.clear();
    // The root is entered first, so a link inside the tree that leads back to it is not followed.
    walked.enter(folder);
    FindFile(folder, top);
}

// Adds an item for each subfolder and descends into it; files are skipped. The walked set ends the
// recursion when links form a loop.
int DrawPictureWidget::FindFile(const QString& folder, QTreeWidgetItem* parent)
{
    QDir dir(folder);
    if (!dir.exists()) {
        return -1;
    }
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::DirsFirst | QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (!entry.isDir() || !walked.enter(entry.filePath())) {
            continue; // a file, or a folder shown already (reached again through a link)
        }
        QTreeWidgetItem* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(ui->treeWidget);
        item->setText(0, entry.fileName());
        FindFile(entry.filePath(), item);
    }
    return -1;
}

void DrawPictureWidget::on_pushButtonChoose_clicked()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("Open Directory"), QString(), QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (!folder.isEmpty()) {
        ui->lineEditPath->setText(folder + QLatin1Char('/'));
    }
}

void DrawPictureWidget::on_treeWidget_itemClicked(QTreeWidgetItem* item, int)
{
    // The top item only shows a name, so the climb stops below it and rootPath stands in its
    // place. Item b under a gives rootPath/a/b/.
    QStringList parts;
    for (QTreeWidgetItem* it = item; it && it->parent(); it = it->parent()) {
        parts.prepend(it->text(0));
    }
    addPicToList(rootPath + QLatin1Char('/') + parts.join(QLatin1Char('/')) + QLatin1Char('/'));
}

void DrawPictureWidget::addPicToList(QString folder)
{
    // One pass can leave a double slash behind: "dir///" becomes "dir//" and only the second pass
    // makes it "dir/". Three slashes arise when rootPath ends in one and the top item is clicked.
    folder.replace(QStringLiteral("//"), QStringLiteral("/"));
    folder.replace(QStringLiteral("//"), QStringLiteral("/"));
    QDir dir(folder);
    if (!dir.exists()) {
        return;
    }
    ui->listWidget->clear();
    ui->listWidget->setViewMode(QListView::IconMode);
    ui->listWidget->setIconSize(QSize(40, 40));
    ui->listWidget->setSpacing(5);
    ui->listWidget->setResizeMode(QListView::Adjust);
    ui->listWidget->setMovement(QListView::Static);
    const QFileInfoList pictures = dir.entryInfoList(filters, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& picture : pictures) {
        QString label = picture.fileName();
        label.remove(QStringLiteral(".svg"));
        label.remove(QStringLiteral(".SVG"));
        auto* item = new QListWidgetItem(QIcon(picture.filePath()), label);
        // The status tip carries the full path that the click handler emits, since the label may
        // have lost its extension.
        item->setStatusTip(folder + picture.fileName());
        item->setSizeHint(QSize(100, 70));
        ui->listWidget->addItem(item);
    }
}
