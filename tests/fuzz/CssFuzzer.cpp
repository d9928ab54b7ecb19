// Fuzz target: CSS style sheets, read into styles and used to compile a
// line and a polygon on the globe (tessellation, extrusion, labels...).
#include "FuzzSupport.h"

#include <osgEarth/SpatialReference>
#include <osgEarthFeatures/GeometryCompiler>
#include <osgEarthSymbology/CssUtils>
#include <osgEarthSymbology/StyleSheet>

using namespace osgEarth;
using namespace osgEarth::Features;
using namespace osgEarth::Symbology;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quorvia_fuzz::setUp();
    const std::string css = quorvia_fuzz::text(data, size);
    ConfigSet blocks;
    // The same text is read twice: here straight into config blocks, which are then dropped, and
    // below as a "text/css" style element inside a sheet, whose styles are the ones compiled.
    CssUtils::readConfig(css, "/fuzz/style.css", blocks);

    Config sheetConf("styles");
    Config style("style", css);
    style.add("type", "text/css");
    sheetConf.add(style);
    osg::ref_ptr<StyleSheet> sheet = new StyleSheet(sheetConf);

    // Built on the first input and kept for all later ones, so whatever the session stores carries
    // over between inputs.
    static osg::ref_ptr<Session> session = [] {
        osg::ref_ptr<Session> s = new Session();
        s->setMapSRS(SpatialReference::create("wgs84"), true);
        return s;
    }();
    osg::ref_ptr<LineString> line = new LineString();
    line->push_back(osg::Vec3d(10, 10, 0));
    line->push_back(osg::Vec3d(12, 11, 5));
    osg::ref_ptr<Symbology::Polygon> poly = new Symbology::Polygon();
    for (const osg::Vec3d& p : {osg::Vec3d(0, 0, 0), osg::Vec3d(1, 0, 0), osg::Vec3d(1, 1, 0), osg::Vec3d(0, 1, 0)})
        poly->push_back(p);
    FeatureList features;
    // The casts give the braced list a single element type, without which it could not be deduced
    // from a LineString and a Polygon pointer.
    for (Geometry* g : {static_cast<Geometry*>(line.get()), static_cast<Geometry*>(poly.get())}) {
        osg::ref_ptr<Feature> f = new Feature(g, SpatialReference::create("wgs84"));
        f->set("height", 12.5);
        f->set("name", "fuzz");
        features.push_back(f);
    }
    int compiled = 0;
    for (const auto& entry : sheet->styles()) {
        // At most four styles are compiled; the fifth ends the loop, which bounds the time a sheet
        // with many styles can take.
        if (++compiled > 4)
            break;
        GeometryCompiler compiler(GeometryCompilerOptions(), session.get());
        osg::ref_ptr<osg::Node> node = compiler.compile(features, entry.second, FilterContext());
    }
    return 0;
}
