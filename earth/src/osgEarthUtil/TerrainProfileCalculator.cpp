/*
 * Samples terrain heights along the great circle between two points and tells listeners when the
 * result changes. setStartEnd stores the points and calls recompute, which refills the stored
 * profile and then notifies the callbacks. The sampling itself is done by computeTerrainProfile,
 * which works only on its arguments.
 */
#include <osgEarthUtil/TerrainProfile>

#include <osgEarth/ElevationQuery>
#include <osgEarth/GeoMath>
#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>

#include <algorithm>
#include <cmath>

namespace osgEarth {
namespace Util {

TerrainProfileCalculator::TerrainProfileCalculator(MapNode* mapNode) : _mapNode(mapNode) {}

TerrainProfileCalculator::TerrainProfileCalculator(MapNode* mapNode, const GeoPoint& start, const GeoPoint& end)
    : _mapNode(mapNode), _start(start), _end(end)
{
    computeTerrainProfile(mapNode, _start, _end, _profile);
}

MapNode* TerrainProfileCalculator::getMapNode() const
{
    osg::ref_ptr<MapNode> node;
    _mapNode.lock(node);
    return node.get();
}

void TerrainProfileCalculator::addChangedCallback(ChangedCallback* callback)
{
    // Null and already registered callbacks are ignored, so each is told once per change.
    if (callback && std::find(_callbacks.begin(), _callbacks.end(), callback) == _callbacks.end())
        _callbacks.push_back(callback);
}

void TerrainProfileCalculator::removeChangedCallback(ChangedCallback* callback)
{
    _callbacks.erase(std::remove(_callbacks.begin(), _callbacks.end(), callback), _callbacks.end());
}

void TerrainProfileCalculator::setStartEnd(const GeoPoint& start, const GeoPoint& end)
{
    _start = start;
    _end = end;
    recompute();
}

void TerrainProfileCalculator::recompute()
{
    osg::ref_ptr<MapNode> mapNode;
    // If the map node is gone the pointer stays null, and the profile is still filled, with
    // heights of 0.
    _mapNode.lock(mapNode);
    computeTerrainProfile(mapNode.get(), _start, _end, _profile);
    // A callback may remove itself (or others) while being told.
    const ChangedCallbackList callbacks = _callbacks;
    for (const auto& cb : callbacks)
        cb->onChanged(this);
}

void TerrainProfileCalculator::computeTerrainProfile(MapNode* mapNode, const GeoPoint& start, const GeoPoint& end,
                                                     TerrainProfile& profile, unsigned int numSamples)
{
    // Cleared before the checks, so invalid or untransformable points leave an empty profile, not
    // the previous one.
    profile.clear();
    if (!start.isValid() || !end.isValid())
        return;
    const SpatialReference* geo = start.getSRS()->getGeographicSRS();
    GeoPoint a, b;
    if (!start.transform(geo, a) || !end.transform(geo, b))
        return;
    // At least two samples are needed, since the step divides by one less than their number.
    numSamples = std::max(2u, numSamples);

    const double lat1 = osg::DegreesToRadians(a.y()), lon1 = osg::DegreesToRadians(a.x());
    const double lat2 = osg::DegreesToRadians(b.y()), lon2 = osg::DegreesToRadians(b.x());
    const double total = GeoMath::distance(lat1, lon1, lat2, lon2);
    const double bearing = GeoMath::bearing(lat1, lon1, lat2, lon2);

    Map* map = mapNode ? mapNode->getMap() : nullptr;
    ElevationQuery query(map);
    // Posts about as far apart as the samples, so that each sample reads data
    // of about its own resolution (in degrees, the unit of geographic layers).
    const double step = total / (numSamples - 1);
    // Arc length over radius is an angle: a step of 1113 m gives about 0.01 degrees.
    const double resolution = osg::RadiansToDegrees(step / osg::WGS_84_RADIUS_EQUATOR);

    for (unsigned int i = 0; i < numSamples; ++i) {
        const double d = step * i;
        // Both end points are used as given; only the points between are computed, so rounding
        // cannot shift the ends.
        double lat = lat2, lon = lon2;
        if (i == 0) {
            lat = lat1;
            lon = lon1;
        } else if (i + 1 < numSamples) {
            GeoMath::destination(lat1, lon1, bearing, d, lat, lon);
            // Wraps the longitude into -180 to 180 degrees when the path crosses the date line:
            // 190 becomes -170.
            lon = std::atan2(std::sin(lon), std::cos(lon));
        }
        float h = NO_DATA_VALUE;
        if (map)
            h = query.getElevation(GeoPoint(geo, osg::RadiansToDegrees(lon), osg::RadiansToDegrees(lat), 0.0),
                                   resolution);
        // The last distance is the exact total instead of a rounded product. A sample without data
        // is stored as height 0.
        profile.addElevation(i + 1 < numSamples ? d : total, h == NO_DATA_VALUE ? 0.0 : h);
    }
}

} // namespace Util
} // namespace osgEarth
