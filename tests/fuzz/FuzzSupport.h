#pragma once
// Shared by the fuzz harnesses: the bytes of one input as text, a scratch
// file of this process for readers that take a path, and the generators of
// the large hostile seeds (deep nesting, long runs, many names) that are
// not kept as files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quorvia_fuzz {

inline std::string text(const uint8_t* data, size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Writes the bytes to a file named name in a scratch folder of this process
// (under /dev/shm when it exists) and returns its path, or "" on failure.
std::string scratchFile(const std::string& name, const uint8_t* data, size_t size);
// The scratch folder itself (made on first use).
std::string scratchFolder();

// Quiets the engine's and GDAL's logs so a fuzz run prints only findings,
// and sends every HTTP request an input may name to a closed loopback port
// (a proxy at 127.0.0.1:1), so no input reaches another host.
void setUp();

// A Qt application (offscreen) for readers that draw or open windows, made
// once when the process has none.
void guiApplication();

// Named seeds for a target ("kml", "wkt", ...), generated here.
std::vector<std::pair<std::string, std::string>> generatedSeeds(const std::string& target);

} // namespace quorvia_fuzz
