#pragma once
// The picture tab of the scene dock: a folder path with a chooser, the tree of
// the folder's sub-folders and the pictures of the sub-folder chosen in the
// tree. A click on a picture sends its full path.
#include "VisitedFolders.h"

#include <QStringList>
#include <QWidget>

class QTreeWidgetItem;

namespace Ui {
class DrawPictureWidget;
}

class DrawPictureWidget : public QWidget
{
    Q_OBJECT
public:
    explicit DrawPictureWidget(QWidget* parent = nullptr);
    ~DrawPictureWidget() override;

    QString getRootPath() const { return rootPath; }

signals:
    void sendChoosePath(QString path);

private slots:
    void on_lineEditPath_textChanged(QString text);
    void on_pushButtonChoose_clicked();
    void on_treeWidget_itemClicked(QTreeWidgetItem* item, int column);

private:
    int FindFile(const QString& folder, QTreeWidgetItem* parent);
    void addPicToList(QString folder);

    Ui::DrawPictureWidget* ui;
    QStringList filters;
    QString rootPath;
    VisitedFolders walked;
};
