/*
 * Defines the shared GeoHeightField::INVALID object, built by its default constructor.
 */
#include <osgEarth/GeoHeightField>

using namespace osgEarth;

GeoHeightField GeoHeightField::INVALID;
