// More image layers than the terrain has texture units: a globe of eleven
// layers (a grey world under ten patches of colour, opacities mixed, one
// hidden, two overlapping) shows every patch in its colour, and a change of
// a layer composed into the last unit (its opacity, visibility, place)
// shows once the unit is read anew.
#include "../../osgEarth/TerrainFixtures.h"
#include "SettlingView.h"

#include <osgEarth/GeoData>
#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>
#include <osgEarth/TerrainEngineNode>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace osgEarth;

namespace {

const int W = 320, H = 240;
const osg::Vec3 kGrey(0.2f, 0.2f, 0.2f);

osg::Vec3d ecef(double lon, double lat, double h)
{
    osg::Vec3d w;
    GeoPoint(SpatialReference::create("wgs84"), lon, lat, h).toWorld(w);
    return w;
}

class View : public gl_test::SettlingView
{
public:
    explicit View(MapNode* mapNode) : SettlingView(mapNode, W, H) {}

    // The colour on screen at a place on the ground.
    osg::Vec3 colourAt(double lon, double lat)
    {
        const osg::Camera* cam = viewer().getCamera();
        const osg::Matrixd m =
            cam->getViewMatrix() * cam->getProjectionMatrix() * cam->getViewport()->computeWindowMatrix();
        const osg::Vec3d p = ecef(lon, lat, 0.0) * m;
        return rgb(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
    }
};

struct Patch
{
    double west, south, width;
    osg::Vec3 colour;
    float opacity;
    bool visible;
};

// Layers 1 to 10 over the world (layer 0); the units end at the eighth
// layer (index 7), which shares its unit with the layers after it. Layer
// 10 lies over the east half of layer 7.
const Patch kPatches[] = {
    {-28, 4, 8, {1, 0, 0}, 1.0f, true},      {-16, 4, 8, {0, 1, 0}, 0.5f, true},
    {-4, 4, 8, {0, 0, 1}, 1.0f, true},       {8, 4, 8, {1, 1, 0}, 0.7f, true},
    {20, 4, 8, {1, 0, 1}, 1.0f, true},       {-28, -12, 8, {0, 1, 1}, 0.4f, true},
    {-16, -12, 8, {1, 0.5f, 0}, 1.0f, true}, {0, -12, 8, {1, 1, 1}, 1.0f, false},
    {12, -12, 8, {0.5f, 0, 1}, 0.6f, true},  {-12, -12, 8, {0, 0.5f, 0.5f}, 0.5f, true},
};

osg::Vec3 over(const osg::Vec3& below, const Patch& p)
{
    return below * (1.0f - p.opacity) + p.colour * p.opacity;
}

std::vector<osg::ref_ptr<ImageLayer>> addLayers(Map* map)
{
    const Profile* profile = map->getProfile();
    std::vector<osg::ref_ptr<ImageLayer>> layers;
    layers.push_back(
        terrain_test::makeImageLayer("world", profile, [](double, double) { return osg::Vec4(kGrey, 1.0f); }));
    int i = 1;
    for (const Patch& p : kPatches) {
        osg::ref_ptr<ImageLayer> layer =
            terrain_test::makeImageLayer("patch " + std::to_string(i++), profile, [p](double lon, double lat) {
                if (lon < p.west || lon > p.west + p.width || lat < p.south || lat > p.south + 8)
                    return osg::Vec4(0, 0, 0, 0);
                return osg::Vec4(p.colour, 1.0f);
            });
        layer->setOpacity(p.opacity);
        layer->setVisible(p.visible);
        layers.push_back(layer);
    }
    for (const auto& layer : layers)
        map->addImageLayer(layer.get());
    return layers;
}

struct Sample
{
    const char* what;
    double lon, lat;
    osg::Vec3 expected;
};

void expectColours(View& view, const std::vector<Sample>& samples)
{
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.what);
        const osg::Vec3 c = view.colourAt(s.lon, s.lat);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(c[k], s.expected[k], 0.03f)
                << "channel " << k << " got " << c.x() << " " << c.y() << " " << c.z();
    }
}

// Every patch's centre (layer 7 and 10 only where they do not overlap),
// and their overlap.
std::vector<Sample> patchSamples()
{
    std::vector<Sample> out;
    static const char* const names[] = {"layer 1", "layer 2", "layer 3", "layer 4", "layer 5",
                                        "layer 6", "layer 7", "layer 8", "layer 9", "layer 10"};
    for (int i = 0; i < 10; ++i) {
        const Patch& p = kPatches[i];
        double lon = p.west + 4;
        if (i == 6)
            lon = p.west + 2; // west of layer 10
        if (i == 9)
            lon = p.west + 6; // east of layer 7
        out.push_back({names[i], lon, p.south + 4, p.visible ? over(kGrey, p) : kGrey});
    }
    out.push_back({"layer 10 over layer 7", -10, -8, over(over(kGrey, kPatches[6]), kPatches[9])});
    return out;
}

} // namespace

TEST(ComposedImageLayersRender, EveryLayerShowsInOrderWithItsOpacity)
{
    osg::ref_ptr<Map> map = terrain_test::makeMap(true);
    addLayers(map.get());
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    ASSERT_EQ(mapNode->getTerrainEngine()->getImageLayers().size(), 11u);
    View view(mapNode.get());
    ASSERT_TRUE(view.ok);
    view.lookAt(ecef(0, 0, 1.4e7), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 0, 1));
    view.settleAll();
    expectColours(view, patchSamples());
}

TEST(ComposedImageLayersRender, AChangedComposedLayerShowsOnceRead)
{
    osg::ref_ptr<Map> map = terrain_test::makeMap(true);
    const std::vector<osg::ref_ptr<ImageLayer>> layers = addLayers(map.get());
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    View view(mapNode.get());
    ASSERT_TRUE(view.ok);
    view.lookAt(ecef(0, 0, 1.4e7), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 0, 1));
    view.settleAll();

    ImageLayer* tenth = layers[9].get();
    const Patch& p9 = kPatches[8];
    Patch opaque = p9;
    opaque.opacity = 1.0f;
    Patch faint = p9;
    faint.opacity = 0.25f;
    // Layer 10 moved under layer 7 (the eighth image layer's place).
    Patch orange = kPatches[6];
    struct Step
    {
        const char* what;
        std::function<void()> change;
        std::vector<Sample> expected;
    };
    const std::vector<Step> steps = {
        {"tenth layer opaque", [&] { tenth->setOpacity(1.0f); }, {{"layer 9", p9.west + 4, -8, over(kGrey, opaque)}}},
        {"tenth layer faint", [&] { tenth->setOpacity(0.25f); }, {{"layer 9", p9.west + 4, -8, over(kGrey, faint)}}},
        {"tenth layer hidden", [&] { tenth->setVisible(false); }, {{"layer 9", p9.west + 4, -8, kGrey}}},
        {"tenth layer shown", [&] { tenth->setVisible(true); }, {{"layer 9", p9.west + 4, -8, over(kGrey, faint)}}},
        {"eleventh layer under the eighth",
         [&] { map->moveLayer(layers[10].get(), 7); },
         {{"overlap", -10, -8, over(over(kGrey, kPatches[9]), orange)},
          {"layer 10 alone", -6, -8, over(kGrey, kPatches[9])}}},
        {"the hidden layer shown", [&] { layers[8]->setVisible(true); }, {{"layer 8", 4, -8, kPatches[7].colour}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        view.settleAll();
        expectColours(view, step.expected);
    }
}
