/*
 * Puts the build's library folder at the front of osgDB's search path and hands out scratch
 * folders for the tests.
 */
#include "PluginFolder.h"

#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>
#include <osgDB/Registry>

namespace quorvia_test {

std::string useBuildPlugins()
{
    const std::string lib = QDir::cleanPath(binaryDir() + "/lib").toStdString();
    osgDB::FilePathList& paths = osgDB::Registry::instance()->getLibraryFilePathList();
    if (paths.empty() || paths.front() != lib) {
        paths.push_front(lib);
    }
    return lib;
}

std::string scratchDir()
{
    // QTemporaryDir deletes its folder when destroyed, so the static vector keeps each one until
    // the process ends.
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    dirs.push_back(std::make_unique<QTemporaryDir>());
    return dirs.back()->path().toStdString();
}

} // namespace quorvia_test
