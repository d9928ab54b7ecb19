#pragma once
// The building editor: draws extruded buildings and walls as annotations
// through a hidden shape dialog of the scene dock. The building type picks
// the shape type, the style box the style preset; the extrusion height, the
// wall and roof textures and their sizes restyle the shape being drawn.
// "Next" saves it and starts the next one, "OK" saves and closes, "Undo"
// deletes the buildings this dialog saved since it was prepared, newest
// first, and no other annotation.
#include "BaseDialog.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

class QLineEdit;
class SceneDock;
class ShapeDrawingLink;
class osgApp;

namespace Ui {
class BuildingEditDialog;
}

class BuildingEditDialog : public BaseDialog
{
    Q_OBJECT
public:
    BuildingEditDialog(osgApp* app, SceneDock* dock, QWidget* parent = nullptr);
    // The same over any drawing link (not owned).
    BuildingEditDialog(osgApp* app, ShapeDrawingLink* drawing, QWidget* parent = nullptr);
    ~BuildingEditDialog() override;

    void initBuildingEdit();
    QString getBuildingName() const;
    void setBuildingValue();

    const QStringList& shapeKeys() const { return keys; }
    const QStringList& wallStyleNames() const { return wallStyles; }
    const QStringList& buildingStyleNames() const { return buildingStyles; }
    int startCount() const { return startNumber; }
    // The texture file a chooser button takes (replaceable in tests).
    using FileChooser = std::function<QString(QWidget* parent)>;
    static void setTextureChooser(FileChooser chooser);

    // The eight style keys in the order of the form.
    static const QStringList& styleKeys();

public slots:
    void on_buildingTypeComboBox_currentIndexChanged(int index);
    void on_buildingStyleComboBox_currentIndexChanged(int index);
    void on_wallWidthSpinBox_valueChanged(double value);
    void on_heightSpinBox_valueChanged(double value);
    void on_wallTexWidthSpinBox_valueChanged(double value);
    void on_wallTexHeightSpinBox_valueChanged(double value);
    void on_topTexWidthSpinBox_valueChanged(double value);
    void on_topTexHeightSpinBox_valueChanged(double value);
    void on_tiledCheckBox_clicked(bool checked);
    void on_wallTexLineEdit_editingFinished();
    void on_topTexLineEdit_editingFinished();
    void on_chooseWallTexButton_clicked();
    void on_chooseTopTexButton_clicked();
    void on_undoPushButton_clicked();
    void on_nextPushButton_clicked();
    void on_okPushButton_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    QString currentKey() const;
    bool isWall() const;
    void editStyle(const char* styleKey, const QVariant& value);
    // A chosen texture file goes into the line edit and is written as its slot does.
    void chooseTexture(QLineEdit* edit, void (BuildingEditDialog::*written)());

    std::unique_ptr<ShapeDrawingLink> ownDrawing;
    ShapeDrawingLink* drawing;
    osgApp* app;
    QStringList keys;
    QStringList wallStyles;
    QStringList buildingStyles;
    int startNumber = 0;
    // The texts of the buildings this dialog saved since it was prepared, oldest first.
    QStringList saved;
    Ui::BuildingEditDialog* ui;
};
