// Image overlays: texture filters read from and written to the element,
// draped and undraped drawing, alpha blending and corner updates.
#include "AnnotationFixtures.h"
#include <osgEarthAnnotation/ImageOverlay>

#include "TerrainFixtures.h"

#include <osgEarth/DrapeableNode>
#include <osgEarth/DrapingTechnique>
#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgEarth/MapOptions>

#include <gtest/gtest.h>

#include <osg/Geometry>
#include <osg/NodeVisitor>
#include <osg/PolygonOffset>
#include <osg/Texture2D>

using namespace osgEarth;
using namespace osgEarth::Annotation;

namespace {

using annotation_test::makeMapNode;

// Each texel has alpha 255, which gives the blending test an image that needs no blending of its
// own.
osg::ref_ptr<osg::Image> opaqueImage()
{
    osg::ref_ptr<osg::Image> image = new osg::Image();
    image->allocateImage(2, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    for (int t = 0; t < 2; ++t)
        for (int s = 0; s < 2; ++s) {
            // Red is full throughout, green follows s and blue follows t: (0,0) is red, (1,0)
            // yellow, (0,1) magenta and (1,1) white.
            unsigned char* p = image->data(s, t);
            p[0] = 255, p[1] = static_cast<unsigned char>(s * 255), p[2] = static_cast<unsigned char>(t * 255),
            p[3] = 255;
        }
    return image;
}

// An empty filter text leaves its key out altogether, so the overlay has to choose that filter
// itself. The outline is a square from 10 to 12 degrees both ways, which tests that move the
// corners start from.
Config element(const std::string& minFilter, const std::string& magFilter)
{
    Config c("imageoverlay");
    c.add("alpha", "1");
    if (!minFilter.empty())
        c.add("min_filter", minFilter);
    if (!magFilter.empty())
        c.add("mag_filter", magFilter);
    c.add("name", "Overlay");
    c.add("geometry", "POLYGON((10 10,12 10,12 12,10 12))");
    return c;
}

// What an overlay's subgraph holds.
struct Found
{
    // Both pointers are borrowed from the overlay's subgraph and stay null when the walk meets no
    // such node. Take a new result after a change that may rebuild the subgraph.
    DrapeableNode* drape = nullptr;
    osg::Geometry* geometry = nullptr;
    // Gives null when there is no geometry, no state set or no 2D texture on unit 0, so callers
    // assert on the result before using it.
    osg::Texture2D* texture() const
    {
        osg::StateSet* ss = geometry ? geometry->getStateSet() : nullptr;
        return ss ? dynamic_cast<osg::Texture2D*>(ss->getTextureAttribute(0, osg::StateAttribute::TEXTURE)) : nullptr;
    }
};

// With several matches the last drapeable node wins but the first geometry does. The tests expect
// one overlay to hold at most one drapeable node.
class Finder : public osg::NodeVisitor
{
public:
    // Visiting all children also reaches those that a switch or similar node has turned off.
    Finder() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    void apply(osg::Group& group) override
    {
        if (auto* d = dynamic_cast<DrapeableNode*>(&group))
            found.drape = d;
        // Without this the walk would end at the first group and never reach the geometry below
        // it.
        traverse(group);
    }
    void apply(osg::Drawable& drawable) override
    {
        // A drawable that is no geometry gives null here, so the search goes on with the next one.
        if (!found.geometry)
            found.geometry = drawable.asGeometry();
    }
    Found found;
};

Found drawn(ImageOverlay* overlay)
{
    Finder f;
    overlay->accept(f);
    return f.found;
}

} // namespace

TEST(ImageOverlay, TextureFiltersComeFromTheElementAndItsTextsAreKept)
{
    // Minification keeps the mipmap mode it is given, while magnification drops to the base mode.
    // Lower case is accepted, and the unknown names FOO and BAR end in the same modes as a row
    // that names none.
    struct Case
    {
        const char* minText;
        const char* magText;
        osg::Texture::FilterMode min, mag;
    } cases[] = {
        {"NEAREST_MIPMAP_NEAREST", "NEAREST", osg::Texture::NEAREST_MIPMAP_NEAREST, osg::Texture::NEAREST},
        {"LINEAR_MIPMAP_NEAREST", "LINEAR", osg::Texture::LINEAR_MIPMAP_NEAREST, osg::Texture::LINEAR},
        {"NEAREST_MIPMAP_LINEAR", "NEAREST_MIPMAP_LINEAR", osg::Texture::NEAREST_MIPMAP_LINEAR, osg::Texture::NEAREST},
        // Magnification has no mipmaps: a mipmap mode magnifies as its base.
        {"linear", "LINEAR_MIPMAP_LINEAR", osg::Texture::LINEAR, osg::Texture::LINEAR},
        {"", "", osg::Texture::LINEAR_MIPMAP_LINEAR, osg::Texture::LINEAR},
        {"FOO", "BAR", osg::Texture::LINEAR_MIPMAP_LINEAR, osg::Texture::LINEAR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.minText) + " / " + c.magText);
        // There is no map node, so the overlay has to build its textured geometry without a map.
        osg::ref_ptr<ImageOverlay> overlay = new ImageOverlay(nullptr, element(c.minText, c.magText));
        overlay->setImage(opaqueImage().get());
        osg::Texture2D* tex = drawn(overlay.get()).texture();
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(tex->getFilter(osg::Texture::MIN_FILTER), c.min);
        EXPECT_EQ(tex->getFilter(osg::Texture::MAG_FILTER), c.mag);
        // The element's texts come back as they were given.
        const Config out = overlay->getConfig();
        // The text is compared, not the mode: "linear" keeps its lower case, and "BAR" stays
        // although the texture uses LINEAR.
        EXPECT_EQ(out.value("min_filter"), c.minText);
        EXPECT_EQ(out.value("mag_filter"), c.magText);
    }
}

TEST(ImageOverlay, FilterSettersWriteTheElementAndTheTexture)
{
    osg::ref_ptr<ImageOverlay> overlay = new ImageOverlay(nullptr, element("", ""));
    overlay->setImage(opaqueImage().get());
    // The setters run after the image is set, and the texture is looked up only after both, so the
    // check holds whether they alter the texture or replace it.
    overlay->setMinFilter(osg::Texture::NEAREST);
    overlay->setMagFilter(osg::Texture::NEAREST);
    EXPECT_EQ(overlay->getConfig().value("min_filter"), "NEAREST");
    EXPECT_EQ(overlay->getConfig().value("mag_filter"), "NEAREST");
    osg::Texture2D* tex = drawn(overlay.get()).texture();
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->getFilter(osg::Texture::MIN_FILTER), osg::Texture::NEAREST);
    EXPECT_EQ(tex->getFilter(osg::Texture::MAG_FILTER), osg::Texture::NEAREST);

    for (const char* name : {"LINEAR", "LINEAR_MIPMAP_LINEAR", "LINEAR_MIPMAP_NEAREST", "NEAREST",
                             "NEAREST_MIPMAP_LINEAR", "NEAREST_MIPMAP_NEAREST"}) {
        // The mode has no value until parsing succeeds, so the assertion must stop the test before
        // the name is looked up. Each name has to survive the round trip from text to mode and
        // back.
        osg::Texture::FilterMode mode;
        ASSERT_TRUE(ImageOverlay::parseFilter(name, mode)) << name;
        EXPECT_EQ(ImageOverlay::filterName(mode), name);
    }
}

TEST(ImageOverlay, DrapedOnTheMapNodeOrDrawnAsItsOwnGrid)
{
    osg::ref_ptr<MapNode> mapNode = makeMapNode(true);
    // The element has no "draped" key, so the check below shows that draping is the default.
    osg::ref_ptr<ImageOverlay> overlay = new ImageOverlay(mapNode.get(), element("", ""));
    overlay->setImage(opaqueImage().get());
    EXPECT_TRUE(overlay->getDraped());
    mapNode->addChild(overlay.get());
    Found d = drawn(overlay.get());
    ASSERT_NE(d.drape, nullptr);
    EXPECT_EQ(d.drape->getMapNode(), mapNode.get());
    // The first update installs the map node's draping.
    terrain_test::update(mapNode.get());
    EXPECT_TRUE(d.drape->isDraped());
    ASSERT_NE(DrapingTechnique::get(mapNode.get()), nullptr);
    // Exactly one node is registered with the technique, so the overlay is neither missed nor
    // counted twice.
    EXPECT_EQ(DrapingTechnique::get(mapNode.get())->getNumNodes(), 1u);

    // New corners keep the same draped node.
    overlay->setCorners(osg::Vec2d(11, 11), osg::Vec2d(13, 11), osg::Vec2d(11, 13), osg::Vec2d(13, 13));
    // Comparing pointers shows that the node itself was kept, not replaced by an equal one.
    EXPECT_EQ(drawn(overlay.get()).drape, d.drape);
    EXPECT_TRUE(d.drape->isDraped());

    overlay->setDraped(false);
    EXPECT_EQ(overlay->getConfig().value("draped"), "false");
    // The earlier result still points at the drapeable node, which undraping takes out of the
    // subgraph, so the overlay is searched again.
    d = drawn(overlay.get());
    EXPECT_EQ(d.drape, nullptr);
    ASSERT_NE(d.geometry, nullptr);
    // A polygon offset shifts the depth of the grid, which helps against flicker where it lies
    // close to the terrain.
    EXPECT_NE(d.geometry->getStateSet()->getAttribute(osg::StateAttribute::POLYGONOFFSET), nullptr);
}

TEST(ImageOverlay, AlphaBlendsTheImage)
{
    osg::ref_ptr<ImageOverlay> overlay = new ImageOverlay(nullptr, element("", ""));
    overlay->setImage(opaqueImage().get());
    // Masking with ON looks at that bit alone, so a blend mode that was never set passes as well
    // as one switched off.
    EXPECT_NE(drawn(overlay.get()).geometry->getStateSet()->getMode(GL_BLEND) & osg::StateAttribute::ON,
              static_cast<unsigned>(osg::StateAttribute::ON));
    overlay->setAlpha(0.5f);
    // Fetched again, since a new alpha may rebuild the geometry. The fade is expected in the alpha
    // of the vertex colours.
    osg::Geometry* g = drawn(overlay.get()).geometry;
    EXPECT_TRUE(g->getStateSet()->getMode(GL_BLEND) & osg::StateAttribute::ON);
    const auto* colors = dynamic_cast<const osg::Vec4Array*>(g->getColorArray());
    ASSERT_NE(colors, nullptr);
    EXPECT_FLOAT_EQ((*colors)[0].a(), 0.5f);
    EXPECT_EQ(overlay->getConfig().value("alpha"), "0.5");
}

TEST(ImageOverlay, NewCornersMoveTheImageAndTheElementGeometry)
{
    for (bool geocentric : {true, false}) {
        SCOPED_TRACE(geocentric ? "globe" : "flat map");
        osg::ref_ptr<MapNode> mapNode = makeMapNode(geocentric);
        osg::ref_ptr<ImageOverlay> overlay = new ImageOverlay(mapNode.get(), element("", ""));
        overlay->setImage(opaqueImage().get());
        const SpatialReference* srs = mapNode->getMapSRS();
        // Turns degrees into the coordinates of the map. On the globe those are degrees already,
        // so the point passes unchanged; on the flat map it is transformed.
        auto mapPoint = [&](double lon, double lat) {
            osg::Vec3d p(lon, lat, 0);
            if (!geocentric)
                srs->getGeographicSRS()->transform(osg::Vec3d(lon, lat, 0), srs, p);
            return osg::Vec2d(p.x(), p.y());
        };
        overlay->setCorners(mapPoint(20, 30), mapPoint(22, 30), mapPoint(20, 32), mapPoint(22, 32));
        // Corners go in as lower left, lower right, upper left, upper right, but the ring runs
        // around the outline and closes on its first point. Both maps must give the same degrees,
        // so the flat map's corners have to be converted back.
        EXPECT_EQ(overlay->getConfig().value("geometry"), "POLYGON((20 30,22 30,22 32,20 32,20 30))");

        osg::Vec3d expected;
        const osg::Vec2d c = mapPoint(21, 31);
        srs->transformToWorld(osg::Vec3d(c.x(), c.y(), 0), expected);
        const osg::BoundingSphere bs = overlay->getBound();
        // The centre of a bounding sphere need not match the middle of the patch exactly, so the
        // slack grows with its size: a radius of 150 km allows 3000 + 1000 = 4000 m. An image left
        // at 10 to 12 degrees would miss by far more.
        EXPECT_LT((osg::Vec3d(bs.center()) - expected).length(), 0.02 * bs.radius() + 1000.0);
    }
}

TEST(ImageOverlay, SkewedCornersSurviveTheElement)
{
    osg::ref_ptr<ImageOverlay> overlay = new ImageOverlay(nullptr, element("", ""));
    // The lower edge runs by (2, 0.5) and the upper by (3, 0.5), so this is no parallelogram: no
    // corner follows from the other three, and a bounding box would lose the shape.
    overlay->setCorners(osg::Vec2d(10, 10), osg::Vec2d(12, 10.5), osg::Vec2d(9.5, 12), osg::Vec2d(12.5, 12.5));
    osg::ref_ptr<ImageOverlay> copy = new ImageOverlay(nullptr, overlay->getConfig());
    // The copy knows the corners only from the element, and the comparison is exact, so writing
    // them as text may not round them or change their order.
    EXPECT_EQ(copy->getLowerLeft(), osg::Vec2d(10, 10));
    EXPECT_EQ(copy->getLowerRight(), osg::Vec2d(12, 10.5));
    EXPECT_EQ(copy->getUpperLeft(), osg::Vec2d(9.5, 12));
    EXPECT_EQ(copy->getUpperRight(), osg::Vec2d(12.5, 12.5));
}
