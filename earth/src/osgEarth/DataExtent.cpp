/*
 * Adds a level range and a description to a GeoExtent. The constructors build on the first one, so
 * a bound that is not given stays at 0 or 30; given bounds are stored unchecked, even when the
 * minimum exceeds the maximum.
 */
#include <osgEarth/DataExtent>

using namespace osgEarth;

DataExtent::DataExtent(const GeoExtent& extent) : GeoExtent(extent), _minLevel(0u), _maxLevel(30u) {}

DataExtent::DataExtent(const GeoExtent& extent, unsigned minLevel) : DataExtent(extent)
{
    _minLevel = minLevel;
}

DataExtent::DataExtent(const GeoExtent& extent, unsigned minLevel, unsigned maxLevel) : DataExtent(extent)
{
    _minLevel = minLevel;
    _maxLevel = maxLevel;
}

DataExtent::DataExtent(const GeoExtent& extent, const std::string& description) : DataExtent(extent)
{
    _description = description;
}

DataExtent::DataExtent(const GeoExtent& extent, unsigned minLevel, unsigned maxLevel, const std::string& description)
    : DataExtent(extent, minLevel, maxLevel)
{
    _description = description;
}
