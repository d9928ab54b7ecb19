// Visibility from the scene tree's check boxes, and the arguments the
// information billboards are made with.
#include "AnnotationFixture.h"
#include "BillboardCallback.h"
#include "qtvariantproperty.h"

#include <osgEarth/MapNode>
#include <osgEarthAnnotation/AnnotationNode>

#include <QElapsedTimer>
#include <iostream>

using osgEarth::Config;

namespace {

// Checks that three things agree after a box is toggled: the "visible" values in the document,
// read by visibleValues(), the nodes of the 3D and 2D groups, read by shown(), and the panel's
// hidden list. The boxes are worked through setVisibleLayer() with a leaf, a workgroup or the
// category item. The billboard tests put in a factory that records its arguments and still builds
// a real callback, so they can check both the arguments and where the callback ends up on the
// nodes.
QStringList visibleValues(const Config& doc)
{
    QStringList out;
    for (const Config& c : doc.child("annotations").children()) {
        // An element without the key gives an empty string, so "" in an expected list means that
        // nothing is stored.
        out << QString::fromStdString(c.value("visible"));
    }
    return out;
}

QStringList repeated(int n, const QString& text)
{
    QStringList out;
    for (int i = 0; i < n; ++i) {
        out << text;
    }
    return out;
}

bool shown(osg::Node* node)
{
    // Stays true when the node has no such user value, because getUserValue() then leaves the
    // variable alone. The node counts as shown only if its mask is also non-zero.
    bool visible = true;
    node->getUserValue("visible", visible);
    return node->getNodeMask() != 0 && visible;
}

TEST_F(AnnotationFixture, HiddenValuesAreReadExactly)
{
    open(document({place("a"), place("b", 1, 1, {{"visible", "False"}}), place("c", 1, 1, {{"visible", "false"}}),
                   place("d", 1, 1, {{"visible", "false "}})}));
    EXPECT_EQ(panel()->getAnnotationNumber(), 4);
    // Only the exact text "false" hides. "False" at index 1 and "false " with its trailing space
    // at index 3 both count as shown.
    EXPECT_EQ(panel()->hiddenList(), QList<int>{2});
    EXPECT_FALSE(shown(panel()->annotationGroup3d()->getChild(2)));
    EXPECT_TRUE(shown(panel()->annotationGroup3d()->getChild(1)));
}

TEST_F(AnnotationFixture, AHiddenStoredElementIsShownAgainByItsBox)
{
    open(document({place("a"), place("b", 1, 1, {{"visible", "false"}})}));
    for (osg::Group* g : {panel()->annotationGroup3d(), panel()->annotationGroup2d()}) {
        EXPECT_FALSE(shown(g->getChild(1)));
    }
    panel()->setVisibleLayer(leaf(1), true);
    for (osg::Group* g : {panel()->annotationGroup3d(), panel()->annotationGroup2d()}) {
        EXPECT_TRUE(shown(g->getChild(1)));
    }
    EXPECT_EQ(visibleValues(doc3d()), (QStringList{"true", "true"}));
    // Checking twice changes nothing; unchecking hides in both views.
    panel()->setVisibleLayer(leaf(1), true);
    EXPECT_TRUE(shown(panel()->annotationGroup3d()->getChild(1)));
    panel()->setVisibleLayer(leaf(1), false);
    panel()->setVisibleLayer(leaf(1), false);
    for (osg::Group* g : {panel()->annotationGroup3d(), panel()->annotationGroup2d()}) {
        EXPECT_FALSE(shown(g->getChild(1)));
        EXPECT_TRUE(shown(g->getChild(0)));
    }
    EXPECT_EQ(visibleValues(m_app._map->getDocumentConfig()), (QStringList{"true", "false"}));
}

TEST_F(AnnotationFixture, TheCategoryAndWorkgroupBoxesSetEveryElement)
{
    open(document({place("a"), place("b", 1, 1, {{"workgroup", "g"}}), element("note", "x"),
                   place("c", 1, 1, {{"workgroup", "g"}})}));
    panel()->setVisibleLayer(m_dock->getTypeItem(SceneAnnotation), false);
    // The note, third in the document, gets no value from any of the boxes here, so its entry
    // stays empty in all three lists.
    EXPECT_EQ(visibleValues(doc3d()), (QStringList{"false", "false", "", "false"}));
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_FALSE(shown(panel()->annotationGroup3d()->getChild(i)));
        EXPECT_FALSE(shown(panel()->annotationGroup2d()->getChild(i)));
    }
    // The parent of leaf 1 is the workgroup item g, so b and c turn on while a, outside the group,
    // stays off.
    panel()->setVisibleLayer(leaf(1)->parent(), true);
    EXPECT_EQ(visibleValues(doc3d()), (QStringList{"false", "true", "", "true"}));
    panel()->setVisibleLayer(m_dock->getTypeItem(SceneAnnotation), true);
    EXPECT_EQ(visibleValues(doc3d()), (QStringList{"true", "true", "", "true"}));
}

TEST_F(AnnotationFixture, TheCategoryBoxSetsAThousandElementsInLinearTime)
{
    // Toggling the category goes over the document once, not once per
    // element: 1,000 rows take about as long per row as 250 do.
    auto toggle = [&](int rows) {
        std::vector<Config> places;
        for (int i = 0; i < rows; ++i) {
            // Every third row starts hidden, so switching off meets rows in both states. The
            // remainders keep the coordinates within 0 to 89 and 0 to 44 degrees.
            places.push_back(place("p" + std::to_string(i), i % 90, i % 45, {{"visible", i % 3 ? "true" : "false"}}));
        }
        open(document(places));
        QElapsedTimer clock;
        // Started after open(), so loading does not count. The checks between off and on fall
        // inside the measured time; those after the second toggle do not.
        clock.start();
        panel()->setVisibleLayer(m_dock->getTypeItem(SceneAnnotation), false);
        EXPECT_EQ(visibleValues(doc3d()), repeated(rows, "false"));
        for (osg::Group* g : {panel()->annotationGroup3d(), panel()->annotationGroup2d()}) {
            for (unsigned i = 0; i < g->getNumChildren(); ++i) {
                EXPECT_FALSE(shown(g->getChild(i))) << i;
            }
        }
        panel()->setVisibleLayer(m_dock->getTypeItem(SceneAnnotation), true);
        const qint64 took = clock.elapsed();
        EXPECT_EQ(visibleValues(doc3d()), repeated(rows, "true"));
        EXPECT_TRUE(panel()->hiddenList().isEmpty());
        for (osg::Group* g : {panel()->annotationGroup3d(), panel()->annotationGroup2d()}) {
            for (unsigned i = 0; i < g->getNumChildren(); ++i) {
                EXPECT_TRUE(shown(g->getChild(i))) << i;
            }
        }
        return took;
    };
    const qint64 small = toggle(250);
    const qint64 large = toggle(1000);
    std::cout << "category off and on: 250 rows " << small << " ms, 1000 rows " << large << " ms\n";
    // Four times the rows should take about 4 times as long, and quadratic work about 16 times, so
    // 8 separates the two. The 25 ms floor absorbs timer noise: if the small run takes 3 ms, the
    // limit is 200 ms, not 24.
    EXPECT_LT(large, 8 * std::max<qint64>(small, 25));
}

TEST_F(AnnotationFixture, DeletingRenumbersTheHiddenList)
{
    open(document({place("a"), place("b"), place("c", 1, 1, {{"visible", "false"}})}));
    // deleteNode() works on the element that layIndex names. Removing b at 1 moves c from 2 to 1,
    // and its hidden entry must move with it.
    panel()->layIndex = 1;
    panel()->deleteNode();
    EXPECT_EQ(panel()->hiddenList(), QList<int>{1});
    EXPECT_FALSE(shown(panel()->annotationGroup3d()->getChild(1)));
}

// The arguments of the billboards the panel makes, through the factory seam.
struct Made
{
    // Filled by position from the braces in SetUp(), so the field order must match the factory's
    // arguments.
    QStringList keys;
    QMap<QString, osg::Vec4f> colours;
    osg::Vec3d anchor;
    bool follow;
    osg::Vec2f offset;
    int width, height;
    std::string url;
};

class AnnotationBillboard : public AnnotationFixture
{
protected:
    void SetUp() override
    {
        AnnotationFixture::SetUp();
        // Must be in place before a test calls open(), since opening a document already makes the
        // billboards of its elements.
        AnnotationProperty::setBillboardFactory([this](QStringList k, QMap<QString, osg::Vec4f> c, osg::Vec3d a, bool f,
                                                       osg::Vec2f o, int w, int h, std::string u) {
            made.push_back({k, c, a, f, o, w, h, u});
            return new quorvia::BillboardCallback(k, c, a, f, o, w, h, u);
        });
    }
    void TearDown() override
    {
        // The factory holds this fixture's pointer, so it is taken out before the fixture goes
        // away.
        AnnotationProperty::setBillboardFactory(nullptr);
        AnnotationFixture::TearDown();
    }
    static Config billboard(std::initializer_list<std::pair<std::string, std::string>> values)
    {
        Config bb("billboard");
        for (const auto& v : values) {
            bb.add(v.first, v.second);
        }
        return bb;
    }
    std::vector<Made> made;
};

TEST_F(AnnotationBillboard, ArgumentsFollowTheBillboardChild)
{
    struct Case
    {
        const char* name;
        Config bb;
        QStringList keys;
        osg::Vec2f offset;
        int width, height;
        bool follow;
    };
    // Without settings the key is the element's name, the offset 50 by 150 and the size 200 by 30.
    // A url alone raises the size to 400 by 300. Three offset numbers are not accepted and give
    // the default offset, and "a,,b" keeps its empty middle key.
    const std::vector<Case> cases{
        {"defaults", billboard({{"enabled", "true"}}), {"p"}, {50, 150}, 200, 30, true},
        {"two offsets", billboard({{"enabled", "true"}, {"offset_pixel", "10 20"}}), {"p"}, {10, 20}, 200, 30, true},
        {"three offsets", billboard({{"enabled", "true"}, {"offset_pixel", "1 2 3"}}), {"p"}, {50, 150}, 200, 30, true},
        {"url", billboard({{"enabled", "true"}, {"url", "a.html"}}), {"p"}, {50, 150}, 400, 300, true},
        {"sized",
         billboard({{"enabled", "true"}, {"width", "100"}, {"height", "20"}, {"follow", "false"}}),
         {"p"},
         {50, 150},
         100,
         20,
         false},
        {"keys", billboard({{"enabled", "true"}, {"properties", "a,,b"}}), {"a", "", "b"}, {50, 150}, 200, 30, true},
    };
    open(document({place("p", 110, 30)}));
    for (const Case& c : cases) {
        // Emptied for each case, so that made[0] is the billboard of this case.
        made.clear();
        Config element = place("p", 110, 30);
        element.add(c.bb);
        osg::ref_ptr<quorvia::BillboardCallback> callback =
            panel()->getBillboardCallback(0, element, panel()->annotationGroup3d()->getChild(0));
        ASSERT_TRUE(callback.valid()) << c.name;
        ASSERT_EQ(made.size(), 1u) << c.name;
        EXPECT_EQ(made[0].keys, c.keys) << c.name;
        EXPECT_EQ(made[0].offset, c.offset) << c.name;
        EXPECT_EQ(made[0].width, c.width) << c.name;
        EXPECT_EQ(made[0].height, c.height) << c.name;
        EXPECT_EQ(made[0].follow, c.follow) << c.name;
        EXPECT_NEAR(made[0].anchor.x(), 110.0, 1e-6) << c.name;
    }
    // Not enabled, or enabled other than exactly "true": none.
    for (const char* enabled : {"false", "True"}) {
        Config element = place("p");
        element.add(billboard({{"enabled", enabled}}));
        EXPECT_EQ(panel()->getBillboardCallback(0, element, nullptr), nullptr) << enabled;
    }
}

TEST_F(AnnotationBillboard, ColoursAreReadAsRgbaAndSitOnTheNodesFirstChild)
{
    Config element = place("p");
    // The digits tell RGBA from ARGB: read as RGBA, green is ff and alpha 7f, or 127 / 255, about
    // 0.5. Read as ARGB, green and alpha would both be 0. The empty line colour must be left out
    // of the map.
    element.add(billboard({{"enabled", "true"}, {"background_color", "#00ff007f"}, {"line_color", ""}}));
    open(document({place("q"), element}));
    ASSERT_EQ(made.size(), 1u);
    ASSERT_TRUE(made[0].colours.contains("background_color"));
    EXPECT_FALSE(made[0].colours.contains("line_color"));
    EXPECT_NEAR(made[0].colours["background_color"].g(), 1.0f, 1e-3);
    EXPECT_NEAR(made[0].colours["background_color"].a(), 127 / 255.0f, 1e-2);
    EXPECT_EQ(panel()->getBillboardCallback(0), nullptr);
    quorvia::BillboardCallback* callback = panel()->getBillboardCallback(1);
    ASSERT_NE(callback, nullptr);
    EXPECT_EQ(panel()->annotationGroup3d()->getChild(1)->asGroup()->getChild(0)->getUpdateCallback(), callback);
    // The 2D view has no billboards.
    osg::Group* node2d = panel()->annotationGroup2d()->getChild(1)->asGroup();
    // The cast gives null both for no callback and for one of another type, so other update
    // callbacks are allowed here.
    EXPECT_EQ(dynamic_cast<quorvia::BillboardCallback*>(node2d->getChild(0)->getUpdateCallback()), nullptr);
}

TEST_F(AnnotationBillboard, EnablingTheBillboardOfANewElementRebuildsItsNodeWithOne)
{
    open(document({place("a")}));
    panel()->addAutoLine({{1, 2, 0}, {3, 4, 0}}, {"line", "polyline", "", "", "map_2d_3d", ""});
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(panel()->getBillboardCallback(1), nullptr);
    // Holding a reference keeps the old node's address from being reused, so the pointer
    // comparison at the end proves that the first element was not rebuilt.
    osg::ref_ptr<osg::Node> other = panel()->annotationGroup3d()->getChild(0);
    select(1);
    // The number after @ is the element index; the new line was appended as element 1.
    QtVariantProperty* enabled = property("billboard+enabled@1");
    ASSERT_NE(enabled, nullptr);
    enabled->setValue(true);
    EXPECT_EQ(made.size(), 1u);
    EXPECT_NE(panel()->getBillboardCallback(1), nullptr);
    EXPECT_EQ(panel()->annotationGroup3d()->getChild(0), other.get());
}

} // namespace
