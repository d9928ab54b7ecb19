// Attack, tailed attack and squad combat arrows.
#include "PlottingTestSupport.h"
#include "ZRMath.h"
#include "ZRShape.h"

#include <functional>

namespace {

using Builder = std::function<Points(const Points&, bool)>;

// All four builders share one signature, so tables can hold them as values. The flag selects the
// form of the result: true gives the bare outline for a polygon, false repeats the first point to
// close a line.
const Builder kAttack = ZRShape::creatAttackArrow;
const Builder kTailedAttack = ZRShape::creatTailedAttackArrow;
const Builder kSquad = ZRShape::creatSquadCombat;
const Builder kTailedSquad = ZRShape::creatTailedSquadCombat;

TEST(ZRShapeAttackArrow, KnownOutlines)
{
    const Points up{{0, 0}, {0, 500}};
    // Worked from 500^0.99 = 469.87. The tail half-width is a tenth, 46.99. The head is 0.8 times
    // the tail width, 75.18, which is less than 0.18 * 469.87 = 84.58. Its corners lie 0.3 * 75.18
    // = 22.55 out at 500 - 75.18 = 424.82, its neck points 11.28 out at 500 - 0.85 * 75.18 =
    // 436.10.
    const Points squad{{46.99, 0},       {11.28, 436.10},  {11.28, 436.10},  {22.55, 424.82}, {0, 500},
                       {-22.55, 424.82}, {-11.28, 436.10}, {-11.28, 436.10}, {-46.99, 0}};
    // The notch lies on the bone, one tail half-width in from the start.
    const ZRPoint notch(0, 46.99);
    struct Case
    {
        const char* name;
        Builder build;
        bool flag;
        Points expected;
    };
    const Case cases[] = {
        {"squad combat, polygon", kSquad, true, squad},
        {"squad combat, closed line", kSquad, false, ZRMath::concatVector(squad, {squad.front()})},
        {"tailed squad combat, polygon ends with the notch", kTailedSquad, true, ZRMath::concatVector(squad, {notch})},
        {"tailed squad combat, closed line", kTailedSquad, false, ZRMath::concatVector(squad, {notch, squad.front()})},
    };
    for (const Case& c : cases) {
        // The expected numbers are rounded to two decimals and may be off by 0.005, which sets the
        // tolerance.
        EXPECT_TRUE(nearAll(c.build(up, c.flag), c.expected, 0.006)) << c.name;
    }
}

TEST(ZRShapeAttackArrow, TailCornersFollowTheTurnOfTheThirdPoint)
{
    // The first two points are the tail corners and the rest the path to the tip. The tip is above
    // the base, so the right-hand side seen in the direction of the arrow is x = 200.
    const Points control{{0, 0}, {200, 0}, {100, 500}};
    const Points outline = ZRShape::creatAttackArrow(control, true);
    ASSERT_EQ(outline.size(), 9u);
    EXPECT_TRUE(near(outline.front(), ZRPoint(200, 0), 0)) << "the right-hand tail corner comes first";
    // Four points on each side surround the tip: tail corner, neck point twice, head corner. That
    // puts the tip at index 4 of 9.
    EXPECT_TRUE(near(outline[4], ZRPoint(100, 500), 0));
    EXPECT_TRUE(near(outline.back(), ZRPoint(0, 0), 0));
    // An empty body leaves each side as tail corner and neck point, so the
    // neck points stand twice in a row.
    EXPECT_TRUE(near(outline[1], outline[2], 0));
    EXPECT_TRUE(near(outline[6], outline[7], 0));

    // With the third point on the other side the corners swap.
    const Points down = ZRShape::creatAttackArrow({{0, 0}, {200, 0}, {100, -500}}, true);
    EXPECT_TRUE(near(down.front(), ZRPoint(0, 0), 0));
    EXPECT_TRUE(near(down.back(), ZRPoint(200, 0), 0));
}

TEST(ZRShapeAttackArrow, OutlineSizes)
{
    struct Case
    {
        const char* name;
        Builder build;
        size_t controlCount;
        // Two sides of r points plus five for the head. For the attack arrow with four points r =
        // 18, so 2 * 18 + 5 = 41. The tailed attack arrow adds two, the notch and the first corner
        // again; the tailed squad arrow adds only the notch.
        size_t polygon;
        size_t line;
    };
    // r = 16(n - 3) + 2 side points for the attack arrows, 16(n - 2) + 2 for the squad arrows.
    const Case cases[] = {
        {"attack, 3", kAttack, 3, 9, 10},
        {"attack, 4", kAttack, 4, 41, 42},
        {"attack, 5", kAttack, 5, 73, 74},
        {"tailed attack, 3", kTailedAttack, 3, 11, 12},
        {"tailed attack, 4", kTailedAttack, 4, 43, 44},
        {"squad, 2", kSquad, 2, 9, 10},
        {"squad, 3", kSquad, 3, 41, 42},
        {"squad, 4", kSquad, 4, 73, 74},
        {"tailed squad, 2", kTailedSquad, 2, 10, 11},
        {"tailed squad, 3", kTailedSquad, 3, 42, 43},
    };
    const Points path{{0, 0}, {200, 0}, {150, 400}, {300, 800}, {200, 1300}};
    for (const Case& c : cases) {
        // Takes the first controlCount points of one path. The attack builders read the first two
        // as tail corners, the squad builders as the start of the bone.
        const Points control(path.begin(), path.begin() + static_cast<long>(c.controlCount));
        const Points polygon = c.build(control, true);
        const Points line = c.build(control, false);
        EXPECT_EQ(polygon.size(), c.polygon) << c.name;
        EXPECT_EQ(line.size(), c.line) << c.name;
        EXPECT_TRUE(finitePoints(line)) << c.name;
        EXPECT_TRUE(near(line.back(), polygon.front(), 0)) << c.name << ": the line closes on its first point";
    }
}

TEST(ZRShapeAttackArrow, TailedAttackArrowEndsThroughTheNotch)
{
    // The tail's middle is (100, 0), so the bone runs straight up x = 100 and the notch position
    // can be worked out by hand.
    const Points control{{0, 0}, {200, 0}, {100, 250}, {100, 500}};
    const Points plain = ZRShape::creatAttackArrow(control, true);
    const Points tailed = ZRShape::creatTailedAttackArrow(control, false);
    // Three points follow the plain outline: the notch, the first corner that ends the polygon
    // form, and the same corner again for the closed line.
    ASSERT_EQ(tailed.size(), plain.size() + 3);
    EXPECT_TRUE(nearAll(Points(tailed.begin(), tailed.begin() + static_cast<long>(plain.size())), plain, 0));
    const double base = ZRMath::pow_99({{100, 0}, {100, 250}, {100, 500}});
    EXPECT_TRUE(near(tailed[plain.size()], ZRPoint(100, 0.1 * base), 1e-9)) << "notch on the bone";
    EXPECT_TRUE(near(tailed[plain.size() + 1], plain.front(), 0));
    EXPECT_TRUE(near(tailed[plain.size() + 2], plain.front(), 0)) << "the closed line ends with T1 twice";
}

TEST(ZRShapeAttackArrow, TwoControlPoints)
{
    const Points two{{0, 0}, {200, 0}};
    // The attack arrows need a third point to have a direction. With two they return the input
    // whatever the flag, so the line form is not closed.
    EXPECT_TRUE(nearAll(ZRShape::creatAttackArrow(two, false), two, 0));
    EXPECT_TRUE(nearAll(ZRShape::creatTailedAttackArrow(two, true), two, 0));
    // The squad arrows derive their tail from the bone, so two points are enough for a full
    // outline.
    EXPECT_EQ(ZRShape::creatSquadCombat(two, true).size(), 9u);
    EXPECT_EQ(ZRShape::creatTailedSquadCombat(two, false).size(), 11u);
}

TEST(ZRShapeAttackArrow, HeadIsCappedByTailAndLastSegment)
{
    const Points bone{{0, 0}, {0, 1000}};
    // The uncapped head height, 0.18 * 1000^0.99, about 168. With a tail 1000 wide the cap of 0.8
    // * 1000 has no effect.
    const double h = 0.18 * ZRMath::pow_99(bone);
    // A wide tail leaves the head at 0.18 of the base length.
    Points head = ZRShape::attackArrow1(bone, {-500, 0}, {500, 0});
    EXPECT_TRUE(near(head[1], ZRPoint(0.3 * h, 1000 - h), 1e-9));
    EXPECT_TRUE(near(head[0], ZRPoint(0.15 * h, 1000 - 0.85 * h), 1e-9));
    // A narrow tail caps it at 0.8 times the tail width.
    head = ZRShape::attackArrow1(bone, {-50, 0}, {50, 0});
    // The tail is 100 wide, so the height drops from about 168 to 80. The width follows: the
    // corner lies 0.3 * 80 = 24 out.
    EXPECT_TRUE(near(head[1], ZRPoint(0.3 * 80, 1000 - 80), 1e-9));
    // A short last segment shortens the head; the corners keep their width.
    const Points shortEnd{{0, 0}, {0, 990}, {0, 1000}};
    head = ZRShape::attackArrow1(shortEnd, {-500, 0}, {500, 0});
    const double h2 = 0.18 * ZRMath::pow_99(shortEnd);
    // The last segment is 10 long, so the corners go back by 10 and not by 168, yet stay 0.3 * 168
    // out. The width must be taken from the height before this cap is applied; the neck likewise
    // goes back 0.85 * 10 = 8.5.
    EXPECT_TRUE(near(head[1], ZRPoint(0.3 * h2, 990), 1e-9));
    EXPECT_TRUE(near(head[3], ZRPoint(-0.3 * h2, 990), 1e-9));
    EXPECT_TRUE(near(head[0], ZRPoint(0.15 * h2, 1000 - 8.5), 1e-9));
}

TEST(ZRShapeAttackArrow, BodyTapersAlongTheBone)
{
    const Points bone{{0, 0}, {0, 100}, {0, 200}, {0, 300}, {0, 400}};
    const Points body = ZRShape::attackArrow2(bone, {10, 400}, {-10, 400}, 0.5);
    // Only the inner points of the bone get a pair of body points: three on the right, then three
    // on the left. The tail and neck are supplied separately.
    ASSERT_EQ(body.size(), 6u);
    const double W = ZRMath::pow_99(bone) * 0.5;
    const double D = (W - 20) * 0.5;
    for (int i = 0; i < 3; ++i) {
        // The half-width falls linearly with the distance travelled, from W / 2 at the tail to the
        // neck's half-width at the end. With W = 188.4 and D = 84.2 it is 94.2 at 0, 73.1 at 100
        // and 10 at 400.
        const double w = W * 0.5 - (100.0 * (i + 1) / 400) * D;
        EXPECT_TRUE(near(body[i], ZRPoint(w, 100.0 * (i + 1)), 1e-9)) << "right " << i;
        EXPECT_TRUE(near(body[i + 3], ZRPoint(-w, 100.0 * (i + 1)), 1e-9)) << "left " << i;
    }
    EXPECT_TRUE(ZRShape::attackArrow2({{0, 0}, {0, 1}}, {1, 1}, {-1, 1}, 0.1).empty());
}

TEST(ZRShapeAttackArrow, SquadTails)
{
    const Points control{{0, 0}, {0, 500}};
    const double w = 0.1 * ZRMath::pow_99(control);
    // The tail is listed right side first, then left. In the tailed form the notch comes between
    // them.
    EXPECT_TRUE(nearAll(ZRShape::squadCombat(control), {{w, 0}, {-w, 0}}, 1e-9));
    EXPECT_TRUE(nearAll(ZRShape::tailedSquadCombat(control), {{w, 0}, {0, w}, {-w, 0}}, 1e-9));
}

TEST(ZRShapeAttackArrow, MirroredInputGivesTheMirroredOutline)
{
    // Mirroring swaps the sides: the outline runs backwards.
    const double axis = -20;
    const Points attack{{0, 0}, {200, 30}, {140, 300}, {260, 700}};
    const Points squad{{0, 0}, {80, 300}, {-40, 650}};
    for (const auto& c : {std::make_pair(kAttack, attack), std::make_pair(kSquad, squad)}) {
        const Points outline = c.first(mirrored(c.second, axis), true);
        // The polygon form is needed here: a closed line repeats its first point, so reversing it
        // would start and end on a different corner than the mirrored outline.
        EXPECT_TRUE(nearAll(outline, reversed(mirrored(c.first(c.second, true), axis)), 1e-9));
    }
    // A control line along the axis gives an outline symmetric in itself.
    const Points symmetric = ZRShape::creatAttackArrow({{-100, 0}, {100, 0}, {0, 250}, {0, 500}}, true);
    EXPECT_TRUE(nearAll(symmetric, reversed(mirrored(symmetric, 0)), 1e-9));
}

} // namespace
