// The forms the editors build annotations with: set() on circles and
// ellipses, their arcs and pies, and shapes made without a map node.
#include "AnnotationFixtures.h"

#include <osgEarth/SpatialReference>
#include <osgEarthAnnotation/CircleNode>
#include <osgEarthAnnotation/EllipseNode>
#include <osgEarthAnnotation/LocalGeometryNode>
#include <osgEarthAnnotation/RectangleNode>
#include <osgEarthSymbology/LineSymbol>

#include <osg/Geometry>
#include <osg/NodeVisitor>
#include <osgUtil/UpdateVisitor>

#include <gtest/gtest.h>

#include <cmath>

using namespace osgEarth;
using namespace osgEarth::Annotation;
using namespace osgEarth::Symbology;

namespace {

// Positions in the tests are given in degrees of longitude and latitude through this reference.
const SpatialReference* wgs84()
{
    return SpatialReference::create("wgs84");
}

// The vertices drawn below a node, in the coordinates of its drawables.
struct VertexCollector : public osg::NodeVisitor
{
    // Visiting all children also reaches those that a switch would hide.
    VertexCollector() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    void apply(osg::Geode& geode) override
    {
        for (unsigned i = 0; i < geode.getNumDrawables(); ++i) {
            // Drawables that are not geometries, and vertex arrays of another type, are passed
            // over.
            const osg::Geometry* g = geode.getDrawable(i)->asGeometry();
            const osg::Vec3Array* v = g ? dynamic_cast<const osg::Vec3Array*>(g->getVertexArray()) : nullptr;
            if (v)
                points.insert(points.end(), v->begin(), v->end());
        }
    }
    std::vector<osg::Vec3> points;
};

std::vector<osg::Vec3> drawn(GeoPositionNode* node)
{
    // The walk starts at the transform inside the node and applies no matrices, so points come out
    // relative to the shape's own position: a circle of 1000 m reaches from -1000 to 1000.
    VertexCollector c;
    node->getPositionAttitudeTransform()->accept(c);
    return c.points;
}

struct Box
{
    // The limits start reversed, so the first point sets all four. Without points they stay at
    // 1e30 and -1e30, which fails the comparisons below.
    float xmin = 1e30f, xmax = -1e30f, ymin = 1e30f, ymax = -1e30f;
    bool hasCentre = false;
};
Box boxOf(const std::vector<osg::Vec3>& points)
{
    Box b;
    for (const osg::Vec3& p : points) {
        b.xmin = std::min(b.xmin, p.x());
        b.xmax = std::max(b.xmax, p.x());
        b.ymin = std::min(b.ymin, p.y());
        b.ymax = std::max(b.ymax, p.y());
        // A vertex within a thousandth of the local origin counts as the centre. Pies have one
        // there, while open arcs and whole outlines do not.
        if (p.length() < 1e-3f)
            b.hasCentre = true;
    }
    return b;
}

// Runs one update traversal by hand, without a viewer. Shapes made without a map node look for one
// above them during it.
void update(osg::Node* graph)
{
    osgUtil::UpdateVisitor uv;
    uv.setTraversalNumber(1);
    graph->accept(uv);
}

// A line symbol and no fill, so that the vertices collected are those of the outline.
Style outlined()
{
    Style s;
    s.getOrCreate<LineSymbol>()->stroke()->color() = Color::Yellow;
    return s;
}

} // namespace

TEST(AnnotationForms, CircleSetDrawsWholeCirclesArcsAndPies)
{
    const GeoPoint centre(wgs84(), 30.0, 40.0, 5.0, ALTMODE_ABSOLUTE);
    osg::ref_ptr<CircleNode> circle = new CircleNode();
    circle->set(centre, Distance(1000.0, Units::METERS), outlined(), Angle(0.0, Units::DEGREES),
                Angle(360.0, Units::DEGREES), false);
    EXPECT_DOUBLE_EQ(circle->getRadius().as(Units::METERS), 1000.0);
    EXPECT_DOUBLE_EQ(circle->getPosition().x(), 30.0);
    EXPECT_DOUBLE_EQ(circle->getPosition().z(), 5.0);
    EXPECT_TRUE(circle->getStyle().has<LineSymbol>());
    Config conf = circle->getConfig();
    EXPECT_EQ(conf.key(), "circle");
    EXPECT_TRUE(conf.hasChild("radius"));
    EXPECT_FALSE(conf.hasChild("arc_start")) << "the default arc is not written";
    EXPECT_FALSE(conf.hasChild("pie"));
    Box b = boxOf(drawn(circle.get()));
    // With a radius of 1000, being within 1 m means that a vertex lies within about 2.6 degrees of
    // the axis, as 1000 * cos(2.6) is about 999.
    EXPECT_NEAR(b.xmin, -1000.0f, 1.0f);
    EXPECT_NEAR(b.xmax, 1000.0f, 1.0f);
    EXPECT_NEAR(b.ymax, 1000.0f, 1.0f);
    EXPECT_FALSE(b.hasCentre);

    // A quarter from north to east, as a pie: the north-east quadrant and its centre.
    circle->set(centre, Distance(2.0, Units::KILOMETERS), outlined(), Angle(0.0, Units::DEGREES),
                Angle(90.0, Units::DEGREES), true);
    b = boxOf(drawn(circle.get()));
    // Angles run clockwise from north, so x is 2000 * sin(a) and y is 2000 * cos(a): 0 degrees
    // gives (0, 2000) and 90 gives (2000, 0). Nothing may lie west or south of the centre.
    EXPECT_GT(b.xmin, -1.0f);
    EXPECT_GT(b.ymin, -1.0f);
    EXPECT_NEAR(b.xmax, 2000.0f, 1.0f);
    EXPECT_NEAR(b.ymax, 2000.0f, 1.0f);
    EXPECT_TRUE(b.hasCentre);
    conf = circle->getConfig();
    EXPECT_TRUE(conf.value("pie", false));
    EXPECT_EQ(conf.child("arc_end").value("value"), "90");

    // The element reads back as the same arc.
    osg::ref_ptr<CircleNode> again = new CircleNode(nullptr, conf);
    EXPECT_DOUBLE_EQ(again->getArcEnd().as(Units::DEGREES), 90.0);
    EXPECT_TRUE(again->getPie());
    EXPECT_DOUBLE_EQ(again->getRadius().as(Units::METERS), 2000.0);

    // An arc without pie is an open line: no centre.
    circle->set(centre, Distance(2.0, Units::KILOMETERS), outlined(), Angle(90.0, Units::DEGREES),
                Angle(180.0, Units::DEGREES), false);
    // From 90 to 180 degrees y falls from 0 to -2000, so no vertex should lie north of the centre.
    b = boxOf(drawn(circle.get()));
    EXPECT_FALSE(b.hasCentre);
    EXPECT_LT(b.ymax, 1.0f) << "east to south";
    // The fallback is true, so false can only come from an entry that was written. The first
    // circle above, which never had a pie, wrote none.
    EXPECT_FALSE(circle->getConfig().value("pie", true)) << "a pie switched off is written as such";
}

TEST(AnnotationForms, EllipseArcsAndPies)
{
    const GeoPoint centre(wgs84(), 31.0, 41.0, 0.0, ALTMODE_ABSOLUTE);
    // Angles in degrees, then the expected box in metres around the centre. For the third case the
    // arc runs from (2000, 0) at 90 degrees to (0, -1000) at 180; the pie adds (0, 0), which
    // leaves the box as it is.
    struct Case
    {
        double rotation, start, end;
        bool pie;
        float xmin, xmax, ymin, ymax;
        bool centre;
    } cases[] = {
        // The whole ellipse, major radius east-west.
        {0, 0, 360, false, -2000, 2000, -1000, 1000, false},
        // Turned by 90 degrees clockwise: major radius north-south.
        {90, 0, 360, false, -1000, 1000, -2000, 2000, false},
        // East to south, as a pie.
        {0, 90, 180, true, 0, 2000, -1000, 0, true},
        // North-west quarter, open (from 270 to 360 degrees).
        {0, 270, 360, false, -2000, 0, 0, 1000, false},
    };
    osg::ref_ptr<EllipseNode> node = new EllipseNode();
    for (const Case& c : cases) {
        // One node takes all the cases in turn, so vertices left from an earlier set() would widen
        // the next box. The radii come in different units on purpose of the check: 2000 m and 1
        // km.
        node->set(centre, Distance(2000.0, Units::METERS), Distance(1.0, Units::KILOMETERS),
                  Angle(c.rotation, Units::DEGREES), outlined(), Angle(c.start, Units::DEGREES),
                  Angle(c.end, Units::DEGREES), c.pie);
        const Box b = boxOf(drawn(node.get()));
        EXPECT_NEAR(b.xmin, c.xmin, 2.0f) << c.rotation << " " << c.start << ".." << c.end;
        EXPECT_NEAR(b.xmax, c.xmax, 2.0f) << c.rotation << " " << c.start << ".." << c.end;
        EXPECT_NEAR(b.ymin, c.ymin, 2.0f) << c.rotation << " " << c.start << ".." << c.end;
        EXPECT_NEAR(b.ymax, c.ymax, 2.0f) << c.rotation << " " << c.start << ".." << c.end;
        EXPECT_EQ(b.hasCentre, c.centre) << c.start << ".." << c.end;
        EXPECT_EQ(node->getPie(), c.pie);
    }
    // The node still holds the last case, the open arc from 270 to 360 degrees.
    const Config conf = node->getConfig();
    EXPECT_EQ(conf.key(), "ellipse");
    osg::ref_ptr<EllipseNode> again = new EllipseNode(nullptr, conf);
    EXPECT_DOUBLE_EQ(again->getArcStart().as(Units::DEGREES), 270.0);
    EXPECT_DOUBLE_EQ(again->getArcEnd().as(Units::DEGREES), 360.0);
    EXPECT_DOUBLE_EQ(again->getRadiusMajor().as(Units::METERS), 2000.0);
    EXPECT_DOUBLE_EQ(again->getRadiusMinor().as(Units::METERS), 1000.0);

    // The constructor takes the arc too.
    osg::ref_ptr<EllipseNode> pie = new EllipseNode(
        nullptr, centre, Distance(500.0, Units::METERS), Distance(300.0, Units::METERS), Angle(0.0, Units::DEGREES),
        outlined(), Angle(0.0, Units::DEGREES), Angle(180.0, Units::DEGREES), true);
    EXPECT_TRUE(boxOf(drawn(pie.get())).hasCentre);
    // From 0 to 180 degrees the arc covers the eastern half, so the westernmost points lie on the
    // axis, at x = 0.
    EXPECT_NEAR(boxOf(drawn(pie.get())).xmin, 0.0f, 1.0f);
}

TEST(AnnotationForms, ShapesWithoutAMapNodeTakeTheMapNodeAboveThem)
{
    for (bool geocentric : {true, false}) {
        SCOPED_TRACE(geocentric ? "globe" : "flat map");
        osg::ref_ptr<MapNode> mapNode = annotation_test::makeMapNode(geocentric);
        osg::ref_ptr<osg::Group> group = new osg::Group();
        // The group stands between the map node and the shapes, so looking at the direct parent is
        // not enough to find it.
        mapNode->addChild(group.get());

        const GeoPoint point(wgs84(), 10.0, 20.0, 0.0, ALTMODE_ABSOLUTE);
        osg::ref_ptr<RectangleNode> rect =
            new RectangleNode(point, Distance(400.0, Units::METERS), Distance(200.0, Units::METERS), outlined());
        osg::ref_ptr<Polygon> square = new Polygon();
        for (const osg::Vec3d& v : {osg::Vec3d(-5, -5, 0), osg::Vec3d(5, -5, 0), osg::Vec3d(5, 5, 0)})
            square->push_back(v);
        osg::ref_ptr<LocalGeometryNode> local = new LocalGeometryNode(square.get(), outlined());
        EXPECT_EQ(rect->getMapNode(), nullptr);
        EXPECT_EQ(local->getMapNode(), nullptr);
        EXPECT_DOUBLE_EQ(rect->getPosition().x(), 10.0) << "kept as given until placed";
        // The width of 400 is split evenly about the centre, giving 200 on each side. The shape
        // has its vertices before it is in any graph.
        EXPECT_DOUBLE_EQ(boxOf(drawn(rect.get())).xmax, 200.0f);
        EXPECT_EQ(drawn(local.get()).size() >= 3u, true);
        EXPECT_EQ(local->getConfig().key(), "local_geometry");

        group->addChild(rect.get());
        group->addChild(local.get());
        // Moved to the point before it is first updated, as the editors do.
        local->setPosition(point);
        // The waiting shapes ask for an update traversal, and the count is passed up to the map
        // node. Without it the update visitor could skip this branch and the shapes would never be
        // placed.
        EXPECT_GT(mapNode->getNumChildrenRequiringUpdateTraversal(), 0u);
        update(mapNode.get());
        EXPECT_EQ(rect->getMapNode(), mapNode.get());
        EXPECT_EQ(local->getMapNode(), mapNode.get());

        // In the map's reference, placed where the map puts the point.
        for (GeoPositionNode* node :
             {static_cast<GeoPositionNode*>(rect.get()), static_cast<GeoPositionNode*>(local.get())}) {
            // The point was given in degrees, so this shows that the position itself was converted
            // on attaching, not just the matrix.
            EXPECT_TRUE(node->getPosition().getSRS()->isEquivalentTo(mapNode->getMapSRS()));
            osg::Vec3d world;
            // The expected place is worked out from the original point, independently of the
            // nodes. It is asserted because world means nothing if the conversion fails.
            ASSERT_TRUE(point.transform(mapNode->getMapSRS()).toWorld(world));
            EXPECT_LT((node->getGeoTransform()->getMatrix().getTrans() - world).length(), 1e-3);
        }
        // Settled: it no longer asks for update traversals of its own.
        EXPECT_EQ(rect->getNumChildrenRequiringUpdateTraversal(), 0u);
        // A position in degrees given now goes into the map's reference at once.
        rect->setPosition(GeoPoint(wgs84(), 11.0, 21.0, 0.0, ALTMODE_ABSOLUTE));
        // No update runs in between, so the conversion has to happen within setPosition() once the
        // map node is known.
        EXPECT_TRUE(rect->getPosition().getSRS()->isEquivalentTo(mapNode->getMapSRS()));
    }

    // Outside any map node it stays on its own, in its own reference.
    osg::ref_ptr<osg::Group> plain = new osg::Group();
    osg::ref_ptr<RectangleNode> alone = new RectangleNode(GeoPoint(wgs84(), 1.0, 2.0, 0.0, ALTMODE_ABSOLUTE),
                                                          Distance(10.0, Units::METERS), Distance(10.0, Units::METERS));
    plain->addChild(alone.get());
    // The traversal finds no map node on the way up, so the longitude stays at 1.0 as given.
    update(plain.get());
    EXPECT_EQ(alone->getMapNode(), nullptr);
    EXPECT_DOUBLE_EQ(alone->getPosition().x(), 1.0);
}
