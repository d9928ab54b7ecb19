/*
 * Holds a single list of target names as a macro that takes another macro, and expands it here
 * into one function prototype per name. An includer can expand the same list again with a macro of
 * its own, for instance to build a table of names and function pointers, so declarations and table
 * cannot drift apart. A name added to the list gets its prototype at once, but a call to that
 * function links only if a harness is built under the matching name.
 */
#pragma once
// The fuzz targets of the normal build: each harness's LLVMFuzzerTestOneInput
// is compiled under its own name (quorviaFuzz_<target>), so that one test
// program can run them all over their corpora.
#include <cstddef>
#include <cstdint>

// X stands for whatever one-argument macro the user passes in. Nothing separates the entries, so
// that macro has to bring its own semicolon or comma. Each name is pasted into an identifier and
// so may hold only letters, digits and underscores. The backslash must end every line but the
// last, or the list stops early.
#define QUORVIA_FUZZ_TARGETS(X)                                                                                        \
    X(map_document)                                                                                                    \
    X(xml_config)                                                                                                      \
    X(wkt)                                                                                                             \
    X(css)                                                                                                             \
    X(kml)                                                                                                             \
    X(kmz)                                                                                                             \
    X(mbtiles)                                                                                                         \
    X(tms)                                                                                                             \
    X(gdal)                                                                                                            \
    X(plotting)                                                                                                        \
    X(place_search)                                                                                                    \
    X(mesh_model)                                                                                                      \
    X(update_list)                                                                                                     \
    X(svg)                                                                                                             \
    X(ifc)                                                                                                             \
    X(animation)                                                                                                       \
    X(flight_log)                                                                                                      \
    X(scenario)                                                                                                        \
    X(flight_record)                                                                                                   \
    X(flight_replay)

// For example, X(wkt) becomes a prototype for quorviaFuzz_wkt. The C linkage matches the
// harnesses, which define their entry point as extern "C".
#define QUORVIA_FUZZ_DECLARE(name) extern "C" int quorviaFuzz_##name(const uint8_t* data, size_t size);
QUORVIA_FUZZ_TARGETS(QUORVIA_FUZZ_DECLARE)
#undef QUORVIA_FUZZ_DECLARE
