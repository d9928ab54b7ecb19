/*
 * Writes small shapefiles through GDAL, builds the Config blocks that make a layer read and style
 * them, and collects attributes or drawn geometries for the tests to compare. The path of a
 * typical test is writeShapefile(), then ogrFeatures() and cssStyles() added to a layer block,
 * then geometriesUnder() on the compiled node. The functions share no state, so the only order is
 * that the file must exist before a layer opens it.
 */
#include "FeatureLayerFixtures.h"

#include <osg/Geode>
#include <osg/NodeVisitor>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace feature_test {

bool writeShapefile(const std::string& path, const std::vector<Shape>& shapes)
{
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
    if (!driver || shapes.empty())
        return false;
    // The layer needs its geometry type at creation, so the first shape is parsed once just to
    // learn it and is parsed again in the loop.
    OGRGeometry* first = nullptr;
    if (OGRGeometryFactory::createFromWkt(shapes.front().wkt.c_str(), nullptr, &first) != OGRERR_NONE || !first)
        return false;
    const OGRwkbGeometryType type = first->getGeometryType();
    OGRGeometryFactory::destroyGeometry(first);

    GDALDataset* ds = driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!ds)
        return false;
    OGRSpatialReference srs;
    srs.importFromEPSG(4326);
    // Keeps longitude first, as in the WKT of the shapes; EPSG:4326 by its own definition puts
    // latitude first.
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    OGRLayer* layer = ds->CreateLayer("shapes", &srs, type, nullptr);
    OGRFieldDefn kind("kind", OFTString);
    bool ok = layer && layer->CreateField(&kind) == OGRERR_NONE;
    for (const Shape& s : shapes) {
        if (!ok)
            break;
        OGRGeometry* g = nullptr;
        if (OGRGeometryFactory::createFromWkt(s.wkt.c_str(), nullptr, &g) != OGRERR_NONE || !g) {
            ok = false;
            break;
        }
        OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
        f->SetField("kind", s.kind.c_str());
        // The feature takes ownership of the geometry here, so DestroyFeature() below frees both.
        f->SetGeometryDirectly(g);
        ok = layer->CreateFeature(f) == OGRERR_NONE;
        OGRFeature::DestroyFeature(f);
    }
    // Closing writes out what is still buffered, so it also runs after a failed shape.
    GDALClose(ds);
    return ok;
}

osgEarth::Config ogrFeatures(const std::string& url)
{
    osgEarth::Config conf("features");
    conf.add("driver", "ogr");
    conf.add("url", url);
    return conf;
}

osgEarth::Config cssStyles(const std::string& css)
{
    osgEarth::Config style("style", css);
    style.add("type", "text/css");
    osgEarth::Config styles("styles");
    styles.add(style);
    return styles;
}

std::vector<std::string> namesOf(osgEarth::Features::FeatureCursor* cursor)
{
    std::vector<std::string> out;
    osgEarth::Features::FeatureList list;
    if (cursor)
        cursor->fill(list);
    for (const auto& f : list)
        out.push_back(f->getString("name"));
    return out;
}

osgEarth::Symbology::Style cssStyle(const std::string& css)
{
    osgEarth::Config conf("style", css);
    conf.add("type", "text/css");
    return osgEarth::Symbology::Style(conf);
}

std::vector<osg::Geometry*> geometriesUnder(osg::Node* node)
{
    struct Collect : public osg::NodeVisitor
    {
        // Visits all children whatever their range or switch state, so geometry under a LOD is
        // found without a camera.
        Collect() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
        void apply(osg::Drawable& d) override
        {
            if (osg::Geometry* g = d.asGeometry())
                out.push_back(g);
        }
        std::vector<osg::Geometry*> out;
    } collect;
    if (node)
        node->accept(collect);
    return collect.out;
}

} // namespace feature_test
