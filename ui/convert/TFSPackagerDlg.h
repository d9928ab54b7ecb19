#pragma once
// The TFS packager ("Vector Tiler"): packages a vector file into a TFS tile
// folder with a query, a sort order, a level range, a feature limit per
// tile and optional cropping, on its worker thread.
#include "BaseDialog.h"

#include <QString>
#include <osg/ref_ptr>
#include <osgEarth/GeoExtent>
#include <osgEarthFeatures/FeatureSource>

class TFSPackagerThread;

namespace Ui {
class TFSPackagerDlg;
}

class TFSPackagerDlg : public BaseDialog
{
    Q_OBJECT
public:
    explicit TFSPackagerDlg(QWidget* parent = nullptr);
    ~TFSPackagerDlg() override;

    // Moves the four bound fields into the level-0 extent (when they form valid bounds).
    void setBounds();

    const QString& getExpression() const { return expression; }
    const QString& getOrderBy() const { return orderBy; }
    osgEarth::Features::FeatureSource* getFeatureSource() const { return featureSource.get(); }
    const osgEarth::GeoExtent& getLod0Extent() const { return lod0Extent; }
    bool running() const { return isRunning; }
    TFSPackagerThread* worker() const { return packagerThread; }

public slots:
    void on_vectorPathLineEdit_textChanged(const QString& text);
    void on_chooseVectorPushButton_clicked();
    void on_expressionLineEdit_textEdited(const QString& text);
    void on_orderByLineEdit_textChanged(const QString& text);
    void on_orderComboBox_currentIndexChanged(int index);
    void on_startPushButton_clicked();
    void on_endTFSPackagerThread();

protected:
    // The file dialogs and the desktop's file browser; tests answer them.
    virtual QString chooseOpenFile(const QString& start);
    virtual QString chooseFolder(const QString& start);
    virtual void openFolder(const QString& folder);

private:
    void composeOrderBy();

    Ui::TFSPackagerDlg* ui;
    QString expression;
    QString orderBy;
    osg::ref_ptr<osgEarth::Features::FeatureSource> featureSource;
    osgEarth::GeoExtent lod0Extent;
    TFSPackagerThread* packagerThread = nullptr;
    bool isRunning = false;
};
