#pragma once
// The texture of one image layer on a terrain tile. Its image is let go
// once every context drawing the terrain has its own copy of it, so a tile
// holds its pixels once (in the driver) rather than twice. The database
// pager switches OSG's own release off for the textures it loads, and OSG's
// counts every context of the process, also those of views that never draw
// this terrain.

#include "TileContexts.h"

#include <osg/Texture2D>

namespace osgEarth {
namespace Drivers {
namespace Quorvia {

class TileTexture : public osg::Texture2D
{
public:
    TileTexture();
    TileTexture(osg::Image* image, TileContexts* contexts);
    TileTexture(const TileTexture& other, const osg::CopyOp& copyop = osg::CopyOp::SHALLOW_COPY);
    META_StateAttribute(osgEarth, TileTexture, TEXTURE);

    void apply(osg::State& state) const override;

    // Whether the image is released once all contexts hold the texture.
    bool getReleasesImage() const { return _contexts.valid(); }

protected:
    ~TileTexture() override = default;

private:
    osg::ref_ptr<TileContexts> _contexts;
};

} // namespace Quorvia
} // namespace Drivers
} // namespace osgEarth
