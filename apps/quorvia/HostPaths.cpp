/*
 * Derives folders beside the program's own from its path and enters them in osgDB's process-wide
 * search lists, plug-ins at the front and data at the back.
 */
#include "HostPaths.h"

#include <QDir>
#include <algorithm>
#include <osgDB/FileUtils>
#include <osgDB/Registry>

namespace HostPaths {

void installPluginPath(const QString& programDir)
{
    const std::string libDir = QDir::cleanPath(programDir + "/../lib").toStdString();
    osgDB::FilePathList& paths = osgDB::Registry::instance()->getLibraryFilePathList();
    // Only the front entry counts: a libDir further down is put in front again.
    if (paths.empty() || paths.front() != libDir) {
        paths.push_front(libDir);
    }
}

void installDataPath(const QString& programDir)
{
    const std::string dataDir = QDir::cleanPath(programDir + "/../data").toStdString();
    osgDB::FilePathList& paths = osgDB::getDataFilePathList();
    // An entry anywhere will do, so folders listed earlier keep precedence.
    if (std::find(paths.begin(), paths.end(), dataDir) == paths.end()) {
        paths.push_back(dataDir);
    }
}

QString defaultMap(const QString& programDir)
{
    return QDir::cleanPath(programDir + "/../data/demo_en_offline.earth");
}

} // namespace HostPaths
