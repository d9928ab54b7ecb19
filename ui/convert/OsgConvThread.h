#pragma once
// The worker of the model and image conversion: one file, or every file of a
// folder tree whose suffix is in the format list, converted by its dialog,
// on a BackgroundTask.
#include "BackgroundTask.h"
#include "OsgConvDlg.h"
#include "VisitedFolders.h"

#include <QStringList>

class OsgConvThread : public BackgroundTask
{
    Q_OBJECT
public:
    OsgConvThread(QStringList formats, OsgConvDlg* dialog, QObject* parent = nullptr);
    ~OsgConvThread() override;

    // Starts run() on the worker (false while a run is under way).
    bool start();

    void setConvParams(QString inPath, QString outPath, QString format, bool dirMode, int mode);
    // Depth first, subfolders before files: the output tree mirrors the input
    // tree under outRoot. The output root itself is never walked.
    void collectFiles(const QString& inDir, const QString& outDir, const QString& inRoot, const QString& outRoot);

    const QStringList& inputFiles() const { return inFiles; }
    const QStringList& outputFiles() const { return outFiles; }
    // What the last run did; read once it has ended.
    int convertedCount() const { return converted; }
    int sameFileCount() const { return sameFiles; }
    const QStringList& failedFiles() const { return failed; }

signals:
    void endOsgConvThread();
    void setProgressBarMax(int max);
    void setProgressBarVal(int value);

protected:
    void run();

private:
    OsgConvDlg* dialog;
    QString inPath;
    QString outPath;
    QString format;
    QStringList formats;
    QStringList outFiles;
    QStringList inFiles;
    QStringList failed;
    int converted = 0;
    int sameFiles = 0;
    VisitedFolders walked;
    bool dirMode = false;
    int mode = 0;
};
