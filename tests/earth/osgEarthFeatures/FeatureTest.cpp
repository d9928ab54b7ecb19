/*
 * Exercises feature attributes, geometry, copying and the feature profile with plain data
 * structures, with no map or drawing involved. Each test builds its own objects, so the tests
 * share no state and may run in any order. Most geometry is parsed from WKT and paired with a
 * WGS84 reference, which gives it degrees as units until a transform changes both together. The
 * expected values are worked out by hand, so a failure points at a conversion, a lost value or
 * shared data.
 */
#include <osgEarthFeatures/Feature>
#include <osgEarthFeatures/FeatureProfile>
#include <osgEarthFeatures/GeometryUtils>
#include <osgEarthSymbology/LineSymbol>

#include <gtest/gtest.h>

using namespace osgEarth;
using namespace osgEarth::Features;

TEST(Feature, TypedAttributesConvert)
{
    osg::ref_ptr<Feature> f = new Feature(nullptr, SpatialReference::create("wgs84"));
    f->set("name", std::string("river"));
    f->set("lanes", 3);
    f->set("width", 12.75);
    f->set("open", true);
    f->set("count", std::string("42"));
    f->set("flag", std::string("yes"));
    f->setNull("gone", ATTRTYPE_INT);

    // One attribute read through all four getters. The getters are called with -1 and false as
    // fallbacks, so -1 in a row means that no number could be read.
    struct Case
    {
        const char* name;
        std::string asString;
        double asDouble;
        int asInt;
        bool asBool;
    };
    // The rows differ in what converts: 12.75 is cut to 12, the text "42" is a number but not
    // true, and "yes" is true but not a number. A null attribute and an absent one both read as
    // the fallback.
    const Case cases[] = {
        {"name", "river", -1, -1, false}, {"lanes", "3", 3, 3, true},     {"width", "12.75", 12.75, 12, true},
        {"open", "true", 1, 1, true},     {"count", "42", 42, 42, false}, {"flag", "yes", -1, -1, true},
        {"gone", "", -1, -1, false},      {"missing", "", -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f->getString(c.name), c.asString);
        EXPECT_DOUBLE_EQ(f->getDouble(c.name, -1), c.asDouble);
        EXPECT_EQ(f->getInt(c.name, -1), c.asInt);
        EXPECT_EQ(f->getBool(c.name, false), c.asBool);
    }
    // Setting null keeps the name in the feature without a value, which is why hasAttr and isSet
    // disagree here.
    EXPECT_TRUE(f->hasAttr("gone"));
    EXPECT_FALSE(f->isSet("gone"));
    EXPECT_FALSE(f->hasAttr("Name")); // names are case-sensitive
    EXPECT_EQ(f->getAttrs().at("lanes").first, ATTRTYPE_INT);

    // A new value replaces the old one with its type.
    f->set("lanes", std::string("four"));
    EXPECT_EQ(f->getAttrs().at("lanes").first, ATTRTYPE_STRING);
    // "four" holds no number, so the fallback comes back. It is 7 rather than 3 so that a leftover
    // of the old integer would show.
    EXPECT_EQ(f->getInt("lanes", 7), 7);
    f->removeAttribute("lanes");
    EXPECT_FALSE(f->hasAttr("lanes"));
}

TEST(Feature, GeometryExtentAndTransform)
{
    osg::ref_ptr<Geometry> g = GeometryUtils::geometryFromWKT("POLYGON ((0 0,10 0,10 10,0 10),(4 4,6 4,6 6))");
    osg::ref_ptr<Feature> f = new Feature(g.get(), SpatialReference::create("wgs84"), Style(), 17);
    EXPECT_EQ(f->getFID(), 17);
    EXPECT_EQ(f->geoInterp().get(), GEOINTERP_GREAT_CIRCLE);
    EXPECT_FALSE(f->style().isSet());
    const GeoExtent e = f->getExtent();
    ASSERT_TRUE(e.isValid());
    EXPECT_DOUBLE_EQ(e.east(), 10);

    ASSERT_TRUE(f->transform(SpatialReference::create("spherical-mercator")));
    EXPECT_TRUE(f->getSRS()->isSphericalMercator());
    // One degree of longitude is 6378137 * pi / 180 = 111319.49 m in this projection, so the
    // vertex at 10 degrees lands at 1113194.9 m.
    EXPECT_NEAR((*f->getGeometry())[1].x(), 1113194.907932736, 1e-6);
    const Polygon* poly = dynamic_cast<const Polygon*>(f->getGeometry());
    ASSERT_NE(poly, nullptr);
    // The holes must move with the outer ring: 4 degrees become 4 * 111319.49 = 445277.96 m.
    EXPECT_NEAR((*poly->getHoles()[0])[0].x(), 445277.963173094, 1e-6);

    // A geometry that cannot be transformed leaves the feature as it was.
    osg::ref_ptr<Feature> pole =
        new Feature(GeometryUtils::geometryFromWKT("LINESTRING (0 0,0 90)"), SpatialReference::create("wgs84"));
    // Latitude 90 lies at infinity in Mercator. The failing point is the second one, after a point
    // that can be transformed.
    EXPECT_FALSE(pole->transform(SpatialReference::create("spherical-mercator")));
    EXPECT_TRUE(pole->getSRS()->isGeographic());
    EXPECT_DOUBLE_EQ(pole->getGeometry()->back().y(), 90);
}

TEST(Feature, CopiesAreDeep)
{
    osg::ref_ptr<Feature> f =
        new Feature(GeometryUtils::geometryFromWKT("LINESTRING (0 0,1 1)"), SpatialReference::create("wgs84"));
    f->set("a", 1);
    f->geoInterp() = GEOINTERP_RHUMB_LINE;
    Style style("roads");
    style.getOrCreate<LineSymbol>()->stroke()->width() = 3.0f;
    f->style() = style;
    osg::ref_ptr<Feature> copy = new Feature(*f);
    EXPECT_NE(copy->getGeometry(), f->getGeometry());
    // Emptying the original afterwards proves that the copy owns its points, beyond merely having
    // another pointer.
    f->getGeometry()->clear();
    EXPECT_EQ(copy->getGeometry()->size(), 2u);
    EXPECT_EQ(copy->getInt("a"), 1);
    EXPECT_EQ(copy->geoInterp().get(), GEOINTERP_RHUMB_LINE);
    ASSERT_TRUE(copy->style().isSet());
    EXPECT_EQ(copy->style()->getName(), "roads");
    ASSERT_TRUE(copy->style()->has<LineSymbol>());
    // The edit goes through the original's own symbol, so a symbol shared with the copy would read
    // 9 there instead of 3.
    f->style().mutable_value().getOrCreate<LineSymbol>()->stroke()->width() = 9.0f;
    EXPECT_FLOAT_EQ(copy->style()->get<LineSymbol>()->stroke()->width().get(), 3.0f);
    // A style with nothing but a name counts as set, while the default Style() passed in the
    // geometry test does not.
    EXPECT_TRUE(osg::ref_ptr<Feature>(new Feature(nullptr, nullptr, Style("named")))->style().isSet());
    osg::ref_ptr<Feature> shallow = new Feature(*f, osg::CopyOp::SHALLOW_COPY);
    EXPECT_EQ(shallow->getGeometry(), f->getGeometry());

    FeatureList list;
    list.push_back(f);
    list.push_back(copy);
    EXPECT_EQ(list.size(), 2u);
}

TEST(FeatureProfile, ExtentTilingAndLevels)
{
    const GeoExtent extent(SpatialReference::create("wgs84"), 100, 20, 120, 40);
    osg::ref_ptr<FeatureProfile> fp = new FeatureProfile(extent);
    EXPECT_EQ(fp->getExtent(), extent);
    EXPECT_TRUE(fp->getSRS()->isGeographic());
    EXPECT_FALSE(fp->getTiled());
    EXPECT_EQ(fp->getProfile(), nullptr);
    EXPECT_EQ(fp->getFirstLevel(), 0);
    // -1 is the value before a maximum level is given; the first level starts at 0.
    EXPECT_EQ(fp->getMaxLevel(), -1);
    fp->setTiled(true);
    fp->setProfile(Profile::create("spherical-mercator"));
    fp->setFirstLevel(2);
    fp->setMaxLevel(14);
    EXPECT_TRUE(fp->getTiled());
    EXPECT_EQ(fp->getProfile(), Profile::create("spherical-mercator"));
    EXPECT_EQ(fp->getFirstLevel(), 2);
    EXPECT_EQ(fp->getMaxLevel(), 14);
}
