/*
 * Makes maps and layers whose data is computed from functions, and drives paging and updates of a
 * terrain without a viewer. The two layer makers attach a FunctionTileSource that holds either a
 * colour or a height function; a request for the other kind of data yields null. Colours are asked
 * for at pixel centres in degrees, heights at posts in the units of the key's SRS. pageInTowards
 * walks down from the engine and hangs the finer tiles it reads on the paged nodes, so a later
 * call continues from what is already loaded.
 */
#include "TerrainFixtures.h"

#include <osgEarth/Profile>
#include <osgEarth/SpatialReference>
#include <osgEarth/TileSource>

#include <osg/PagedLOD>
#include <osgDB/ReadFile>
#include <osgUtil/UpdateVisitor>

using namespace osgEarth;

namespace terrain_test {

namespace {

class FunctionTileSource : public TileSource
{
public:
    FunctionTileSource(const Profile* profile, ColorFunction color, HeightFunction height)
        : TileSource(TileSourceOptions()), _profileIn(profile), _color(std::move(color)), _height(std::move(height))
    {
    }

    // Images of 32 pixels, height fields of 17 posts.
    int getPixelsPerTile() const override { return _height ? 17 : 32; }

    osg::Image* createImage(const TileKey& key, ProgressCallback*) override
    {
        if (!_color)
            return nullptr;
        const int size = 32;
        osg::ref_ptr<osg::Image> image = new osg::Image();
        image->allocateImage(size, size, 1, GL_RGBA, GL_UNSIGNED_BYTE);
        const GeoExtent& e = key.getExtent();
        const SpatialReference* geo = e.getSRS()->getGeographicSRS();
        for (int t = 0; t < size; ++t) {
            for (int s = 0; s < size; ++s) {
                // Samples lie at pixel centres: on a tile from 180 W to 0, s = 0 gives -177.1875
                // and s = 31 gives -2.8125, so no pixel falls on the tile's edge, where the colour
                // may switch. Row 0 is the southern one, as OSG images start at the bottom.
                osg::Vec3d p(e.west() + e.width() * (s + 0.5) / size, e.south() + e.height() * (t + 0.5) / size, 0);
                osg::Vec3d ll = p;
                // Colour functions take degrees, so positions in a projected SRS are converted
                // first; geographic ones pass through unchanged.
                if (!e.getSRS()->isGeographic())
                    e.getSRS()->transform(p, geo, ll);
                const osg::Vec4 c = _color(ll.x(), ll.y());
                unsigned char* px = image->data(s, t);
                // Clamping comes before scaling because a value outside 0 to 1 would not fit the
                // byte. Within the range 0.25 becomes 64 and 0.5 becomes 128.
                for (int k = 0; k < 4; ++k)
                    px[k] = static_cast<unsigned char>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255.0f));
            }
        }
        // release() gives up the reference without deleting the image, so the caller has to take
        // ownership.
        return image.release();
    }

    osg::HeightField* createHeightField(const TileKey& key, ProgressCallback*) override
    {
        if (!_height)
            return nullptr;
        const unsigned size = 17;
        osg::ref_ptr<osg::HeightField> hf = new osg::HeightField();
        hf->allocate(size, size);
        const GeoExtent& e = key.getExtent();
        hf->setOrigin(osg::Vec3(0, 0, 0));
        // 17 posts make 16 intervals, with the first and last post on the tile's edges: a tile
        // 5.625 degrees wide has a post every 0.3516 degrees. Neighbours therefore compute the
        // same height along their common edge.
        hf->setXInterval(static_cast<float>(e.width() / (size - 1)));
        hf->setYInterval(static_cast<float>(e.height() / (size - 1)));
        for (unsigned r = 0; r < size; ++r) {
            for (unsigned c = 0; c < size; ++c)
                hf->setHeight(c, r,
                              _height(e.west() + e.width() * c / (size - 1), e.south() + e.height() * r / (size - 1)));
        }
        return hf.release();
    }

protected:
    Status initialize(const osgDB::Options*) override
    {
        setProfile(_profileIn.get());
        return Status::OK();
    }

private:
    osg::ref_ptr<const Profile> _profileIn;
    ColorFunction _color;
    HeightFunction _height;
};

} // namespace

osg::Vec4 westRedEastBlue(double lon, double lat)
{
    // Latitude is tested first, so the caps are green in both hemispheres. Exactly 80 degrees
    // still counts as red or blue, and longitude 0 as blue.
    if (std::fabs(lat) > 80.0)
        return osg::Vec4(0, 1, 0, 1);
    return lon < 0.0 ? osg::Vec4(1, 0, 0, 1) : osg::Vec4(0, 0, 1, 1);
}

osg::ref_ptr<ImageLayer> makeImageLayer(const std::string& name, const Profile* profile, ColorFunction color,
                                        const Config& extra)
{
    // Key and name are set after copying extra, so they win over what the caller put there, while
    // other entries such as color_filters are kept.
    Config conf = extra;
    conf.setKey("image");
    conf.set("name", name);
    osg::ref_ptr<ImageLayer> layer = new ImageLayer(ImageLayerOptions(ConfigOptions(conf)));
    layer->setTileSource(new FunctionTileSource(profile, std::move(color), nullptr));
    return layer;
}

osg::ref_ptr<ElevationLayer> makeElevationLayer(const std::string& name, const Profile* profile, HeightFunction height)
{
    Config conf("elevation");
    conf.set("name", name);
    osg::ref_ptr<ElevationLayer> layer = new ElevationLayer(ElevationLayerOptions(ConfigOptions(conf)));
    layer->setTileSource(new FunctionTileSource(profile, nullptr, std::move(height)));
    return layer;
}

osg::ref_ptr<Map> makeMap(bool geocentric)
{
    Config conf("options");
    conf.set("type", geocentric ? "geocentric" : "projected");
    return new Map(MapOptions(ConfigOptions(conf)));
}

void pageInTowards(TerrainEngineNode* engine, double x, double y, unsigned lod)
{
    const Profile* profile = engine->getMap()->getProfile();
    std::vector<osg::Group*> level{engine};
    // One round descends one paging level, so lod 0 loads nothing. The walk ends early when no
    // branch goes deeper.
    for (unsigned l = 0; l < lod && !level.empty(); ++l) {
        std::vector<osg::Group*> next;
        for (osg::Group* g : level) {
            for (unsigned i = 0; i < g->getNumChildren(); ++i) {
                osg::PagedLOD* plod = dynamic_cast<osg::PagedLOD*>(g->getChild(i));
                // File name 1 refers to the finer tiles; a node without it has nothing to page in.
                if (!plod || plod->getNumFileNames() < 2)
                    continue;
                // Tiles are named by their keys: "lod/x/y".
                unsigned kl, kx, ky;
                if (std::sscanf(plod->getName().c_str(), "%u/%u/%u", &kl, &kx, &ky) != 3)
                    continue;
                // The extent is in the SRS of the map's profile, so x and y must be too: degrees
                // on a geodetic map, metres on a Mercator one.
                if (!TileKey(kl, kx, ky, profile).getExtent().contains(x, y))
                    continue;
                // A second child means that the finer tiles are present from an earlier call, and
                // they are used again. A failed read drops this branch and leaves the others
                // going.
                if (plod->getNumChildren() < 2) {
                    osg::ref_ptr<osg::Node> children = osgDB::readNodeFile(plod->getFileName(1));
                    if (!children.valid())
                        continue;
                    plod->addChild(children.get());
                }
                if (osg::Group* c = plod->getChild(1)->asGroup())
                    next.push_back(c);
            }
        }
        level = next;
    }
}

void update(osg::Node* graph)
{
    osgUtil::UpdateVisitor uv;
    // Update callbacks that ask the visitor for its frame stamp would get null without this one.
    osg::ref_ptr<osg::FrameStamp> fs = new osg::FrameStamp();
    uv.setFrameStamp(fs.get());
    graph->accept(uv);
}

} // namespace terrain_test
