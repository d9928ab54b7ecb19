/*
 * Takes an update from the server's list to the restarted main program. checkForUpdates downloads
 * the list, and its signature when a key is set, then startUpdate asks getUpdateList which files
 * differ from the installed ones and hands those to a DownLoadFile dialog. When that dialog closes
 * it calls back into installStagedFiles, cleanUpdateFiles and startMainProgram, in that order,
 * because cleaning deletes the staged files. A run with nothing to install goes straight to
 * startMainProgram. Folders, settings and the report and exit callbacks come from the shared
 * UpdaterContext.
 */
#include "UpdateFlow.h"

#include "DownLoadFile.h"
#include "ReadUpdateXml.h"
#include "SignatureCheck.h"
#include "SystemInfo.h"
#include "UpdaterContext.h"
#include "VersionCreater.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QVector>
#include <cstdio>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

const QString kNetList = QStringLiteral("updata_net.xml");
const QString kLocalList = QStringLiteral("updata.xml");
const QString kStaging = QStringLiteral("updata");
// Both suffixes are appended to the target's own path, so these files lie in the same folder and a
// plain rename can swap them in.
const QString kTempSuffix = QStringLiteral(".update-part");
const QString kKeptSuffix = QStringLiteral(".update-old");

QString signaturePath(const QString& programFolder)
{
    return programFolder + QLatin1Char('/') + kNetList + QStringLiteral(".sig");
}

bool listSignatureHolds(const QString& programFolder)
{
    // Without a configured key the list is accepted unsigned, matching checkForUpdates, which then
    // fetches no signature. With a key, a file that can't be opened counts as a failed check.
    const UpdateSettings& settings = UpdaterContext::instance().settings;
    if (settings.publicKeyFile.isEmpty())
        return true;
    QFile list(programFolder + QLatin1Char('/') + kNetList);
    QFile signature(signaturePath(programFolder));
    QFile key(settings.publicKeyFile);
    if (!list.open(QIODevice::ReadOnly) || !signature.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return false;
    return SignatureCheck::verifyEd25519(list.readAll(), signature.readAll(), key.readAll());
}

// Pairs of (source file, target file) of a folder tree, sorted by name.
bool collectCopies(const QString& source, const QString& target, QVector<QPair<QString, QString>>& copies)
{
    // mkdir creates one level only, which is enough because the recursion makes each parent before
    // its children. It also fails on an existing folder, hence the exists test first.
    QDir dir(target);
    if (!dir.exists() && !QDir().mkdir(QDir(target).absolutePath()))
        return false;
    const auto entries =
        QDir(source).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : entries) {
        const QString to = target + QLatin1Char('/') + info.fileName();
        if (info.isDir()) {
            if (!collectCopies(info.absoluteFilePath(), to, copies))
                return false;
        } else {
            copies.append({info.absoluteFilePath(), to});
        }
    }
    return true;
}

// Renames from over to (which may exist) in one step.
bool replaceFile(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Keeps the file's content under the second name while it stays in place.
bool keepFile(const QString& file, const QString& kept)
{
#ifndef _WIN32
    // A hard link costs no copying and keeps the old content reachable after a rename gives the
    // first name to the new file. Where linking fails, a real copy does the same job.
    if (::link(QFile::encodeName(file).constData(), QFile::encodeName(kept).constData()) == 0)
        return true;
#endif
    return QFileInfo(file).isFile() && QFile::copy(file, kept);
}

// What a file new to the installation may do: the programs and libraries of
// the main program's folders run, everything else is read and written.
QFile::Permissions newFilePermissions(const QString& file)
{
    const QFile::Permissions plain =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;
    const QFileInfo info(file);
    // Only files directly in bin_32 or bin_64 match; those in a subfolder don't.
    const bool inProgramFolder = info.absolutePath().contains(QRegularExpression(QStringLiteral("/bin_(32|64)$")));
    const QString name = info.fileName();
    // A name without a dot counts as a program. In bin_64, "tool", "libx.so.5" and "run.sh" become
    // executable, while "notes.txt" doesn't.
    const bool runs = !name.contains(QLatin1Char('.')) || name.endsWith(QStringLiteral(".so")) ||
                      name.contains(QStringLiteral(".so.")) || name.endsWith(QStringLiteral(".sh"));
    if (inProgramFolder && runs)
        return plain | QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
    return plain;
}

} // namespace

QString getAppDirPath()
{
    return UpdaterContext::instance().programFolder;
}

QString getInstallRootPath()
{
    return QDir::cleanPath(QDir(getAppDirPath()).absolutePath() + QStringLiteral("/.."));
}

QString getSystemBits()
{
    return SystemInfo::isNative64Bit() ? QStringLiteral("64") : QStringLiteral("32");
}

QString getBinPath()
{
    return getInstallRootPath() + QStringLiteral("/bin_") + getSystemBits();
}

QString editionWord(const QString& installRoot)
{
    // The added slash leaves an empty last part, which is dropped. "/opt/QuorviaPro" splits into
    // "", "opt", "QuorviaPro", "" and yields "Pro"; a folder named just "Quorvia" yields an empty
    // word.
    QStringList parts = (QDir::cleanPath(installRoot) + QLatin1Char('/')).split(QLatin1Char('/'));
    parts.removeLast();
    QString word = parts.isEmpty() ? QString() : parts.last();
    word.remove(QStringLiteral("Quorvia"), Qt::CaseSensitive);
    return word;
}

QString updateListUrl(const QString& server, const QString& installRoot)
{
    // An install folder "QuorviaPro" asks for "updata_netPro.xml", a plain "Quorvia" for
    // "updata_net.xml".
    return server + QStringLiteral("/updata_net") + editionWord(installRoot) + QStringLiteral(".xml");
}

QString pickMapArgument(const QStringList& arguments)
{
    // The first match wins, and an empty result makes startMainProgram pass no argument at all.
    for (const QString& argument : arguments) {
        if (argument.endsWith(QStringLiteral(".earth"), Qt::CaseInsensitive))
            return argument;
    }
    return QString();
}

QString mainProgramPath(const QString& mainFolder, const QString& applicationName)
{
    QString name = applicationName;
    // "Quorvia_selector" becomes "Quorvia". The lower-case spelling is used only when the exact
    // one is absent, and the exact path comes back even if neither exists, so the caller has to
    // test it.
    name.remove(QStringLiteral("_selector"), Qt::CaseSensitive);
    const QString program = mainFolder + QLatin1Char('/') + name;
    const QString lower = mainFolder + QLatin1Char('/') + name.toLower();
    if (!QFileInfo::exists(program) && QFileInfo::exists(lower))
        return lower;
    return program;
}

bool isSafeEntry(const UpdateEntry& entry)
{
    // The name has to be a single path component, since it is appended to a folder as it stands.
    if (entry.name.isEmpty() || entry.name.contains(QLatin1Char('/')) || entry.name.contains(QLatin1Char('\\')) ||
        entry.name == QLatin1String("..") || entry.name == QLatin1String("."))
        return false;
    const QString& path = entry.path;
    // The path has to stay relative to the install root. The drive pattern also catches "C:x",
    // which isn't an absolute path.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')) ||
        QDir::isAbsolutePath(path) || QRegularExpression(QStringLiteral("^[A-Za-z]:")).match(path).hasMatch())
        return false;
    // Whole parts are compared, so "bin_64/../x" is refused while "bin_64/a..b" passes.
    const QStringList parts = path.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    return !parts.contains(QStringLiteral(".."));
}

QString stagingFolderFor(const QString& programFolder, const QString& path)
{
    // The staging folder mirrors the install tree: "bin_64/plugins/a.so" goes to
    // "updata/bin_64/plugins/", and "a.txt" to "updata/". The closing slash is required, because
    // the download and verifyStagedFiles append the name directly.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    QString folder = programFolder + QLatin1Char('/') + kStaging + QLatin1Char('/');
    if (slash >= 0)
        folder += path.left(slash) + QLatin1Char('/');
    return folder;
}

void checkForUpdates(const QString& programFolder)
{
    // Leftovers of an interrupted run must go first, or an old list or staged file could be taken
    // for a new one.
    cleanUpdateFiles(programFolder);
    const UpdateSettings& settings = UpdaterContext::instance().settings;
    if (!settings.hasServer()) {
        // No https update server configured: nothing to update.
        startMainProgram(getBinPath(), UpdaterContext::instance().arguments);
        return;
    }
    const QString listUrl = updateListUrl(settings.server, getInstallRootPath());
    // The dialog starts downloading in its constructor and joins folder and name without a
    // separator, hence the leading slash. Its callback also runs after a failed download; the list
    // then reads as empty and the installed program simply starts.
    auto* list =
        new DownLoadFile(QLatin1Char('/') + kNetList, programFolder, listUrl, nullptr, [programFolder, listUrl] {
            if (UpdaterContext::instance().settings.publicKeyFile.isEmpty()) {
                startUpdate(programFolder, getBinPath());
                return;
            }
            // A signed list comes with "<list name>.sig" beside it.
            new DownLoadFile(QLatin1Char('/') + kNetList + QStringLiteral(".sig"), programFolder,
                             listUrl + QStringLiteral(".sig"), nullptr,
                             [programFolder] { startUpdate(programFolder, getBinPath()); });
        });
    Q_UNUSED(list)
}

void startUpdate(const QString& programFolder, const QString& mainFolder)
{
    // Empty stands for a failed download, a failed signature check and an installation already up
    // to date; each leads to starting what is installed.
    const UpdateList downloads = getUpdateList();
    if (downloads.isEmpty()) {
        cleanUpdateFiles(programFolder);
        startMainProgram(mainFolder, UpdaterContext::instance().arguments);
        return;
    }
    // The path is the staging folder by now, and it has to exist before the dialog opens a file in
    // it.
    for (const UpdateEntry& entry : downloads)
        makePath(entry.path);
    auto* dialog = new DownLoadFile(downloads, nullptr);
    dialog->show();
    // startDownloads reads the first entry unconditionally, so it relies on the return above for
    // an empty list.
    dialog->startDownloads();
}

UpdateList getUpdateList()
{
    const QString folder = getAppDirPath();
    // Returning on an empty list before the signature check keeps a failed download from being
    // reported as a bad signature.
    const UpdateList server = readUpdateXml(folder + QLatin1Char('/') + kNetList);
    if (server.isEmpty())
        return {};
    if (!listSignatureHolds(folder)) {
        const UpdaterContext& context = UpdaterContext::instance();
        if (context.report)
            context.report(QCoreApplication::translate(
                "UpdateFlow", "The update list could not be verified with the publisher's key: nothing was updated."));
        return {};
    }
    // The local list is made from the server's entries, so it has to be written before it can be
    // read back for the comparison.
    createLocalUpdateXml(server);
    const UpdateList local = readUpdateXml(folder + QLatin1Char('/') + kLocalList);

    UpdateList selected;
    for (const UpdateEntry& entry : server) {
        if (!isSafeEntry(entry))
            continue;
        bool same = false;
        bool known = false;
        for (const UpdateEntry& mine : local) {
            // Entries are matched by path. A file missing from the local list leaves known false
            // and is downloaded, just like one whose digest differs.
            if (mine.path == entry.path) {
                known = true;
                same = mine.md5 == entry.md5;
                break;
            }
        }
        if (known && same)
            continue;
        // Name, digest and source stay; only the path changes meaning, from a place below the
        // install root to a staging folder.
        UpdateEntry download = entry;
        download.path = stagingFolderFor(folder, entry.path);
        selected.append(download);
    }
    return selected;
}

void createLocalUpdateXml(const UpdateList& serverEntries)
{
    const QString folder = getAppDirPath();
    QDir(folder).mkdir(kStaging);
    VersionCreater creater(getInstallRootPath());
    creater.createDocument();
    // The same filter as in getUpdateList applies, so no path leading out of the install root is
    // looked up.
    for (const UpdateEntry& entry : serverEntries) {
        if (isSafeEntry(entry))
            creater.addFile(getInstallRootPath() + QLatin1Char('/') + entry.path, entry.name);
    }
    creater.saveDocument(folder + QLatin1Char('/') + kLocalList);
}

void cleanUpdateFiles(const QString& programFolder)
{
    // The staging folder is removed here directly: no batch file is written
    // or run, so nothing found in the folder is ever executed.
    QDir(programFolder + QLatin1Char('/') + kStaging).removeRecursively();
    // Removing an absent file merely returns false, so this can run before, after or without an
    // update.
    for (const QString& name : {QStringLiteral("rm.bat"), kLocalList, kNetList, kNetList + QStringLiteral(".sig")})
        QFile::remove(programFolder + QLatin1Char('/') + name);
}

void makePath(const QString& folder)
{
    // The path grows one part at a time: "/a/b" splits into "", "a", "b" and tries "/a", then
    // "/a/b". A failed mkdir isn't reported here; it shows when the download can't open its file.
    const QStringList parts = QDir(folder).absolutePath().split(QLatin1Char('/'));
    QString path;
    for (int i = 0; i < parts.size(); ++i) {
        path += (i == 0 ? QString() : QStringLiteral("/")) + parts[i];
        if (!path.isEmpty() && !QFileInfo::exists(path))
            QDir().mkdir(path);
    }
}

bool copyDirectory(const QString& source, const QString& target, bool overwrite)
{
    // Works in three passes: list the files, copy each beside its target under a temporary name,
    // then rename them into place. A failure in the last two goes through undo.
    QVector<QPair<QString, QString>> copies;
    if (!collectCopies(source, target, copies))
        return false;
    struct Step
    {
        QString file, temporary, kept; // kept: empty when the file is new
        bool done = false;
    };
    QVector<Step> steps;
    // Goes backwards over the steps. A finished step loses its new file or gets the kept one
    // renamed back; an unfinished one still has its original in place, so only helper files are
    // deleted. It returns false so that callers can return its result.
    auto undo = [&steps] {
        for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
            if (step->done && step->kept.isEmpty())
                QFile::remove(step->file);
            else if (step->done)
                replaceFile(step->kept, step->file);
            QFile::remove(step->temporary);
            if (!step->kept.isEmpty())
                QFile::remove(step->kept);
        }
        return false;
    };
    for (const auto& copy : copies) {
        if (!overwrite && QFileInfo::exists(copy.second))
            continue;
        Step step{copy.second, copy.second + kTempSuffix, QString()};
        // QFile::copy refuses an existing target, so a leftover temporary file would stop the
        // update.
        QFile::remove(step.temporary);
        if (!QFile::copy(copy.first, step.temporary))
            return undo();
        steps.append(step);
        // A replaced file keeps its permissions; a new one gets what its
        // place in the installation calls for.
        const QFileInfo old(copy.second);
        // Permissions are set before the rename, so the file never stands under its final name
        // without them.
        QFile::setPermissions(step.temporary, old.exists() ? old.permissions() : newFilePermissions(copy.second));
    }
    // Every replaced file stays beside its target until all renames held, so
    // the installation is either all new or all as it was.
    for (Step& step : steps) {
        if (QFileInfo::exists(step.file)) {
            step.kept = step.file + kKeptSuffix;
            // Neither linking nor copying overwrites an existing file, so an old kept one has to
            // go first.
            QFile::remove(step.kept);
            if (!keepFile(step.file, step.kept)) {
                // An empty kept tells undo that there is no second copy to deal with.
                step.kept.clear();
                return undo();
            }
        }
        if (!replaceFile(step.temporary, step.file))
            return undo();
        // Set only after the rename held; until then undo must leave the target alone.
        step.done = true;
    }
    for (const Step& step : steps) {
        if (!step.kept.isEmpty())
            QFile::remove(step.kept);
    }
    return true;
}

bool verifyStagedFiles(const UpdateList& downloads)
{
    for (const UpdateEntry& entry : downloads) {
        QFile file(entry.path + entry.name);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // toHex gives lower-case digits, so the comparison ignores case to accept upper-case
        // digests too.
        const QByteArray digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex();
        if (QString::compare(QString::fromLatin1(digest), entry.md5, Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

bool installStagedFiles(const QString& programFolder, const UpdateList& downloads)
{
    // All files are checked before the first is copied, so one missing or altered file leaves the
    // installation untouched.
    if (!verifyStagedFiles(downloads))
        return false;
    // The whole staging folder is copied, listed or not, which relies on checkForUpdates having
    // emptied it beforehand.
    return copyDirectory(programFolder + QLatin1Char('/') + kStaging, getInstallRootPath(), true);
}

QString findMainProgram(const QString& mainFolder, const QString& programFolder, const QString& applicationName)
{
    // The main folder takes precedence over the updater's own. Testing isFile passes over a folder
    // of the same name.
    for (const QString& folder : {mainFolder, programFolder}) {
        const QString program = mainProgramPath(folder, applicationName);
        if (QFileInfo(program).isFile())
            return program;
    }
    return QString();
}

void startMainProgram(const QString& mainFolder, const QStringList& arguments)
{
    UpdaterContext& context = UpdaterContext::instance();
    const QString program = findMainProgram(mainFolder, context.programFolder, context.applicationName);
    // Of the arguments only the map document reaches the main program; the others are dropped.
    const QString map = pickMapArgument(arguments);
    int code = 0;
    if (program.isEmpty()) {
        code = 1;
        if (context.report)
            context.report(
                QCoreApplication::translate("UpdateFlow", "The main program was not found in %1 or %2.")
                    .arg(QDir::toNativeSeparators(mainFolder), QDir::toNativeSeparators(context.programFolder)));
    } else if (!QProcess::startDetached(program, map.isEmpty() ? QStringList() : QStringList{map},
                                        QDir::currentPath())) {
        code = 1;
        if (context.report)
            context.report(QCoreApplication::translate("UpdateFlow", "The main program %1 could not be started.")
                               .arg(QDir::toNativeSeparators(program)));
    }
    // The exit callback runs after a failed start as well, with code 1 instead of 0, and after the
    // report.
    if (context.exit)
        context.exit(code);
}
