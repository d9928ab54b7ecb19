// The property tables of the element kinds and how a path selects one.
#include "AnnotationFixture.h"
#include "UserDefineClass.h"

namespace {

// Reads the panel's property tables through a subclass that can call getPropertyMaps(); the table
// tests need no scene. A path picks one table, which maps group names to ordered rows. rows() and
// table() build that path from a kind name, and chosen() goes from a path back to the kind. The
// last test instead opens a document and checks which rows an element really shows.
class Tables : public AnnotationProperty
{
public:
    // The first row of the kind's group of the table the path selects.
    QString chosen(const QString& path)
    {
        // value() gives an empty list for a missing group, so a path that selects no table ends as
        // an empty name instead of calling first() on an empty list.
        const PropertyMaps maps = getPropertyMaps(QStringLiteral("annotations"), path);
        return maps.value(QStringLiteral("annotations")).isEmpty()
                   ? QString()
                   : maps.value(QStringLiteral("annotations")).first().name;
    }
    QStringList rows(const QString& kind, const QString& group)
    {
        return UserDefineClass::getQPropertList(group, getPropertyMaps(QString(), kind + "+"));
    }
    PropertyMaps table(const QString& kind) { return getPropertyMaps(QString(), kind + "+"); }
};

TEST(AnnotationTables, ThePathsFirstPartChoosesTheKind)
{
    Tables t;
    // A leading annotations part is skipped and an index such as *3 is cut off.
    // local_geometry_label gives label, so matching on the start of the name would choose wrongly.
    // In position+circle the first part is no kind, so nothing is chosen.
    const std::vector<std::pair<QString, QString>> cases{
        {"circle+", "circle"},
        {"annotations+circle+", "circle"},
        {"annotations+ellipse*3+radius_major+value", "ellipse"},
        {"local_geometry*0+", "local_geometry"},
        {"local_geometry_label+", "label"},
        {"annotations+", ""},
        {"", ""},
        {"position+circle+", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t.chosen(c.first), c.second) << c.first.toStdString();
    }
}

TEST(AnnotationTables, EveryKindOpensWithItsRepeatedRequiredRow)
{
    Tables t;
    for (const QString& kind : AnnotationProperty::kindNames()) {
        const QList<keyPropert> top = t.table(kind).value("annotations");
        ASSERT_EQ(top.size(), 1) << kind.toStdString();
        EXPECT_EQ(top.first().name, kind);
        EXPECT_EQ(top.first().kind, keyPropert::Block);
        EXPECT_FALSE(top.first().single);
        EXPECT_TRUE(top.first().required);
    }
}

TEST(AnnotationTables, RowOrdersOfTheKinds)
{
    Tables t;
    const QStringList circleGroups{"annotations", "billboard", "circle", "local_offset", "local_rotation",
                                   "position",    "radius",    "scale",  "style"};
    // Group names are compared in alphabetical order, so this only shows which groups exist; the
    // row order is checked next.
    EXPECT_EQ(t.table("circle").keys(), circleGroups);
    EXPECT_EQ(t.rows("circle", "circle"),
              (QStringList{"name", "is2d3d", "workgroup", "max_distance", "min_distance", "billboard", "radius",
                           "position", "scale", "local_offset", "local_rotation", "style"}));
    const QStringList ellipse = t.rows("ellipse", "ellipse");
    EXPECT_EQ(ellipse.mid(ellipse.size() - 7), (QStringList{"rotation", "num_segments", "position", "scale",
                                                            "local_offset", "local_rotation", "style"}));
    const PropertyMaps ellipseTable = t.table("ellipse");
    // The map handed over holds just the rotation group, so a value row of another group cannot
    // answer.
    EXPECT_EQ(UserDefineClass::getKeyPropert("value", {{"rotation", ellipseTable.value("rotation")}}).defaultText,
              "100");
    EXPECT_EQ(ellipseTable.value("rotation").at(1).defaultText, "km");

    const PropertyMaps overlay = t.table("imageoverlay");
    EXPECT_FALSE(overlay.contains("style"));
    EXPECT_FALSE(overlay.contains("position"));
    const QStringList overlayRows = t.rows("imageoverlay", "imageoverlay");
    EXPECT_LT(overlayRows.indexOf("geometry_resolution"), overlayRows.indexOf("is2d3d"));
    EXPECT_EQ(overlay.value("geometry_resolution").at(0).defaultText, "5");
    EXPECT_EQ(overlay.value("geometry_resolution").at(1).defaultText, "DEGREES");

    const PropertyMaps feature = t.table("feature");
    EXPECT_FALSE(feature.contains("position"));
    const keyPropert scale = UserDefineClass::getKeyPropert("scale", {{"feature", feature.value("feature")}});
    // Here scale is a plain value row of the feature, while the circle table above has a group of
    // that name.
    EXPECT_EQ(scale.kind, keyPropert::Value);
    EXPECT_EQ(scale.type, 6);
    EXPECT_TRUE(scale.required);
    const keyPropert geometry = UserDefineClass::getKeyPropert("geometry", {{"feature", feature.value("feature")}});
    EXPECT_EQ(geometry.defaultText, "LINESTRING(10 0, 10 65) POLYGON((-100 47, -100 49, -95 48, -96 45 -98 42))");
    EXPECT_TRUE(geometry.document);
    // The style is one group holding "type" first and every symbol key.
    const QStringList style = t.rows("place", "style");
    ASSERT_FALSE(style.isEmpty());
    EXPECT_EQ(style.first(), "type");
    EXPECT_TRUE(style.contains("fill"));
    EXPECT_TRUE(style.contains("text-size"));
    // A label keeps long and lat as rows of its own group, right after text.
    EXPECT_EQ(t.rows("label", "label").mid(0, 3), (QStringList{"text", "long", "lat"}));
}

TEST_F(AnnotationFixture, AnElementShowsItsRequiredRowsAndOnlyTheBlocksItHas)
{
    // Only a name is stored. is2d3d still gets a row, while position, a block of the circle table,
    // gets none because the element lacks it.
    osgEarth::Config bare("circle");
    bare.add("name", "c");
    open(document({bare}));
    select(0);
    EXPECT_NE(property("+is2d3d@0"), nullptr);
    EXPECT_EQ(property("+position+"), nullptr);
}

} // namespace
