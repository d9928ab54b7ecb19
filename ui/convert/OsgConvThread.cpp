/*
 * Converts one file, or the matching files of a folder tree, by calling the dialog's convModel()
 * or convImage() on the worker. setConvParams() must come before start(), as run() reads those
 * members unlocked. A folder run first collects all input and output names in two parallel lists,
 * then converts them pair by pair. The counts and failed names stay until the next run, for the
 * dialog to read after the finished signal.
 */
#include "OsgConvThread.h"

#include "OsgConvDlg.h"

#include <QDir>
#include <QFileInfo>

OsgConvThread::OsgConvThread(QStringList list, OsgConvDlg* d, QObject* parent)
    : BackgroundTask(parent), dialog(d), formats(std::move(list))
{
    connect(this, &BackgroundTask::finished, this, &OsgConvThread::endOsgConvThread);
}

OsgConvThread::~OsgConvThread()
{
    // run() uses this object's lists and counts, so it must have ended before they are destroyed.
    stopAndWait();
}

bool OsgConvThread::start()
{
    return BackgroundTask::start([this](osgEarth::ProgressCallback&) { run(); });
}

void OsgConvThread::setConvParams(QString in, QString out, QString fmt, bool dir, int m)
{
    inPath = std::move(in);
    outPath = std::move(out);
    format = std::move(fmt);
    dirMode = dir;
    mode = m;
}

void OsgConvThread::collectFiles(const QString& inDir, const QString& outDir, const QString& inRoot,
                                 const QString& outRoot)
{
    QDir dir(inDir);
    // An empty path must stop here, because QDir would take it for the current directory.
    if (inDir.isEmpty() || !dir.exists()) {
        return;
    }
    // True for the outermost call, so the record of visited folders is reset once and then lasts
    // for the whole walk.
    if (inDir == inRoot) {
        walked.clear();
        walked.enter(inDir);
    }
    const QString outRootClean = QDir::cleanPath(QFileInfo(outRoot).absoluteFilePath());
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsFirst);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            if (QDir::cleanPath(entry.absoluteFilePath()) == outRootClean) {
                continue; // the output lies inside the input: never convert what this run writes
            }
            if (!walked.enter(entry.absoluteFilePath())) {
                continue; // reached again through a link: walked once, mirrored once
            }
            QString relative = entry.absoluteFilePath();
            relative.remove(inRoot);
            const QString out = outRoot + relative;
            QDir().mkpath(out);
            collectFiles(entry.absoluteFilePath(), out, inRoot, outRoot);
        } else if (formats.contains(entry.suffix(), Qt::CaseInsensitive)) {
            const QString name = entry.fileName();
            // The dot is kept from the name: "a.obj" less 3 characters is "a.", and "osgb" makes
            // it "a.osgb".
            QString out = outDir + QLatin1Char('/') + name.left(name.size() - entry.suffix().size()) + format;
            if (outFiles.contains(out, Qt::CaseInsensitive)) {
                // "a.obj" beside "a.3ds": the second keeps its own suffix
                // ("a.obj.osgb") instead of overwriting the first's output.
                out = outDir + QLatin1Char('/') + name + QLatin1Char('.') + format;
            }
            // Both lists grow together, since run() pairs them by index.
            outFiles.append(out);
            inFiles.append(inDir + QLatin1Char('/') + name);
        }
    }
}

void OsgConvThread::run()
{
    // The object is used for run after run, so the last results are cleared first.
    converted = 0;
    sameFiles = 0;
    failed.clear();
    const auto convert = [this](const QString& in, const QString& out) {
        const OsgConvDlg::Outcome outcome = mode == 0 ? dialog->convModel(in, out) : dialog->convImage(in, out);
        if (outcome == OsgConvDlg::Outcome::Converted) {
            ++converted;
        } else if (outcome == OsgConvDlg::Outcome::SameFile) {
            ++sameFiles;
        } else {
            failed.append(in);
        }
    };
    if (!dirMode) {
        convert(inPath, outPath);
    } else {
        // An empty path stays empty, as making it absolute would yield the working directory.
        const QString inRoot = inPath.isEmpty() ? QString() : QFileInfo(inPath).absoluteFilePath();
        inFiles.clear();
        outFiles.clear();
        collectFiles(inRoot, outPath, inRoot, outPath);
        if (!inFiles.isEmpty()) {
            const int maximum = inFiles.size();
            report([this, maximum] { emit setProgressBarMax(maximum); });
        }
        // A cancel takes effect between files; the one under way is finished.
        for (int i = 0; i < inFiles.size() && !isCancelRequested(); ++i) {
            // Reports the files already done: with 4 files the values are 0 to 3, and the dialog
            // fills the bar at the end.
            report([this, i] { emit setProgressBarVal(i); });
            convert(inFiles[i], outFiles[i]);
        }
    }
}
