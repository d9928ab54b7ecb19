// The point-in-polygon rule of the surface-area and flattening visitors on
// the boundary itself: top and right edges are inside, bottom and left edges
// outside, a horizontal edge counts by the edges that meet it, and the ring's
// direction changes nothing. Points off the boundary follow even-odd.
#include "AreaVisitor.h"
#include "FlattenVisitor.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct BoundaryCase
{
    double x, y;
    bool inside;
    const char* what;
};

// An L: the square 0..4 x 0..2 with the square 0..2 x 2..4 on top.
const std::vector<osg::Vec2d> kL = {{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}};
const BoundaryCase kLCases[] = {
    {0, 0, false, "lower left corner"},
    {4, 0, false, "lower right corner"},
    {4, 2, true, "upper right corner of the wide part"},
    {2, 2, true, "inner corner"},
    {2, 4, true, "upper right corner of the tall part"},
    {0, 4, false, "upper left corner"},
    {2, 0, false, "bottom edge"},
    {4, 1, true, "right edge"},
    {3, 2, true, "top edge of the wide part"},
    {2, 3, true, "right edge of the tall part"},
    {1, 4, true, "top edge"},
    {0, 2, false, "left edge"},
    {1, 2, true, "inside, level with the inner corner"},
    {1, 1, true, "inside"},
    {3, 1, true, "inside"},
    {3, 3, false, "in the notch"},
    {5, 1, false, "right of it"},
    {-1, 1, false, "left of it"},
};

// A right triangle whose hypotenuse faces up and right.
const std::vector<osg::Vec2d> kTriangle = {{0, 0}, {10, 0}, {0, 10}};
const BoundaryCase kTriangleCases[] = {
    {0, 0, false, "right-angle corner"},
    {10, 0, false, "lower corner"},
    {0, 10, false, "upper corner"},
    {5, 5, true, "on the hypotenuse"},
    {2, 8, true, "on the hypotenuse"},
    {5, 0, false, "bottom edge"},
    {0, 5, false, "left edge"},
    {1, 1, true, "inside"},
    {6, 6, false, "beyond the hypotenuse"},
};

template <size_t N>
void expectRule(std::vector<osg::Vec2d> ring, const BoundaryCase (&cases)[N])
{
    for (bool reversed : {false, true}) {
        if (reversed) {
            std::reverse(ring.begin(), ring.end());
        }
        osg::ref_ptr<osg::Vec2dArray> area = new osg::Vec2dArray(ring.begin(), ring.end());
        osg::ref_ptr<osg::Vec2Array> flat = new osg::Vec2Array;
        for (const osg::Vec2d& p : ring) {
            flat->push_back(osg::Vec2(p));
        }
        const FlattenVisitor flatten(nullptr, flat.get(), 0.0);
        for (const BoundaryCase& c : cases) {
            EXPECT_EQ(AreaVisitor::inside(*area, c.x, c.y), c.inside)
                << "area: " << c.what << " (" << c.x << ", " << c.y << ")" << (reversed ? ", ring reversed" : "");
            EXPECT_EQ(flatten.inBoundary(c.x, c.y), c.inside)
                << "flatten: " << c.what << " (" << c.x << ", " << c.y << ")" << (reversed ? ", ring reversed" : "");
        }
    }
}

TEST(BoundaryRule, TopAndRightEdgesAreInsideForTheAreaAndTheFlattening)
{
    expectRule(kL, kLCases);
    expectRule(kTriangle, kTriangleCases);
}

} // namespace
