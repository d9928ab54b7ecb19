/*
 * Stores samples as pairs of distance and elevation in the order they are added; a bad index or an
 * empty profile reads as 0.
 */
#include <osgEarthUtil/TerrainProfile>

#include <algorithm>

namespace osgEarth {
namespace Util {

void TerrainProfile::addElevation(double distance, double elevation)
{
    _elevations.emplace_back(distance, elevation);
}

double TerrainProfile::getElevation(int i) const
{
    if (i < 0 || i >= static_cast<int>(_elevations.size()))
        return 0.0;
    return _elevations[static_cast<size_t>(i)].second;
}

double TerrainProfile::getDistance(int i) const
{
    if (i < 0 || i >= static_cast<int>(_elevations.size()))
        return 0.0;
    return _elevations[static_cast<size_t>(i)].first;
}

double TerrainProfile::getTotalDistance() const
{
    // Takes the last sample's distance, so samples must be added in order of rising distance.
    return _elevations.empty() ? 0.0 : _elevations.back().first;
}

void TerrainProfile::getElevationRanges(double& min, double& max) const
{
    if (_elevations.empty()) {
        min = max = 0.0;
        return;
    }
    // Starting from the first sample keeps an invented 0 out of the range.
    min = max = _elevations.front().second;
    for (const auto& e : _elevations) {
        min = std::min(min, e.second);
        max = std::max(max, e.second);
    }
}

} // namespace Util
} // namespace osgEarth
