// The graticule layers draw their lines on the terrain at the pixels of
// their longitudes, latitudes and grid coordinates.
#include "../osgEarth/HillFixture.h"

#include <osgEarth/TerrainEngineNode>
#include <osgEarthUtil/GARSGraticule>
#include <osgEarthUtil/GeodeticGraticule>
#include <osgEarthUtil/MGRSGraticule>
#include <osgEarthUtil/UTMGraticule>

#include <gtest/gtest.h>

#include <string>

using namespace osgEarth;
using namespace osgEarth::Util;
using namespace hill_test;

namespace {

struct Probe
{
    double lon, lat;
    bool line;
};

// Looks straight down on (lon, lat) from height metres, north up.
void lookDown(HillView& view, const HillMap& scene, double lon, double lat, double height)
{
    const osg::Vec3d centre = worldOf(scene.mapNode.get(), lon, lat, 0.0);
    const osg::Vec3d eye = worldOf(scene.mapNode.get(), lon, lat, height);
    osg::Vec3d north = worldOf(scene.mapNode.get(), lon, lat + 0.01, 0.0) - centre;
    north.normalize();
    view.lookAt(eye, centre, north);
}

bool isLine(const osg::Vec3& c, const osg::Vec4f& colour)
{
    return std::fabs(c.x() - colour.r()) < 0.2f && std::fabs(c.y() - colour.g()) < 0.2f &&
           std::fabs(c.z() - colour.b()) < 0.2f;
}

Config cssBlock(const std::string& key, const std::string& css)
{
    Config style(key, css);
    style.add("type", "text/css");
    return style;
}

// A graticule layer's configuration: its key, its name and one style block.
Config graticule(const std::string& key, const std::string& name, const Config& style)
{
    Config conf(key);
    conf.add("name", name);
    conf.add(style);
    return conf;
}

void checkProbes(HillView& view, const std::vector<Probe>& probes, const osg::Vec4f& colour)
{
    for (const Probe& p : probes) {
        osg::Vec3 c;
        ASSERT_TRUE(view.colourOf(p.lon, p.lat, c)) << p.lon << "," << p.lat;
        if (p.line)
            EXPECT_TRUE(isLine(c, colour)) << p.lon << "," << p.lat << ": " << text(c);
        else
            EXPECT_TRUE(isWhite(c)) << p.lon << "," << p.lat << ": " << text(c);
    }
}

} // namespace

TEST(GraticuleGl, GeodeticLinesOnTheGlobeAndTheFlatMap)
{
    onGlobeAndFlatMap([&](HillMap& scene, HillView& view) {
        Config conf("geodetic_graticule");
        conf.add("name", "grid");
        conf.add("color", "#ff0000");
        conf.add("line_width", "4");
        conf.add("resolutions", "1 0.5");
        osg::ref_ptr<Layer> layer = Layer::create(ConfigOptions(conf));
        ASSERT_NE(dynamic_cast<GeodeticGraticule*>(layer.get()), nullptr);
        scene.map->addLayer(layer.get());
        // 300 km up: half a degree is some 80 pixels, a degree twice that.
        lookDown(view, scene, 10.25, 45.25, 300000.0);
        view.settle();
        checkProbes(view,
                    {{10.0, 45.1, true},
                     {10.5, 45.4, true},
                     {10.1, 45.0, true},
                     {10.4, 45.5, true},
                     {10.25, 45.25, false},
                     {10.2, 45.3, false}},
                    osg::Vec4f(1, 0, 0, 1));

        // Hidden, the terrain is white again; shown, the lines are back.
        static_cast<VisibleLayer*>(layer.get())->setVisible(false);
        view.frame();
        view.frame();
        osg::Vec3 c;
        ASSERT_TRUE(view.colourOf(10.0, 45.1, c));
        EXPECT_TRUE(isWhite(c)) << text(c);
        static_cast<VisibleLayer*>(layer.get())->setVisible(true);
        view.frame();
        view.frame();
        ASSERT_TRUE(view.colourOf(10.0, 45.1, c));
        EXPECT_TRUE(isLine(c, osg::Vec4f(1, 0, 0, 1))) << text(c);
    });
}

TEST(GraticuleGl, UTMZonesWithTheNorwayException)
{
    HillMap scene = makeHillMap(true);
    HillView view(scene);
    if (!view.ok)
        GTEST_SKIP() << "no OpenGL context";
    const Config conf =
        graticule("utm_graticule", "utm", cssBlock("gzd_style", "stroke:#0000ff;stroke-width:4;text-fill:#ffffff;"));
    scene.map->addLayer(Layer::create(ConfigOptions(conf)));
    const osg::Vec4f blue(0, 0, 1, 1);

    // Zone 32T ends at 12 E, band T at 48 N.
    lookDown(view, scene, 12.0, 47.5, 500000.0);
    view.settle();
    checkProbes(view, {{12.0, 47.0, true}, {11.5, 48.0, true}, {11.0, 47.2, false}, {12.6, 47.5, false}}, blue);

    // In band V zone 32 runs from 3 to 12 E: a line at 3, none at 6.
    lookDown(view, scene, 3.0, 60.0, 600000.0);
    view.settle();
    checkProbes(view, {{3.0, 60.2, true}, {6.0, 60.0, false}, {0.0, 59.5, true}, {4.5, 60.5, false}}, blue);
}

TEST(GraticuleGl, MGRSAndGARSCells)
{
    HillMap scene = makeHillMap(true);
    HillView view(scene);
    if (!view.ok)
        GTEST_SKIP() << "no OpenGL context";

    Config styles("styles");
    styles.add(cssBlock("style", "default { stroke: #00ff00; stroke-width: 4; }"));
    osg::ref_ptr<Layer> mgrsLayer = Layer::create(ConfigOptions(graticule("mgrs_graticule", "mgrs", styles)));
    scene.map->addLayer(mgrsLayer.get());
    // Zone 32 has its central meridian at 9 E, an easting of 500 km, and the
    // northing of 5000 km runs at about 45.1535 N.
    lookDown(view, scene, 9.15, 45.3, 300000.0);
    view.settle();
    checkProbes(view, {{9.0, 45.5, true}, {9.3, 45.1535, true}, {9.3, 45.5, false}, {9.45, 45.3, false}},
                osg::Vec4f(0, 1, 0, 1));
    scene.map->removeLayer(mgrsLayer.get());
    EXPECT_EQ(scene.mapNode->getTerrainEngine()->getNumEffects(), 0u);

    const Config gars = graticule("gars_graticule", "gars", cssBlock("style", "stroke:#ff00ff;stroke-width:4;"));
    scene.map->addLayer(Layer::create(ConfigOptions(gars)));
    // Half-degree cells; the quarters are too close to draw from here.
    lookDown(view, scene, 10.25, 45.25, 300000.0);
    view.settle();
    checkProbes(view, {{10.0, 45.2, true}, {10.2, 45.5, true}, {10.25, 45.3, false}, {10.35, 45.25, false}},
                osg::Vec4f(1, 0, 1, 1));
}
