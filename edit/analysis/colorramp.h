#pragma once
// The colour ramp editor: a list of stops (height and RGBA colour) read from
// and written to colour ramp files (".clr"), turned into a colour-ramp image
// layer of both maps. Eight presets write their file and add their layer at
// once; the custom ramp is built in the editor and added with OK. At most one
// colour-ramp layer exists: asking for the one shown switches it off.
#include "BaseLayersProperty.h"

#include <QColor>
#include <QList>
#include <QString>
#include <osg/ref_ptr>
#include <osgEarth/MapNode>

namespace Ui {
class colorramp;
}
class ImageLayersProperty;
class QDialog;
class QDoubleSpinBox;
class QTreeWidget;

class colorramp : public BaseLayersProperty
{
    Q_OBJECT
public:
    colorramp(QString title, QWidget* parent = nullptr);
    ~colorramp() override;

    void init(ImageLayersProperty* panel, SceneDock* dock, osg::ref_ptr<osgEarth::MapNode> node);

    void addAtlasShader();
    void addColorRampShader();
    void addContourmapShader();
    void addGlobalShader();
    void addGradientShader();
    void addHSVShader();
    void addNDVIShader();
    void addNDWIShader();

    // The bytes of a preset's file ("atlas.clr" ...); empty for another name.
    static QByteArray presetBytes(const QString& file);
    // The stops of a colour ramp file's text as the reader takes them: tabs
    // become blanks, runs of two and then of three blanks become one (one pass
    // each), fields are split at blanks keeping empty ones, and a line of
    // fewer than five fields ends the reading.
    static void readStops(const QString& text, QList<QString>& heights, QList<QColor>& colors);
    // The file text of the stops: "height r g b a\n" each.
    static QByteArray stopsText(const QList<QString>& heights, const QList<QColor>& colors);
    // The elevation tile URL template from the main settings file
    // ("colorramp/elevationEndpoint", "colorramp/elevationToken"); empty when
    // no endpoint is set.
    static QString elevationUrl();

    const QList<QString>& heights() const { return heightList; }
    const QList<QColor>& colors() const { return colorList; }
    QTreeWidget* tree() const;
    QDoubleSpinBox* heightBox() const;

    // Replaces the colour question of "Add" and "Change Color" (tests).
    using ColorQuestion = std::function<QColor(QWidget* parent)>;
    static void setColorQuestion(ColorQuestion question);

public slots:
    void on_chooseCLRPushButton_clicked();
    void on_addHeightPushButton_clicked();
    void on_changeColorPushButton_clicked();
    void on_changeValuePushButton_clicked();
    void on_deleteValuePushButton_clicked();
    void on_saveCLRPushButton_clicked();
    void on_cancelPushButton_clicked();
    void on_OKPushButton_clicked();
    void on_valueChanged(QString text);
    void on_insertValue();

protected:
    // Adds the layer of a written ramp file unless judgeShader switches it off.
    void addShader(QString name, QString file);
    // Removes every colour-ramp layer; false when one of them had the name.
    bool judgeShader(QString name);
    void insertValue(QString height, QColor color);
    void addValueToTreeWidget();
    // Reads a file into the stops (a file that does not open only refreshes).
    void readFile(const QString& path);
    int getCurrentIndex() const { return currentIndex; }

private:
    void addPreset(const QString& name, const QString& file);
    void showStatus(const QString& text, int ms);
    QColor askColor();

    Ui::colorramp* ui;
    osg::ref_ptr<osgEarth::MapNode> mapNode;
    ImageLayersProperty* imageLayersProperty = nullptr;
    QList<QColor> colorList;
    QList<QString> heightList;
    QDialog* valueDialog = nullptr;
    QColor editColor;
    QString newValue;
    int currentIndex = 0;
};
