#pragma once
// Puts the build's plug-in folder first in osgDB's library path, as the host
// does, so osgDB loads our osgdb_<ext> ahead of the system's.
#include <string>

namespace quorvia_test {

// The build's library folder (holding osgPlugins-3.6.5/), put first once.
std::string useBuildPlugins();

// A fresh empty folder under the system's temporary folder, removed at exit.
std::string scratchDir();

} // namespace quorvia_test
