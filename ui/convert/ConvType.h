#pragma once
// The modes of the tile store conversion dialog: which kind of store it reads
// and writes, its title and the settings store it keeps its paths in.
#include <QString>

enum ConvType : int
{
    TmsToMbtiles = 0,
    TfsToMbtiles = 1,
    MbtilesToTms = 2,
    MbtilesToBigTif = 3,
    MbtilesToTfs = 4,
    Merge = 5,
    TileStitching = 6,
    MapTiler = 7
};

// One row of the mode table. The kinds are "tms", "tfs", "mbtiles" and
// "bigTif" (compared exactly); an empty output kind is set per run.
struct ConvTypeInfo
{
    const char* title; // untranslated, context "OsgEarthConvDlg"
    const char* inKind;
    const char* outKind;
    const char* settings; // application name of the mode's settings store
    bool showsFormat;     // whether the format box is offered
};

// The row of a mode; null for a value outside the table.
const ConvTypeInfo* convTypeInfo(int mode);
