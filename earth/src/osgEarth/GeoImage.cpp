/*
 * Defines the shared GeoImage::INVALID object, built by its default constructor.
 */
#include <osgEarth/GeoImage>

using namespace osgEarth;

GeoImage GeoImage::INVALID;
