// Plotting symbol dispatch: type keys to outlines in degrees with altitudes,
// symbol centres, turning and scaling, and the WKT geometry of a feature.
#include "FeatureNodeStruct.h"
#include "PlottingTestSupport.h"
#include "ZRMath.h"
#include "ZRShape.h"

#include <osgEarth/Config>

#include <QString>
#include <QStringList>

#include <functional>
#include <set>

namespace {

using Vec3s = std::vector<osg::Vec3d>;
using Builder = std::function<Points(const Points&, double)>;

// One row of the dispatch table the tests expect: a type key, the ZRShape builder that must stand
// behind it and how its altitudes are set. Builders get Web Mercator points, not degrees, and a
// width that just the double line and double curve rows pass on.
struct KeyCase
{
    const char* key;
    Builder build;
    bool level; // drawn at the highest control altitude
};

// Every type key with a builder, as the symbols store them.
const std::vector<KeyCase>& builderKeys()
{
    using S = ZRShape;
    // Static, so the table is built once and the returned reference stays valid. The spellings,
    // arraw and cambat among them, are the stored ones and must stay as they are. Most line and
    // area keys share a builder and differ in its second argument: false for the line, true for
    // the area. The double line and double curve builders have no such flag, so both of their keys
    // make the same call.
    static const std::vector<KeyCase> keys = {
        {"arc_line", [](const Points& p, double) { return S::creatArc(p); }, false},
        {"curve", [](const Points& p, double) { return S::creatCurve(p); }, false},
        {"sector_search", [](const Points& p, double) { return S::creatSectorSearch(p); }, true},
        {"parallel_search", [](const Points& p, double) { return S::creatParallelSearch(p); }, false},
        {"arrow_straight_line", [](const Points& p, double) { return S::creatStraightArrow(p, true); }, false},
        {"rect_line", [](const Points& p, double) { return S::creatRectangle(p, false); }, false},
        {"circle_line", [](const Points& p, double) { return S::creatCircle(p, false, true); }, true},
        {"ellipse_line", [](const Points& p, double) { return S::creatEllipse(p, false); }, true},
        {"lune_line", [](const Points& p, double) { return S::creatLune(p, false); }, true},
        {"sector_line", [](const Points& p, double) { return S::creatSector(p, false); }, false},
        {"polygon_line", [](const Points& p, double) { return S::creatPolygon(p, false); }, false},
        {"freehand_polygon", [](const Points& p, double) { return S::creatFreehandPolygon(p, false); }, false},
        {"curve_close_line", [](const Points& p, double) { return S::creatClosedCurve(p, false); }, false},
        {"gather_place", [](const Points& p, double) { return S::creatGatheringPlace(p, false); }, false},
        {"arraw_fine_line", [](const Points& p, double) { return S::creatFineArrow(p, false); }, false},
        {"arraw_assault_direction", [](const Points& p, double) { return S::creatAssaultDirection(p, false); }, false},
        {"arraw_attack", [](const Points& p, double) { return S::creatAttackArrow(p, false); }, false},
        {"arraw_attack_tailled", [](const Points& p, double) { return S::creatTailedAttackArrow(p, false); }, false},
        {"arraw_squad_cambat", [](const Points& p, double) { return S::creatSquadCombat(p, false); }, false},
        {"arraw_tailed_squad_cambat", [](const Points& p, double) { return S::creatTailedSquadCombat(p, false); },
         false},
        {"double_arraw", [](const Points& p, double) { return S::creatDoubleArrow(p, false); }, false},
        {"three_arrow_line", [](const Points& p, double) { return S::creatThreeArrow(p, false); }, false},
        {"rect_area", [](const Points& p, double) { return S::creatRectangle(p, true); }, false},
        {"imageoverlay", [](const Points& p, double) { return S::creatRectangle(p, true); }, false},
        {"circle_area", [](const Points& p, double) { return S::creatCircle(p, true, true); }, true},
        {"ellipse_area", [](const Points& p, double) { return S::creatEllipse(p, true); }, true},
        {"lune_area", [](const Points& p, double) { return S::creatLune(p, true); }, true},
        {"sector_area", [](const Points& p, double) { return S::creatSector(p, true); }, false},
        {"polygon_area", [](const Points& p, double) { return S::creatPolygon(p, true); }, false},
        {"freehand_area", [](const Points& p, double) { return S::creatFreehandPolygon(p, true); }, false},
        {"curve_close_area", [](const Points& p, double) { return S::creatClosedCurve(p, true); }, false},
        {"gather_area", [](const Points& p, double) { return S::creatGatheringPlace(p, true); }, false},
        {"arraw_fine_area", [](const Points& p, double) { return S::creatFineArrow(p, true); }, false},
        {"arraw_assault_direction_area", [](const Points& p, double) { return S::creatAssaultDirection(p, true); },
         false},
        {"arraw_attack_area", [](const Points& p, double) { return S::creatAttackArrow(p, true); }, false},
        {"arraw_attack_tailled_area", [](const Points& p, double) { return S::creatTailedAttackArrow(p, true); },
         false},
        {"arraw_squad_cambat_area", [](const Points& p, double) { return S::creatSquadCombat(p, true); }, false},
        {"arraw_tailed_squad_cambat_area", [](const Points& p, double) { return S::creatTailedSquadCombat(p, true); },
         false},
        {"double_arraw_area", [](const Points& p, double) { return S::creatDoubleArrow(p, true); }, false},
        {"three_arrow_area", [](const Points& p, double) { return S::creatThreeArrow(p, true); }, false},
        {"double_polyline", [](const Points& p, double w) { return S::creatDoubleLine(p, w); }, true},
        {"double_poly_area", [](const Points& p, double w) { return S::creatDoubleLine(p, w); }, true},
        {"double_curve", [](const Points& p, double w) { return S::creatDoubleCurve(p, w); }, true},
        {"double_curve_area", [](const Points& p, double w) { return S::creatDoubleCurve(p, w); }, true},
        {"custom_line", [](const Points& p, double) { return S::creatCustomLine(p); }, false},
    };
    return keys;
}

std::vector<std::string> allKeys()
{
    // These two have no builder, as their points come back as given; they are added by hand so
    // that loops over the keys cover them too.
    std::vector<std::string> keys{"polyline", "freehand_line"};
    for (const KeyCase& k : builderKeys()) {
        keys.push_back(k.key);
    }
    return keys;
}

// True when no coordinate is NaN or infinite. An empty list passes as well, so a test that needs
// an outline has to check its size separately.
bool finite(const Vec3s& points)
{
    for (const osg::Vec3d& p : points) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z())) {
            return false;
        }
    }
    return true;
}

// The highest altitude depends on how many points are taken: 120 for the first two, 150 for the
// first three or all four.
const Vec3s kControl{{116.30, 39.90, 120}, {116.42, 39.93, 80}, {116.38, 40.02, 150}, {116.47, 40.05, 60}};

TEST(FeatureNodeStructDispatch, ThereAreFortySevenKeys)
{
    const std::vector<std::string> keys = allKeys();
    EXPECT_EQ(keys.size(), 47u);
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
}

// Rebuilds each outline step by step and compares it with what getTypePoints returns: altitudes
// dropped, degrees projected to Mercator, the builder run there, the result taken back to degrees
// and repeats removed. The coordinates are compared exactly, so a builder run on degrees instead
// of Mercator points would show.
TEST(FeatureNodeStructDispatch, EveryKeyRunsItsBuilderInWebMercator)
{
    for (const KeyCase& k : builderKeys()) {
        for (size_t n : {2u, 3u, 4u}) {
            Vec3s control(kControl.begin(), kControl.begin() + static_cast<long>(n));
            const double width = 50000;
            const Points outline =
                FeatureNodeStruct::removeRePointListPoint(FeatureNodeStruct::ListPointMercator2LonLat(k.build(
                    FeatureNodeStruct::ListPointLonLat2Mercator(FeatureNodeStruct::ListVec3d2ListPoint(control)),
                    width)));
            const Vec3s result = FeatureNodeStruct::getTypePoints(control, k.key, width);
            ASSERT_EQ(result.size(), outline.size()) << k.key << " " << n;
            ASSERT_TRUE(finite(result)) << k.key << " " << n;
            for (size_t i = 0; i < result.size(); ++i) {
                EXPECT_EQ(result[i].x(), outline[i].x) << k.key << " " << n << " [" << i << "]";
                EXPECT_EQ(result[i].y(), outline[i].y) << k.key << " " << n << " [" << i << "]";
                if (k.level) {
                    // Level symbols take one altitude for the whole outline, the maximum of the
                    // points in use: max(120, 80) = 120 for two, and 150 once the third is in.
                    EXPECT_EQ(result[i].z(), n == 2 ? 120.0 : 150.0) << k.key << " " << n << " [" << i << "]";
                }
            }
        }
    }
}

TEST(FeatureNodeStructDispatch, KnownResults)
{
    struct Case
    {
        const char* name;
        std::string key;
        Vec3s control;
        Vec3s expected;
        // 0 asks for exact equality and switches on the altitude check; a positive value allows
        // for the trip through Mercator and back and leaves altitudes out.
        double tol;
    };
    // The repeated first point tells the pass-through keys from the rest: polyline and
    // freehand_line must keep it, while place, a key without a builder, merges such repeats.
    const Vec3s line{{1, 2, 3}, {1, 2, 3}, {4, 5, -6}};
    // A level key gives a single point back as itself, with its altitude raised to the floor of
    // -100000 if it lies below. In the rectangle rows the first two points are the base from 10 to
    // 12 degrees, and the third gives just the height: its own longitude 11 appears nowhere in the
    // outline. The line repeats its first corner to close, the area does not.
    const Case cases[] = {
        {"polyline is returned as given", "polyline", line, line, 0},
        {"freehand line is returned as given", "freehand_line", line, line, 0},
        {"a key without a builder keeps its points", "place", {{1, 2, 3}, {4, 5, 6}}, {{1, 2, 3}, {4, 5, 6}}, 0},
        {"equal points of such a key become one", "place", {{1, 2, 3}, {1, 2, 3}}, {{1, 2, 3}}, 0},
        {"a single point keeps its altitude", "arraw_attack", {{7, 8, 9}}, {{7, 8, 9}}, 0},
        {"a single level point", "circle_area", {{7, 8, 9}}, {{7, 8, 9}}, 0},
        {"a single level point below the floor", "double_curve", {{7, 8, -250000}}, {{7, 8, -100000}}, 0},
        {"rectangle area corners in degrees",
         "rect_area",
         {{10, 0, 0}, {12, 0, 0}, {11, 1, 0}},
         {{10, 0, 0}, {12, 0, 0}, {12, 1, 0}, {10, 1, 0}},
         1e-9},
        {"rectangle line closes",
         "rect_line",
         {{10, 0, 0}, {12, 0, 0}, {11, 1, 0}},
         {{10, 0, 0}, {12, 0, 0}, {12, 1, 0}, {10, 1, 0}, {10, 0, 0}},
         1e-9},
    };
    for (const Case& c : cases) {
        Vec3s control = c.control;
        const Vec3s result = FeatureNodeStruct::getTypePoints(control, c.key, -1);
        ASSERT_EQ(result.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < result.size(); ++i) {
            EXPECT_NEAR(result[i].x(), c.expected[i].x(), c.tol) << c.name << " [" << i << "]";
            EXPECT_NEAR(result[i].y(), c.expected[i].y(), c.tol) << c.name << " [" << i << "]";
            if (c.tol == 0) {
                EXPECT_EQ(result[i].z(), c.expected[i].z()) << c.name << " [" << i << "]";
            }
        }
    }
}

TEST(FeatureNodeStructDispatch, LevelSymbolsUseTheHighestAltitude)
{
    Vec3s control{{10, 10, 10}, {10.5, 10, 25}};
    for (const osg::Vec3d& p : FeatureNodeStruct::getTypePoints(control, "circle_area", -1)) {
        EXPECT_EQ(p.z(), 25.0);
    }
    // Both altitudes lie below the floor, so the higher one, -200000, gives way to -100000.
    control = {{10, 10, -200000}, {10.5, 10, -300000}};
    for (const osg::Vec3d& p : FeatureNodeStruct::getTypePoints(control, "circle_area", -1)) {
        EXPECT_EQ(p.z(), -100000.0);
    }
}

TEST(FeatureNodeStructDispatch, AltitudesFromMatchingControlPoints)
{
    const Points outline{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}};
    struct Case
    {
        const char* name;
        Vec3s control;
        std::vector<double> expected;
    };
    // Heights between two anchors go in equal steps by index: from 100 at index 2 to 20 at index 6
    // is -20 a step, giving 80, 60 and 40. Before the first and after the last anchor the height
    // is 0, not that of the nearest anchor. A match needs equal coordinates; 1e-12 off is no
    // match.
    const Case cases[] = {
        {"interpolated by index between anchors", {{1, 1, 10}, {4, 4, 40}}, {0, 10, 20, 30, 40, 0, 0}},
        {"equal anchors", {{1, 1, 7}, {5, 5, 7}}, {0, 7, 7, 7, 7, 7, 0}},
        {"three anchors", {{0, 0, 0}, {2, 2, 100}, {6, 6, 20}}, {0, 50, 100, 80, 60, 40, 20}},
        {"no anchor", {{9, 9, 5}}, {0, 0, 0, 0, 0, 0, 0}},
        {"a near miss is no anchor", {{1 + 1e-12, 1, 5}}, {0, 0, 0, 0, 0, 0, 0}},
        {"the first matching control point counts", {{3, 3, 1}, {3, 3, 2}}, {0, 0, 0, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Vec3s result = FeatureNodeStruct::getVec3dVector("polygon_area", outline, c.control);
        ASSERT_EQ(result.size(), outline.size()) << c.name;
        for (size_t i = 0; i < result.size(); ++i) {
            EXPECT_NEAR(result[i].z(), c.expected[i], 1e-12) << c.name << " [" << i << "]";
        }
    }
    const Vec3s all = FeatureNodeStruct::getVec3dVector({{0, 0}, {1, 1}}, {{1, 1, 4}, {0, 0, 3}});
    EXPECT_EQ(all[0].z(), 3.0);
    EXPECT_EQ(all[1].z(), 4.0);
}

TEST(FeatureNodeStructDispatch, RepeatRemovalComparesWithTheInputPredecessor)
{
    ZRPoint first(1, 1);
    // lx is set apart from x to show which points are copied and which are rebuilt: 99 must
    // survive in the first point, while the 77 below must give way to 3.
    first.lx = 99;
    ZRPoint turned(3, 3);
    turned.lx = 77;
    const Points points{first, {1, 1}, {1 + 5e-17, 1}, {1 + 1e-16, 1}, turned};
    const Points kept = FeatureNodeStruct::removeRePointListPoint(points);
    ASSERT_EQ(kept.size(), 2u) << "each repeat lies within 1e-16 of the point before it";
    EXPECT_EQ(kept[0].lx, 99.0) << "the first point is copied unchanged";
    EXPECT_EQ(kept[1].lx, 3.0) << "later points are rebuilt from the trailing pair";
    // Just neighbours are compared, so a path that returns to its start keeps its last point. A
    // closed outline needs that.
    EXPECT_EQ(FeatureNodeStruct::removeRePointListPoint({{0, 0}, {1, 0}, {0, 0}}).size(), 3u);
}

TEST(FeatureNodeStructDispatch, DegenerateInputNeverGivesNonFiniteCoordinates)
{
    // Coincident and collinear control points leave some outlines undefined;
    // those symbols show their control points instead.
    const std::vector<Vec3s> inputs = {
        {{10, 20, 5}},
        {{10, 20, 5}, {10, 20, 5}},
        {{10, 20, 5}, {10, 20, 5}, {10, 20, 5}},
        {{10, 20, 5}, {10, 20, 5}, {11, 21, 5}},
        {{10, 20, 5}, {11, 20, 5}, {12, 20, 5}},
        {{10, 20, 5}, {11, 21, 5}, {10, 20, 5}},
        {{10, 20, 5}, {10, 21, 5}, {10, 22, 5}, {10, 21, 5}},
        {{10, 20, 5}, {12, 21, 5}},
    };
    std::vector<std::string> keys = allKeys();
    keys.push_back("place");
    for (const std::string& key : keys) {
        for (size_t i = 0; i < inputs.size(); ++i) {
            // A fresh copy for each key, so that the last check in the loop can tell whether the
            // call changed it.
            Vec3s control = inputs[i];
            const Vec3s result = FeatureNodeStruct::getTypePoints(control, key, -1);
            EXPECT_FALSE(result.empty()) << key << " input " << i;
            EXPECT_TRUE(finite(result)) << key << " input " << i;
            EXPECT_EQ(control, inputs[i]) << "control points are read only";
        }
    }
    Vec3s same{{10, 20, 5}, {10, 20, 5}};
    // Two coincident points leave no direction for an arrow; the control points shown instead lose
    // their repeat and end as one.
    EXPECT_EQ(FeatureNodeStruct::getTypePoints(same, "arraw_fine_area", -1), (Vec3s{{10, 20, 5}}));
    Vec3s collinear{{10, 20, 5}, {11, 20, 8}, {12, 20, 6}};
    // No circle runs through three points on a line, so the lune has no outline and the three
    // control points come back instead, the middle one at index 1.
    const Vec3s lune = FeatureNodeStruct::getTypePoints(collinear, "lune_area", -1);
    ASSERT_EQ(lune.size(), 3u);
    EXPECT_EQ(lune[1], osg::Vec3d(11, 20, 8));
}

TEST(FeatureNodeStructDispatch, APointClickedTwiceInARowIsDrawnOnce)
{
    // The double click that ends an arrow repeats its last point, whose
    // segment then has no direction: the arrow is the one its distinct
    // points make, not its control points.
    for (const char* key : {"arraw_attack", "arraw_attack_area", "arraw_attack_tailled", "arraw_attack_tailled_area",
                            "arraw_squad_cambat", "arraw_tailed_squad_cambat_area"}) {
        Vec3s distinct = kControl;
        Vec3s repeated = kControl;
        repeated.push_back(kControl.back());
        const Vec3s expected = FeatureNodeStruct::getTypePoints(distinct, key, -1);
        // More than 8 vertices cannot be the 4 control points shown as a fallback, so the
        // comparison below is between real arrows.
        ASSERT_GT(expected.size(), 2 * kControl.size()) << key;
        EXPECT_TRUE(FeatureNodeStruct::getTypePoints(repeated, key, -1) == expected) << key;
    }
}

TEST(FeatureNodeStructMercator, ProjectionAndItsInverse)
{
    // The scale is 20037508.34 for 180 degrees, half the Earth's equatorial circumference in
    // metres, so -90 gives minus half of it. Latitude 85.0511... is where y reaches the same
    // value, the top of the square Web Mercator world.
    const Points m = FeatureNodeStruct::ListPointLonLat2Mercator({{180, 0}, {-90, 0}, {0, 85.05112877980659}});
    EXPECT_NEAR(m[0].x, 20037508.34, 1e-6);
    EXPECT_NEAR(m[0].y, 0, 1e-6);
    EXPECT_NEAR(m[1].x, -20037508.34 / 2, 1e-6);
    EXPECT_NEAR(m[2].y, 20037508.34, 1e-3);
    // 89.5 lies beyond that square: the projection does not cut latitudes off there, and the way
    // back still finds them.
    const Points lonLat{{116.391, 39.907}, {-70.5, -33.4}, {0, 0}, {179.9, 89.5}};
    const Points back =
        FeatureNodeStruct::ListPointMercator2LonLat(FeatureNodeStruct::ListPointLonLat2Mercator(lonLat));
    EXPECT_TRUE(nearAll(back, lonLat, 1e-9));
}

TEST(FeatureNodeStructMercator, PolesStayFinite)
{
    // The Mercator formula runs to infinity at the poles, so latitudes of 90 and beyond must end
    // at one finite value: 95 gives the same y as 90, and -120 the same as -90.
    const Points m = FeatureNodeStruct::ListPointLonLat2Mercator({{0, 90}, {0, -90}, {0, 95}, {0, -120}});
    ASSERT_TRUE(finitePoints(m));
    EXPECT_EQ(m[1].y, -m[0].y) << "the south pole mirrors the north pole";
    EXPECT_EQ(m[2].y, m[0].y);
    EXPECT_EQ(m[3].y, m[1].y);
    const Points back = FeatureNodeStruct::ListPointMercator2LonLat(m);
    // The finite value used for a pole has to lie far enough out to come back as 90 degrees within
    // 1e-9.
    EXPECT_NEAR(back[0].y, 90, 1e-9);
    EXPECT_NEAR(back[1].y, -90, 1e-9);

    for (const char* key : {"circle_area", "arraw_fine_area", "rect_area", "double_arraw"}) {
        Vec3s control{{0, -90, 0}, {10, -80, 0}, {20, -85, 0}};
        const Vec3s south = FeatureNodeStruct::getTypePoints(control, key, -1);
        EXPECT_TRUE(finite(south)) << key;
        // The fallback would be the three control points; rect_area with its four corners just
        // passes.
        EXPECT_GT(south.size(), 3u) << key << " keeps its outline";
    }
}

TEST(FeatureNodeStructCentre, CentreByKey)
{
    struct Case
    {
        const char* name;
        std::string key;
        Vec3s control;
        osg::Vec3d expected;
    };
    // Sector and circle centres are the first control point with its altitude; the other centres
    // have altitude 0. For the rectangle, base (0, 0) to (4, 0) and height 2 give (2, 1). A
    // latitude of 1 to within 1e-12 shows that the work is done in degrees, as the middle of 0 and
    // 2 in Mercator would lie slightly above 1. Three points on a line have no circle centre, so
    // the mean is used, and an empty list gives zeros.
    const Case cases[] = {
        {"sector: first point with its altitude", "sector_area", {{3, 4, 5}, {9, 9, 9}, {1, 1, 1}}, {3, 4, 5}},
        {"circle", "circle_line", {{3, 4, 5}, {9, 9, 9}}, {3, 4, 5}},
        {"polygon: mean", "polygon_area", {{0, 0, 7}, {2, 0, 7}, {2, 2, 7}, {0, 2, 7}}, {1, 1, 0}},
        {"rectangle", "rect_area", {{0, 0, 7}, {4, 0, 7}, {1, 2, 7}}, {2, 1, 0}},
        {"image overlay", "imageoverlay", {{0, 0, 7}, {0, 4, 7}, {3, 1, 7}}, {1.5, 2, 0}},
        {"lune: circle centre", "lune_area", {{1, 0, 7}, {-1, 0, 7}, {0, 1, 7}}, {0, 0, 0}},
        {"arc of collinear points: mean", "arc_line", {{0, 0, 7}, {1, 1, 7}, {5, 5, 7}}, {2, 2, 0}},
        {"lune of two points: mean", "lune_line", {{0, 0, 7}, {2, 4, 7}}, {1, 2, 0}},
        {"no points", "polygon_area", {}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const osg::Vec3d centre = FeatureNodeStruct::getCenterGeo(c.key, c.control);
        EXPECT_NEAR(centre.x(), c.expected.x(), 1e-12) << c.name;
        EXPECT_NEAR(centre.y(), c.expected.y(), 1e-12) << c.name;
        EXPECT_NEAR(centre.z(), c.expected.z(), 1e-12) << c.name;
    }
}

TEST(FeatureNodeStructCentre, RotateAndScaleAboutTheCentre)
{
    Vec3s circle{{10, 20, 5}, {11, 20, 6}};
    // Turns in place and counter-clockwise, in plain degrees: (11, 20) lies 1 east of the centre
    // and ends 1 north of it, at (10, 21). Altitudes are left alone.
    FeatureNodeStruct::setRotatePoints(90, "circle_area", circle);
    EXPECT_EQ(circle[0], osg::Vec3d(10, 20, 5)) << "the centre stays";
    EXPECT_NEAR(circle[1].x(), 10, 1e-12);
    EXPECT_NEAR(circle[1].y(), 21, 1e-12);
    EXPECT_EQ(circle[1].z(), 6.0);

    Vec3s square{{0, 0, 1}, {2, 0, 2}, {2, 2, 3}, {0, 2, 4}};
    // Each offset from the mean (1, 1) doubles: (0, 0) becomes 1 + 2 * (0 - 1) = -1 on both axes.
    // The altitudes stay 1 to 4, which the length check below covers too.
    FeatureNodeStruct::setScalePoints(2, "polygon_area", square);
    const Vec3s expected{{-1, -1, 1}, {3, -1, 2}, {3, 3, 3}, {-1, 3, 4}};
    for (size_t i = 0; i < square.size(); ++i) {
        EXPECT_NEAR((square[i] - expected[i]).length(), 0, 1e-12) << i;
    }

    // Collinear lune points turn about their middle instead of becoming NaN.
    Vec3s lune{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    // The middle is the mean, (1, 0). The first point lies 1 west of it, and a quarter turn takes
    // it to 1 south.
    FeatureNodeStruct::setRotatePoints(90, "lune_area", lune);
    EXPECT_NEAR(lune[0].x(), 1, 1e-12);
    EXPECT_NEAR(lune[0].y(), -1, 1e-12);
    EXPECT_EQ(lune[1], osg::Vec3d(1, 0, 0));
}

// ---------------------------------------------------------------------------
// WKT configuration

osgEarth::Config feature(const std::string& type, const std::string& wkt, const std::string& key = "feature")
{
    osgEarth::Config conf(key);
    // An empty type leaves militarytype out altogether, which is how a feature without a type key
    // is made.
    if (!type.empty()) {
        conf.add("militarytype", type);
    }
    conf.add("geometry", wkt);
    return conf;
}

// The vertices of a WKT text as lists of numbers.
std::vector<QStringList> vertices(const std::string& wkt)
{
    QString text = QString::fromStdString(wkt);
    // Works on text in the form getGeomConf writes, with one space between numbers and none after
    // a comma. QString::split keeps empty parts, so an extra space would show as an extra entry.
    text.remove("POLYGON").remove("LINESTRING").remove('(').remove(')');
    std::vector<QStringList> out;
    for (const QString& part : text.split(',')) {
        out.push_back(part.split(' '));
    }
    return out;
}

TEST(FeatureNodeStructGeometry, PolygonSymbolIsRewrittenFromItsControlPoints)
{
    const osgEarth::Config conf = feature("polygon_area", "POLYGON((10 20 5,11 20 6,11 21 7))");
    const osgEarth::Config geometry = FeatureNodeStruct::getGeomConf(conf);
    EXPECT_EQ(geometry.key(), "geometry");
    const std::string text = geometry.value();
    // rfind from position 0 finds a match there or nowhere, so this tests the start of the text;
    // it also makes sure the text is long enough for the substr below.
    ASSERT_EQ(text.rfind("POLYGON((", 0), 0u) << text;
    ASSERT_EQ(text.substr(text.size() - 2), "))");
    const std::vector<QStringList> v = vertices(text);
    ASSERT_EQ(v.size(), 4u) << text;
    EXPECT_EQ(v[3], v[0]) << "the ring closes";
    const double expected[][2] = {{10, 20}, {11, 20}, {11, 21}};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(v[i].size(), 3);
        EXPECT_NEAR(v[i][0].toDouble(), expected[i][0], 1e-9) << text;
        EXPECT_NEAR(v[i][1].toDouble(), expected[i][1], 1e-9) << text;
    }
    EXPECT_EQ(conf.value("geometry"), "POLYGON((10 20 5,11 20 6,11 21 7))") << "the caller's Config stays";
}

TEST(FeatureNodeStructGeometry, TextsAndVertices)
{
    struct Case
    {
        const char* name;
        osgEarth::Config conf;
        std::string expected;
    };
    // polyline passes its points through, so its rows show just how text is read and written. A
    // vertex needs at least two numbers; the third counts as altitude when there are exactly
    // three, so 3 4 5 6 ends as 3 4 0. Numbers are written with 15 significant digits, which takes
    // 12.3456789012345678 to 12.3456789012346. If no vertex is left, the text stays as it was,
    // even with a type key.
    const Case cases[] = {
        {"no type key: unchanged", feature("", "POLYGON((1 2,3 4,5 6))"), "POLYGON((1 2,3 4,5 6))"},
        {"empty text: unchanged", feature("polygon_area", ""), ""},
        {"line string", feature("polyline", "LINESTRING(1 2 3,4 5 6)"), "LINESTRING(1 2 3,4 5 6)"},
        {"two numbers give altitude 0, four too", feature("polyline", "LINESTRING(1 2,3 4 5 6)"),
         "LINESTRING(1 2 0,3 4 0)"},
        {"no kind: just the parentheses", feature("polyline", "1 2, 3 4 7"), "(1 2 0,3 4 7)"},
        {"blanks between numbers", feature("polyline", "LINESTRING(  1   2  , 3 4 )"), "LINESTRING(1 2 0,3 4 0)"},
        {"unreadable numbers read as 0", feature("polyline", "LINESTRING(a 2 b,3 4 5)"), "LINESTRING(0 2 0,3 4 5)"},
        {"15 significant digits",
         feature("polyline", "LINESTRING(12.3456789012345678 -0.000012345678901234567 1e-20,3 4 5)"),
         "LINESTRING(12.3456789012346 -1.23456789012346e-05 1e-20,3 4 5)"},
        {"a trailing comma adds no vertex", feature("polyline", "LINESTRING(1 2 3,4 5 6,)"), "LINESTRING(1 2 3,4 5 6)"},
        {"an empty part adds no vertex", feature("polyline", "LINESTRING(1 2 3,,4 5 6)"), "LINESTRING(1 2 3,4 5 6)"},
        {"a lone number adds no vertex", feature("polyline", "LINESTRING(1 2 3,7,4 5 6)"), "LINESTRING(1 2 3,4 5 6)"},
        {"no vertex at all: unchanged", feature("polygon_area", "POLYGON((,))"), "POLYGON((,))"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FeatureNodeStruct::getGeomConf(c.conf).value(), c.expected) << c.name;
    }
}

TEST(FeatureNodeStructGeometry, ImageOverlayIsARectangle)
{
    // The Config's own key decides here, not its militarytype: a polyline would give back three
    // points, the overlay gives four corners. (11, 1) adds just the height, so the far side runs
    // at latitude 1 from 12 back to 10. Unlike with polygon_area, no closing vertex is written.
    const osgEarth::Config overlay = feature("polyline", "POLYGON((10 0,12 0,11 1))", "imageoverlay");
    const std::vector<QStringList> v = vertices(FeatureNodeStruct::getGeomConf(overlay).value());
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v[2][0].toDouble(), 12, 1e-9);
    EXPECT_NEAR(v[2][1].toDouble(), 1, 1e-9);
    EXPECT_NEAR(v[3][0].toDouble(), 10, 1e-9);
}

TEST(FeatureNodeStructGeometry, DoubleLineWidth)
{
    const std::string wkt = "LINESTRING(10 20 0,10.1 20.1 0,10.3 20.1 0)";
    Vec3s control{{10, 20, 0}, {10.1, 20.1, 0}, {10.3, 20.1, 0}};
    osgEarth::Config given = feature("double_polyline", wkt);
    // The leading number is the width, passed on as 111000 Mercator units.
    given.add("doublelinewidth", "111000 metres");
    const osgEarth::Config automatic = feature("double_polyline", wkt);
    const auto x0 = [](const osgEarth::Config& c) {
        return vertices(FeatureNodeStruct::getGeomConf(c).value())[0][0].toDouble();
    };
    // The text has 15 significant digits, so near 10 degrees rounding costs less than 1e-13 and
    // 1e-12 leaves room.
    EXPECT_NEAR(x0(given), FeatureNodeStruct::getTypePoints(control, "double_polyline", 111000)[0].x(), 1e-12);
    // A feature without doublelinewidth gives the same outline as a width of -1.
    EXPECT_NEAR(x0(automatic), FeatureNodeStruct::getTypePoints(control, "double_polyline", -1)[0].x(), 1e-12);
    // Backs up the two checks above, which would also pass if the width had no effect.
    EXPECT_NE(x0(given), x0(automatic));
}

TEST(FeatureNodeStructGeometry, PolesNeverWriteInfinities)
{
    for (const char* key : {"circle_area", "polygon_area", "arraw_attack_area", "three_arrow_area"}) {
        // The first and the last point lie on the south pole, where the plain Mercator formula
        // gives infinity.
        const std::string text =
            FeatureNodeStruct::getGeomConf(feature(key, "POLYGON((0 -90 0,10 -80 0,20 -85 0,30 -90 0))")).value();
        // Lower case first, so that INF, NaN and other spellings are found too; the word polygon
        // contains neither.
        const QString q = QString::fromStdString(text).toLower();
        EXPECT_FALSE(q.contains("inf") || q.contains("nan")) << key << ": " << text;
    }
}

} // namespace
