/*
 * Checks the creation, comparison and conversion of spatial references. Conversions are measured
 * against a table of points whose Mercator and geocentric images were computed separately, and are
 * then run backwards to recover the input. World coordinates depend on the kind of reference:
 * geocentric metres for a geographic one, the map plane itself for a projected one. Other cases
 * cover the rules a caller relies on, such as shared instances, null for unusable text, untouched
 * output after a failure, and use from several threads.
 */
#include <osgEarth/SpatialReference>
#include <osgEarth/StringUtils>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <osg/Math>

#include <thread>
#include <vector>

using namespace osgEarth;

namespace {

// (lon, lat, h) with their EPSG:3857 and geocentric images, computed with
// PROJ's command-line tools (cs2cs EPSG:4326 EPSG:3857, cct +proj=cart +ellps=WGS84).
struct OraclePoint
{
    // Longitude comes first, then latitude, both in degrees, then the height in metres.
    osg::Vec3d lonLatH;
    // Metres on the map plane; the height passes through unchanged.
    osg::Vec3d mercator;
    // Metres from the earth's centre, with x towards (0, 0), y towards 90 degrees east and z
    // towards the north pole.
    osg::Vec3d ecef;
};

// Order matters: the bulk conversion pairs results with entries by index, and the threaded case
// uses entry 1. The points span all four hemispheres, with one close to both the antimeridian and
// the pole.
const OraclePoint ORACLE[] = {
    {{0, 0, 0}, {0.0, 0.0, 0}, {6378137.000000, 0.000000, 0.000000}},
    {{116.3975, 39.9087, 50}, {12957310.429610, 4852683.668737, 50}, {-2178190.067130, 4388416.213737, 4070246.777032}},
    {{-74.006, 40.7128, 10}, {-8238310.235647, 4970071.579142, 10}, {1334000.544686, -4654052.129207, 4138306.761373}},
    {{151.2093, -33.8688, 0},
     {16832542.279207, -4011198.647308, 0},
     {-4646051.272065, 2553206.342219, -3534372.387914}},
    {{179.9, 85, 1000}, {20026376.393710, 19971868.880409, 1000}, {-557833.365366, 973.603879, 6333397.058684}},
    {{-45, -60, 500}, {-5009377.085697, -8399737.889818, 500}, {2260871.110272, -2260871.110272, -5500910.146641}},
};

// The tolerance applies to each component on its own, and 0 demands equality. A failure is
// reported at these lines, so callers in a loop add a trace to show which point it was.
void expectNear(const osg::Vec3d& actual, const osg::Vec3d& expected, double tol)
{
    EXPECT_NEAR(actual.x(), expected.x(), tol);
    EXPECT_NEAR(actual.y(), expected.y(), tol);
    EXPECT_NEAR(actual.z(), expected.z(), tol);
}

} // namespace

TEST(SpatialReference, CreatesFromEveryInitForm)
{
    struct Case
    {
        const char* init;
        bool geographic;
        bool projected;
        bool mercator;
        bool sphericalMercator;
    };
    // epsg:3395 is Mercator on the ellipsoid, so it counts as Mercator but not as spherical
    // Mercator. Plate-carre and the UTM zone are projected without being Mercator at all.
    const Case cases[] = {
        {"wgs84", true, false, false, false},
        {"epsg:4326", true, false, false, false},
        {"EPSG:4326", true, false, false, false},
        {"+proj=longlat +datum=WGS84 +no_defs", true, false, false, false},
        {"spherical-mercator", false, true, true, true},
        {"global-mercator", false, true, true, true},
        {"epsg:3857", false, true, true, true},
        {"epsg:3395", false, true, true, false},
        {"plate-carre", false, true, false, false},
        {"epsg:32650", false, true, false, false},
        {"GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],PRIMEM[\"Greenwich\",0],"
         "UNIT[\"degree\",0.0174532925199433]]",
         true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.init);
        const SpatialReference* srs = SpatialReference::create(c.init);
        ASSERT_NE(srs, nullptr);
        EXPECT_EQ(srs->isGeographic(), c.geographic);
        EXPECT_EQ(srs->isProjected(), c.projected);
        EXPECT_EQ(srs->isMercator(), c.mercator);
        EXPECT_EQ(srs->isSphericalMercator(), c.sphericalMercator);
        EXPECT_FALSE(srs->getWKT().empty());
        // The reference reports the text it was made from, apart from letter case; it is not
        // rewritten to some canonical code.
        EXPECT_TRUE(ciEquals(srs->getHorizInitString(), c.init));
    }
    EXPECT_TRUE(SpatialReference::create("plate-carre")->isPlateCarre());
}

TEST(SpatialReference, RejectsTextThatDefinesNothing)
{
    // Covers blanks, plain words, bad codes, an unknown projection and cut-off WKT. The last two
    // look like something to load, but count as text that defines nothing.
    for (const char* bad : {"", "   ", "not a reference", "epsg:0", "epsg:abc", "+proj=nonsense", "GEOGCS[",
                            "/etc/passwd", "http://example.invalid/srs"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(SpatialReference::create(bad), nullptr);
    }
}

TEST(SpatialReference, InitTextIsNeverReadAsAFileName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("srs.prj");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file holds a valid definition, so the null below can only mean that the path was not
    // opened and read.
    file.write(SpatialReference::create("epsg:32650")->getWKT().c_str());
    // Closing flushes the text to disk; otherwise the file might still be empty when the path is
    // tried.
    file.close();
    EXPECT_EQ(SpatialReference::create(path.toStdString()), nullptr);
}

TEST(SpatialReference, CachesInstances)
{
    // Instances are compared by pointer. Letter case and surrounding blanks do not make a new one.
    EXPECT_EQ(SpatialReference::create("wgs84"), SpatialReference::create("WGS84"));
    EXPECT_EQ(SpatialReference::create("epsg:4326"), SpatialReference::get(" EPSG:4326 "));
    // The second argument, a vertical datum, is part of the identity.
    EXPECT_NE(SpatialReference::create("wgs84"), SpatialReference::create("wgs84", "egm96"));
}

TEST(SpatialReference, EquivalenceIgnoresSpellingButNotSystem)
{
    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    EXPECT_TRUE(wgs84->isEquivalentTo(SpatialReference::create("epsg:4326")));
    EXPECT_TRUE(wgs84->isEquivalentTo(SpatialReference::create("+proj=longlat +datum=WGS84 +no_defs")));
    EXPECT_TRUE(SpatialReference::create("spherical-mercator")->isEquivalentTo(SpatialReference::create("epsg:3857")));
    EXPECT_FALSE(wgs84->isEquivalentTo(SpatialReference::create("spherical-mercator")));
    // Fails only if the two are called equivalent although their datum names differ; with equal
    // names either answer is accepted.
    EXPECT_FALSE(wgs84->isEquivalentTo(SpatialReference::create("epsg:4269")) &&
                 wgs84->getDatumName() != SpatialReference::create("epsg:4269")->getDatumName());
    // The horizontal system is the same, but full equivalence also takes the vertical datum into
    // account.
    EXPECT_FALSE(wgs84->isEquivalentTo(SpatialReference::create("wgs84", "egm96")));
    EXPECT_FALSE(wgs84->isEquivalentTo(nullptr));
}

TEST(SpatialReference, GeographicAndEllipsoid)
{
    const SpatialReference* merc = SpatialReference::create("spherical-mercator");
    const SpatialReference* utm = SpatialReference::create("epsg:32650");
    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    EXPECT_TRUE(merc->getGeographicSRS()->isEquivalentTo(wgs84));
    EXPECT_TRUE(utm->getGeographicSRS()->isGeographic());
    EXPECT_TRUE(utm->getGeographicSRS()->isHorizEquivalentTo(wgs84));
    // A geographic reference is its own geographic base, so the same pointer comes back.
    EXPECT_EQ(wgs84->getGeographicSRS(), wgs84);
    EXPECT_DOUBLE_EQ(wgs84->getEllipsoid()->getRadiusEquator(), 6378137.0);
    // Follows from the equatorial radius and the flattening: 6378137 * (1 - 1 / 298.257223563).
    EXPECT_NEAR(wgs84->getEllipsoid()->getRadiusPolar(), 6356752.314245179, 1e-6);
    EXPECT_EQ(wgs84->getUnits(), Units::DEGREES);
    EXPECT_EQ(utm->getUnits(), Units::METERS);
}

TEST(SpatialReference, TransformsToMercatorLikeProj)
{
    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    const SpatialReference* merc = SpatialReference::create("spherical-mercator");
    std::vector<osg::Vec3d> list;
    for (const OraclePoint& p : ORACLE) {
        SCOPED_TRACE(p.lonLatH.x());
        osg::Vec3d out;
        ASSERT_TRUE(wgs84->transform(p.lonLatH, merc, out));
        expectNear(out, p.mercator, 1e-6);
        // Goes back from the computed point, not from the table. The tolerance of 1e-9 degrees is
        // about 0.1 mm on the ground.
        osg::Vec3d back;
        ASSERT_TRUE(merc->transform(out, wgs84, back));
        expectNear(back, p.lonLatH, 1e-9);
        list.push_back(p.lonLatH);
    }
    // The list overload converts in place, so the collected inputs are overwritten with the
    // results.
    ASSERT_TRUE(wgs84->transform(list, merc));
    for (size_t i = 0; i < list.size(); ++i)
        expectNear(list[i], ORACLE[i].mercator, 1e-6);

    double x = 0, y = 0;
    // The same point as table entry 1, passed as bare coordinates without a height.
    ASSERT_TRUE(wgs84->transform2D(116.3975, 39.9087, merc, x, y));
    EXPECT_NEAR(x, 12957310.429610, 1e-6);
    EXPECT_NEAR(y, 4852683.668737, 1e-6);
}

TEST(SpatialReference, TransformsToUtmLikeProj)
{
    osg::Vec3d out;
    ASSERT_TRUE(SpatialReference::create("wgs84")->transform(osg::Vec3d(116.3975, 39.9087, 50),
                                                             SpatialReference::create("epsg:32650"), out));
    // Zone 50 has its central meridian at 117 degrees east with an easting of 500000. The point
    // lies west of it, so its easting is smaller.
    expectNear(out, osg::Vec3d(448502.181954, 4417797.609266, 50), 1e-6);
}

TEST(SpatialReference, WorldIsGeocentricForGeographic)
{
    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    const SpatialReference* ecef = wgs84->getGeocentricSRS();
    ASSERT_NE(ecef, nullptr);
    EXPECT_TRUE(ecef->isGeocentric());
    for (const OraclePoint& p : ORACLE) {
        SCOPED_TRACE(p.lonLatH.x());
        osg::Vec3d world;
        ASSERT_TRUE(wgs84->transformToWorld(p.lonLatH, world));
        expectNear(world, p.ecef, 1e-6);
        osg::Vec3d back;
        double geodeticZ = 0;
        // The optional third argument receives the geodetic height. No vertical datum is involved
        // here, so it must equal the z of the result.
        ASSERT_TRUE(wgs84->transformFromWorld(world, back, &geodeticZ));
        expectNear(back, p.lonLatH, 1e-6);
        EXPECT_NEAR(geodeticZ, p.lonLatH.z(), 1e-6);
        osg::Vec3d viaSrs;
        // Converting through the explicit geocentric reference must agree with the world call, in
        // both directions.
        ASSERT_TRUE(wgs84->transform(p.lonLatH, ecef, viaSrs));
        expectNear(viaSrs, p.ecef, 1e-6);
        ASSERT_TRUE(ecef->transform(p.ecef, wgs84, viaSrs));
        expectNear(viaSrs, p.lonLatH, 1e-6);
    }
}

TEST(SpatialReference, PolesConvertBackWithTheirHeight)
{
    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    // At a pole the distance from the axis vanishes and so does the cosine of the latitude, so a
    // height computed by dividing one by the other breaks down. Longitude has no meaning there and
    // is not compared.
    for (double lat : {90.0, -90.0}) {
        osg::Vec3d world, back;
        ASSERT_TRUE(wgs84->transformToWorld(osg::Vec3d(0, lat, 1234.5), world));
        ASSERT_TRUE(wgs84->transformFromWorld(world, back));
        EXPECT_NEAR(back.y(), lat, 1e-9);
        EXPECT_NEAR(back.z(), 1234.5, 1e-6);
    }
}

TEST(SpatialReference, WorldIsThePlaneForProjected)
{
    const SpatialReference* merc = SpatialReference::create("spherical-mercator");
    osg::Vec3d world, back;
    ASSERT_TRUE(merc->transformToWorld(osg::Vec3d(1000, -2000, 30), world));
    // The tolerance of 0 shows that the point passes through without any arithmetic loss.
    expectNear(world, osg::Vec3d(1000, -2000, 30), 0);
    ASSERT_TRUE(merc->transformFromWorld(world, back));
    expectNear(back, world, 0);

    osg::Matrixd l2w;
    // On a plane the local frame is a pure shift, so (1, 0, 0) lands at (5 + 1, 6, 7). Points
    // stand on the left of the matrix, as osg multiplies row vectors.
    ASSERT_TRUE(merc->createLocalToWorld(osg::Vec3d(5, 6, 7), l2w));
    expectNear(l2w.getTrans(), osg::Vec3d(5, 6, 7), 0);
    expectNear(osg::Vec3d(1, 0, 0) * l2w, osg::Vec3d(6, 6, 7), 1e-12);
}

TEST(SpatialReference, LocalFrameIsEastNorthUp)
{
    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    osg::Matrixd l2w, w2l;
    ASSERT_TRUE(wgs84->createLocalToWorld(osg::Vec3d(90, 0, 0), l2w));
    expectNear(l2w.getTrans(), osg::Vec3d(0, 6378137, 0), 1e-6);
    // At (90E, 0N) east is -X, north +Z and up +Y.
    expectNear(osg::Vec3d(1, 0, 0) * l2w - l2w.getTrans(), osg::Vec3d(-1, 0, 0), 1e-9);
    // Subtracting the translation leaves the rotation alone, which shows where a unit axis points.
    expectNear(osg::Vec3d(0, 1, 0) * l2w - l2w.getTrans(), osg::Vec3d(0, 0, 1), 1e-9);
    expectNear(osg::Vec3d(0, 0, 1) * l2w - l2w.getTrans(), osg::Vec3d(0, 1, 0), 1e-9);
    ASSERT_TRUE(wgs84->createWorldToLocal(osg::Vec3d(90, 0, 0), w2l));
    // The inverse matrix must take the frame's origin in world space back to zero.
    expectNear(osg::Vec3d(0, 6378137, 0) * w2l, osg::Vec3d(0, 0, 0), 1e-6);
}

TEST(SpatialReference, FailedTransformsReportFailureAndKeepInput)
{
    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    const SpatialReference* merc = SpatialReference::create("spherical-mercator");
    // These values mark the output, so that a write by the failing call would be noticed.
    osg::Vec3d out(1, 2, 3);
    // The pole lies at infinity in Mercator, so there is no result to give.
    EXPECT_FALSE(wgs84->transform(osg::Vec3d(0, 90, 0), merc, out));
    expectNear(out, osg::Vec3d(1, 2, 3), 0);
    EXPECT_FALSE(wgs84->transform(osg::Vec3d(0, 0, 0), nullptr, out));

    std::vector<osg::Vec3d> list = {{10, 10, 0}, {0, 90, 0}};
    // One bad point makes the whole call return false, yet the good ones are converted. The list
    // then mixes both systems: entry 0 is in metres, while entry 1 keeps its degrees.
    EXPECT_FALSE(wgs84->transform(list, merc));
    EXPECT_NEAR(list[0].x(), 1113194.907933, 1e-6);
    expectNear(list[1], osg::Vec3d(0, 90, 0), 0);
}

TEST(SpatialReference, ExtentToMbrClampsMercatorLatitudes)
{
    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    // The four values are both input and output. Latitudes of 90 have no Mercator image, so they
    // are clamped to the edge of the square, about 85.05 degrees, where y reaches the same limit
    // as x.
    double xmin = -180, ymin = -90, xmax = 180, ymax = 90;
    ASSERT_TRUE(wgs84->transformExtentToMBR(SpatialReference::create("spherical-mercator"), xmin, ymin, xmax, ymax));
    EXPECT_NEAR(xmin, -20037508.342789244, 1e-6);
    EXPECT_NEAR(xmax, 20037508.342789244, 1e-6);
    EXPECT_NEAR(ymin, -20037508.342789244, 1e-3);
    EXPECT_NEAR(ymax, 20037508.342789244, 1e-3);
}

TEST(SpatialReference, UnitsBetweenDegreesAndMeters)
{
    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    const SpatialReference* merc = SpatialReference::create("spherical-mercator");
    // One degree along the equator is 2 * pi * 6378137 / 360 metres.
    EXPECT_NEAR(wgs84->transformUnits(1.0, merc), 111319.49079327357, 1e-6);
    EXPECT_NEAR(merc->transformUnits(111319.49079327357, wgs84), 1.0, 1e-12);
    // The last argument is the latitude at which the length is measured. A degree of longitude
    // shrinks with its cosine, and cos(60) = 0.5.
    EXPECT_NEAR(wgs84->transformUnits(1.0, merc, 60.0), 111319.49079327357 * 0.5, 1e-6);
    EXPECT_DOUBLE_EQ(merc->transformUnits(5.0, merc), 5.0);
}

TEST(SpatialReference, ConcurrentUseGivesTheSameResults)
{
    std::vector<std::thread> threads;
    // One counter per thread, so no locking is needed; they are read only after the threads have
    // been joined.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 200; ++i) {
                const SpatialReference* wgs84 = SpatialReference::create("wgs84");
                // Alternates two spellings of the same system, so threads look up and use
                // different instances at the same time while the expected result stays the same.
                const SpatialReference* merc = SpatialReference::create(i % 2 ? "spherical-mercator" : "epsg:3857");
                osg::Vec3d out;
                if (!wgs84->transform(ORACLE[1].lonLatH, merc, out) ||
                    std::fabs(out.x() - ORACLE[1].mercator.x()) > 1e-6)
                    ++failures[t];
                if (!merc->getGeographicSRS()->isEquivalentTo(wgs84))
                    ++failures[t];
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
}
