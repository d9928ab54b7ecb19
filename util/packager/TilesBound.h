#pragma once

#include <cstdint>

namespace PackageQt {

// The tile range of one level of a TMS folder (rows counted from the south).
struct TilesBound
{
    uint32_t minX = UINT32_MAX;
    uint32_t maxX = 0;
    uint32_t minY = UINT32_MAX;
    uint32_t maxY = 0;
    int32_t level = 0;
};

} // namespace PackageQt
