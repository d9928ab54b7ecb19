// The pictures the running program shows: the compass plate on the globe,
// the dialogs' title-row pictures, the icon of a new place mark and the wall
// and roof pictures of a building while it is drawn.
#include "JourneyHost.h"

#include "ShapeDialog.h"
#include "TestSupport.h"
#include "ZRManip.h"
#include <osgEarthQt/ViewWidget>

#include <QComboBox>
#include <QPixmap>
#include <gtest/gtest.h>
#include <osg/NodeVisitor>
#include <osg/Texture2D>
#include <osgEarthAnnotation/PlaceNode>

namespace {

// Every place node under a scene root.
struct PlaceFinder : osg::NodeVisitor
{
    // A visitor's default mode does not descend at all. This one also enters children that are
    // switched off or out of range, so a mark is found whether or not it is drawn at the moment.
    PlaceFinder() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    void apply(osg::Node& node) override
    {
        // OSG has no visitor overload for osgEarth's place nodes, so they are picked out of the
        // general node overload by a cast.
        if (auto* place = dynamic_cast<osgEarth::Annotation::PlaceNode*>(&node))
            places.push_back(place);
        // Without this call the walk would end at the root. It follows the push, so nodes are
        // listed in scene order with parents before children.
        traverse(node);
    }
    // These are plain pointers that keep nothing alive, so they are good only while the scene
    // holds the nodes.
    std::vector<osgEarth::Annotation::PlaceNode*> places;
};

// A null root gives an empty list. Callers compare the size before and after a drawing and take
// the last entry as the new mark.
std::vector<osgEarth::Annotation::PlaceNode*> placesUnder(osg::Node* root)
{
    PlaceFinder finder;
    if (root)
        root->accept(finder);
    return finder.places;
}

// True when a drawable under the node is textured with a loaded picture.
bool hasIconTexture(osg::Node* node)
{
    struct Textures : osg::NodeVisitor
    {
        Textures() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
        void look(const osg::StateSet* ss)
        {
            if (!ss)
                return;
            // Only texture unit 0 is looked at. A state set without a texture there yields null,
            // which the cast passes on.
            auto* t = dynamic_cast<const osg::Texture2D*>(ss->getTextureAttribute(0, osg::StateAttribute::TEXTURE));
            // Asking for more than one pixel of width keeps a 1x1 filler image from counting as a
            // picture.
            if (t && t->getImage() && t->getImage()->s() > 1)
                found = true;
        }
        void apply(osg::Node& n) override
        {
            look(n.getStateSet());
            traverse(n);
        }
        // A drawable can carry the texture on its own state set, where looking at the nodes above
        // would miss it. It has no children, so there is nothing to traverse.
        void apply(osg::Drawable& d) override { look(d.getStateSet()); }
        bool found = false;
    } textures;
    // Unlike placesUnder, this needs a node that is not null. The walk covers the whole subtree,
    // and one textured drawable is enough for true.
    node->accept(textures);
    return textures.found;
}

} // namespace

TEST(PicturesJourney, TheCompassPlateIsDrawnFromItsPicture)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    ASSERT_NO_FATAL_FAILURE(host.waitSettled());
    const QImage view = host.viewImage(0);
    host.writePng(view, "globe");
    // The compass square sits at the view's top right, 30 px in from both
    // edges; half way from its centre to its rim lies the dark plate.
    const int side = 100, margin = 30;
    // Image rows count from the top. In a view 800 px wide the centre is at x = 800 - 30 - 50 =
    // 720 and y = 30 + 50 = 80, and the plate is sampled 25 px to its right, at (745, 80).
    const QPoint centre(view.width() - margin - side / 2, margin + side / 2);
    host.writePng(view.copy(centre.x() - side / 2, centre.y() - side / 2, side, side), "compass");
    const QColor plate = quorvia_test::meanColor(view, centre.x() + side / 4, centre.y(), 2);
    // White would sum to 765, far above the limit. The blue check that follows also rejects a
    // neutral grey or black patch, where the channels are equal.
    EXPECT_LT(plate.red() + plate.green() + plate.blue(), 400) << "a white square: " << plate.name().toStdString();
    EXPECT_GT(plate.blue(), plate.red()) << plate.name().toStdString();
}

TEST(PicturesJourney, EveryTitleRowPictureLoads)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    // The host is started first because a QPixmap needs a running GUI application. A missing or
    // undecodable resource gives a null pixmap, whose width is 0.
    for (const char* name : {":/img/halvane_logo", ":/sysButton/close", ":/sysButton/close_hover",
                             ":/sysButton/close_pressed", ":/add_data/add_viewpoint"}) {
        const QPixmap picture(QString::fromLatin1(name));
        EXPECT_FALSE(picture.isNull()) << name;
        EXPECT_GE(picture.width(), 16) << name;
    }
}

TEST(PicturesJourney, ANewPlaceMarkCarriesItsDefaultIconInBothViews)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    ASSERT_NO_FATAL_FAILURE(host.waitSettled());
    osgApp* scene = host.window()->sceneRecord();
    // The order matches the view indexes: 0 is the globe and 1 the map.
    osg::Node* roots[2] = {scene->_root.get(), scene->_root2d.get()};

    for (int v = 0; v < 2; ++v) {
        // The count is taken anew for each view, since the second pass runs in a scene that
        // already holds the mark of the first. Only growth is tested, never a fixed number.
        const size_t before = placesUnder(roots[v]).size();
        const QImage empty = host.viewImage(v);
        host.expectDialog([&] { host.clickRibbon("Plotting", "point"); },
                          [&](QWidget* dialog) {
                              host.writePng(dialog, "point-dialog");
                              QWidget* view = host.view(v);
                              host.click(view, view->rect().center());
                              EXPECT_TRUE(host.waitFor([&] { return placesUnder(roots[v]).size() > before; }, 20000))
                                  << "no place mark was made in view " << v;
                              host.waitFrames(2);
                          });
        ASSERT_FALSE(HasFatalFailure());
        const auto places = placesUnder(roots[v]);
        // This also makes sure the list is not empty before its last entry is used.
        ASSERT_GT(places.size(), before);
        EXPECT_TRUE(hasIconTexture(places.back())) << "the place mark of view " << v << " has no icon";
        // The icon stands on the clicked point: its lower half shows as well
        // as its upper half (the ground it stands on does not cut it).
        const QImage placed = host.viewImage(v);
        const QPoint at = host.view(v)->rect().center();
        // Counts changed pixels in a strip 7 px wide around the clicked point. Rows -8 to -2 make
        // 7 x 7 = 49 pixels, of which more than 10 must differ. The three rows around the point
        // belong to neither half.
        auto changed = [&](int fromRow, int toRow) {
            int n = 0;
            for (int y = at.y() + fromRow; y <= at.y() + toRow; ++y)
                for (int x = at.x() - 3; x <= at.x() + 3; ++x)
                    n += placed.pixel(x, y) != empty.pixel(x, y) ? 1 : 0;
            return n;
        };
        EXPECT_GT(changed(-8, -2), 10) << "no upper half of the icon in view " << v;
        EXPECT_GT(changed(2, 8), 10) << "no lower half of the icon in view " << v;
    }
    host.writeViewPngs("placed");
}

TEST(PicturesJourney, ABuildingBeingDrawnShowsItsWallAndRoofPictures)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    ASSERT_NO_FATAL_FAILURE(host.waitSettled());
    auto* manip = dynamic_cast<ZRManip*>(host.window()->view3d()->getCameraManipulator());
    ASSERT_NE(manip, nullptr);
    // The final 0 is the flight time, so the camera jumps there at once. New tiles are then
    // needed, hence the second wait.
    manip->setViewpoint(osgEarth::Viewpoint("", 116.39, 39.91, 0, 0, -60, 3000), 0);
    ASSERT_NO_FATAL_FAILURE(host.waitSettled());
    host.expectDialog([&] { host.clickRibbon("Plotting", "polygon"); },
                      [&](QWidget* window) {
                          auto* dialog = qobject_cast<ShapeDialog*>(window);
                          ASSERT_NE(dialog, nullptr) << window->metaObject()->className();
                          host.writePng(dialog, "polygon-dialog");
                          // An area ("polygon") as "build_5": a tall block with its glass
                          // facade and a tiled roof.
                          auto* mode = dialog->findChild<QComboBox*>("comboBoxbuildingStyles");
                          ASSERT_NE(mode, nullptr);
                          // A combo box signals only a real change of index. Stepping through 1
                          // makes sure that selecting 11 is noticed even if it was already
                          // current.
                          mode->setCurrentIndex(1);
                          mode->setCurrentIndex(11);
                          EXPECT_EQ(dialog->getGeometryType(), ShapeDialog::AreaKind);
                          QWidget* view = host.view(0);
                          const QPoint c = view->rect().center();
                          // The corners run round a 200 x 120 px rectangle in ring order, so the
                          // outline does not cross itself. The first corner is not repeated, which
                          // is why four points are expected.
                          for (const QPoint& p : {c + QPoint(-100, -60), c + QPoint(100, -60), c + QPoint(100, 60),
                                                  c + QPoint(-100, 60)}) {
                              host.click(view, p);
                              host.waitFrames(2);
                          }
                          EXPECT_EQ(dialog->getDrawnPoints().size(), 4u);
                          // The texture search below cannot take a null node, so this must come
                          // first.
                          ASSERT_NE(dialog->getPreviewNode(), nullptr);
                          host.waitSettled();
                          host.writePng(dialog, "building-dialog");
                          host.writeViewPngs("building-preview");
                          EXPECT_TRUE(hasIconTexture(dialog->getPreviewNode()))
                              << "the building is drawn without its pictures";
                          // Removing the shape comes last, because the checks and pictures above
                          // need the preview still in the scene.
                          dialog->deleteShape();
                      });
}
