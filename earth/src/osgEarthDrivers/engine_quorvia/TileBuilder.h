#pragma once
// Makes the drawable surface of a terrain tile from its tile model.

#include "TileContexts.h"
#include "TileModel.h"

#include <osgEarth/Profile>
#include <osgEarth/TerrainOptions>

#include <osg/MatrixTransform>
#include <osg/Texture2D>

#include <string>

namespace osgEarth {
namespace Drivers {
namespace Quorvia {

class TileBuilder : public osg::Referenced
{
public:
    TileBuilder(const Profile* profile, bool geocentric, const TerrainOptions& options);

    // A transform to the tile's local origin holding the grid with its skirts
    // and, on its state set, one texture per image layer with data here. Its
    // user data is a TileSurface with the given slot revisions. minHeight
    // receives the lowest post height.
    osg::ref_ptr<osg::MatrixTransform> createSurface(const TileModel& model, const std::vector<unsigned>& revisions,
                                                     float* minHeight = nullptr) const;

    // The texture of a layer's image on a tile; with contexts, it lets go
    // of the image once all of them hold it.
    static osg::ref_ptr<osg::Texture2D> createTexture(osg::Image* image, TileContexts* contexts = nullptr);
    // The contexts that draw this builder's tiles (null: images are kept).
    void setContexts(TileContexts* contexts) { _contexts = contexts; }

    // Names of the uniforms of image layer slot i.
    static std::string samplerName(unsigned slot);
    static std::string texMatrixName(unsigned slot);
    static std::string hasImageName(unsigned slot);
    static std::string opacityName(unsigned slot);
    static std::string visibleName(unsigned slot);
    static std::string enabledName(unsigned slot);
    // Name of the skirt drawables.
    static const char* skirtName() { return "oe_terrain_skirt"; }

private:
    osg::ref_ptr<const Profile> _profile;
    bool _geocentric;
    TerrainOptions _options;
    osg::ref_ptr<TileContexts> _contexts;
};

} // namespace Quorvia
} // namespace Drivers
} // namespace osgEarth
