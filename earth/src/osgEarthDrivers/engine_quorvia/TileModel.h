#pragma once
// The data of one terrain tile as read from the layers, before any geometry
// is made from it.

#include <osgEarth/GeoExtent>
#include <osgEarth/TileKey>

#include <osg/Image>
#include <osg/Referenced>
#include <osg/Shape>
#include <osg/Vec4f>

#include <vector>

namespace osgEarth {
namespace Drivers {
namespace Quorvia {

class TileModel : public osg::Referenced
{
public:
    struct ColorLayer
    {
        unsigned slot = 0;                // texture unit of the layer
        osg::ref_ptr<osg::Image> image;   // covers this tile or an ancestor
        osg::Vec4f texMatrix{1, 1, 0, 0}; // scale (x, y) and offset (z, w) of the tile in the image
    };
    struct Elevation
    {
        osg::ref_ptr<osg::HeightField> heightField; // columns west to east, rows south to north
        GeoExtent extent;
    };

    TileKey key;
    std::vector<ColorLayer> colorLayers;
    std::vector<Elevation> elevations; // later ones win where they have data

    // Height at (x, y) of the tile's SRS, bilinear in each height field; 0
    // where no height field has data.
    float heightAt(double x, double y) const;
    // Bilinear height of one height field at (x, y); false where it has no data.
    static bool sample(const Elevation& elevation, double x, double y, float& out_height);

protected:
    ~TileModel() override = default;
};

} // namespace Quorvia
} // namespace Drivers
} // namespace osgEarth
