// What a finished shape hands to the annotation panel: the element kind, the
// form's values, and 3D-map coordinates also for shapes drawn on the 2D map.
#include "DrawPictureWidget.h"
#include "ShapeFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <functional>
#include <osgEarthFeatures/GeometryUtils>

using osgEarth::Config;

// Draws shapes through the dialog with simulated map clicks, closes it and reads the stored
// annotation back as a Config. One table-driven test takes each listed kind through the same form
// values and clicks, with per-row hooks for extra input and extra checks. The other tests cover
// conversion from the flat map, a line too short to store, and a place started from a chosen
// picture. SetUp opens a scene without annotations, so count() starts at zero in each test, and
// last() is meaningful only after a save has raised that count.
class ShapeDialogSave : public ShapeFixture
{
protected:
    void SetUp() override
    {
        ShapeFixture::SetUp();
        openScene();
    }
};

TEST_F(ShapeDialogSave, EveryKindStoresTheFormValues)
{
    struct Row
    {
        const char* key;
        const char* element;
        int clicks;
        // May be null when a kind needs no extra input, so the loop tests it before calling. check
        // has no such test, and calling an empty std::function throws, so each row must supply
        // one.
        std::function<void(ShapeDialog*)> prepare;
        std::function<void(const Config&)> check;
    };
    const Row rows[] = {
        {"place", "place", 1, nullptr,
         [](const Config& e) {
             EXPECT_EQ(e.value("text"), "n");
             EXPECT_EQ(e.value("militarytype"), "place");
             EXPECT_FALSE(e.hasChild("icon"));
             // A new dialog leaves out the hidden-text part of the default.
             const std::string style = e.child("style").value();
             EXPECT_EQ(style.find("text-fill-opacity:0;icon-align:center-center;icon-scale:0.5;"), std::string::npos);
             EXPECT_NE(style.find("icon:\"/images/marker.png\""), std::string::npos);
         }},
        {"polyline", "feature", 2, nullptr,
         [](const Config& e) {
             EXPECT_EQ(e.value("name"), "n");
             EXPECT_EQ(e.value("militarytype"), "polyline");
             // A plain line must not carry the key at all. The double_curve row stores it even
             // though no width was entered, as "-1.000000", with six decimals.
             EXPECT_FALSE(e.hasChild("doublelinewidth"));
             EXPECT_NE(e.value("geometry").find("LINESTRING"), std::string::npos);
             EXPECT_NE(e.child("style").value().find("stroke-tessellation-segments:5"), std::string::npos);
         }},
        {"double_curve", "feature", 2, nullptr,
         [](const Config& e) {
             EXPECT_EQ(e.value("doublelinewidth"), "-1.000000");
             EXPECT_NE(e.child("style").value().find("stroke-tessellation-segments:1"), std::string::npos);
         }},
        {"polygon_area", "feature", 3, nullptr,
         [](const Config& e) {
             EXPECT_EQ(e.value("militarytype"), "polygon_area");
             EXPECT_NE(e.value("geometry").find("POLYGON"), std::string::npos);
         }},
        {"label", "label", 1, nullptr,
         [](const Config& e) {
             EXPECT_EQ(e.value("text"), "n");
             EXPECT_EQ(e.value("militarytype"), "label");
         }},
        {"model", "model", 1, nullptr,
         [](const Config& e) {
             EXPECT_EQ(e.value("name"), "n");
             EXPECT_NE(e.child("style").value().find("model-scale: auto;"), std::string::npos);
         }},
        {"circle", "circle", 1, nullptr, [](const Config& e) { EXPECT_EQ(e.value("name"), "n"); }},
        {"ellipse", "ellipse", 1, nullptr,
         [](const Config& e) { EXPECT_EQ(e.child("style").value(), "fill:#ff00ff7f;stroke:#ffffff;"); }},
        {"rectangle", "rectangle", 1, nullptr, [](const Config& e) { EXPECT_EQ(e.value("name"), "n"); }},
        {"local_geometry", "local_geometry", 1,
         [](ShapeDialog* d) {
             // The outline has to be handed over before the click, because a single click can give
             // only one point.
             d->setLocalGeometry(osgEarth::Features::GeometryUtils::geometryFromWKT("POLYGON((0 0,10 0,10 10))"));
         },
         [](const Config& e) { EXPECT_EQ(e.value("name"), "n"); }},
        {"imageoverlay", "imageoverlay", 3, [](ShapeDialog* d) { d->setImageOverlayParameter("", "0.5", Config()); },
         [](const Config& e) {
             EXPECT_EQ(e.value("name"), "n");
             EXPECT_FALSE(e.hasChild("style"));
             EXPECT_NE(e.value("geometry").find("POLYGON"), std::string::npos);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        // Annotations pile up in the one scene, so each row compares with its own starting count:
        // the first goes from 0 to 1, the second from 1 to 2.
        const int before = count();
        ShapeDialog* d = draw(row.key);
        if (row.prepare) {
            row.prepare(d);
        }
        widget<QComboBox>(d, "is2d3dComboBox")->setCurrentText("map_3d");
        widget<QLineEdit>(d, "workgroupLineEdit")->setText("g");
        d->setDescription("d");
        // The points zigzag: (110, 30), (110.1, 30.05), (110.2, 30). Three clicks are therefore
        // never in one line, and the polygon kinds get a real area.
        for (int i = 0; i < row.clicks; ++i) {
            // Set before each click and once more before closing, so the form holds "n" whichever
            // of these steps saves the shape.
            d->setShapeName("n");
            // Overlay points are given as a replay: no camera corners.
            d->mapMouseClick(geo(110 + 0.1 * i, 30 + 0.05 * (i % 2)), true, QString(row.key) == "imageoverlay");
        }
        d->setShapeName("n");
        d->close();
        // Stops here if nothing was added, since last() would then hand the previous row's
        // annotation to the checks below.
        ASSERT_EQ(count(), before + 1);
        const Config e = last();
        EXPECT_EQ(e.key(), row.element);
        EXPECT_EQ(e.value("is2d3d"), "map_3d");
        EXPECT_EQ(e.value("workgroup"), "g");
        EXPECT_EQ(e.value("description"), "d");
        row.check(e);
    }
}

TEST_F(ShapeDialogSave, APolylineDrawnOnTheFlatMapIsStoredInGlobeCoordinates)
{
    ShapeDialog* d = draw("polyline");
    // (110, 30) and (110.5, 30.5) on the spherical Mercator of the 2D map.
    d->mapMouseClick(flat(12245143.987260, 3503549.843504), false, false);
    d->mapMouseClick(flat(12300803.732657, 3567983.455936), false, false);
    EXPECT_FALSE(d->isDrawingIn3d());
    // Both maps get a preview node. The flat one hangs in the 2D drawing group, while the globe
    // one exists without a parent and so belongs to no scene graph.
    EXPECT_NE(d->getPreviewNode(), nullptr);
    EXPECT_NE(d->getPreview3dNode(), nullptr);
    EXPECT_TRUE(d->getDrawingGroup(false)->containsNode(d->getPreviewNode()));
    EXPECT_EQ(d->getPreview3dNode()->getNumParents(), 0u);
    d->close();
    ASSERT_EQ(count(), 1);
    const std::vector<osg::Vec3d> points = vertices(last());
    ASSERT_EQ(points.size(), 2u);
    // Longitude is x divided by the sphere's radius: 12245143.987 / 6378137 = 1.919862 radians, or
    // 110 degrees. The tolerance of 1e-6 degrees is about 0.1 m on the ground.
    EXPECT_NEAR(points[0].x(), 110.0, 1e-6);
    EXPECT_NEAR(points[0].y(), 30.0, 1e-6);
    EXPECT_NEAR(points[1].x(), 110.5, 1e-6);
    EXPECT_NEAR(points[1].y(), 30.5, 1e-6);
}

TEST_F(ShapeDialogSave, ALineWithOnePointWritesNothing)
{
    ShapeDialog* d = draw("polyline");
    d->mapMouseClick(geo(110, 30), true, false);
    EXPECT_EQ(d->getPreviewNode(), nullptr);
    EXPECT_FALSE(d->saveCurrentShape());
    EXPECT_EQ(count(), 0);
    // A refused save must not use up a number, or the next proposed name would skip one.
    EXPECT_EQ(d->getNameCounter(), 0);
}

TEST_F(ShapeDialogSave, APlaceFromThePictureTabShowsThePictureWithoutText)
{
    const QString picture = path("pin.png");
    // Width and height differ so that swapped dimensions would show up in the s() and t() checks
    // below.
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    // The signal alone starts the drawing, without draw(). The dialog exists and takes map clicks
    // but stays hidden.
    emit m_dock->getDrawPictureWidget()->sendChoosePath(picture);
    ShapeDialog* d = dialog();
    EXPECT_FALSE(d->isVisible());
    d->mapMouseClick(geo(110, 30), true, false);
    auto* node = dynamic_cast<osgEarth::Annotation::PlaceNode*>(d->getPreviewNode());
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->getText().empty());
    ASSERT_NE(node->getIconImage(), nullptr);
    EXPECT_EQ(node->getIconImage()->s(), 4);
    EXPECT_EQ(node->getIconImage()->t(), 2);
    d->close();
    ASSERT_EQ(count(), 1);
    // The icon key holds the chosen path exactly as the signal passed it.
    EXPECT_EQ(QString::fromStdString(last().value("icon")), picture);
}
