// Point conversions between the globe and the map, annotation outlines and
// the flat outline nodes of a model export. Expected values are worked out
// apart from the code (spherical Mercator on radius 6378137 m, WGS84 arcs).
#include "PanelFixture.h"

#include <memory>
#include <osg/Geode>
#include <osg/Geometry>
#include <osgEarth/Viewpoint>

using osgEarth::Config;
using osgEarth::GeoPoint;

namespace {

// The using-declarations make these members public here, so a test can set the shape fields
// directly and call the readers without going through the interface. Nothing is overridden: the
// code under test is the panel's own.
class GeometryPanel : public BaseLayersProperty
{
public:
    using BaseLayersProperty::category;
    using BaseLayersProperty::points3d;
    using BaseLayersProperty::shapeType;
    using BaseLayersProperty::shapeWidth;
};

class PanelGeometry : public PanelFixture
{
protected:
    // The base set-up comes first, then the scene, then the panel, because initProperty is handed
    // the application object that makeScene fills. Category 5 is the annotation category, which
    // getViewPoint checks for. The null argument means the panel runs without a scene dock.
    void SetUp() override
    {
        PanelFixture::SetUp();
        makeScene({});
        panel.initProperty(5, &m_app, nullptr);
    }

    // Builds an annotation block with its outline as geometry text. The "militarytype" key is left
    // out altogether when no type is given, so the reader then sees a plain geometry and not a
    // symbol with an empty name.
    static Config feature(const std::string& wkt, const std::string& type = std::string())
    {
        Config conf("feature");
        conf.add("geometry", wkt);
        if (!type.empty()) {
            conf.add("militarytype", type);
        }
        return conf;
    }

    GeometryPanel panel;
};

TEST_F(PanelGeometry, MapPointsLiftToTheGlobe)
{
    // The point has no reference system of its own and is still read as map metres. Its height of
    // 55 is dropped, since without a map node there is no terrain to ask.
    const GeoPoint origin = BaseLayersProperty::map2dPoint2map3d(GeoPoint(nullptr, 0.0, 0.0, 55.0));
    EXPECT_NEAR(origin.x(), 0.0, 1e-9);
    EXPECT_NEAR(origin.y(), 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(origin.z(), 0.0);
    ASSERT_NE(origin.getSRS(), nullptr);
    EXPECT_TRUE(origin.getSRS()->isGeographic());

    // x / R and the inverse Gudermannian of y / R, in degrees.
    const osg::Vec3d p = BaseLayersProperty::map2dPoint2map3d(osg::Vec3d(1000000.0, 2000000.0, 9.0));
    // 1000000 / 6378137 is 0.156786 rad, or 8.98315 degrees. For the latitude, y / R is 0.313571,
    // and atan(sinh(0.313571)) is 0.30855 rad, or 17.6789 degrees.
    EXPECT_NEAR(p.x(), 8.983152841, 1e-8);
    EXPECT_NEAR(p.y(), 17.678914238, 1e-8);
    EXPECT_DOUBLE_EQ(p.z(), 0.0);

    // With a map node the height is the terrain's there: the test globe has
    // no elevation, so it is 0 whatever the point carried.
    const osg::Vec3d q = BaseLayersProperty::map2dPoint2map3d(osg::Vec3d(1000000.0, 2000000.0, 9.0), m_app._mapNode);
    EXPECT_NEAR(q.x(), 8.983152841, 1e-8);
    EXPECT_NEAR(q.y(), 17.678914238, 1e-8);
    EXPECT_NEAR(q.z(), 0.0, 0.01);

    // The round trip through the map keeps the place and sets height 1.
    const osg::Vec3d back = BaseLayersProperty::map3dPoint2map2d(p);
    EXPECT_NEAR(back.x(), 1000000.0, 1e-4);
    EXPECT_NEAR(back.y(), 2000000.0, 1e-4);
    EXPECT_DOUBLE_EQ(back.z(), 1.0);
}

TEST_F(PanelGeometry, GlobePointsGoToTheMapOfTheMapNodes)
{
    // The second argument says whether the point may stay on the globe. With true it returns
    // untouched; with false longitude and latitude become map metres (116.39 * 111319.49 =
    // 12956475.5) while the height of 100 is kept.
    const osg::Vec3d kept = panel.change3dTo2d(osg::Vec3d(116.39, 39.9, 100.0), true);
    EXPECT_EQ(kept, osg::Vec3d(116.39, 39.9, 100.0));
    const osg::Vec3d flat = panel.change3dTo2d(osg::Vec3d(116.39, 39.9, 100.0), false);
    EXPECT_NEAR(flat.x(), 12956475.53, 0.05);
    EXPECT_NEAR(flat.y(), 4851421.18, 0.05);
    EXPECT_NEAR(flat.z(), 100.0, 1e-6);

    // This panel never went through initProperty, so it has no map node to take a target system
    // from. The point then comes back unchanged, although false asks for a conversion.
    GeometryPanel unbound;
    EXPECT_EQ(unbound.change3dTo2d(osg::Vec3d(1, 2, 3), false), osg::Vec3d(1, 2, 3));
}

TEST_F(PanelGeometry, GeometryTextGivesItsKindAndPoints)
{
    struct Case
    {
        const char* wkt;
        int kind;
        std::vector<osg::Vec3d> points;
    };
    // The kind is 2 for a polygon, 1 for a line and 0 when there is no geometry. The trailing
    // comma in the second row adds no vertex. A height is read from exactly three fields: "5 6 7
    // 8" has four and gets height 0, not 7. The polygon row also shows that an open ring is not
    // closed.
    const Case cases[] = {
        {"POLYGON((1 2 3,4 5 6))", 2, {{1, 2, 3}, {4, 5, 6}}},
        {"LINESTRING(1 2, 3 4,)", 1, {{1, 2, 0}, {3, 4, 0}}},
        // A lone number is no vertex; an unreadable field reads as 0.
        {"LINESTRING(7, 1 x 2, 5 6 7 8)", 1, {{1, 0, 2}, {5, 6, 0}}},
        {"", 0, {}},
        {"EMPTY", 0, {}},
    };
    for (const Case& c : cases) {
        // Starting from -1, a value no row expects, proves that the reader writes the kind even
        // when the text is empty.
        int kind = -1;
        // The reader returns a heap vector that the caller must delete. It is there for unreadable
        // text too, just empty, which is why it can be dereferenced below without a check.
        const std::unique_ptr<std::vector<osg::Vec3d>> points(
            BaseLayersProperty::readGeometryPropert(feature(c.wkt), kind));
        EXPECT_EQ(kind, c.kind) << c.wkt;
        EXPECT_EQ(*points, c.points) << c.wkt;
    }
}

TEST_F(PanelGeometry, APlottingSymbolGivesItsOutline)
{
    // A rectangle over three corners: the outline has all four.
    int kind = 0;
    const std::unique_ptr<std::vector<osg::Vec3d>> outline(
        BaseLayersProperty::readGeometryPropert(feature("POLYGON((0 0,2 0,2 1))", "rect_area"), kind));
    EXPECT_EQ(kind, 2);
    // The count is a lower bound because a closed outline may repeat its first corner. The corners
    // are then looked up by position, so neither the starting corner nor the direction matters.
    // The fourth, (0, 1), is not among the control points and must come from the symbol.
    ASSERT_GE(outline->size(), 4u);
    for (const osg::Vec3d& corner :
         {osg::Vec3d(0, 0, 0), osg::Vec3d(2, 0, 0), osg::Vec3d(2, 1, 0), osg::Vec3d(0, 1, 0)}) {
        bool found = false;
        for (const osg::Vec3d& p : *outline) {
            found = found || (std::abs(p.x() - corner.x()) < 1e-6 && std::abs(p.y() - corner.y()) < 1e-6);
        }
        EXPECT_TRUE(found) << corner.x() << " " << corner.y();
    }
    // A polyline symbol keeps its control points.
    const std::unique_ptr<std::vector<osg::Vec3d>> line(
        BaseLayersProperty::readGeometryPropert(feature("LINESTRING(0 0,2 1)", "polyline")));
    EXPECT_EQ(*line, (std::vector<osg::Vec3d>{{0, 0, 0}, {2, 1, 0}}));
}

TEST_F(PanelGeometry, LineOutlinesOfMapPointsComeBackOnTheMap)
{
    // points3d false declares the outline to be in map metres, so the geometry built from it has
    // to be in map metres as well.
    panel.shapeType = "polyline";
    panel.shapeWidth = 0.0;
    panel.points3d = false;
    std::vector<osg::Vec3d> points;
    // The flag decides whether the point is appended to the list. True stores it, but one point
    // makes no line, so the result is null and the list holds the point for the next call.
    EXPECT_FALSE(panel.getLineString(GeoPoint(nullptr, 1000000.0, 2000000.0, 50.0), true, points).valid());
    ASSERT_EQ(points.size(), 1u);
    // With false the point is only passed along and the list stays at one entry, too few for a
    // polygon.
    EXPECT_FALSE(panel.getPolygon(GeoPoint(nullptr, 0.0, 0.0, 0.0), false, points).valid());
    EXPECT_EQ(points.size(), 1u);

    // This overload appends its point without being asked, which brings the list to the two
    // vertices a line needs.
    const osg::ref_ptr<osgEarth::Symbology::LineString> line =
        panel.getLineSymbology(GeoPoint(nullptr, -500000.0, 300000.0, 0.0), points);
    ASSERT_TRUE(line.valid());
    ASSERT_EQ(points.size(), 2u);
    ASSERT_EQ(line->size(), 2u);
    EXPECT_NEAR((*line)[0].x(), 1000000.0, 1e-4);
    EXPECT_NEAR((*line)[0].y(), 2000000.0, 1e-4);
    EXPECT_NEAR((*line)[1].x(), -500000.0, 1e-4);
    EXPECT_NEAR((*line)[1].y(), 300000.0, 1e-4);
    EXPECT_DOUBLE_EQ((*line)[0].z(), 1.0);
    EXPECT_DOUBLE_EQ((*line)[1].z(), 1.0);

    // Globe points stay as they are.
    panel.points3d = true;
    // Two points are enough for this call to return a polygon. The heights 7 and 8 must survive,
    // whereas map points come back with height 1.
    std::vector<osg::Vec3d> globe = {{100, 30, 7}, {101, 31, 8}};
    const osg::ref_ptr<osgEarth::Symbology::Polygon> polygon = panel.getPolySymbology(globe);
    ASSERT_TRUE(polygon.valid());
    EXPECT_EQ(std::vector<osg::Vec3d>(polygon->begin(), polygon->end()), globe);
}

TEST_F(PanelGeometry, APlottingLineUsesTheSymbolOutline)
{
    panel.shapeType = "rect_line";
    panel.shapeWidth = -1.0;
    panel.points3d = true;
    std::vector<osg::Vec3d> points = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}};
    const osg::ref_ptr<osgEarth::Symbology::LineString> line = panel.getLineSymbology(points);
    ASSERT_TRUE(line.valid());
    // The closed outline: four corners and the first again.
    ASSERT_EQ(line->size(), 5u);
    // The fourth corner lies opposite (2, 0): (0, 0) + (2, 1) - (2, 0) = (0, 1).
    EXPECT_NEAR((*line)[3].x(), 0.0, 1e-6);
    EXPECT_NEAR((*line)[3].y(), 1.0, 1e-6);
    // The outline goes into the returned line alone. The control points must stay three, or a
    // second call would build the symbol from its own outline.
    EXPECT_EQ(points.size(), 3u);
}

TEST_F(PanelGeometry, AnExportOutlineLiesFlatAroundItsOrigin)
{
    std::vector<osg::Vec3d> points = {{116.0, 40.0, 0.0}, {116.01, 40.0, 0.0}, {116.0, 40.01, 0.0}};
    // The expected origin is the first point, which here is also the smallest longitude and
    // latitude, so this data does not tell the two rules apart.
    const osg::Vec3d origin = panel.getOriginVec3(&points, false);
    EXPECT_EQ(origin, osg::Vec3d(116.0, 40.0, 0.0));

    // The same kind codes as in the geometry reader: 1 draws a line strip, 2 a filled polygon.
    // Both use the three vertices as given, with no closing vertex added.
    for (int kind : {1, 2}) {
        const osg::ref_ptr<osg::Geode> geode = panel.creatGeode(&points, origin, kind);
        ASSERT_EQ(geode->getNumDrawables(), 1u);
        osg::Geometry* geometry = geode->getDrawable(0)->asGeometry();
        ASSERT_NE(geometry, nullptr);
        ASSERT_EQ(geometry->getNumPrimitiveSets(), 1u);
        EXPECT_EQ(geometry->getPrimitiveSet(0)->getMode(), kind == 1 ? GLenum(GL_LINE_STRIP) : GLenum(GL_POLYGON));
        EXPECT_EQ(geometry->getPrimitiveSet(0)->getNumIndices(), 3u);
        const osg::Vec3Array* v = dynamic_cast<const osg::Vec3Array*>(geometry->getVertexArray());
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->size(), 3u);
        for (const osg::Vec3& p : *v) {
            EXPECT_FLOAT_EQ(p.z(), 0.0f);
        }
        // Vertices are offsets from the origin, so the origin itself lands on zero. They are
        // stored as floats, whose step near 6378137 is half a metre; small offsets keep the detail
        // that earth-centred values would lose.
        EXPECT_NEAR((*v)[0].length(), 0.0, 1e-3);
        // 0.01 degree east along the parallel and north along the meridian
        // at 40 degrees on WGS84.
        EXPECT_NEAR((*v)[1].x(), 853.94, 0.5);
        EXPECT_NEAR((*v)[1].y(), 0.0, 0.5);
        // The two offsets differ because a degree of longitude shrinks with the cosine of the
        // latitude. The radius of the parallel at 40 degrees is about 4892707 m, and 0.01 degree
        // of it is 853.94 m; along the meridian the radius is about 6361816 m, which gives 1110.35
        // m.
        EXPECT_NEAR((*v)[2].x(), 0.0, 0.5);
        EXPECT_NEAR((*v)[2].y(), 1110.35, 0.5);
    }
}

TEST_F(PanelGeometry, AnOutlineAnnotationIsLookedAtFromItsBounds)
{
    // The starting values differ from every expected result, so a coordinate that was not written
    // would show.
    GeoPoint focal(nullptr, 9.0, 9.0, 42.0);
    osg::Vec3d view(10.0, -30.0, 1.0);
    panel.getViewPoint(feature("LINESTRING(0 0,2 1)"), focal, view);
    // The bounds run from (0, 0) to (2, 1), and their centre is (1, 0.5). The height is not taken
    // from the outline, so 42 stays.
    EXPECT_NEAR(focal.x(), 1.0, 1e-9);
    EXPECT_NEAR(focal.y(), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(focal.z(), 42.0);
    // 2.5 times the rhumb line from (2, 1) to (0, 0) on radius 6378137 m.
    EXPECT_NEAR(view.z(), 622269.60, 0.5);
    // Only the range in z is replaced; x and y keep the caller's view direction.
    EXPECT_DOUBLE_EQ(view.x(), 10.0);
    EXPECT_DOUBLE_EQ(view.y(), -30.0);

    // Without an outline nothing is written; outside annotations neither.
    Config overlay("imageoverlay");
    panel.getViewPoint(overlay, focal, view);
    EXPECT_NEAR(focal.x(), 1.0, 1e-9);
    // The outline below is valid and its centre would be (15, 15), so an unchanged focal point
    // shows that the category alone stops the read.
    panel.category = 4;
    panel.getViewPoint(feature("LINESTRING(10 10,20 20)"), focal, view);
    EXPECT_NEAR(focal.x(), 1.0, 1e-9);

    panel.category = 5;
    // A place has a single position and no bounds to derive a range from, so its range is the
    // fixed 10000.
    Config place("place");
    place.add("long", "3");
    place.add("lat", "4");
    panel.getViewPoint(place, focal, view);
    EXPECT_DOUBLE_EQ(focal.x(), 3.0);
    EXPECT_DOUBLE_EQ(focal.y(), 4.0);
    EXPECT_DOUBLE_EQ(view.z(), 10000.0);
}

} // namespace
