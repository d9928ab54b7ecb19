/*
 * Exercises the geometry classes: creation by type, validity, bounds, point counts, cloning, and
 * the operations on rings, polygons and lines. Most tests start from the polygon built by
 * squareWithHole, whose raised corner and triangular hole make 3D effects and hole handling
 * visible in the numbers. Objects are held in osg::ref_ptr throughout, and several tests change
 * one object after it was cloned or added to see whether another one follows.
 */
#include <osgEarthSymbology/Geometry>

#include <gtest/gtest.h>

#include <cmath>

using namespace osgEarth;
using namespace osgEarth::Symbology;

namespace {
// Builds a 10 by 10 counter-clockwise outer ring with one corner lifted to z = 5, and a
// three-point hole. Neither ring repeats its first point, so the counts are 4 and 3 until close()
// is called.
osg::ref_ptr<Polygon> squareWithHole()
{
    osg::ref_ptr<Polygon> poly = new Polygon();
    poly->push_back(osg::Vec3d(0, 0, 0));
    poly->push_back(osg::Vec3d(10, 0, 0));
    poly->push_back(osg::Vec3d(10, 10, 5));
    poly->push_back(osg::Vec3d(0, 10, 0));
    osg::ref_ptr<Ring> hole = new Ring();
    hole->push_back(osg::Vec3d(4, 4, 0));
    hole->push_back(osg::Vec3d(6, 4, 0));
    hole->push_back(osg::Vec3d(6, 6, 0));
    poly->getHoles().push_back(hole);
    return poly;
}
} // namespace

TEST(Geometry, TypesAndValidity)
{
    struct Case
    {
        Geometry::Type type;
        unsigned minValid;
    };
    const Case cases[] = {{Geometry::TYPE_POINT, 1},
                          {Geometry::TYPE_POINTSET, 1},
                          {Geometry::TYPE_LINESTRING, 2},
                          {Geometry::TYPE_RING, 3},
                          {Geometry::TYPE_POLYGON, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Geometry::toString(c.type));
        osg::ref_ptr<Geometry> g = Geometry::create(c.type);
        ASSERT_TRUE(g.valid());
        EXPECT_EQ(g->getType(), c.type);
        EXPECT_EQ(g->getComponentType(), c.type);
        // The geometry must stay invalid until the last required point is in. The points (0,0),
        // (1,1), (2,4) lie on a parabola, so the ring and polygon cases do not get three points in
        // one line.
        for (unsigned i = 0; i < c.minValid; ++i) {
            EXPECT_FALSE(g->isValid());
            g->push_back(osg::Vec3d(i, i * i, 0));
        }
        EXPECT_TRUE(g->isValid());
        EXPECT_EQ(g->getTotalPointCount(), int(c.minValid));
        osg::ref_ptr<Geometry> copy = g->clone();
        EXPECT_EQ(copy->getType(), c.type);
        EXPECT_EQ(copy->size(), g->size());
        // Clearing the source shows that the clone holds its own points.
        g->clear();
        EXPECT_EQ(copy->size(), c.minValid);
    }
    // A multi geometry cannot be made from its type alone: create returns null for it.
    EXPECT_EQ(Geometry::create(Geometry::TYPE_MULTI), nullptr);
    osg::ref_ptr<Point> two = new Point();
    two->push_back(osg::Vec3d());
    two->push_back(osg::Vec3d());
    // A point has an upper limit as well: two coordinates make it invalid.
    EXPECT_FALSE(two->isValid());
}

TEST(Geometry, BoundsAndCounts)
{
    osg::ref_ptr<Polygon> poly = squareWithHole();
    const Bounds b = poly->getBounds();
    EXPECT_DOUBLE_EQ(b.xMin(), 0);
    EXPECT_DOUBLE_EQ(b.xMax(), 10);
    EXPECT_DOUBLE_EQ(b.zMax(), 5);
    EXPECT_EQ(b.center2d(), osg::Vec2d(5, 5));
    // Four outer points plus three hole points.
    EXPECT_EQ(poly->getTotalPointCount(), 7);
    EXPECT_TRUE(poly->isValid());
    EXPECT_FALSE(Geometry::create(Geometry::TYPE_LINESTRING)->getBounds().isValid());

    osg::ref_ptr<MultiGeometry> multi = new MultiGeometry();
    EXPECT_FALSE(multi->isValid());
    EXPECT_EQ(multi->getComponentType(), Geometry::TYPE_UNKNOWN);
    multi->add(poly.get());
    osg::ref_ptr<LineString> line = new LineString();
    line->push_back(osg::Vec3d(-5, 20, 0));
    line->push_back(osg::Vec3d(3, 30, 0));
    multi->add(line.get());
    // The polygon's 7 points, hole included, plus 2 from the line.
    EXPECT_EQ(multi->getTotalPointCount(), 9);
    EXPECT_EQ(multi->getNumComponents(), 2u);
    EXPECT_EQ(multi->getComponentType(), Geometry::TYPE_POLYGON);
    EXPECT_TRUE(multi->isValid());
    const Bounds mb = multi->getBounds();
    EXPECT_DOUBLE_EQ(mb.xMin(), -5);
    EXPECT_DOUBLE_EQ(mb.yMax(), 30);
    // The collection holds the same line object, not a copy, so shortening it to one point here
    // makes the whole collection invalid.
    line->pop_back();
    EXPECT_FALSE(multi->isValid());
}

TEST(Geometry, ClonesAreDeep)
{
    osg::ref_ptr<Polygon> poly = squareWithHole();
    osg::ref_ptr<Polygon> copy = static_cast<Polygon*>(poly->clone());
    ASSERT_EQ(copy->getHoles().size(), 1u);
    EXPECT_NE(copy->getHoles()[0].get(), poly->getHoles()[0].get());
    // Emptying the original hole must leave the copy's three points alone, which a copied pointer
    // would not do.
    poly->getHoles()[0]->clear();
    EXPECT_EQ(copy->getHoles()[0]->size(), 3u);

    osg::ref_ptr<MultiGeometry> multi = new MultiGeometry();
    multi->add(copy.get());
    osg::ref_ptr<MultiGeometry> multiCopy = static_cast<MultiGeometry*>(multi->clone());
    EXPECT_NE(multiCopy->getComponents()[0].get(), copy.get());
    EXPECT_EQ(multiCopy->getTotalPointCount(), 7);

    osg::ref_ptr<Geometry> asLine = poly->cloneAs(Geometry::TYPE_LINESTRING);
    EXPECT_EQ(asLine->getType(), Geometry::TYPE_LINESTRING);
    // Only the four outer points go into the line; the hole is left out and no closing point is
    // added.
    EXPECT_EQ(asLine->size(), 4u);
}

TEST(Geometry, RingsAndPolygons)
{
    osg::ref_ptr<Polygon> poly = squareWithHole();
    EXPECT_TRUE(poly->contains2D(2, 2));
    EXPECT_FALSE(poly->contains2D(5, 4.5)); // in the hole
    EXPECT_FALSE(poly->contains2D(11, 5));
    EXPECT_EQ(poly->getOrientation(), Geometry::ORIENTATION_CCW);
    // The area is that of the outer ring alone, 10 * 10; the hole's area of 2 is not subtracted.
    // The sign is positive for counter-clockwise winding.
    EXPECT_DOUBLE_EQ(poly->getSignedArea2D(), 100);
    poly->rewind(Geometry::ORIENTATION_CW);
    EXPECT_EQ(poly->getOrientation(), Geometry::ORIENTATION_CW);
    // Two edges lie flat with length 10. The two that meet the raised corner measure sqrt(10*10 +
    // 5*5) each.
    EXPECT_DOUBLE_EQ(poly->getLength(), 20 + 2 * std::sqrt(125.0)); // 3D, closing segment counted
    // Closing repeats the first point at the end of the outer ring and of its holes, 4 to 5 and 3
    // to 4; open() takes those points away again.
    poly->close();
    EXPECT_EQ(poly->size(), 5u);
    EXPECT_FALSE(poly->isOpen());
    EXPECT_EQ(poly->getHoles()[0]->size(), 4u);
    poly->open();
    EXPECT_EQ(poly->size(), 4u);
    EXPECT_EQ(poly->getHoles()[0]->size(), 3u);

    osg::ref_ptr<LineString> line = new LineString();
    line->push_back(osg::Vec3d(0, 0, 0));
    line->push_back(osg::Vec3d(0, 0, 0));
    line->push_back(osg::Vec3d(3, 4, 0));
    // The repeated start point adds a segment of length 0, then 3 and 4 give 5.
    EXPECT_DOUBLE_EQ(line->getLength(), 5);
    line->removeDuplicates();
    EXPECT_EQ(line->size(), 2u);
    EXPECT_FALSE(line->contains2D(1, 1));
}
