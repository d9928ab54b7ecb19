#pragma once
// Converts model files (mode 0) or image files (mode 1) from one format to
// another through osgDB's plug-ins: one file or every matching file of a
// folder tree, on a worker thread with progress.
#include "BaseDialog.h"

#include <QStringList>

class OsgConvThread;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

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

    // Run on the worker thread; they read the options of the run, never a widget.
    void convModel(QString inPath, QString outPath);
    void convImage(QString inPath, QString outPath);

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

private:
    void buildForm();
    QDoubleSpinBox* spin(const char* name, double low, double high, double value);
    QCheckBox* check(const char* name, const QString& text, bool on);

    OsgConvThread* thread = nullptr;
    QString outPath;
    int mode;
    QString group;
    ModelOptions runOptions;

    QLineEdit* pathLineEdit = nullptr;
    QComboBox* formatComboBox = nullptr;
    QCheckBox *dirCheckBox = nullptr, *outputTextureCheckBox = nullptr, *outToInCheckBox = nullptr;
    QPushButton *optionsPushButton = nullptr, *convertPushButton = nullptr;
    QGroupBox *optionsGroupBox = nullptr, *translationGroupBox = nullptr, *scaleGroupBox = nullptr,
              *rotateGroupBox = nullptr, *simplifyGroupBox = nullptr;
    QDoubleSpinBox *tx = nullptr, *ty = nullptr, *tz = nullptr, *sx = nullptr, *sy = nullptr, *sz = nullptr,
                   *rx = nullptr, *ry = nullptr, *rz = nullptr, *simplifySpinBox = nullptr;
    QCheckBox *overallNormalCheckBox = nullptr, *useWorldFrameCheckBox = nullptr, *addMissingColoursCheckBox = nullptr,
              *smoothCheckBox = nullptr, *enableObjectCacheCheckBox = nullptr, *ddsFlipCheckBox = nullptr,
              *outputDDSCheckBox = nullptr;
    QProgressBar* progressBar = nullptr;
};
