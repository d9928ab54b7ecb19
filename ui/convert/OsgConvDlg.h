#pragma once
// Converts model files (mode 0) or image files (mode 1) from one format to
// another through osgDB's plug-ins: one file or every matching file of a
// folder tree, on a worker thread with progress.
#include "BaseDialog.h"

#include <QStringList>

class OsgConvThread;
namespace Ui {
class OsgConvDlg;
}

class OsgConvDlg : public BaseDialog
{
    Q_OBJECT
public:
    // The model options of one run, gathered on the GUI thread when it starts.
    struct ModelOptions
    {
        bool worldFrame = false;
        bool rotate = false, scale = false, translate = false, simplify = false;
        double rx = 0, ry = 0, rz = 0, sx = 1, sy = 1, sz = 1, tx = 0, ty = 0, tz = 0, ratio = 1;
        bool texture = true, dds = true, ddsFlip = false, smooth = false, addMissingColours = false,
             overallNormal = false, objectCache = false;
    };

    OsgConvDlg(int mode, QWidget* parent = nullptr);
    ~OsgConvDlg() override;

    static QStringList formatList(int mode);

    // What became of one file.
    enum class Outcome
    {
        Converted,
        Failed,   // not read, or not written
        SameFile, // the output would be the input: left as it is
    };
    // Run on the worker thread; they read the options of the run, never a widget.
    Outcome convModel(QString inPath, QString outPath);
    Outcome convImage(QString inPath, QString outPath);

    void setModelOptions(const ModelOptions& options) { runOptions = options; }
    ModelOptions gatherOptions() const;
    OsgConvThread* worker() const { return thread; }

public slots:
    void on_choosePushButton_clicked();
    void on_convertPushButton_clicked();
    void on_pathLineEdit_textChanged(const QString& text);
    void on_optionsPushButton_clicked();
    void on_endOsgConvThread();
    void on_setProgressBarMax(int max);
    void on_setProgressBarVal(int value);

protected:
    // The file choosers and the desktop's file browser; tests replace them.
    virtual QString chooseOutputFolder(const QString& start);
    virtual QString chooseOutputFile(const QString& start);
    virtual void openFolder(const QString& folder);
    // Tells the user how a run ended (or why it did not start) in a message
    // box of the dialog that waits for no answer.
    virtual void tellOutcome(const QString& text, bool problem);

private:
    void buildForm();
    QString titleText() const;

    Ui::OsgConvDlg* ui;

    OsgConvThread* thread = nullptr;
    QString outPath;
    int mode;
    QString group;
    ModelOptions runOptions;
};
