// Mouse input of the drawing dialog: clicks, double clicks, ends, the other
// view, freehand, heights and the clamp box, the circle radius, image overlay
// corners and undo.
#include "ShapeFixture.h"
#include "ShapeMouseHandler.h"
#include "ZRManip.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <functional>
#include <osgEarth/GeoMath>
#include <osgEarth/Viewpoint>
#include <osgEarthAnnotation/Draggers>
#include <osgEarthSymbology/AltitudeSymbol>
#include <osgGA/GUIActionAdapter>
#include <osgViewer/View>

using osgEarth::Config;
using osgEarth::GeoPoint;

namespace {

// The mouse handler's handle() needs an action adapter. This one ignores the requests, so events
// can be sent without a running viewer.
class NoAction : public osgGA::GUIActionAdapter
{
public:
    void requestRedraw() override {}
    void requestContinuousUpdate(bool) override {}
    void requestWarpPointer(float, float) override {}
};

// Makes a synthetic event with the fields the tests need. Callers write *mouse(...), where the
// temporary reference lives until the end of the full expression and so keeps the event alive
// throughout the handle() call.
osg::ref_ptr<osgGA::GUIEventAdapter> mouse(osgGA::GUIEventAdapter::EventType type, int button, float x, float y)
{
    osg::ref_ptr<osgGA::GUIEventAdapter> ea = new osgGA::GUIEventAdapter;
    ea->setEventType(type);
    ea->setButton(button);
    ea->setX(x);
    ea->setY(y);
    return ea;
}

} // namespace

class ShapeDialogDrawing : public ShapeFixture
{
protected:
    void SetUp() override
    {
        // The base has to be set up first, since the scene is opened on top of what it creates.
        ShapeFixture::SetUp();
        openScene();
    }
};

// One script per rule: the key drawn, what the user does, then how many
// elements are stored and how many control points the last one has (-1: not
// looked at).
TEST_F(ShapeDialogDrawing, EndAndSaveRules)
{
    using Script = std::function<void(ShapeDialogDrawing&, ShapeDialog*)>;
    // A row's result is a difference, not a total, because the rows share one scene and its
    // elements pile up.
    struct Row
    {
        const char* name;
        const char* key;
        Script act;
        int stored;
        int points;
    };
    const Row rows[] = {
        {"two clicks and a left double click preview three points, the next click saves them", "polyline",
         [](ShapeDialogDrawing& t, ShapeDialog* d) {
             // The first flag is true for the globe, where points are in degrees, and false for
             // the flat map, where they are in projected metres.
             d->mapMouseClick(t.geo(110, 30), true, false);
             d->mapMouseClick(t.geo(110.1, 30), true, false);
             d->mapMouseClick(t.geo(110.2, 30.1), true, false); // the double click's own press and release
             // Button 0 ends the shape but leaves it as a preview, with nothing stored yet. The
             // double click itself adds no point: the three clicks before it make the three
             // points.
             d->mapMouseDoubleClick(0);
             settle();
             EXPECT_FALSE(d->isOpenShape());
             EXPECT_NE(d->getPreviewNode(), nullptr);
             EXPECT_EQ(t.count(), 0);
             // This click has two effects: it stores the waiting line and becomes the first point
             // of the next one.
             d->mapMouseClick(t.geo(111, 31), true, false);
             EXPECT_EQ(d->getDrawnPoints().size(), 1u); // a new polyline has begun
         },
         1, 3},
        {"a straight arrow ends at its second click", "arrow_straight_line",
         [](ShapeDialogDrawing& t, ShapeDialog* d) {
             // This kind has a fixed number of points, so the second click ends it without a
             // double click. It still waits as a preview until the third click stores it.
             d->mapMouseClick(t.geo(110, 30), true, false);
             d->mapMouseClick(t.geo(110.1, 30), true, false);
             settle();
             EXPECT_FALSE(d->isOpenShape());
             d->mapMouseClick(t.geo(111, 31), true, false);
         },
         1, 2},
        {"a middle double click saves a polygon at once", "polygon_area",
         [](ShapeDialogDrawing& t, ShapeDialog* d) {
             d->mapMouseClick(t.geo(110, 30), true, false);
             d->mapMouseClick(t.geo(110.1, 30), true, false);
             d->mapMouseClick(t.geo(110.1, 30.1), true, false);
             // Button 1 skips the preview, so the polygon is stored with no further click.
             d->mapMouseDoubleClick(1);
             settle();
         },
         1, 3},
        {"a line ended with one point is dropped", "polyline",
         [](ShapeDialogDrawing& t, ShapeDialog* d) {
             // One point cannot make a line, so ending here stores nothing and also clears the
             // point.
             d->mapMouseClick(t.geo(110, 30), true, false);
             d->mapMouseDoubleClick(1);
             settle();
             EXPECT_TRUE(d->getDrawnPoints().empty());
         },
         0, -1},
        {"freehand: every move after the first click adds a point", "freehand_line",
         [](ShapeDialogDrawing& t, ShapeDialog* d) {
             d->mapMouseClick(t.geo(110, 30), true, false);
             for (int i = 1; i <= 4; ++i) {
                 // One click and four moves make five points. No button is held for the moves, and
                 // closing the dialog is what stores the line.
                 d->mapMouseMove(t.geo(110 + 0.01 * i, 30), true);
             }
             EXPECT_EQ(d->getDrawnPoints().size(), 5u);
             d->close();
         },
         1, 5},
        {"a rubber band is not kept, but a save takes the hover point", "polygon_area",
         [](ShapeDialogDrawing& t, ShapeDialog* d) {
             d->mapMouseClick(t.geo(110, 30), true, false);
             d->mapMouseClick(t.geo(110.1, 30), true, false);
             d->mapMouseMove(t.geo(110.1, 30.1), true);
             // The second move replaces the hover point of the first. The drawn points stay at
             // two, and closing adds the latest hover point: 2 + 1 = 3, not 4.
             d->mapMouseMove(t.geo(110.2, 30.2), true);
             EXPECT_EQ(d->getDrawnPoints().size(), 2u);
             d->close();
         },
         1, 3},
        {"a click in the other view drops the shape in progress", "polyline",
         [](ShapeDialogDrawing& t, ShapeDialog* d) {
             d->mapMouseClick(t.geo(110, 30), true, false);
             d->mapMouseClick(t.geo(110.1, 30), true, false);
             // A click given in flat map metres in the middle of a globe drawing. The points of
             // the two views cannot be mixed in one shape, so the two globe points are dropped.
             d->mapMouseClick(t.flat(1.2e7, 3.4e6), false, false);
             settle();
             // The click that changed the view is not kept as a point either, so closing finds
             // nothing to store.
             EXPECT_TRUE(d->getDrawnPoints().empty());
             EXPECT_TRUE(ShapeDialog::startedIn3d() == false);
             d->close();
         },
         0, -1},
        {"closing saves what is there", "three_arrow_line",
         [](ShapeDialogDrawing& t, ShapeDialog* d) {
             d->mapMouseClick(t.geo(110, 30), true, false);
             d->mapMouseClick(t.geo(110.1, 30), true, false);
             d->mapMouseClick(t.geo(110.2, 30), true, false);
             d->close();
         },
         1, 3},
    };
    for (const Row& row : rows) {
        // Adds the row's name to failure messages, including those raised inside the script.
        SCOPED_TRACE(row.name);
        // Taken anew for each row, so whatever the close at the end of the previous row stored is
        // not counted here.
        const int before = count();
        ShapeDialog* d = draw(row.key);
        row.act(*this, d);
        // Compared before the final close, since some scripts leave a newly begun shape behind
        // that is no part of the expected result.
        EXPECT_EQ(count() - before, row.stored);
        // When nothing was stored, last() would be an element of an earlier row, so its points say
        // nothing about this one.
        if (row.points >= 0 && row.stored > 0) {
            EXPECT_EQ(int(vertices(last()).size()), row.points);
        }
        d->close();
    }
}

TEST_F(ShapeDialogDrawing, TheMouseHandlerTellsClicksFromDragsAndClosesOnARightRelease)
{
    ShapeDialog* d = draw("polygon_area");
    d->mapMouseClick(geo(110, 30), true, false);
    d->mapMouseClick(geo(110.1, 30), true, false);
    d->mapMouseClick(geo(110.1, 30.1), true, false);
    // The handler is reference counted like other scene graph objects, so it is held by a ref_ptr.
    osg::ref_ptr<ShapeMouseHandler> handler = new ShapeMouseHandler(d, m_app._mapNode.get());
    EXPECT_TRUE(handler->isGeographic());
    // The view is decided by the map node passed in, not by the dialog, which is the same in both
    // checks.
    EXPECT_FALSE(ShapeMouseHandler(d, m_app._mapNode2d.get()).isGeographic());
    NoAction aa;
    using E = osgGA::GUIEventAdapter;
    // A left drag moves the camera: press and release differ, nothing is added.
    EXPECT_FALSE(handler->handle(*mouse(E::PUSH, E::LEFT_MOUSE_BUTTON, 10, 10), aa));
    // Returning false leaves the event to the view, so the camera can still follow the drag. The
    // pointer moved from x 10 to 30, which is too far for a click.
    EXPECT_FALSE(handler->handle(*mouse(E::RELEASE, E::LEFT_MOUSE_BUTTON, 30, 12), aa));
    EXPECT_EQ(d->getDrawnPoints().size(), 3u);
    // A double click is consumed while points wait to be saved.
    EXPECT_TRUE(handler->handle(*mouse(E::DOUBLECLICK, E::LEFT_MOUSE_BUTTON, 30, 12), aa));
    // A right release, also after a drag, closes the dialog 100 ms later,
    // saving the polygon.
    EXPECT_FALSE(handler->handle(*mouse(E::PUSH, E::RIGHT_MOUSE_BUTTON, 10, 10), aa));
    // The right button makes no difference between click and drag: this release is 40 units from
    // its press and is consumed all the same.
    EXPECT_TRUE(handler->handle(*mouse(E::RELEASE, E::RIGHT_MOUSE_BUTTON, 50, 10), aa));
    // Still unchanged right after the release, which shows that the closing is delayed and not
    // done inside handle().
    EXPECT_EQ(d->getSaveOnEnd(), 0);
    // Waits longer than the 100 ms delay, so the dialog has closed and saved before the checks.
    settle(200);
    EXPECT_EQ(d->getSaveOnEnd(), -1);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(vertices(last()).size(), 3u);
    // Moves before any click show no rubber band.
    EXPECT_FALSE(handler->hasClicked());
}

TEST_F(ShapeDialogDrawing, ARightReleaseEndsItsPressSoTheNextLeftClickIsAClick)
{
    ShapeDialog* d = draw("polyline");
    // There is no settle() in this test. The delayed closing needs the event loop, so the dialog
    // is still open while the left button events below are handled.
    osg::ref_ptr<ShapeMouseHandler> handler = new ShapeMouseHandler(d, m_app._mapNode.get());
    NoAction aa;
    using E = osgGA::GUIEventAdapter;
    // The right release is taken (it closes the dialog shortly).
    EXPECT_FALSE(handler->handle(*mouse(E::PUSH, E::RIGHT_MOUSE_BUTTON, 10, 10), aa));
    EXPECT_TRUE(handler->handle(*mouse(E::RELEASE, E::RIGHT_MOUSE_BUTTON, 10, 10), aa));
    // A left press and release at one place after it is a click, left to the
    // view, and not the right release once more.
    EXPECT_FALSE(handler->handle(*mouse(E::PUSH, E::LEFT_MOUSE_BUTTON, 40, 20), aa));
    EXPECT_FALSE(handler->handle(*mouse(E::RELEASE, E::LEFT_MOUSE_BUTTON, 40, 20), aa));
    // So is a left drag.
    EXPECT_FALSE(handler->handle(*mouse(E::PUSH, E::LEFT_MOUSE_BUTTON, 40, 20), aa));
    EXPECT_FALSE(handler->handle(*mouse(E::RELEASE, E::LEFT_MOUSE_BUTTON, 60, 20), aa));
}

TEST_F(ShapeDialogDrawing, HeightsFollowTheClampBox)
{
    ShapeDialog* d = draw("polyline");
    auto* clamp = widget<QCheckBox>(d, "clampToTerrainCheckBox");
    auto* height = widget<QDoubleSpinBox>(d, "heightSpinBox");
    // Unclamping enables the height box, and its value then replaces the height of the points. The
    // style text changes with it, from terrain clamping to absolute heights.
    d->setClampToTerrain(false);
    EXPECT_FALSE(clamp->isChecked());
    EXPECT_TRUE(height->isEnabled());
    EXPECT_DOUBLE_EQ(height->value(), 10000.0);
    EXPECT_TRUE(d->getStyleText(1).contains("altitude-clamping:absolute;altitude-technique:scene;"));
    // The clicks carry heights of 12 and 15, but the drawn points show the 10000 of the box. The
    // clicked heights are remembered apart from the drawn ones, as the end of the test relies on.
    d->mapMouseClick(geo(110, 30, 12), true, false);
    d->mapMouseClick(geo(110.1, 30, 15), true, false);
    ASSERT_EQ(d->getDrawnPoints().size(), 2u);
    for (const osg::Vec3d& p : d->getDrawnPoints()) {
        EXPECT_DOUBLE_EQ(p.z(), 10000.0);
    }
    ASSERT_NE(d->getDraggerGroup(), nullptr);
    // There is one dragger per control point, in the same order, so the index of a child is also
    // the index of its point.
    ASSERT_EQ(d->getDraggerGroup()->getNumChildren(), 2u);
    for (unsigned i = 0; i < 2; ++i) {
        auto* dragger = dynamic_cast<osgEarth::Annotation::SphereDragger*>(d->getDraggerGroup()->getChild(i));
        ASSERT_NE(dragger, nullptr);
        EXPECT_DOUBLE_EQ(dragger->getPosition().z(), 10000.0);
        EXPECT_FLOAT_EQ(dragger->getSize(), 6.0f);
        EXPECT_EQ(dragger->getColor(), osg::Vec4f(0.8f, 0, 0, 0.3f));
        EXPECT_EQ(dragger->getPickColor(), osg::Vec4f(0, 1, 0, 1));
    }
    // A new height applies to the points already drawn, not just to later clicks.
    d->setHeightShape(500.0);
    EXPECT_DOUBLE_EQ(d->getDrawnPoints()[1].z(), 500.0);
    // Clamping again brings the clicked heights back.
    d->setClampToTerrain(true);
    EXPECT_DOUBLE_EQ(d->getDrawnPoints()[0].z(), 12.0);
    EXPECT_DOUBLE_EQ(d->getDrawnPoints()[1].z(), 15.0);
    EXPECT_FALSE(height->isEnabled());
    EXPECT_TRUE(d->getStyleText(1).contains("altitude-clamping:terrain;altitude-technique:gpu;"));
    // The style exists as text and as a built style object; the two must agree on the clamping.
    EXPECT_EQ(d->getKindStyle(1).get<osgEarth::Symbology::AltitudeSymbol>()->clamping().get(),
              osgEarth::Symbology::AltitudeSymbol::CLAMP_TO_TERRAIN);
}

TEST_F(ShapeDialogDrawing, TheRadiusPointSnapsDueNorthOfTheCentre)
{
    ShapeDialog* d = draw("circle_area");
    d->mapMouseClick(geo(110, 30), true, false);
    d->mapMouseClick(geo(110.01, 30), true, false); // about 963 m east
    auto* radius = widget<QDoubleSpinBox>(d, "radiusSpinBox");
    // The expected radius is computed separately. GeoMath::distance() takes latitude before
    // longitude, in radians, which is the reverse of the order used in geo().
    const double east =
        osgEarth::GeoMath::distance(osg::DegreesToRadians(30.0), osg::DegreesToRadians(110.0),
                                    osg::DegreesToRadians(30.0), osg::DegreesToRadians(110.01), 6378137.0);
    EXPECT_NEAR(radius->value(), east, 0.01);
    // Typing a radius moves the second point, and the old direction is lost: it was due east and
    // is now due north. On this sphere 500 m is about 0.00449 degrees, so the point lands near
    // (110, 30.00449).
    radius->setValue(500.0);
    const osg::Vec3d moved = d->getDrawnPoints().at(1);
    EXPECT_NEAR(moved.x(), 110.0, 1e-9);
    EXPECT_NEAR(osgEarth::GeoMath::distance(osg::DegreesToRadians(30.0), osg::DegreesToRadians(110.0),
                                            osg::DegreesToRadians(moved.y()), osg::DegreesToRadians(moved.x()),
                                            6378137.0),
                500.0, 0.01);
    EXPECT_GT(moved.y(), 30.0);
    // The dragger has to move with its point, or the next drag would start from the old place.
    auto* dragger = dynamic_cast<osgEarth::Annotation::Dragger*>(d->getDraggerGroup()->getChild(1));
    EXPECT_NEAR(dragger->getPosition().y(), moved.y(), 1e-9);
}

// The size of the overlay depends on how far away the camera is, so the test needs a real view
// with a globe manipulator. A single click then yields the three corners.
TEST_F(ShapeDialogDrawing, AnImageOverlayPlacesThreeCornersFromTheCameraRange)
{
    osg::ref_ptr<osgViewer::View> view = new osgViewer::View;
    osg::ref_ptr<ZRManip> manip = new ZRManip(false);
    view->setCameraManipulator(manip.get());
    // The manipulator gets the scene before the viewpoint, because it finds the map through this
    // node.
    manip->setNode(m_app._root.get());
    manip->setViewpoint(osgEarth::Viewpoint("", 110, 30, 0, 0, -90, 111000));
    // The corner values below hold for this range, so the test stops here if the viewpoint was not
    // taken over.
    ASSERT_NEAR(manip->getViewpoint().range()->as(osgEarth::Units::METERS), 111000.0, 1e-6);
    // The dialog finds the view through this entry, so it has to be set before draw(). Plugin data
    // is a plain pointer and does not keep the view alive.
    m_options->setPluginData("osgViewer::View", view.get());
    ShapeDialog* d = draw("imageoverlay");
    EXPECT_TRUE(d->isHandlerInstalled(true));
    EXPECT_FALSE(d->isHandlerInstalled(false));
    d->mapMouseClick(geo(110, 30, 5), true, false);
    const std::vector<osg::Vec3d>& p = d->getDrawnPoints();
    // Three corners are kept, in the order north-west, north-east and south-east. They lie 0.02
    // degrees of longitude and 0.016 degrees of latitude from the click: 110 - 0.02 = 109.98 and
    // 30 + 0.016 = 30.016.
    ASSERT_EQ(p.size(), 3u);
    EXPECT_NEAR(p[0].x(), 109.98, 1e-9);
    EXPECT_NEAR(p[0].y(), 30.016, 1e-9);
    EXPECT_NEAR(p[1].x(), 110.02, 1e-9);
    EXPECT_NEAR(p[1].y(), 30.016, 1e-9);
    EXPECT_NEAR(p[2].x(), 110.02, 1e-9);
    EXPECT_NEAR(p[2].y(), 29.984, 1e-9);
    // The height of the click is carried over to the computed corner.
    EXPECT_DOUBLE_EQ(p[2].z(), 5.0);
    EXPECT_EQ(d->getDraggerPoints().size(), 3u);
    d->removeHandler();
    EXPECT_FALSE(d->isHandlerInstalled(true));
    // The entry is cleared while the view still exists; it would otherwise point at a deleted view
    // once this test returns.
    m_options->setPluginData("osgViewer::View", nullptr);
}

// No view is registered here, so there is no camera range to size the overlay from. The click is
// ignored instead of using a guessed size.
TEST_F(ShapeDialogDrawing, AnImageOverlayNeedsTheGlobeManipulator)
{
    ShapeDialog* d = draw("imageoverlay");
    d->mapMouseClick(geo(110, 30), true, false);
    EXPECT_TRUE(d->getDrawnPoints().empty());
}

TEST_F(ShapeDialogDrawing, UndoRemovesTheLastShapeThisDialogSavedThatStillExists)
{
    ShapeDialog* d = draw("place");
    widget<QPushButton>(d, "pushButton_Undo")->click();
    EXPECT_EQ(count(), 0); // nothing saved yet: nothing undone
    // A place waits as a preview until the next click stores it. Three clicks therefore store two
    // places, and a fourth click is needed for the third.
    for (int i = 0; i < 3; ++i) {
        d->mapMouseClick(geo(110 + i, 30), true, false);
        settle();
    }
    d->mapMouseClick(geo(120, 30), true, false); // saves the third
    ASSERT_EQ(count(), 3);
    // An element added elsewhere after them and one of them deleted.
    panel()->addAnnotationLayer(place("other", 100, 10));
    // Removes the first place this dialog saved. The count is 3 + 1 - 1 = 3 again, but with a
    // different set of elements.
    panel()->deleteOneNode(0);
    ASSERT_EQ(count(), 3);
    // The last element in the document is now "other", which this dialog did not save. Undo has to
    // pass over it and take the third place, so it cannot simply remove the last element.
    widget<QPushButton>(d, "pushButton_Undo")->click();
    EXPECT_EQ(blockNames(doc3d()), (QStringList{"place:place1", "place:other"}));
    widget<QPushButton>(d, "pushButton_Undo")->click();
    EXPECT_EQ(blockNames(doc3d()), (QStringList{"place:other"}));
    widget<QPushButton>(d, "pushButton_Undo")->click(); // the first one is gone already
    EXPECT_EQ(blockNames(doc3d()), (QStringList{"place:other"}));
}

TEST_F(ShapeDialogDrawing, DraggingAPointMovesThatControlPointInBothCoordinates)
{
    ShapeDialog* d = draw("polyline");
    d->mapMouseClick(geo(110, 30), true, false);
    d->mapMouseClick(geo(110.1, 30), true, false);
    auto* first = dynamic_cast<osgEarth::Annotation::Dragger*>(d->getDraggerGroup()->getChild(0));
    ASSERT_NE(first, nullptr);
    // Setting the position from code stands in for a mouse drag; the dialog hears of it from the
    // dragger and updates the control point with the same index.
    first->setPosition(geo(109.5, 29.5));
    EXPECT_NEAR(d->getDrawnPoints()[0].x(), 109.5, 1e-9);
    EXPECT_NEAR(d->getDrawnPoints()[0].y(), 29.5, 1e-9);
    // The other point must stay where it was.
    EXPECT_NEAR(d->getDrawnPoints()[1].x(), 110.1, 1e-9);
    d->close();

    // On the flat map the globe counterpart follows the dragged point.
    d = draw("polyline");
    // Spherical Mercator metres for longitudes 110 and 111 at latitude 30: 110 times 111319.4908
    // is about 12245143.99.
    d->mapMouseClick(flat(12245143.987260, 3503549.843504), false, false);
    d->mapMouseClick(flat(12356463.478053, 3503549.843504), false, false);
    // The draggers belong to the view being drawn in, here the flat map.
    ASSERT_TRUE(d->getDrawingGroup(false)->containsNode(d->getDraggerGroup()));
    auto* second = dynamic_cast<osgEarth::Annotation::Dragger*>(d->getDraggerGroup()->getChild(1));
    ASSERT_NE(second, nullptr);
    second->setPosition(flat(12300803.732657, 3567983.455936)); // (110.5, 30.5)
    // Two sets of points are kept side by side, so the tolerances differ: degrees for the globe
    // points and metres for the drawn ones.
    EXPECT_NEAR(d->get3dPoints()[1].x(), 110.5, 1e-6);
    EXPECT_NEAR(d->get3dPoints()[1].y(), 30.5, 1e-6);
    EXPECT_NEAR(d->getDrawnPoints()[1].x(), 12300803.732657, 1e-3);
    d->close();
    // One line from each half of the test, both stored by close().
    ASSERT_EQ(count(), 2);
    // The stored geometry is in degrees even for a line drawn on the flat map, and it includes the
    // dragged position.
    EXPECT_NEAR(vertices(last())[1].x(), 110.5, 1e-6);
}
