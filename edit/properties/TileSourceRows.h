#pragma once
// The rows every tile source driver's table starts with.
#include "PublicPropertMaps.h"
#include "UserDefineClass.h"

// A table holding the tile source base rows when `merge` is set, empty otherwise.
inline PropertyMaps tileSourceRows(const QString& group, bool merge)
{
    PropertyMaps maps;
    if (merge)
        UserDefineClass::connectQPropertMaps(maps, PublicPropertMaps::initTileSourceOptionsPropertyMaps(group));
    return maps;
}
