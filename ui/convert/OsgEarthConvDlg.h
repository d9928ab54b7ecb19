#pragma once
// The tile store conversion dialog: converts between TMS folders, TFS
// folders, MBTiles stores and per-level BigTIFF mosaics, or merges two
// MBTiles stores, in one of the modes of ConvType. The conversion runs on
// the dialog's worker thread (OsgEarthConvThread), created once and reused.
#include "BaseDialog.h"
#include "ConvType.h"

#include <QStringList>
#include <osg/ref_ptr>
#include <osgEarth/TileSource>

class OsgEarthConvThread;

namespace Ui {
class OsgEarthConvDlg;
}

class OsgEarthConvDlg : public BaseDialog
{
    Q_OBJECT
public:
    OsgEarthConvDlg(ConvType mode, QWidget* parent = nullptr);
    // Asks a run under way to stop at its next tile and waits for it.
    ~OsgEarthConvDlg() override;

    // The input tile source of the run under way: the worker's input path
    // opened with its input kind ("gdal" for "bigTif"). Null when it cannot
    // be created or opened. Called on the worker thread; reads no widget.
    osgEarth::TileSource* getInputTileSource();
    // The same for a path and kind.
    static osgEarth::TileSource* openTileSource(const QString& path, const QString& kind);

    ConvType mode() const { return convType; }
    const QString& inputKind() const { return inType; }
    const QString& outputKind() const { return outType; }
    const QString& outputPath() const { return outPath; }
    const QString& settingsName() const { return settingsApp; }
    const QStringList& offeredFormats() const { return formats; }
    OsgEarthConvThread* worker() const { return thread; }

public slots:
    void on_urlLineEdit_textChanged(const QString& text);
    void on_urlLineEdit2_textChanged(const QString& text);
    void on_chooseParhPushButton_clicked();
    void on_chooseParhPushButton2_clicked();
    void on_convertPushButton_clicked();
    void on_setProgressBarMax(int max);
    void on_setProgressBarVal(int value);
    void on_endOsgEarthConvThread();

protected:
    // The file dialogs, the question box and the desktop's file browser;
    // tests answer them.
    virtual QString chooseOpenFile(const QString& title, const QString& start, const QString& filter);
    virtual QString chooseSaveFile(const QString& title, const QString& start, const QString& filter);
    virtual QString chooseFolder(const QString& title, const QString& start);
    virtual bool askYesNo(const QString& title, const QString& text);
    virtual void openFolder(const QString& folder);
    // Tells the user what a run could not do.
    virtual void showProblem(const QString& text);

private:
    void configDriver();
    bool isCompareDataBase();
    bool isRunQThread();
    QString chooseInput(const QString& current, const QString& filter);

    Ui::OsgEarthConvDlg* ui;
    ConvType convType;
    QString inType;
    QString outType;
    QString outPath;
    QStringList formats;
    QString settingsApp;
    OsgEarthConvThread* thread = nullptr;
};
