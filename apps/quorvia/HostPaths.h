#pragma once
// Where the host finds its plug-ins and data, relative to its own program.
#include <QString>

namespace HostPaths {

// Puts the build's own osgDB plug-in folder ahead of the system's, so our
// reader/writers win for this program and other programs keep theirs.
void installPluginPath(const QString& programDir);

// Puts the program's data folder ("../data") in osgDB's data file path list,
// where the pictures that styles name as "/images/..." are looked for.
void installDataPath(const QString& programDir);

// The bundled default map document, "../data/demo_en_offline.earth".
QString defaultMap(const QString& programDir);

} // namespace HostPaths
