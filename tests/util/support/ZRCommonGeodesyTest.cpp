// Coordinates, datum offsets, areas and angles of the toolbox, checked against
// values computed independently: geocentric and Mercator coordinates with PROJ's
// cs2cs (WGS-84), cell areas from the closed form of the ellipsoid's (and the
// sphere's) latitude band area.
#include "ZRCommon.h"

#include <QList>
#include <cmath>
#include <gtest/gtest.h>
#include <osg/Camera>
#include <osg/MatrixTransform>

namespace {

// This literal is the double nearest to pi, so kPi / 2 can be compared to a computed right angle
// with EXPECT_DOUBLE_EQ further down.
const double kPi = 3.141592653589793;
double rad(double deg)
{
    return deg * kPi / 180.0;
}

// Longitude and latitude are in degrees, longitude first, and the height is in metres above the
// ellipsoid. x, y and z are geocentric metres. The coordinate tests and the camera test share this
// table, so a changed row affects all of them.
struct GeocentricCase
{
    double lon, lat, h;
    double x, y, z;
};
// cs2cs +proj=longlat +datum=WGS84 +to +proj=geocent +datum=WGS84
const GeocentricCase kGeocentric[] = {
    {116.4, 39.9, 100, -2178674.138156, 4388910.591494, 4069537.820463},
    {0, 0, 0, 6378137.000000, 0.000000, 0.000000},
    {-73.98, 40.75, 50, 1335376.814023, -4650884.559304, 4141463.262173},
    {151.2, -33.87, 20, -4645586.333964, 2553932.699260, -3534494.051739},
    {10, 89, 1000, 110008.586987, 19397.481995, 6356777.474335},
};

// Builds the ring in degrees, counterclockwise from the bottom left corner, without repeating the
// first point at the end. Nothing is normalised: cell(179, 10, -179, 11) hands over the jump from
// 179 to -179 as it stands, and the area function has to read it as a step of 2 degrees.
QList<osg::Vec3d> cell(double lon0, double lat0, double lon1, double lat1)
{
    return {osg::Vec3d(lon0, lat0, 0), osg::Vec3d(lon1, lat0, 0), osg::Vec3d(lon1, lat1, 0), osg::Vec3d(lon0, lat1, 0)};
}

} // namespace

TEST(ZRCommonCoordinates, LlaToPosMatchesProj)
{
    for (const GeocentricCase& c : kGeocentric) {
        // llaToPos takes radians, so the degrees of the table go through rad() first.
        // llaToPosAttit below takes degrees instead, and mixing up the two gives a plausible point
        // in the wrong place. The tolerance is one millimetre.
        const osg::Vec3d p = ZRCommon::llaToPos(osg::Vec3d(rad(c.lon), rad(c.lat), c.h));
        EXPECT_NEAR(p.x(), c.x, 1e-3) << c.lon << " " << c.lat;
        EXPECT_NEAR(p.y(), c.y, 1e-3) << c.lon << " " << c.lat;
        EXPECT_NEAR(p.z(), c.z, 1e-3) << c.lon << " " << c.lat;
    }
}

TEST(ZRCommonCoordinates, SinglePrecisionInverseIsCloseToProj)
{
    for (const GeocentricCase& c : kGeocentric) {
        // The result comes back in degrees, not in the radians that llaToPos takes. A tolerance of
        // 1e-4 degrees is about 11 m on the ground, in line with the 12 m allowed for the height.
        const osg::Vec3d lla = ZRCommon::xyz_to_lon_lat_height(osg::Vec3d(c.x, c.y, c.z));
        EXPECT_NEAR(lla.x(), c.lon, 1e-4) << c.lon;
        EXPECT_NEAR(lla.y(), c.lat, 1e-4) << c.lat;
        // Single precision: a few metres at the Earth's radius.
        EXPECT_NEAR(lla.z(), c.h, 12.0) << c.lon << " " << c.lat;
    }
}

TEST(ZRCommonCoordinates, LocalFrameStandsOnTheEllipsoidNormal)
{
    for (const GeocentricCase& c : kGeocentric) {
        osg::Vec3d pos;
        osg::Quat attitude;
        // Position and attitude are both outputs here, and the input is in degrees.
        ZRCommon::llaToPosAttit(osg::Vec3d(c.lon, c.lat, c.h), pos, attitude);
        EXPECT_NEAR((pos - osg::Vec3d(c.x, c.y, c.z)).length(), 0.0, 1e-3);
        const osg::Vec3d up = attitude * osg::Vec3d(0, 0, 1);
        // The ellipsoid normal follows from the geodetic latitude alone. At latitude 39.9 it leans
        // about 0.19 degrees, or 0.0033 rad, away from the line to the Earth's centre, so a frame
        // built by normalising the position would miss the 1e-9 tolerance by far.
        const osg::Vec3d normal(std::cos(rad(c.lat)) * std::cos(rad(c.lon)),
                                std::cos(rad(c.lat)) * std::sin(rad(c.lon)), std::sin(rad(c.lat)));
        EXPECT_NEAR((up - normal).length(), 0.0, 1e-9);
        // The up axis leaves the turn about it open. Checking east as well fixes the whole frame,
        // because a rotation that maps Z to up and X to east must map Y to north.
        const osg::Vec3d east = attitude * osg::Vec3d(1, 0, 0);
        EXPECT_NEAR((east - osg::Vec3d(-std::sin(rad(c.lon)), std::cos(rad(c.lon)), 0)).length(), 0.0, 1e-9);

        // xyzToAtti gets only the geocentric point and has to recover the latitude itself. Meeting
        // 1e-9 here needs double precision, unlike the inverse tested above.
        const osg::Quat atti = ZRCommon::xyzToAtti(pos);
        EXPECT_NEAR((atti * osg::Vec3d(0, 0, 1) - normal).length(), 0.0, 1e-9);
        const osg::Quat turn(rad(30), osg::Vec3d(0, 0, 1));
        const osg::Quat combined = ZRCommon::flatToEarthRot(turn, pos);
        // The local turn applies first and the Earth frame second. The expected side rotates the
        // vector in two separate steps, so it does not depend on the order in which osg multiplies
        // quaternions. The vector has three different components, so swapped axes show up too.
        EXPECT_NEAR((combined * osg::Vec3d(1, 2, 3) - atti * (turn * osg::Vec3d(1, 2, 3))).length(), 0.0, 1e-9);
    }
}

TEST(ZRCommonCoordinates, WebMercatorMatchesProjBothWays)
{
    struct Case
    {
        // Degrees in, metres out. x is the Earth radius times the longitude in radians: 116.4
        // degrees gives 6378137 * 2.03156, about 12957589 m.
        double lon, lat, x, y;
    };
    // cs2cs +proj=longlat +datum=WGS84 +to +proj=merc +a=6378137 +b=6378137
    const Case cases[] = {{116.4, 39.9, 12957588.728337, 4851421.175183},
                          {-179, -60, -19926188.851996, -8399737.889818},
                          {0, 0, 0, 0},
                          {12.5, 84.9, 1391493.634916, 19845401.335496}};
    for (const Case& c : cases) {
        const osg::Vec2d m = ZRCommon::LonLat2Mercator(osg::Vec2d(c.lon, c.lat));
        EXPECT_NEAR(m.x(), c.x, 1e-3);
        EXPECT_NEAR(m.y(), c.y, 1e-3);
        // The inverse starts from PROJ's metres rather than from m, so equal and opposite mistakes
        // in the two directions cannot cancel out. The 1e-9 degrees allowed are about a tenth of a
        // millimetre.
        const osg::Vec2d ll = ZRCommon::Mercator2LonLat(osg::Vec2d(c.x, c.y));
        EXPECT_NEAR(ll.x(), c.lon, 1e-9);
        EXPECT_NEAR(ll.y(), c.lat, 1e-9);
    }
}

// --- Chinese datum offsets ---

TEST(ZRCommonDatum, OutsideChinaNothingMoves)
{
    // These pairs are latitude first, the reverse of the osg vectors above. The first four each
    // leave the region over one side only: west, east, south and north. A bound that is missing or
    // swapped therefore fails on its own row.
    const std::pair<double, double> outside[] = {{39.9, 72.0}, {39.9, 138.0}, {0.5, 110.0}, {56.0, 110.0}, {0, 0}};
    for (const auto& p : outside) {
        EXPECT_TRUE(ZRCommon::outOfChina(p.first, p.second));
        // Latitude -1 and longitude -1 occur in no row, so a function that returns without writing
        // its outputs is caught.
        double lat = -1, lon = -1;
        ZRCommon::transform(p.first, p.second, lat, lon);
        // The comparison is exact: outside the region the input must be passed through untouched,
        // not shifted and shifted back with rounding.
        EXPECT_EQ(lat, p.first);
        EXPECT_EQ(lon, p.second);
        ZRCommon::gcj2wgs(p.first, p.second, lat, lon);
        EXPECT_EQ(lat, p.first);
        EXPECT_EQ(lon, p.second);
    }
    // Without this point inside the region, a test that calls everything outside would pass.
    EXPECT_FALSE(ZRCommon::outOfChina(39.9, 116.4));
}

TEST(ZRCommonDatum, Gcj02OffsetsMatchThePublishedTransform)
{
    struct Case
    {
        // Latitude comes first in the table and in the calls. The shifts are far larger than the
        // tolerances: the first row moves by 0.0014 degrees of latitude and 0.0062 of longitude,
        // roughly 156 m and 533 m.
        double lat, lon, gLat, gLon;
    };
    // The published WGS-84 to GCJ-02 transform (Krasovsky radii; the WGS-84 radii
    // used here differ from it by less than 1e-7 degrees).
    const Case cases[] = {{39.9, 116.4, 39.90140353, 116.40624278},
                          {31.23, 121.47, 31.22806748, 121.47453490},
                          {22.54, 114.06, 22.53728622, 114.06511616}};
    for (const Case& c : cases) {
        double lat = 0, lon = 0;
        ZRCommon::transform(c.lat, c.lon, lat, lon);
        // 2e-7 degrees, about 2 cm, covers the difference in radii noted above plus the rounding
        // of the expected values to eight decimals.
        EXPECT_NEAR(lat, c.gLat, 2e-7);
        EXPECT_NEAR(lon, c.gLon, 2e-7);
        // One reflection step back lands within about two metres.
        double backLat = 0, backLon = 0;
        // The way back starts from the computed point, not from the table. Its tolerance is a
        // hundred times wider than the forward one, because the single step is an approximation
        // and no exact inverse.
        ZRCommon::gcj2wgs(lat, lon, backLat, backLon);
        EXPECT_NEAR(backLat, c.lat, 2e-5);
        EXPECT_NEAR(backLon, c.lon, 2e-5);
    }
}

TEST(ZRCommonDatum, Bd09RoundTrips)
{
    double bLat = 0, bLon = 0;
    // The input is the GCJ-02 image of (39.9, 116.4), taken from the first row of the test above.
    // That is why the last step of this test can expect the WGS-84 point again.
    ZRCommon::gcj02tobd09(39.90140353, 116.40624278, bLat, bLon);
    EXPECT_NEAR(bLat, 39.90750296, 3e-7);
    EXPECT_NEAR(bLon, 116.41270237, 3e-7);
    double gLat = 0, gLon = 0;
    // The inverse is approximate, so it gets 1e-5 degrees, about a metre, where the forward
    // direction gets 3e-7.
    ZRCommon::bd09togcj02(bLat, bLon, gLat, gLon);
    EXPECT_NEAR(gLat, 39.90140353, 1e-5);
    EXPECT_NEAR(gLon, 116.40624278, 1e-5);
    double wLat = 0, wLon = 0;
    // This covers both steps back, BD-09 to GCJ-02 to WGS-84, so the errors of both add up and the
    // tolerance is the wider 2e-5.
    ZRCommon::bd09towgs(bLat, bLon, wLat, wLon);
    EXPECT_NEAR(wLat, 39.9, 2e-5);
    EXPECT_NEAR(wLon, 116.4, 2e-5);
}

// --- areas ---

TEST(ZRCommonArea, CellsOnTheEllipsoidMatchTheClosedForm)
{
    struct Case
    {
        // Corners are in degrees and the area is in square metres. The closed form holds for cells
        // bounded by meridians and parallels, so computePolygonArea must treat an edge between two
        // points of equal latitude as a piece of the parallel. On the cell 20 degrees wide,
        // great-circle edges would give a clearly different area.
        double lon0, lat0, lon1, lat1;
        double ellipsoid;
    };
    // Band area on WGS-84: dLon * (F(lat1) - F(lat0)), F the authalic closed form.
    const Case cases[] = {
        {116, 39, 117, 40, 9549520094.031},
        {0, 0, 1, 1, 12308463893.975},
        {10, 60, 12, 61, 12246281757.492},
        {-10, -45, 10, -40, 912795250167.539},
        // Across the antimeridian (179 to -179).
        {179, 10, -179, 11, 24216377296.616},
    };
    for (const Case& c : cases) {
        const QList<osg::Vec3d> ring = cell(c.lon0, c.lat0, c.lon1, c.lat1);
        // The ratio is checked because the areas range from about 9.5e9 to 9.1e11 square metres.
        // One part in a million is some 9550 square metres on the smallest cell.
        EXPECT_NEAR(ZRCommon::computePolygonArea(ring) / c.ellipsoid, 1.0, 1e-6) << c.lon0 << " " << c.lat0;
        // Either orientation gives the same area.
        QList<osg::Vec3d> reversed(ring.rbegin(), ring.rend());
        // This is close to exact equality: at 9.1e11, neighbouring doubles lie 1.2e-4 apart, so
        // 1e-3 leaves about eight steps of rounding.
        EXPECT_NEAR(ZRCommon::computePolygonArea(reversed), ZRCommon::computePolygonArea(ring), 1e-3);
        // calcArea is compared only with itself here. It measures great-circle polygons on a
        // sphere, as the triangle test below shows, so the ellipsoid figures of this table do not
        // apply to it.
        EXPECT_NEAR(ZRCommon::calcArea(reversed), ZRCommon::calcArea(ring), 1.0);
    }
}

TEST(ZRCommonArea, NearlyLevelEdgesGiveTheLevelEdgesArea)
{
    // Cells whose bottom right and top left corners are raised by a hair: the
    // area is the level cell's within far less than the hair changes it.
    struct Case
    {
        // The expected areas are those of the level cells, copied from the test above.
        double lon0, lat0, lon1, lat1;
        double ellipsoid;
    };
    const Case cells[] = {
        {116, 39, 117, 40, 9549520094.031},
        {10, 60, 12, 61, 12246281757.492},
        {-10, -45, 10, -40, 912795250167.539},
    };
    for (const Case& c : cells) {
        // A formula that divides by the latitude difference of an edge loses its digits when that
        // difference is tiny but not zero, so a check for exact equality does not protect it. Even
        // 1e-13 survives the addition, since doubles near 39 are only 7e-15 apart. The negative
        // value lowers the corners instead of raising them.
        for (double hair : {1e-9, 1e-11, 1e-13, -1e-11}) {
            // The bottom edge climbs to the east and the top edge climbs to the west. The sliver
            // cut off below and the one added above nearly cancel, and the level area stays the
            // right answer.
            const QList<osg::Vec3d> ring{osg::Vec3d(c.lon0, c.lat0, 0), osg::Vec3d(c.lon1, c.lat0 + hair, 0),
                                         osg::Vec3d(c.lon1, c.lat1, 0), osg::Vec3d(c.lon0, c.lat1 + hair, 0)};
            EXPECT_NEAR(ZRCommon::computePolygonArea(ring) / c.ellipsoid, 1.0, 1e-6)
                << c.lon0 << " " << c.lat0 << " hair " << hair;
            QList<osg::Vec3d> reversed(ring.rbegin(), ring.rend());
            // The reversed ring is held to the closed form directly, so the result must be
            // positive in both orientations.
            EXPECT_NEAR(ZRCommon::computePolygonArea(reversed) / c.ellipsoid, 1.0, 1e-6)
                << c.lon0 << " " << c.lat0 << " hair " << hair;
        }
    }
}

TEST(ZRCommonArea, SphericalTrianglesMatchLHuilier)
{
    struct Case
    {
        // Three corners in degrees, longitude first, and the area in square metres. In the first
        // row it is 4 pi R^2 / 8, and the corner at the pole has no meaningful longitude. The last
        // row crosses the antimeridian and has a corner exactly on it.
        double lon0, lat0, lon1, lat1, lon2, lat2;
        double area;
    };
    // Great-circle triangles on the sphere of 6378137 m (spherical excess by L'Huilier).
    const Case cases[] = {
        {0, 0, 90, 0, 0, 90, 63900986674476.383}, // an eighth of the sphere
        {116, 39, 117, 39, 116.5, 40, 4810185877.613},
        {-10, -45, 10, -45, 0, -40, 476293430573.107},
        {179, 10, -179, 10, 180, 12, 24392354152.057},
    };
    for (const Case& c : cases) {
        // All three edges are great circles here, including those between points of equal
        // latitude. This is where calcArea and computePolygonArea differ.
        const QList<osg::Vec3d> ring{osg::Vec3d(c.lon0, c.lat0, 0), osg::Vec3d(c.lon1, c.lat1, 0),
                                     osg::Vec3d(c.lon2, c.lat2, 0)};
        EXPECT_NEAR(ZRCommon::calcArea(ring) / c.area, 1.0, 1e-6) << c.lon0 << " " << c.lat0;
        const QList<osg::Vec3d> reversed{ring[2], ring[1], ring[0]};
        EXPECT_NEAR(ZRCommon::calcArea(reversed) / c.area, 1.0, 1e-6) << c.lon0 << " " << c.lat0;
    }
}

TEST(ZRCommonArea, AntimeridianCellEqualsTheShiftedCell)
{
    // Both cells are 2 degrees wide between the same parallels, so their areas must agree. Taken
    // as a plain difference, -179 - 179 is -358 degrees, which would describe the rest of the band
    // instead of the narrow cell.
    const double across = ZRCommon::computePolygonArea(cell(179, 10, -179, 11));
    const double away = ZRCommon::computePolygonArea(cell(20, 10, 22, 11));
    EXPECT_NEAR(across, away, 1e-3);
}

TEST(ZRCommonArea, RingAroundMoreThanHalfTheEarthGivesTheSmallerSide)
{
    // A ring along the 10th parallel south: the region north of it is the larger.
    QList<osg::Vec3d> ring;
    // Twelve points from -180 to 150. 180 is left out because it is the same meridian as -180. The
    // closing edge runs from 150 to -180, a step of 30 degrees over the antimeridian, so the
    // longitude steps add up to a full turn and not to zero.
    for (int lon = -180; lon < 180; lon += 30) {
        ring.append(osg::Vec3d(lon, -10, 0));
    }
    // The ring by itself does not say which side is meant. The cap south of it has about 2.11e14
    // square metres and the rest of the Earth about 2.99e14, and the smaller one is expected.
    const double area = ZRCommon::computePolygonArea(ring);
    // The cap south of 10 S, from the closed form: 2 pi (F(90) - F(10)).
    EXPECT_NEAR(area / 2.1093885e14, 1.0, 1e-6);
}

TEST(ZRCommonArea, FewerThanThreePointsHaveNoArea)
{
    // Two points and an empty list must give exactly zero, without indexing past the end of the
    // list.
    const QList<osg::Vec3d> two{osg::Vec3d(0, 0, 0), osg::Vec3d(1, 1, 0)};
    EXPECT_EQ(ZRCommon::computePolygonArea(two), 0.0);
    EXPECT_EQ(ZRCommon::calcArea(two), 0.0);
    EXPECT_EQ(ZRCommon::calcArea(QList<osg::Vec3d>()), 0.0);
}

// --- point in polygon ---

TEST(ZRCommonPtInPolygon, EdgesAndVerticesFollowTheHalfOpenRule)
{
    // The expected values fit counting the edges crossed to the left of the point, where an edge
    // counts if its lower y < y <= its upper y and the crossing lies strictly left of x. For (10,
    // 5) only the left side counts, so it is inside. For (0, 5) nothing lies strictly left, so it
    // is outside. Polygons that share an edge therefore do not both claim a point on it.
    const std::vector<osg::Vec3d> square{osg::Vec3d(0, 0, 0), osg::Vec3d(10, 0, 0), osg::Vec3d(10, 10, 0),
                                         osg::Vec3d(0, 10, 0)};
    const std::vector<osg::Vec3d> triangle{osg::Vec3d(0, 0, 0), osg::Vec3d(10, 5, 0), osg::Vec3d(0, 10, 0)};
    struct Case
    {
        // Points at one of the two polygons above, which must outlive the table.
        const std::vector<osg::Vec3d>* polygon;
        double x, y;
        bool inside;
    };
    const Case cases[] = {
        {&square, 5, 5, true},     {&square, 15, 5, false}, {&square, -1, 5, false},
        {&square, 5, 0, false},    // bottom edge: lower ends excluded, horizontal edges never count
        {&square, 5, 10, true},    // top edge: upper ends included
        {&square, 0, 5, false},    // left edge
        {&square, 10, 5, true},    // right edge
        {&triangle, 5, 5, true},   // at the height of a vertex, the vertex counts once
        {&triangle, 12, 5, false}, // right of that vertex: two crossings
        {&triangle, -5, 5, false},
    };
    for (const Case& c : cases) {
        // The height of 99 lies far off the polygon's plane and must play no part.
        EXPECT_EQ(ZRCommon::PtInPolygon(osg::Vec3d(c.x, c.y, 99), *c.polygon), c.inside) << c.x << ", " << c.y;
    }
    EXPECT_FALSE(ZRCommon::PtInPolygon(osg::Vec3d(0, 0, 0), {}));
}

// --- angles ---

TEST(ZRCommonAngles, HeadingPitchRollConversions)
{
    for (double h : {-2.5, -0.3, 0.0, 1.0, 3.0}) {
        // The value 9 lies outside the range of all three angles, so an output that is not written
        // fails the check.
        double hh = 9, p = 9, r = 9;
        // Angles are in radians, ordered heading, pitch, roll. Only one of them is nonzero at a
        // time, so these loops do not fix the order in which the three turns combine.
        ZRCommon::QuatToHPR(ZRCommon::HprToQuat(osg::Vec3d(h, 0, 0)), hh, p, r);
        EXPECT_NEAR(hh, h, 1e-12);
        EXPECT_NEAR(p, 0, 1e-12);
        EXPECT_NEAR(r, 0, 1e-12);
    }
    // The pitches stay below pi / 2, about 1.5708. 1.5 comes close to the pole without reaching
    // it.
    for (double pitch : {-1.2, 0.4, 1.5}) {
        double h = 9, p = 9, r = 9;
        ZRCommon::QuatToHPR(ZRCommon::HprToQuat(osg::Vec3d(0, pitch, 0)), h, p, r);
        EXPECT_NEAR(h, 0, 1e-12);
        EXPECT_NEAR(p, pitch, 1e-12);
        EXPECT_NEAR(r, 0, 1e-12);
    }
    // Straight up: the pole case.
    double h = 9, p = 9, r = 9;
    // With the pitch at a right angle, heading and roll turn about the same axis and only their
    // combination is defined. The roll is expected to be exactly zero, so the heading takes up the
    // whole turn. The heading itself is not checked.
    ZRCommon::QuatToHPR(osg::Quat(kPi / 2, osg::Vec3d(1, 0, 0)), h, p, r);
    EXPECT_DOUBLE_EQ(p, kPi / 2);
    EXPECT_EQ(r, 0.0);
    // Heading turns about +Z.
    const osg::Vec3d north = ZRCommon::HprToQuat(osg::Vec3d(kPi / 2, 0, 0)) * osg::Vec3d(0, 1, 0);
    EXPECT_NEAR((north - osg::Vec3d(-1, 0, 0)).length(), 0, 1e-12);
}

TEST(ZRCommonAngles, HeadingIsTheReversedBearing)
{
    struct Case
    {
        // The result is in degrees and is the negative of the compass bearing. South-east has the
        // bearing 180 - 37.85 = 142.15 and gives -142.15. South-west has 217.85 and gives -217.85,
        // which is not wrapped into -180..180. Due west is +90, so the value jumps by a full turn
        // just south of it.
        double lon2, lat2, heading;
    };
    // From (116, 39); A = atan(|dLon cos(39) / dLat|).
    const Case cases[] = {
        {117, 40, -37.85242110467453}, // north-east
        {116, 40, 0.0},                // due north
        {117, 38, 37.85242110467453 - 180.0},
        {115, 38, -37.85242110467453 - 180.0},
        {115, 40, 37.85242110467453},
        {117, 39, -90.0}, // due east
        {115, 39, 90.0},  // due west
        {116, 38, -180.0},
        {116, 39, 0.0}, // the same point
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ZRCommon::getHeading(116, 39, c.lon2, c.lat2), c.heading, 1e-9) << c.lon2 << " " << c.lat2;
    }
}

TEST(ZRCommonAngles, VectorAnglesDistancesAndRotations)
{
    // Despite its name, getDegree returns radians. The vectors have different lengths to show that
    // only their directions count. The tolerance is set for single precision.
    EXPECT_NEAR(ZRCommon::getDegree(osg::Vec3f(1, 0, 0), osg::Vec3f(0, 3, 0)), kPi / 2, 1e-6);
    EXPECT_NEAR(ZRCommon::getDegree(osg::Vec3f(1, 1, 0), osg::Vec3f(2, 0, 0)), kPi / 4, 1e-6);

    osg::ref_ptr<osg::MatrixTransform> a = new osg::MatrixTransform(osg::Matrixd::translate(1, 2, 3));
    osg::ref_ptr<osg::MatrixTransform> b = new osg::MatrixTransform(osg::Matrixd::translate(4, 6, 3));
    // The translations differ by (3, 4, 0), so the distance is 5 and the unit direction used two
    // lines below is (0.6, 0.8, 0).
    EXPECT_NEAR(ZRCommon::getDis(a.get(), b.get()), 5.0, 1e-12);
    // The rotation carries +Y, the forward axis, onto the direction from the first node to the
    // second.
    const osg::Quat q = ZRCommon::getRot(a.get(), b.get());
    EXPECT_NEAR((q * osg::Vec3d(0, 1, 0) - osg::Vec3d(0.6, 0.8, 0)).length(), 0, 1e-9);
    // Two equal positions have no direction between them. The identity is expected, not the NaN
    // that normalising a zero vector by division would give.
    const osg::Quat same = ZRCommon::getRot(a.get(), a.get());
    EXPECT_EQ(same, osg::Quat(0, 0, 0, 1));

    // This overload takes points and returns an angle in radians instead of a quaternion. Equal
    // points give exactly zero for the same reason.
    EXPECT_EQ(ZRCommon::getRot(osg::Vec3d(1, 1, 1), osg::Vec3d(1, 1, 1)), 0.0f);
    // Toward -X from +Y is a quarter turn about +Z.
    EXPECT_NEAR(ZRCommon::getRot(osg::Vec3d(0, 0, 0), osg::Vec3d(-5, 0, 0)), kPi / 2, 1e-6);

    const osg::Vec3d d = ZRCommon::getNormalHPRRadians(osg::Vec3d(0, 0, 1), osg::Vec3d(0, 1, 0));
    EXPECT_NEAR(d.x(), kPi / 2, 1e-6);
    EXPECT_NEAR(d.y(), -kPi / 2, 1e-6);
    EXPECT_NEAR(d.z(), 0, 1e-6);
    const osg::Vec3d deg = ZRCommon::getNormalHPRDegrees(osg::Vec3d(0, 0, 1), osg::Vec3d(0, 1, 0));
    // 1e-4 degrees is about 1.7e-6 radians, so this is roughly as tight as the radian checks
    // above.
    EXPECT_NEAR(deg.x(), 90, 1e-4);
}

TEST(ZRCommonCamera, ViewMatricesPlaceTheEye)
{
    osg::ref_ptr<osg::Camera> camera = new osg::Camera;
    ZRCommon::computeViewMatrix(camera.get(), osg::Vec3d(1, 2, 3), osg::Vec3d(0, 0, 0));
    // The view matrix is the inverse of the camera's placement, hence the negated position. The
    // comparison is exact, element by element.
    EXPECT_TRUE(camera->getViewMatrix() == osg::Matrixd::translate(-1, -2, -3));
    ZRCommon::computeViewMatrix(camera.get(), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 0, kPi / 2));
    // The camera turned a quarter about +Z looks along world -Y where it looked along +X... of its own frame.
    const osg::Vec3d seen = osg::Vec3d(0, 1, 0) * camera->getViewMatrix();
    EXPECT_NEAR((seen - osg::Vec3d(1, 0, 0)).length(), 0, 1e-12);

    const GeocentricCase& c = kGeocentric[0];
    // The position is latitude, longitude, height with the angles in radians. llaToPos takes
    // longitude first, so the two orders must not be confused. The second argument is null here,
    // and the call has to work without it.
    ZRCommon::computeViewMatrixOnEarth(camera.get(), nullptr, osg::Vec3d(rad(c.lat), rad(c.lon), c.h),
                                       osg::Vec3d(0, 0, 0));
    osg::Vec3d eye, center, up;
    // Reading the eye back out of the matrix checks the position only. The viewing direction is
    // not compared.
    camera->getViewMatrixAsLookAt(eye, center, up);
    EXPECT_NEAR((eye - osg::Vec3d(c.x, c.y, c.z)).length(), 0, 1e-3);
}
