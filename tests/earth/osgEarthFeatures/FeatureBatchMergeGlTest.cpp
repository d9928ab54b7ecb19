// A merged batch of compiled features draws the pixels the batch drew
// before it was merged, in far fewer draw calls.
#include "OffscreenViewer.h"

#include <osgEarthFeatures/FeatureModelGraph>
#include <osgEarthFeatures/GeometryCompiler>
#include <osgEarthSymbology/Geometry>
#include <osgEarthSymbology/LineSymbol>
#include <osgEarthSymbology/PolygonSymbol>

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/NodeVisitor>

#include <gtest/gtest.h>

#include <cmath>

using namespace osgEarth;
using namespace osgEarth::Features;
using namespace osgEarth::Symbology;

namespace {

// Compiles a fixed set of synthetic lines or squares twice, merges one of the two graphs in place,
// and compares both by geometry count and by rendered pixels. makeFeatures supplies the input,
// CountGeometries walks a graph to count its geometries, and render reads back the scene seen from
// straight above. The merge has to come before the counting and drawing, since it changes the
// graph it is given.
const int W = 200, H = 160;

// A geode's drawables are counted directly, with no further traversal; drawables that are not
// osg::Geometry add nothing. The count adds up across visits, so use a new visitor for a new
// graph.
struct CountGeometries : public osg::NodeVisitor
{
    CountGeometries() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    void apply(osg::Geode& geode) override
    {
        for (unsigned i = 0; i < geode.getNumDrawables(); ++i)
            count += geode.getDrawable(i)->asGeometry() ? 1 : 0;
    }
    unsigned count = 0;
};

// Lines and squares in world coordinates (features without a reference)
// around the origin, in the plane z = 0.
FeatureList makeFeatures(bool polygons)
{
    FeatureList out;
    for (int i = 0; i < 120; ++i) {
        // The angle is in radians and the radius cycles through 20 to 140 in steps of 15: i = 10
        // gives 3.7 and 35.
        const double a = i * 0.37, r = 20 + (i % 9) * 15;
        if (polygons) {
            osg::ref_ptr<Polygon> poly = new Polygon();
            const double x = r * std::cos(a), y = r * std::sin(a), s = 4 + i % 5;
            for (const auto& p :
                 {osg::Vec3d(x, y, 0), osg::Vec3d(x + s, y, 0), osg::Vec3d(x + s, y + s, 0), osg::Vec3d(x, y + s, 0)})
                poly->push_back(p);
            out.push_back(new Feature(poly.get(), nullptr));
        } else {
            osg::ref_ptr<LineString> line = new LineString();
            for (int k = 0; k < 6; ++k)
                line->push_back(osg::Vec3d(r * std::cos(a + k * 0.1), r * std::sin(a + k * 0.1), 0));
            out.push_back(new Feature(line.get(), nullptr));
        }
    }
    return out;
}

std::vector<osg::Vec3> render(osg::Node* scene)
{
    gl_test::OffscreenViewer view(scene, W, H, 1.0, 1.0e5, true);
    // An empty result stands for a viewer that is not ok; the test turns it into a skip.
    if (!view.ok)
        return {};
    view.lookAt(osg::Vec3d(0, 0, 700), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 1, 0));
    view.frame();
    view.frame();
    std::vector<osg::Vec3> pixels;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            pixels.push_back(view.rgb(x, y));
    return pixels;
}

} // namespace

TEST(FeatureBatchMergeGl, MergedBatchDrawsTheSamePixels)
{
    Style lines;
    lines.getOrCreate<LineSymbol>()->stroke() = Stroke(Color::Red);
    lines.getOrCreate<LineSymbol>()->stroke()->width() = 2.0f;
    Style fills;
    fills.getOrCreate<PolygonSymbol>()->fill() = Fill(Color(0.2f, 0.9f, 0.3f, 1.0f));
    const struct Case
    {
        const char* name;
        bool polygons;
        const Style* style;
    } cases[] = {{"lines", false, &lines}, {"polygons", true, &fills}};
    for (const Case& c : cases) {
        FeatureList features = makeFeatures(c.polygons);
        GeometryCompiler compiler{GeometryCompilerOptions()};
        osg::ref_ptr<osg::Node> plain = compiler.compile(features, *c.style, FilterContext());
        // A second compile of the same features, because merging the first graph would leave
        // nothing unmerged to compare with.
        osg::ref_ptr<osg::Node> merged = compiler.compile(features, *c.style, FilterContext());
        ASSERT_TRUE(plain.valid() && merged.valid()) << c.name;
        FeatureModelGraph::mergeBatch(merged.get());
        CountGeometries before, after;
        plain->accept(before);
        merged->accept(after);
        EXPECT_GE(before.count, 100u) << c.name;
        EXPECT_LE(after.count, 2u) << c.name << ": one geometry per kind and style";

        const std::vector<osg::Vec3> a = render(plain.get());
        if (a.empty())
            GTEST_SKIP() << "no OpenGL context";
        const std::vector<osg::Vec3> b = render(merged.get());
        // Guards the indexing of b below; a second render that comes back empty fails here.
        ASSERT_EQ(a.size(), b.size());
        int drawn = 0, differing = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            drawn += a[i].length() > 0.1f;
            // The limit absorbs rounding: three channels off by 2/255 give a length of 0.014 and
            // pass, off by 3/255 they give 0.0204 and count.
            differing += (a[i] - b[i]).length() > 0.02f;
        }
        EXPECT_GT(drawn, 200) << c.name << ": the features are in view";
        EXPECT_EQ(differing, 0) << c.name;
    }
}
