/*
 * The constructor turns the mask layers into polygons in map coordinates, and createImage later
 * rasterises those near a tile. install sets up the shader function with its switch at 0 on the
 * surface's state set; apply puts a texture and a switch of 1 on a tile's own state set, which OSG
 * lets win over the inherited value below that node. The polygons do not change after
 * construction, so the const methods only read them.
 */
#include "TileMasks.h"

#include <osgEarth/Notify>
#include <osgEarth/SpatialReference>
#include <osgEarth/VirtualProgram>
#include <osgEarthFeatures/GeometryUtils>

#include <osg/Image>
#include <osg/Texture2D>

namespace osgEarth {
namespace Drivers {
namespace Quorvia {

using namespace Symbology;

namespace {

// These names are spelled out again inside the shader source, so a change here must be made there
// too.
const char* const s_functionName = "oe_terrain_mask";
const char* const s_samplerName = "oe_terrain_mask_tex";
const char* const s_hasName = "oe_terrain_mask_has";

// Linear filtering blends black and white texels, so the test at 0.5 draws the cut halfway between
// a kept and a cut texel centre. With the switch at 0 the texture is not sampled.
const char* const s_source = "uniform sampler2D oe_terrain_mask_tex;\n"
                             "uniform float oe_terrain_mask_has;\n"
                             "void oe_terrain_mask(inout vec4 color)\n"
                             "{\n"
                             "    if (oe_terrain_mask_has > 0.5 && texture2D(oe_terrain_mask_tex, "
                             "oe_layer_tilec.xy).r < 0.5)\n"
                             "        discard;\n"
                             "}\n";

// Transforms every vertex of a geometry (its parts and holes too).
bool transformGeometry(Geometry* g, const SpatialReference* from, const SpatialReference* to)
{
    if (!g)
        return false;
    if (MultiGeometry* multi = dynamic_cast<MultiGeometry*>(g)) {
        for (auto& part : multi->getComponents()) {
            // Parts before a failing one have already been changed, so the caller must drop the
            // whole geometry on false.
            if (!transformGeometry(part.get(), from, to))
                return false;
        }
        return true;
    }
    // Transformed as a copy, so a failure leaves this geometry's own points as they were.
    std::vector<osg::Vec3d> points(g->begin(), g->end());
    if (!from->transform(points, to))
        return false;
    std::copy(points.begin(), points.end(), g->begin());
    // Holes are geometries of their own, not among the outer ring's points; left out, they would
    // stay in the old SRS.
    if (Symbology::Polygon* poly = dynamic_cast<Symbology::Polygon*>(g)) {
        for (auto& hole : poly->getHoles()) {
            if (!transformGeometry(hole.get(), from, to))
                return false;
        }
    }
    return true;
}

bool isArea(const Geometry* g)
{
    if (const MultiGeometry* multi = dynamic_cast<const MultiGeometry*>(g)) {
        for (const auto& part : multi->getComponents()) {
            // One part that is not an area, such as a line, rules out the whole geometry, and so
            // does having no parts.
            if (!isArea(part.get()))
                return false;
        }
        return !multi->getComponents().empty();
    }
    return g && (g->getType() == Geometry::TYPE_POLYGON || g->getType() == Geometry::TYPE_RING) && g->size() >= 3;
}

} // namespace

TileMasks::TileMasks(const MaskLayerVector& layers, const SpatialReference* mapSRS)
{
    for (const auto& layer : layers) {
        if (!layer.valid() || !layer->getEnabled())
            continue;
        const std::string wkt = layer->getGeometryWKT();
        osg::ref_ptr<Geometry> geometry = Features::GeometryUtils::geometryFromWKT(wkt);
        // A null geometry fails this test as well. A layer that cannot be used is skipped with a
        // warning and the others still count.
        if (!isArea(geometry.get())) {
            OE_WARN << "The mask layer \"" << layer->getName() << "\" holds no polygon" << std::endl;
            continue;
        }
        const std::string srsName = layer->options().features().value("srs");
        const SpatialReference* srs = SpatialReference::create(srsName.empty() ? "wgs84" : srsName);
        if (!srs || !mapSRS || !transformGeometry(geometry.get(), srs, mapSRS)) {
            OE_WARN << "The mask layer \"" << layer->getName() << "\" cannot be placed in the map" << std::endl;
            continue;
        }
        // The bounds are taken after the transform, because createImage compares them with tile
        // extents in map coordinates.
        _polygons.push_back({geometry, geometry->getBounds()});
    }
}

osg::ref_ptr<osg::Image> TileMasks::createImage(const TileKey& key, unsigned size) const
{
    const GeoExtent& e = key.getExtent();
    std::vector<const Polygon*> touching;
    for (const Polygon& p : _polygons) {
        // A cheap box test, edges included, that spares most tiles the test per pixel. A box can
        // touch the tile where its polygon does not, so anyCut decides at the end.
        if (p.bounds.xMin() <= e.east() && p.bounds.xMax() >= e.west() && p.bounds.yMin() <= e.north() &&
            p.bounds.yMax() >= e.south())
            touching.push_back(&p);
    }
    if (touching.empty())
        return nullptr;

    osg::ref_ptr<osg::Image> image = new osg::Image();
    image->allocateImage(static_cast<int>(size), static_cast<int>(size), 1, GL_LUMINANCE, GL_UNSIGNED_BYTE);
    bool anyCut = false;
    for (unsigned t = 0; t < size; ++t) {
        // Rows from the south, as the tile's texture coordinates run.
        const double y = e.south() + e.height() * (t + 0.5) / size;
        unsigned char* row = image->data(0, static_cast<int>(t));
        for (unsigned s = 0; s < size; ++s) {
            // Samples at pixel centres: with west 0, width 256 and size 128, the first column lies
            // at 1 and the last at 255.
            const double x = e.west() + e.width() * (s + 0.5) / size;
            bool cut = false;
            for (const Polygon* p : touching) {
                if (p->geometry->contains2D(x, y)) {
                    cut = true;
                    break;
                }
            }
            row[s] = cut ? 0 : 255;
            anyCut = anyCut || cut;
        }
    }
    // Polygons that cover no pixel centre give no image, so the tile is spared a texture that
    // would cut nothing.
    return anyCut ? image : nullptr;
}

void TileMasks::apply(const TileKey& key, osg::StateSet* stateSet) const
{
    osg::ref_ptr<osg::Image> image = createImage(key);
    if (!image.valid() || !stateSet)
        return;
    osg::ref_ptr<osg::Texture2D> tex = new osg::Texture2D(image.get());
    tex->setWrap(osg::Texture::WRAP_S, osg::Texture::CLAMP_TO_EDGE);
    tex->setWrap(osg::Texture::WRAP_T, osg::Texture::CLAMP_TO_EDGE);
    tex->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR);
    tex->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
    tex->setResizeNonPowerOfTwoHint(false);
    tex->setUnRefImageDataAfterApply(true);
    // The unit must match the value install gives the sampler. Only the attribute is set, without
    // a texture mode, which sampling in GLSL does not need.
    stateSet->setTextureAttribute(TEXTURE_UNIT, tex.get(), osg::StateAttribute::ON);
    stateSet->addUniform(new osg::Uniform(s_hasName, 1.0f));
}

void TileMasks::install(osg::StateSet* surface)
{
    // One sampler uniform serves all tiles, since each mask texture goes on the same unit.
    surface->addUniform(new osg::Uniform(s_samplerName, static_cast<int>(TEXTURE_UNIT)));
    surface->addUniform(new osg::Uniform(s_hasName, 0.0f));
    // Before the image layers are composited.
    VirtualProgram::getOrCreate(surface)->setFunction(s_functionName, s_source,
                                                      VirtualProgram::LOCATION_FRAGMENT_COLORING, -1.0f);
}

void TileMasks::uninstall(osg::StateSet* surface)
{
    surface->removeUniform(s_samplerName);
    surface->removeUniform(s_hasName);
    // Looks up the program without creating one, so a state set that has none is left without it.
    if (VirtualProgram* vp = VirtualProgram::get(surface))
        vp->removeFunction(s_functionName);
}

} // namespace Quorvia
} // namespace Drivers
} // namespace osgEarth
