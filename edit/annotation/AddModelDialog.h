#pragma once
// The model picker embedded in the shape drawing dialog: a folder of model
// files, the scale and the placement options of a model annotation, and the
// model part of its style text. It has no buttons of its own; the drawing
// dialog reads everything through the accessors.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <osg/Quat>
#include <osg/Vec3d>
#include <osg/Vec3f>
#include <string>

class QTreeWidgetItem;

namespace Ui {
class AddModelDialog;
}

class AddModelDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AddModelDialog(QWidget* parent = nullptr);
    ~AddModelDialog() override;

    // The chosen model path in UTF-8 (see getModelQPath); fixes the path
    // getModelStyle writes.
    std::string getModelPath();
    // model:"<last path>"; followed by the scale declaration.
    QString getModelStyle() const;
    bool getAutoScale() const;
    int getScale() const;
    // Rotation angles about x, y and z in radians.
    osg::Vec3d getRotate() const { return rotation; }
    // The rotation as a unit quaternion: x, then y, then z.
    osg::Quat getRotateQuat() const;
    // Applies the random scale, normal alignment and random rotation options.
    void setModelParam();
    // Loads a model style text (path, scale) into the form; from then on the
    // scale is no longer remembered in the settings.
    void setModelStyle(QString style);
    void setNormal(osg::Vec3f value) { normal = value; }
    void setUpVec(osg::Vec3f value) { upVec = value; }

    // The folder a folder text lists: itself when it exists, else the data
    // folder beside the program followed by the text.
    static QString resolveFolder(const QString& text);
    // The folder text with "\" as "/" and one trailing "/".
    static QString folderPrefix(QString text);

private slots:
    void on_userPathButton_clicked();
    void on_modelPath_textChanged(QString text);
    void on_modelList_itemPressed(QTreeWidgetItem* item, int column);
    void on_scaleSpinBox_valueChanged(int value);

private:
    // A member of the last pick (several picked: any one of them), else the
    // current or first listed entry in the folder; empty when nothing is
    // listed. Scaled paths end in ".N.scale".
    QString getModelQPath();
    QString getAutoScaleString() const;

    Ui::AddModelDialog* ui;
    QStringList pickList;
    QString chosenPath;
    osg::Vec3d rotation;
    osg::Vec3f normal;
    osg::Vec3f upVec;
    QString lastModelPath;
    bool saveScale = true;
};
