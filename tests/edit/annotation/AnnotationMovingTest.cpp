// Dragging and copying annotation elements in both views.
#include "ShapeFixture.h"

#include <cmath>

using osgEarth::Config;

// Tests open a small document, run it through drag(), which makes the panel's start, move and end
// calls in that order with one view flag, and compare the stored document with known names and
// coordinates. An element is picked by its child index in the view's group. A finished move takes
// the old element out and appends the changed one, so indexes shift; a copy only appends. That is
// why results are read with last() or by block name.
class AnnotationMoving : public ShapeFixture
{
protected:
    osg::Node* node(int i, bool is3d = true) const
    {
        return (is3d ? panel()->annotationGroup3d() : panel()->annotationGroup2d())->getChild(unsigned(i));
    }
    // One whole drag: start on element i, the steps, the end.
    void drag(int i, bool copy, bool is3d, std::initializer_list<osg::Vec3d> steps)
    {
        // Both flags are plain bools, and their order differs: start takes copy then is3d, end
        // takes is3d then copy. A swap would still compile.
        panel()->startMoveAnnotationNode(node(i, is3d), copy, is3d);
        for (const osg::Vec3d& step : steps) {
            panel()->moveAnnotationNode(step, is3d);
        }
        // Set to true first, so the check below proves that the end call cleared it.
        bool dragging = true;
        panel()->endMoveAnnotationNode(dragging, is3d, copy);
        EXPECT_FALSE(dragging);
    }
    static Config billboard(const std::string& width)
    {
        Config b("billboard");
        b.add("enabled", "true");
        b.add("width", width);
        return b;
    }
};

TEST_F(AnnotationMoving, APlaceMovesOnTheGlobeAndTakesTheCursorHeight)
{
    openScene(document({place("a", 110, 30), place("b", 100, 20)}));
    // Steps are offsets from the previous position, so they add up: 110 + 0.5 + 0.5 = 111 and 30 +
    // 0.25 + 0.25 = 30.5. Heights are not summed; the last one, 70, replaces the old value.
    drag(0, false, true, {{0.5, 0.25, 40.0}, {0.5, 0.25, 70.0}});
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(blockNames(doc3d()), (QStringList{"place:b", "place:a"}));
    const osg::Vec3d p = AnnotationProperty::pointText(last());
    EXPECT_NEAR(p.x(), 111.0, 1e-9);
    EXPECT_NEAR(p.y(), 30.5, 1e-9);
    EXPECT_NEAR(p.z(), 70.0, 1e-9);
    EXPECT_EQ(treeNames(), (QStringList{"b", "a"}));
    EXPECT_EQ(panel()->getLayIndex(), -2);
    EXPECT_EQ(panel()->moverCount(), 0);
}

TEST_F(AnnotationMoving, HeightsFollowTheCursorUnlessTheStyleIsAbsoluteInTheScene)
{
    Config absolute = feature("abs", "LINESTRING(110 30 5,111 30 6)");
    absolute.add(Config("style", "stroke:#ff0000;altitude-clamping:absolute;altitude-technique:scene;"));
    Config clamped = feature("clamped", "LINESTRING(110 30 5,111 30 6)");
    clamped.add(Config("style", "stroke:#ff0000;altitude-clamping:terrain;"));
    openScene(document({absolute, clamped}));
    drag(0, false, true, {{1.0, 0.0, 99.0}});
    drag(0, false, true, {{1.0, 0.0, 99.0}}); // "clamped" stands first now
    // Two moves restore the order: the first puts abs last, the second puts clamped after it.
    // front() and back() below rely on this, hence the assert.
    ASSERT_EQ(blockNames(doc3d()), (QStringList{"feature:abs", "feature:clamped"}));
    const osgEarth::ConfigSet elements = AnnotationProperty::annotationElements(doc3d());
    const std::vector<osg::Vec3d> kept = vertices(elements.front());
    const std::vector<osg::Vec3d> lifted = vertices(elements.back());
    ASSERT_EQ(kept.size(), 2u);
    ASSERT_EQ(lifted.size(), 2u);
    EXPECT_NEAR(kept[0].x(), 111.0, 1e-9);
    EXPECT_DOUBLE_EQ(kept[0].z(), 5.0);
    EXPECT_DOUBLE_EQ(kept[1].z(), 6.0);
    EXPECT_NEAR(lifted[1].x(), 112.0, 1e-9);
    EXPECT_DOUBLE_EQ(lifted[0].z(), 99.0);
    EXPECT_DOUBLE_EQ(lifted[1].z(), 99.0);
    // A feature without a plotting type comes back as a polyline.
    EXPECT_EQ(elements.back().value("militarytype"), "polyline");
}

TEST_F(AnnotationMoving, ADragOnTheFlatMapStoresGlobeCoordinates)
{
    openScene(document({place("a", 110, 30)}));
    // Length of one degree along the equator of a sphere with this radius, about 111319.5 m. Steps
    // on the flat map are in metres, so this x step turns 110 into 111 while y stays at 30.
    const double metresPerDegree = 6378137.0 * M_PI / 180.0;
    drag(0, false, false, {{metresPerDegree, 0.0, 3.0}});
    ASSERT_EQ(count(), 1);
    const osg::Vec3d p = AnnotationProperty::pointText(last());
    EXPECT_NEAR(p.x(), 111.0, 1e-6);
    EXPECT_NEAR(p.y(), 30.0, 1e-6);
}

TEST_F(AnnotationMoving, AWorkgroupMovesTogetherEachWithItsOwnBillboard)
{
    Config a = place("a", 110, 30, {{"workgroup", "g_c"}});
    a.add(billboard("11"));
    Config b = place("b", 112, 30, {{"workgroup", "g_c"}});
    b.add(billboard("22"));
    openScene(document({a, place("x", 100, 20), b}));
    drag(2, false, true, {{1.0, 1.0, 0.0}});
    // Ended from the last mover to the first: b, then a, are appended and the
    // old elements go from the highest index down.
    EXPECT_EQ(blockNames(doc3d()), (QStringList{"place:x", "place:b", "place:a"}));
    const osgEarth::ConfigSet elements = AnnotationProperty::annotationElements(doc3d());
    EXPECT_EQ(std::next(elements.begin())->child("billboard").value("width"), "22");
    EXPECT_EQ(elements.back().child("billboard").value("width"), "11");
    EXPECT_EQ(elements.back().value("workgroup"), "g_c");
    EXPECT_NEAR(AnnotationProperty::pointText(elements.back()).x(), 111.0, 1e-9);
}

TEST_F(AnnotationMoving, ACopyStaysBesideItsOriginalInANewWorkgroup)
{
    // Copying c puts a "c" before g1: cg1 belongs to b, ccg1 to a, so cccg1 is the first free
    // name. As a stands before b, a single pass over the list would already be past ccg1 when that
    // name comes up.
    openScene(document({place("a", 110, 30, {{"workgroup", "ccg1"}}), place("b", 111, 30, {{"workgroup", "cg1"}}),
                        place("c", 112, 30, {{"workgroup", "g1"}}), place("d", 113, 30)}));
    drag(2, true, true, {{0.0, 1.0, 0.0}});
    ASSERT_EQ(count(), 5);
    // "cg1" and then "ccg1" are taken, in whatever order they are listed.
    EXPECT_EQ(last().value("workgroup"), "cccg1");
    EXPECT_EQ(blockNames(doc3d()).mid(0, 4), (QStringList{"place:a", "place:b", "place:c", "place:d"}));
    EXPECT_NE(node(2)->getNodeMask(), 0u);
    // A copy of an element without a workgroup has none.
    drag(3, true, true, {{0.0, 1.0, 0.0}});
    // Tests for the key itself, because value() would give the same empty text for a workgroup
    // stored empty.
    EXPECT_FALSE(last().hasChild("workgroup"));
}

TEST_F(AnnotationMoving, ADragWithoutAStepLeavesEverythingAsItWas)
{
    openScene(document({place("a", 110, 30), feature("bad", "POINT(1 2)")}));
    // An equal count afterwards shows that the drag left no extra node under the map node.
    const unsigned children = m_app._mapNode->getNumChildren();
    drag(0, false, true, {});
    EXPECT_EQ(m_app._mapNode->getNumChildren(), children);
    EXPECT_NE(node(0)->getNodeMask(), 0u);
    EXPECT_EQ(blockNames(doc3d()), (QStringList{"place:a", "feature:bad"}));
    // A feature that is neither line nor polygon moves nothing and shows again.
    drag(1, false, true, {{1.0, 0.0, 0.0}});
    EXPECT_EQ(blockNames(doc3d()), (QStringList{"place:a", "feature:bad"}));
    EXPECT_NE(node(1)->getNodeMask(), 0u);
    // A start on nothing starts nothing.
    panel()->startMoveAnnotationNode(nullptr, false, true);
    EXPECT_EQ(panel()->moverCount(), 0);
}
