#pragma once
// The update flow: fetch the server's list, pick the changed files, download
// and verify them, install them and start the main program. Whatever fails,
// the main program starts from the installation as it is.
#include "UpdateEntry.h"

#include <QString>
#include <QStringList>

// Folders and files of the flow, below the program folder.
QString getAppDirPath();
QString getInstallRootPath();
QString getSystemBits();
QString getBinPath();

// The word that names the server's list for an install root folder
// ("Quorvia" removed from its name).
QString editionWord(const QString& installRoot);
// The list's address on the server for an install root.
QString updateListUrl(const QString& server, const QString& installRoot);

// The argument the main program gets: the first argument that ends in
// ".earth" in any case, or none.
QString pickMapArgument(const QStringList& arguments);
// The main program in its folder: "<folder>/<name without _selector>", or
// its lower-case form when only that exists.
QString mainProgramPath(const QString& mainFolder, const QString& applicationName);

// True when an entry may be installed: its name is a bare file name and its
// path stays below the install root.
bool isSafeEntry(const UpdateEntry& entry);
// The folder a file of the given path is downloaded into, ending in "/".
QString stagingFolderFor(const QString& programFolder, const QString& path);

void checkForUpdates(const QString& programFolder);
// Called when the server's list (and its signature) have arrived or failed.
void startUpdate(const QString& programFolder, const QString& mainFolder);
UpdateList getUpdateList();
void createLocalUpdateXml(const UpdateList& serverEntries);
void cleanUpdateFiles(const QString& programFolder);
void makePath(const QString& folder);
// Copies a folder tree onto another. Every file is first copied beside its
// target under a temporary name; only when all copies succeeded do they
// replace their targets, each by one rename, while the replaced files are
// kept until every rename held. Whatever fails, nothing changes. A replaced
// file keeps its permissions; a new program or library in a main program
// folder ("bin_64", "bin_32") is executable.
bool copyDirectory(const QString& source, const QString& target, bool overwrite);
// True when every downloaded file has the digest its entry names.
bool verifyStagedFiles(const UpdateList& downloads);
// Verifies and installs the downloaded files (false when nothing was installed).
bool installStagedFiles(const QString& programFolder, const UpdateList& downloads);
// The main program of the main folder, else of the updater's own folder (a
// build tree holds both programs in one folder); empty when neither has it.
QString findMainProgram(const QString& mainFolder, const QString& programFolder, const QString& applicationName);
// Starts the main program with the map argument and ends the run: exit code
// 0 when it started, else 1 after telling the user why.
void startMainProgram(const QString& mainFolder, const QStringList& arguments);
