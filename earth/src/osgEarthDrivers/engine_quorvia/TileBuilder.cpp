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
    return "oe_layer" + std::to_string(slot) + "_" + suffix;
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
    t->setWrap(osg::Texture::WRAP_S, osg::Texture::CLAMP_TO_EDGE);
    t->setWrap(osg::Texture::WRAP_T, osg::Texture::CLAMP_TO_EDGE);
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
    const unsigned n = _options.tileSize().get();
    const unsigned count = n * n;

    // Map coordinates of the posts, rows from the south, with heights.
    std::vector<osg::Vec3d> posts(count);
    for (unsigned r = 0; r < n; ++r) {
        const double y = extent.south() + extent.height() * r / (n - 1);
        for (unsigned c = 0; c < n; ++c) {
            const double x = extent.west() + extent.width() * c / (n - 1);
            posts[r * n + c].set(x, y, model.heightAt(x, y));
        }
    }
    if (minHeight) {
        *minHeight = 0.0f;
        for (const auto& p : posts)
            *minHeight = std::min(*minHeight, static_cast<float>(p.z()));
    }

    // World positions and up vectors.
    std::vector<osg::Vec3d> world(posts);
    std::vector<osg::Vec3d> up(count, osg::Vec3d(0, 0, 1));
    if (_geocentric) {
        if (!srs->isGeographic())
            srs->transform(world, geo);
        const osg::EllipsoidModel* em = geo->getEllipsoid();
        for (unsigned i = 0; i < count; ++i) {
            const double lat = osg::DegreesToRadians(std::clamp(world[i].y(), -90.0, 90.0));
            const double lon = osg::DegreesToRadians(world[i].x());
            double X, Y, Z;
            em->convertLatLongHeightToXYZ(lat, lon, world[i].z(), X, Y, Z);
            world[i].set(X, Y, Z);
            up[i] = em->computeLocalUpVector(X, Y, Z);
        }
    }

    // Surface normals from the neighbouring posts (the up vector where they
    // meet in a point, as at the poles).
    std::vector<osg::Vec3d> normal(up);
    for (unsigned r = 0; r < n; ++r) {
        for (unsigned c = 0; c < n; ++c) {
            const osg::Vec3d east = world[r * n + std::min(c + 1, n - 1)] - world[r * n + (c > 0 ? c - 1 : 0)];
            const osg::Vec3d north = world[std::min(r + 1, n - 1) * n + c] - world[(r > 0 ? r - 1 : 0) * n + c];
            osg::Vec3d nv = east ^ north;
            const unsigned i = r * n + c;
            const double len = nv.length();
            if (len > 1e-6 * east.length() * north.length() && len > 0.0) {
                nv /= len;
                if (nv * up[i] < 0.0)
                    nv = -nv;
                normal[i] = nv;
            }
        }
    }

    // The local origin: the centre post.
    const osg::Vec3d origin = world[(n / 2) * n + n / 2];
    double radius = 0.0;
    for (const auto& w : world)
        radius = std::max(radius, (w - origin).length());
    const double skirt = std::max(1.0, radius * 2.0 * _options.skirtRatio().get());

    // What the shader functions learn of each post: its up vector and height
    // (texture coordinate set 1) and its longitude and latitude (set 2).
    std::vector<osg::Vec2d> lonLat(count);
    for (unsigned i = 0; i < count; ++i)
        lonLat[i].set(posts[i].x(), posts[i].y());
    if (!srs->isGeographic()) {
        std::vector<osg::Vec3d> geoPosts(posts);
        srs->transform(geoPosts, geo);
        for (unsigned i = 0; i < count; ++i)
            lonLat[i].set(geoPosts[i].x(), geoPosts[i].y());
    }

    // The height the parent tile has at each post (set 3): its own at the
    // posts the parent shares, else interpolated along the parent's grid
    // (and its diagonals), so that a level of detail can grow out of the
    // level above.
    std::vector<float> parentHeight(count);
    for (unsigned r = 0; r < n; ++r) {
        for (unsigned c = 0; c < n; ++c) {
            const auto h = [&](unsigned rr, unsigned cc) { return static_cast<float>(posts[rr * n + cc].z()); };
            float ph = h(r, c);
            if ((n - 1) % 2 == 0 && model.key.getLOD() > 0) {
                const bool oddR = r % 2 == 1, oddC = c % 2 == 1;
                if (oddR && oddC)
                    ph = 0.5f * (h(r - 1, c - 1) + h(r + 1, c + 1));
                else if (oddC)
                    ph = 0.5f * (h(r, c - 1) + h(r, c + 1));
                else if (oddR)
                    ph = 0.5f * (h(r - 1, c) + h(r + 1, c));
            }
            parentHeight[r * n + c] = ph;
        }
    }

    osg::ref_ptr<osg::Vec3Array> verts = new osg::Vec3Array();
    osg::ref_ptr<osg::Vec3Array> normals = new osg::Vec3Array();
    osg::ref_ptr<osg::Vec2Array> tex = new osg::Vec2Array();
    osg::ref_ptr<osg::FloatArray> parents = new osg::FloatArray();
    osg::ref_ptr<osg::Vec4Array> upHeight = new osg::Vec4Array();
    osg::ref_ptr<osg::Vec2Array> geoCoords = new osg::Vec2Array();
    verts->reserve(count);
    for (unsigned r = 0; r < n; ++r) {
        for (unsigned c = 0; c < n; ++c) {
            const unsigned i = r * n + c;
            verts->push_back(world[i] - origin);
            normals->push_back(normal[i]);
            tex->push_back(osg::Vec2(float(c) / (n - 1), float(r) / (n - 1)));
            upHeight->push_back(osg::Vec4(osg::Vec3(up[i]), static_cast<float>(posts[i].z())));
            geoCoords->push_back(osg::Vec2(lonLat[i]));
            parents->push_back(parentHeight[i]);
        }
    }

    osg::ref_ptr<osg::DrawElementsUInt> tris = new osg::DrawElementsUInt(GL_TRIANGLES);
    tris->reserve((n - 1) * (n - 1) * 6);
    for (unsigned r = 0; r + 1 < n; ++r) {
        for (unsigned c = 0; c + 1 < n; ++c) {
            const unsigned i00 = r * n + c, i10 = i00 + 1, i01 = i00 + n, i11 = i01 + 1;
            tris->push_back(i00);
            tris->push_back(i10);
            tris->push_back(i11);
            tris->push_back(i00);
            tris->push_back(i11);
            tris->push_back(i01);
        }
    }

    osg::ref_ptr<osg::Geometry> geom = new osg::Geometry();
    geom->setName(model.key.str());
    geom->setUseVertexBufferObjects(true);
    geom->setVertexArray(verts.get());
    geom->setNormalArray(normals.get(), osg::Array::BIND_PER_VERTEX);
    geom->setTexCoordArray(0, tex.get());
    geom->setTexCoordArray(1, upHeight.get());
    geom->setTexCoordArray(2, geoCoords.get());
    geom->setTexCoordArray(3, parents.get());
    geom->addPrimitiveSet(tris.get());

    // Skirts: each edge hangs a strip down, hiding cracks between levels.
    // They are a drawable of their own, which height queries pass over.
    osg::ref_ptr<osg::Vec3Array> sverts = new osg::Vec3Array();
    osg::ref_ptr<osg::Vec3Array> snormals = new osg::Vec3Array();
    osg::ref_ptr<osg::Vec2Array> stex = new osg::Vec2Array();
    osg::ref_ptr<osg::Vec4Array> supHeight = new osg::Vec4Array();
    osg::ref_ptr<osg::Vec2Array> sgeo = new osg::Vec2Array();
    osg::ref_ptr<osg::FloatArray> sparents = new osg::FloatArray();
    osg::ref_ptr<osg::DrawElementsUInt> stris = new osg::DrawElementsUInt(GL_TRIANGLES);
    auto addSkirt = [&](unsigned start, int step) {
        const unsigned first = static_cast<unsigned>(sverts->size());
        for (unsigned k = 0; k < n; ++k) {
            const unsigned i = static_cast<unsigned>(static_cast<int>(start) + step * static_cast<int>(k));
            sverts->push_back((*verts)[i]);
            sverts->push_back((*verts)[i] - osg::Vec3(up[i] * skirt));
            for (int twice = 0; twice < 2; ++twice) {
                snormals->push_back((*normals)[i]);
                stex->push_back((*tex)[i]);
                // A skirt moves with the post it hangs from.
                supHeight->push_back((*upHeight)[i]);
                sgeo->push_back((*geoCoords)[i]);
                sparents->push_back((*parents)[i]);
            }
        }
        for (unsigned k = 0; k + 1 < n; ++k) {
            const unsigned a = first + 2 * k, b = a + 2;
            stris->push_back(a);
            stris->push_back(a + 1);
            stris->push_back(b + 1);
            stris->push_back(a);
            stris->push_back(b + 1);
            stris->push_back(b);
        }
    };
    addSkirt(0, 1);                              // south
    addSkirt(n - 1, static_cast<int>(n));        // east
    addSkirt(n * n - 1, -1);                     // north
    addSkirt((n - 1) * n, -static_cast<int>(n)); // west

    osg::ref_ptr<osg::Geometry> skirtGeom = new osg::Geometry();
    skirtGeom->setName(skirtName());
    skirtGeom->setUseVertexBufferObjects(true);
    skirtGeom->setVertexArray(sverts.get());
    skirtGeom->setNormalArray(snormals.get(), osg::Array::BIND_PER_VERTEX);
    skirtGeom->setTexCoordArray(0, stex.get());
    skirtGeom->setTexCoordArray(1, supHeight.get());
    skirtGeom->setTexCoordArray(2, sgeo.get());
    skirtGeom->setTexCoordArray(3, sparents.get());
    skirtGeom->addPrimitiveSet(stris.get());

    osg::ref_ptr<osg::Geode> geode = new osg::Geode();
    geode->addDrawable(geom.get());
    geode->addDrawable(skirtGeom.get());

    osg::ref_ptr<osg::MatrixTransform> xform = new osg::MatrixTransform(osg::Matrixd::translate(origin));
    xform->setName(model.key.str());
    xform->addChild(geode.get());

    if (!model.colorLayers.empty()) {
        osg::StateSet* ss = xform->getOrCreateStateSet();
        for (const auto& cl : model.colorLayers) {
            ss->setTextureAttribute(cl.slot, createTexture(cl.image.get(), _contexts.get()).get(),
                                    osg::StateAttribute::ON);
            ss->addUniform(new osg::Uniform(texMatrixName(cl.slot).c_str(), cl.texMatrix));
            ss->addUniform(new osg::Uniform(hasImageName(cl.slot).c_str(), 1.0f));
        }
    }

    osg::ref_ptr<TileSurface> surface = new TileSurface();
    surface->key = model.key;
    surface->slotRevisions = revisions;
    surface->vertices = verts;
    surface->origin = origin;
    xform->setUserData(surface.get());
    return xform;
}

} // namespace Quorvia
} // namespace Drivers
} // namespace osgEarth
