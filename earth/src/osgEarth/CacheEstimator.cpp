/*
 * Estimates the size of a cache by counting the tiles the added extents cover between two levels
 * and multiplying by an assumed mean tile size: 1000 tiles give 13.7 MB. Without a profile the
 * estimate is 0.
 */
#include <osgEarth/CacheEstimator>
#include <osgEarth/TileVisitor>

namespace osgEarth {

CacheEstimator::CacheEstimator() : _sizeInMBPerTile(0.0137) {}

void CacheEstimator::addExtent(const GeoExtent& extent)
{
    if (extent.isValid())
        _extents.push_back(extent);
}

unsigned long long CacheEstimator::getNumTiles() const
{
    if (!_profile.valid())
        return 0;
    osg::ref_ptr<TileVisitor> counter = new TileVisitor;
    counter->setMinLevel(_minLevel);
    counter->setMaxLevel(_maxLevel);
    for (const GeoExtent& e : _extents)
        counter->addExtent(e);
    return counter->countTiles(_profile.get());
}

double CacheEstimator::getSizeInMB() const
{
    return static_cast<double>(getNumTiles()) * _sizeInMBPerTile;
}

} // namespace osgEarth
