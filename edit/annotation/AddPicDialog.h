#pragma once
// The picture picker embedded in the shape drawing dialog: a folder of
// pictures shown as icons, filtered by file type; the picture clicked last
// (or the first one shown) is the image of a new image overlay.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <string>

class QListWidgetItem;

namespace Ui {
class AddPicDialog;
}

class AddPicDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AddPicDialog(QWidget* parent = nullptr);
    ~AddPicDialog() override;

    QString getPicQPath() const { return chosenPath; }
    std::string getPicPath() const { return chosenPath.toUtf8().toStdString(); }
    // Sets the chosen picture without touching the list.
    void setPicQPath(QString path) { chosenPath = path; }

private slots:
    void on_userPathButton_clicked();
    void on_picPath_textChanged(QString text);
    void on_comboBoxType_currentIndexChanged(int index);
    void on_listWidget_itemClicked(QListWidgetItem* item);

private:
    void addPicToList(QStringList names);
    void getAllExtList(QStringList names);

    Ui::AddPicDialog* ui;
    int typeIndex = -1;
    QStringList fileNames;
    QString chosenPath;
};
