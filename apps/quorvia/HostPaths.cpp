#include "HostPaths.h"

#include <QDir>
#include <osgDB/Registry>

namespace HostPaths {

void installPluginPath(const QString& programDir)
{
    const std::string libDir = QDir::cleanPath(programDir + "/../lib").toStdString();
    osgDB::FilePathList& paths = osgDB::Registry::instance()->getLibraryFilePathList();
    if (paths.empty() || paths.front() != libDir) {
        paths.push_front(libDir);
    }
}

QString defaultMap(const QString& programDir)
{
    return QDir::cleanPath(programDir + "/../data/demo_en_offline.earth");
}

} // namespace HostPaths
