#pragma once
// Where the host finds its plug-ins and data, relative to its own program.
#include <QString>

namespace HostPaths {

// Puts the build's own osgDB plug-in folder ahead of the system's, so our
// reader/writers win for this program and other programs keep theirs.
void installPluginPath(const QString& programDir);

// The bundled default map document, "../data/demo_en_offline.earth".
QString defaultMap(const QString& programDir);

} // namespace HostPaths
