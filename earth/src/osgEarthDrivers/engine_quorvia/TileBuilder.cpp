/*
 * Turns a tile model into a transform node in phases that fill one SurfacePosts: heights, world
 * positions, normals, the origin, longitude and latitude, and parent heights. The order matters:
 * computeNormals reads the world positions and up vectors, and fillGridArrays reads the result of
 * each earlier phase, the origin included. The skirts are then copied from the finished tile
 * arrays into a second drawable. createTexture is static and also serves TextureReloader, so first
 * and reloaded images get the same texture settings.
 */
#include "TileBuilder.h"

#include "TileSurface.h"
#include "TileTexture.h"

#include <osgEarth/SpatialReference>

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Texture2D>

#include <algorithm>

namespace osgEarth {
namespace Drivers {
namespace Quorvia {

namespace {

std::string slotName(unsigned slot, const char* suffix)
{
    // Slot 2 with the suffix "tex" gives "oe_layer2_tex".
    return "oe_layer" + std::to_string(slot) + "_" + suffix;
}

// The posts of a tile's grid (n by n, rows from the south) as the phases of
// createSurface compute them.
struct SurfacePosts
{
    // Must be at least 2, as the phases divide by n - 1. The vectors below hold count entries,
    // with row r and column c at r * n + c: with n = 17, row 2, column 3 is entry 37.
    unsigned n = 0;
    unsigned count = 0;
    std::vector<osg::Vec3d> posts; // map coordinates with heights
    std::vector<osg::Vec3d> world;
    std::vector<osg::Vec3d> up;
    std::vector<osg::Vec3d> normal;
    std::vector<osg::Vec2d> lonLat;
    std::vector<float> parentHeight;
    osg::Vec3d origin;
};

// The vertex arrays of one drawable of a tile.
struct SurfaceArrays
{
    // The six vertex arrays grow in step, one entry each per vertex, because a single index in
    // tris reads from all of them.
    osg::ref_ptr<osg::Vec3Array> verts = new osg::Vec3Array();
    osg::ref_ptr<osg::Vec3Array> normals = new osg::Vec3Array();
    osg::ref_ptr<osg::Vec2Array> tex = new osg::Vec2Array();
    osg::ref_ptr<osg::Vec4Array> upHeight = new osg::Vec4Array();
    osg::ref_ptr<osg::Vec2Array> geoCoords = new osg::Vec2Array();
    osg::ref_ptr<osg::FloatArray> parents = new osg::FloatArray();
    osg::ref_ptr<osg::DrawElementsUInt> tris = new osg::DrawElementsUInt(GL_TRIANGLES);
};

// Map coordinates of the posts, rows from the south, with heights.
void samplePosts(const TileModel& model, SurfacePosts& grid)
{
    const GeoExtent& extent = model.key.getExtent();
    const unsigned n = grid.n;
    grid.posts.resize(grid.count);
    for (unsigned r = 0; r < n; ++r) {
        // Dividing by n - 1 puts the first and last rows on the tile's edges, so neighbouring
        // tiles have posts in the same places along a shared edge. With south 0, height 90 and n =
        // 17, row 4 lies at 22.5 and row 16 at 90.
        const double y = extent.south() + extent.height() * r / (n - 1);
        for (unsigned c = 0; c < n; ++c) {
            const double x = extent.west() + extent.width() * c / (n - 1);
            grid.posts[r * n + c].set(x, y, model.heightAt(x, y));
        }
    }
}

// World positions and up vectors.
void placePosts(const SpatialReference* srs, const SpatialReference* geo, bool geocentric, SurfacePosts& grid)
{
    // In a map that is not geocentric, the map coordinates serve as world coordinates and up is
    // the z axis.
    grid.world = grid.posts;
    grid.up.assign(grid.count, osg::Vec3d(0, 0, 1));
    if (!geocentric)
        return;
    std::vector<osg::Vec3d>& world = grid.world;
    // After this step x is longitude and y latitude, in degrees, whatever the map's own SRS.
    if (!srs->isGeographic())
        srs->transform(world, geo);
    const osg::EllipsoidModel* em = geo->getEllipsoid();
    for (unsigned i = 0; i < grid.count; ++i) {
        // Rounding in a transform can push a latitude slightly past a pole, hence the clamp. The
        // ellipsoid takes radians with latitude first, while the posts keep longitude in x.
        const double lat = osg::DegreesToRadians(std::clamp(world[i].y(), -90.0, 90.0));
        const double lon = osg::DegreesToRadians(world[i].x());
        double X, Y, Z;
        em->convertLatLongHeightToXYZ(lat, lon, world[i].z(), X, Y, Z);
        world[i].set(X, Y, Z);
        grid.up[i] = em->computeLocalUpVector(X, Y, Z);
    }
}

// Surface normals from the neighbouring posts (the up vector where they
// meet in a point, as at the poles).
void computeNormals(SurfacePosts& grid)
{
    const unsigned n = grid.n;
    const std::vector<osg::Vec3d>& world = grid.world;
    // Starting from the up vectors gives a usable normal to posts that fail the length test below.
    grid.normal = grid.up;
    for (unsigned r = 0; r < n; ++r) {
        for (unsigned c = 0; c < n; ++c) {
            // Inside the grid the difference spans two cells; at an edge the index is clamped and
            // it spans one. The same holds for north.
            const osg::Vec3d east = world[r * n + std::min(c + 1, n - 1)] - world[r * n + (c > 0 ? c - 1 : 0)];
            const osg::Vec3d north = world[std::min(r + 1, n - 1) * n + c] - world[(r > 0 ? r - 1 : 0) * n + c];
            osg::Vec3d nv = east ^ north;
            const unsigned i = r * n + c;
            const double len = nv.length();
            // The cross product's length over the product of both lengths is the sine of the angle
            // between them, so this limit works alike for tiles of any size. It also keeps the
            // division below from dividing by zero.
            if (len > 1e-6 * east.length() * north.length() && len > 0.0) {
                nv /= len;
                // Here * is the dot product: a normal pointing below the surface is turned over to
                // the side of the up vector.
                if (nv * grid.up[i] < 0.0)
                    nv = -nv;
                grid.normal[i] = nv;
            }
        }
    }
}

// What the shader functions learn of each post: its up vector and height
// (texture coordinate set 1) and its longitude and latitude (set 2).
void computeLonLat(const SpatialReference* srs, const SpatialReference* geo, SurfacePosts& grid)
{
    grid.lonLat.resize(grid.count);
    for (unsigned i = 0; i < grid.count; ++i)
        grid.lonLat[i].set(grid.posts[i].x(), grid.posts[i].y());
    // Works on a copy, because posts must stay in map coordinates. The world positions cannot be
    // used instead: by now they are either XYZ values or untransformed map coordinates.
    if (!srs->isGeographic()) {
        std::vector<osg::Vec3d> geoPosts(grid.posts);
        srs->transform(geoPosts, geo);
        for (unsigned i = 0; i < grid.count; ++i)
            grid.lonLat[i].set(geoPosts[i].x(), geoPosts[i].y());
    }
}

// The height the parent tile has at each post (set 3): its own at the
// posts the parent shares, else interpolated along the parent's grid
// (and its diagonals), so that a level of detail can grow out of the
// level above.
void computeParentHeights(unsigned lod, SurfacePosts& grid)
{
    const unsigned n = grid.n;
    grid.parentHeight.resize(grid.count);
    for (unsigned r = 0; r < n; ++r) {
        for (unsigned c = 0; c < n; ++c) {
            const auto h = [&](unsigned rr, unsigned cc) { return static_cast<float>(grid.posts[rr * n + cc].z()); };
            float ph = h(r, c);
            // Only when n - 1 is even do the parent's posts fall on every second post here, and an
            // odd row or column then has a neighbour on both sides, so the indices below stay in
            // the grid. At level 0 there is no parent and each post keeps its own height.
            if ((n - 1) % 2 == 0 && lod > 0) {
                // With n = 17, post (1, 1) lies in the middle of a parent cell and takes the mean
                // of (0, 0) and (2, 2): heights 10 and 20 give 15. That is the diagonal along
                // which fillGridArrays splits a cell; the two must change together, or the tile
                // would not start from its parent's shape.
                const bool oddR = r % 2 == 1, oddC = c % 2 == 1;
                if (oddR && oddC)
                    ph = 0.5f * (h(r - 1, c - 1) + h(r + 1, c + 1));
                else if (oddC)
                    ph = 0.5f * (h(r, c - 1) + h(r, c + 1));
                else if (oddR)
                    ph = 0.5f * (h(r - 1, c) + h(r + 1, c));
            }
            grid.parentHeight[r * n + c] = ph;
        }
    }
}

// The grid's vertices about the origin and its two triangles per cell.
void fillGridArrays(const SurfacePosts& grid, SurfaceArrays& out)
{
    const unsigned n = grid.n;
    out.verts->reserve(grid.count);
    for (unsigned r = 0; r < n; ++r) {
        for (unsigned c = 0; c < n; ++c) {
            const unsigned i = r * n + c;
            // Subtracted in double and only then narrowed to float. Geocentric coordinates run to
            // millions of metres, where neighbouring floats are about half a metre apart; offsets
            // from a nearby origin keep far finer detail.
            out.verts->push_back(grid.world[i] - grid.origin);
            out.normals->push_back(grid.normal[i]);
            out.tex->push_back(osg::Vec2(float(c) / (n - 1), float(r) / (n - 1)));
            out.upHeight->push_back(osg::Vec4(osg::Vec3(grid.up[i]), static_cast<float>(grid.posts[i].z())));
            out.geoCoords->push_back(osg::Vec2(grid.lonLat[i]));
            out.parents->push_back(grid.parentHeight[i]);
        }
    }

    out.tris->reserve((n - 1) * (n - 1) * 6);
    for (unsigned r = 0; r + 1 < n; ++r) {
        for (unsigned c = 0; c + 1 < n; ++c) {
            // With n = 17 the first cell has the corners 0, 1, 17 and 18 and gives the triangles
            // 0, 1, 18 and 0, 18, 17. Both run counter-clockwise seen from above when columns go
            // east and rows north.
            const unsigned i00 = r * n + c, i10 = i00 + 1, i01 = i00 + n, i11 = i01 + 1;
            out.tris->push_back(i00);
            out.tris->push_back(i10);
            out.tris->push_back(i11);
            out.tris->push_back(i00);
            out.tris->push_back(i11);
            out.tris->push_back(i01);
        }
    }
}

// One edge's skirt: the n posts from start on by step, each with a copy
// hanging skirt metres down its up vector.
void addSkirt(const SurfacePosts& grid, const SurfaceArrays& tile, double skirt, unsigned start, int step,
              SurfaceArrays& out)
{
    const unsigned n = grid.n;
    // The four edges append to the same arrays, so the indices of each strip start after the
    // vertices already there: with n = 17 an edge adds 34, and the second one starts at 34.
    const unsigned first = static_cast<unsigned>(out.verts->size());
    for (unsigned k = 0; k < n; ++k) {
        // Computed in int because step is negative for the north and west edges. With n = 3 the
        // north edge visits 8, 7, 6 and the west edge 6, 3, 0.
        const unsigned i = static_cast<unsigned>(static_cast<int>(start) + step * static_cast<int>(k));
        out.verts->push_back((*tile.verts)[i]);
        out.verts->push_back((*tile.verts)[i] - osg::Vec3(grid.up[i] * skirt));
        // Both the top and the hanging vertex take the post's attributes, so the strip shows the
        // image as it is at the tile's edge.
        for (int twice = 0; twice < 2; ++twice) {
            out.normals->push_back((*tile.normals)[i]);
            out.tex->push_back((*tile.tex)[i]);
            // A skirt moves with the post it hangs from.
            out.upHeight->push_back((*tile.upHeight)[i]);
            out.geoCoords->push_back((*tile.geoCoords)[i]);
            out.parents->push_back((*tile.parents)[i]);
        }
    }
    for (unsigned k = 0; k + 1 < n; ++k) {
        // Even offsets from first are top vertices and odd ones hang below them, so b is the next
        // post's top.
        const unsigned a = first + 2 * k, b = a + 2;
        out.tris->push_back(a);
        out.tris->push_back(a + 1);
        out.tris->push_back(b + 1);
        out.tris->push_back(a);
        out.tris->push_back(b + 1);
        out.tris->push_back(b);
    }
}

void fillSkirtArrays(const SurfacePosts& grid, const SurfaceArrays& tile, double skirt, SurfaceArrays& out)
{
    const unsigned n = grid.n;
    // The edges are walked counter-clockwise round the tile, each starting at the corner where the
    // one before ended. This order makes the strips' triangles face outward; walking an edge the
    // other way would turn its strip inward.
    addSkirt(grid, tile, skirt, 0, 1, out);                              // south
    addSkirt(grid, tile, skirt, n - 1, static_cast<int>(n), out);        // east
    addSkirt(grid, tile, skirt, n * n - 1, -1, out);                     // north
    addSkirt(grid, tile, skirt, (n - 1) * n, -static_cast<int>(n), out); // west
}

osg::ref_ptr<osg::Geometry> makeSurfaceGeometry(const std::string& name, const SurfaceArrays& arrays)
{
    osg::ref_ptr<osg::Geometry> geom = new osg::Geometry();
    geom->setName(name);
    geom->setUseVertexBufferObjects(true);
    geom->setVertexArray(arrays.verts.get());
    geom->setNormalArray(arrays.normals.get(), osg::Array::BIND_PER_VERTEX);
    geom->setTexCoordArray(0, arrays.tex.get());
    geom->setTexCoordArray(1, arrays.upHeight.get());
    geom->setTexCoordArray(2, arrays.geoCoords.get());
    geom->setTexCoordArray(3, arrays.parents.get());
    geom->addPrimitiveSet(arrays.tris.get());
    return geom;
}

} // namespace

std::string TileBuilder::samplerName(unsigned slot)
{
    return slotName(slot, "tex");
}
std::string TileBuilder::texMatrixName(unsigned slot)
{
    return slotName(slot, "texmat");
}
std::string TileBuilder::hasImageName(unsigned slot)
{
    return slotName(slot, "has");
}
std::string TileBuilder::opacityName(unsigned slot)
{
    return slotName(slot, "opacity");
}
std::string TileBuilder::visibleName(unsigned slot)
{
    return slotName(slot, "visible");
}
std::string TileBuilder::enabledName(unsigned slot)
{
    return slotName(slot, "enabled");
}

TileBuilder::TileBuilder(const Profile* profile, bool geocentric, const TerrainOptions& options)
    : _profile(profile), _geocentric(geocentric), _options(options)
{
}

osg::ref_ptr<osg::Texture2D> TileBuilder::createTexture(osg::Image* image, TileContexts* contexts)
{
    osg::ref_ptr<osg::Texture2D> t = new TileTexture(image, contexts);
    // Without clamping, linear filtering at a tile's edge would blend in pixels from the opposite
    // side of the image.
    t->setWrap(osg::Texture::WRAP_S, osg::Texture::CLAMP_TO_EDGE);
    t->setWrap(osg::Texture::WRAP_T, osg::Texture::CLAMP_TO_EDGE);
    // Linear minification reads no mipmaps, so none have to be made for each tile image.
    t->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR);
    t->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
    t->setResizeNonPowerOfTwoHint(false);
    t->setUnRefImageDataAfterApply(true);
    return t;
}

osg::ref_ptr<osg::MatrixTransform>
TileBuilder::createSurface(const TileModel& model, const std::vector<unsigned>& revisions, float* minHeight) const
{
    const GeoExtent& extent = model.key.getExtent();
    const SpatialReference* srs = extent.getSRS();
    const SpatialReference* geo = srs->getGeographicSRS();
    SurfacePosts grid;
    grid.n = _options.tileSize().get();
    grid.count = grid.n * grid.n;

    samplePosts(model, grid);
    // Starts at 0, so the result is never above zero: heights 12 and 40 give 0, while -30 and 40
    // give -30.
    if (minHeight) {
        *minHeight = 0.0f;
        for (const auto& p : grid.posts)
            *minHeight = std::min(*minHeight, static_cast<float>(p.z()));
    }
    placePosts(srs, geo, _geocentric, grid);
    computeNormals(grid);

    // The local origin: the centre post.
    const unsigned n = grid.n;
    // With n = 17 this is post 144 of 289. With an even n it is the post just north-east of the
    // middle.
    grid.origin = grid.world[(n / 2) * n + n / 2];
    double radius = 0.0;
    for (const auto& w : grid.world)
        radius = std::max(radius, (w - grid.origin).length());
    // About the tile's diameter times the ratio, but at least 1: a radius of 500 and a ratio of
    // 0.05 give 50, while a radius of 5 gives 0.5, raised to 1.
    const double skirt = std::max(1.0, radius * 2.0 * _options.skirtRatio().get());

    computeLonLat(srs, geo, grid);
    computeParentHeights(model.key.getLOD(), grid);

    SurfaceArrays tile;
    fillGridArrays(grid, tile);
    osg::ref_ptr<osg::Geometry> geom = makeSurfaceGeometry(model.key.str(), tile);
    // Skirts: each edge hangs a strip down, hiding cracks between levels.
    // They are a drawable of their own, which height queries pass over.
    SurfaceArrays skirts;
    fillSkirtArrays(grid, tile, skirt, skirts);
    osg::ref_ptr<osg::Geometry> skirtGeom = makeSurfaceGeometry(skirtName(), skirts);

    osg::ref_ptr<osg::Geode> geode = new osg::Geode();
    geode->addDrawable(geom.get());
    geode->addDrawable(skirtGeom.get());

    // Puts back in double precision the origin that was taken off the vertices.
    osg::ref_ptr<osg::MatrixTransform> xform = new osg::MatrixTransform(osg::Matrixd::translate(grid.origin));
    xform->setName(model.key.str());
    xform->addChild(geode.get());

    if (!model.colorLayers.empty()) {
        osg::StateSet* ss = xform->getOrCreateStateSet();
        for (const auto& cl : model.colorLayers) {
            // The slot serves as the texture unit and also picks the uniform names below. Slots
            // without a colour layer get neither texture nor uniforms from this loop.
            ss->setTextureAttribute(cl.slot, createTexture(cl.image.get(), _contexts.get()).get(),
                                    osg::StateAttribute::ON);
            ss->addUniform(new osg::Uniform(texMatrixName(cl.slot).c_str(), cl.texMatrix));
            ss->addUniform(new osg::Uniform(hasImageName(cl.slot).c_str(), 1.0f));
        }
    }

    osg::ref_ptr<TileSurface> surface = new TileSurface();
    surface->key = model.key;
    surface->slotRevisions = revisions;
    // This is the grid drawable's own array, not a copy: its vertices are relative to origin and
    // leave out the skirts.
    surface->vertices = tile.verts;
    surface->origin = grid.origin;
    // The transform holds a reference, so the TileSurface lives at least as long as it stays the
    // user data.
    xform->setUserData(surface.get());
    return xform;
}

} // namespace Quorvia
} // namespace Drivers
} // namespace osgEarth
