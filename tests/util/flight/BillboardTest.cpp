// The information panel without drawing: its WGS-84 conversions, the
// travelled distance, the leader line's corner, the range test, the
// visibility lock and the rows' sub-panels.
#include "BillboardFixture.h"

#include <QTemporaryDir>
#include <osg/ImageStream>
#include <osgDB/FileNameUtils>
#include <osgDB/ReaderWriter>
#include <osgDB/Registry>
#include <osgDB/WriteFile>
#include <osgEarthUtil/Controls>

#include <cmath>

using quorvia::Billboard;

// Checks both directions against independent values, with a western longitude, a southern latitude
// and a point close to the pole among them. The angles are held to 1e-9 degrees, about 0.1 mm on
// the ground, the lengths to 1 mm.
TEST_F(BillboardFixture, ConversionsMatchTheEarthCentredFrame)
{
    // Earth-centred values computed beforehand with PROJ (EPSG:4979 -> EPSG:4978).
    struct Case
    {
        osg::Vec3d lla, ecef;
    };
    const Case cases[] = {
        {{0, 0, 0}, {6378137.000000, 0.0, 0.0}},
        {{116.3, 39.9, 50}, {-2170993.734256, 4392672.020918, 4069505.747982}},
        {{-179.9, -45.5, 1200}, {-4478961.454423, -7817.270383, -4527325.106364}},
        {{10, 89.9, 0}, {10999.704006, 1939.544596, 6356742.567109}},
    };
    for (const Case& c : cases) {
        const osg::Vec3d w = probe()->LonLatAltToWorld(c.lla);
        EXPECT_NEAR((w - c.ecef).length(), 0.0, 1e-3) << c.lla.x() << " " << c.lla.y();
        const osg::Vec3d back = probe()->WorldToLonLatAlt(c.ecef);
        EXPECT_NEAR(back.x(), c.lla.x(), 1e-9);
        EXPECT_NEAR(back.y(), c.lla.y(), 1e-9);
        EXPECT_NEAR(back.z(), c.lla.z(), 1e-3);
    }
    // The view centre, and the panel convention with y counted down.
    const osg::Vec3d s = probe()->LonLatAltToScreen(osg::Vec3d(10, 45, 0));
    // The camera looks straight at this point, so it falls on the middle of the window, (400,
    // 300).
    EXPECT_NEAR(s.x(), W / 2.0, 1e-6);
    EXPECT_NEAR(s.y(), H / 2.0, 1e-6);
    const osg::Vec3d p = probe()->LonLatAltToBillboardPos(lonLatAtWindow(100, 200));
    EXPECT_NEAR(p.x(), 100, 1e-4);
    // Window y 200 counted up is 600 - 200 = 400 counted down.
    EXPECT_NEAR(p.y(), H - 200, 1e-4);
}

TEST_F(BillboardFixture, DistanceCountsOnlyFromASetPosition)
{
    const double degree = 6378137.0 * osg::PI / 180.0; // on the 6378137 m sphere
    osg::ref_ptr<Billboard> b = new Billboard(view.get(), 200, 90, 0, 0, 3);
    // The leader line does not exist yet; the first setPostion() creates it.
    EXPECT_EQ(b->getLineGeometry(), nullptr);
    b->setPostion(osg::Vec3d(10, 45, 100)); // from the unset position: nothing
    EXPECT_DOUBLE_EQ(b->getDistance(), 0.0);
    ASSERT_NE(b->getLineGeometry(), nullptr);
    // One degree of latitude at constant altitude, so the distance in kilometres is exactly the
    // arc on the sphere.
    b->setPostion(osg::Vec3d(10, 46, 100));
    EXPECT_NEAR(b->getDistance(), degree / 1000.0, 1e-6);
    b->setPostion(osg::Vec3d(0, 0, 0));
    const double atOrigin = b->getDistance();
    // A position of all zeros is treated like an unset one, so the step that leaves it adds
    // nothing, just as the first step did.
    b->setPostion(osg::Vec3d(0, 1, 0)); // away from (0, 0): nothing
    EXPECT_DOUBLE_EQ(b->getDistance(), atOrigin);
    // The arc from (10, 46) to (0, 0) is about 46.8 degrees, well above the bound of 40.
    EXPECT_GT(atOrigin, degree / 1000.0 * 40); // (10, 46) -> (0, 0) is thousands of km
}

TEST_F(BillboardFixture, LeaderLineEndsAtTheNearestCorner)
{
    // Panel at left 300, top 200, 200 x 90 (3 rows of 30): corners in canvas
    // pixels P0 (300, 200), P1 (500, 200), P2 (300, 290), P3 (500, 290).
    struct Case
    {
        const char* name;
        double x, yDown; // the anchor in canvas pixels
        int cornerX, offset;
    };
    // (30 + 5) x 3 + 200 = 305, so at the lower corners the line ends at window y 600 - 305 = 295.
    const int lower = (30 + 5) * 3 + 200; // the Part's offset of the lower corners
    // In a tie the corner with the lower number wins. (400, 100), for example, lies 100 pixels
    // across and 100 pixels above both P0 and P1, and P0 is expected.
    const Case cases[] = {
        {"above left", 250.25, 100.25, 300, 200},      {"above right", 650.25, 100.25, 500, 200},
        {"below left", 200.25, 500.25, 300, lower},    {"below right", 700.25, 500.25, 500, lower},
        {"P0 and P1 tie: P0", 400.0, 100.0, 300, 200}, {"P0 and P2 tie: P0", 100.0, 245.0, 300, 200},
        {"P1 and P3 tie: P1", 700.0, 245.0, 500, 200}, {"P2 and P3 tie: P2", 400.0, 500.0, 300, lower},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        osg::ref_ptr<Billboard> b = new Billboard(view.get(), 200, 90, 300, 200, 3);
        // The table counts y down and lonLatAtWindow() counts it up, hence the subtraction.
        b->setPostion(lonLatAtWindow(c.x, H - c.yDown));
        b->updateLines(H, true);
        const osg::Vec3Array& v = *b->getLineVertices();
        // Vertex 0 is the panel's end of the line and vertex 1 the anchor's, both with y up.
        EXPECT_EQ(v[0].x(), c.cornerX);
        EXPECT_EQ(v[0].y(), H - c.offset);
        // Window positions are cut to whole pixels, and a tiny error in the conversion can tip one
        // over, so one pixel of difference is allowed.
        EXPECT_NEAR(v[1].x(), static_cast<int>(c.x), 1.0);
        EXPECT_NEAR(v[1].y(), static_cast<int>(H - c.yDown), 1.0);
        b->clearBillboard();
    }
}

TEST_F(BillboardFixture, RangeTest)
{
    struct Case
    {
        const char* name;
        double lookLon, lookLat;
        osg::Vec3d anchor; // window point when useWindow
        bool useWindow;
        bool shown;
    };
    // The edge cases sit half a pixel to either side of the window's border. (-170, -45) is the
    // antipode of the view centre and projects onto the middle of the window, so a window test
    // alone would show it. The last two pairs are 0.1 degrees apart in longitude although their
    // numbers differ by 359.9, which a plain comparison of longitudes would get wrong.
    const Case cases[] = {
        {"view centre", 10, 45, {10, 45, 0}, false, true},
        {"just inside the left edge", 10, 45, {0.5, 300, 0}, true, true},
        {"just outside the left edge", 10, 45, {-0.5, 300, 0}, true, false},
        {"just inside the top edge", 10, 45, {400, H - 0.5, 0}, true, true},
        {"just outside the top edge", 10, 45, {400, H + 0.5, 0}, true, false},
        {"the far side of the globe projects inside but is hidden", 10, 45, {-170, -45, 0}, false, false},
        {"across the antimeridian", 179.95, 0, {-179.95, 0, 0}, false, true},
        {"across the antimeridian the other way", -179.95, 0, {179.95, 0.1, 0}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Before lonLatAtWindow(), which works with the current camera and centre.
        lookDownAt(c.lookLon, c.lookLat);
        osg::ref_ptr<Billboard> b = new Billboard(view.get(), 200, 90, 0, 0, 3);
        b->setPostion(c.useWindow ? lonLatAtWindow(c.anchor.x(), c.anchor.y()) : c.anchor);
        b->updateLines(H, true);
        EXPECT_EQ(b->visible(), c.shown);
        // The leader line is switched together with its panel.
        EXPECT_EQ(b->getLineSwitch()->getValue(0), c.shown);
        b->clearBillboard();
    }
}

TEST_F(BillboardFixture, ForcedVisibilityLocksThePanel)
{
    // Each step: "f0"/"f1" setVisibleForce, "v0"/"v1" setVisible, "r" a
    // range test with the anchor in view; then the expected visibility.
    struct Step
    {
        const char* op;
        bool shown;
    };
    // Forcing the panel off locks it: neither setVisible(true) nor the range test brings it back.
    // Forcing it on merely lifts the lock, so the panel stays hidden until the next range test. It
    // is no lock in the other direction either, as setVisible(false) still hides the panel.
    const std::vector<std::vector<Step>> sequences = {
        {{"v0", false}, {"v1", true}},
        {{"f0", false}, {"v1", false}, {"r", false}},
        {{"f0", false}, {"f1", false}, {"r", true}},
        {{"f1", true}, {"v0", false}, {"r", true}},
    };
    for (const auto& seq : sequences) {
        osg::ref_ptr<Billboard> b = new Billboard(view.get(), 200, 90, 0, 0, 3);
        // Puts the anchor at the view centre, so that "r" has reason to show the panel, and
        // creates the line switch checked below.
        b->setPostion(osg::Vec3d(10, 45, 0));
        // Collects the steps so far, so a failure names the sequence that led to it.
        std::string trail;
        for (const Step& s : seq) {
            trail += std::string(s.op) + " ";
            const std::string op = s.op;
            if (op == "f0" || op == "f1") {
                b->setVisibleForce(op == "f1");
            } else if (op == "v0" || op == "v1") {
                b->setVisible(op == "v1");
            } else {
                b->updateLines(H, true);
            }
            EXPECT_EQ(b->visible(), s.shown) << trail;
            EXPECT_EQ(b->getLineSwitch()->getValue(0), s.shown) << trail;
        }
        b->clearBillboard();
    }
}

TEST_F(BillboardFixture, RowsAndSubPanels)
{
    osg::ref_ptr<Billboard> b = new Billboard(view.get(), 200, 90, 10, 20, 3);
    EXPECT_EQ(b->getLabelNumber(), 3);
    EXPECT_EQ(b->getRowHeight(), 30);
    b->setLabelName("first", 0);
    // Rows run from 0 to 2, so a name for row 3 is dropped without effect.
    b->setLabelName("ignored", 3);
    EXPECT_EQ(b->getLabel(0)->text(), "first");

    // Row numbers outside 0 to 2 create no sub-panel, and asking for one gives null.
    b->addSubBillboard(-1, 2);
    b->addSubBillboard(3, 2);
    EXPECT_EQ(b->getSubBillboard(-1), nullptr);
    EXPECT_EQ(b->getSubBillboard(3), nullptr);

    b->addSubBillboard(0, 2);
    b->addSubBillboard(2, 1);
    Billboard* s0 = b->getSubBillboard(0);
    Billboard* s2 = b->getSubBillboard(2);
    ASSERT_TRUE(s0 && s2);
    // A new sub-panel starts hidden until its row is clicked.
    EXPECT_FALSE(s0->visible());
    EXPECT_EQ(s0->getLabelNumber(), 2);
    // Beside the panel, level with its row: left 10 + 200 + 4, top 2 x 35 + 20.
    EXPECT_EQ(s2->margin().left(), 214);
    EXPECT_EQ(s2->margin().top(), 90);
    // Only rows with a sub-panel receive a click handler.
    EXPECT_EQ(b->getLabel(0)->getEventHandlers().size(), 1u);
    EXPECT_TRUE(b->getLabel(1)->getEventHandlers().empty());

    // The row's handler opens it for any button (here the right one).
    b->getLabel(2)->getEventHandlers()[0]->onClick(b->getLabel(2), osg::Vec2f(3, 3), 4);
    EXPECT_TRUE(s2->visible());
    // A second click on the same row closes its sub-panel again.
    b->clickEvent(b->getLabel(2));
    EXPECT_FALSE(s2->visible());

    b->clickEvent(b->getLabel(1)); // no sub-panel
    EXPECT_EQ(b->getOpenSubIndex(), -1);
    b->clickEvent(b->getLabel(0));
    EXPECT_TRUE(s0->visible());
    EXPECT_EQ(b->getOpenSubIndex(), 0);
    // At most one sub-panel is open at a time, and the open index names it, with -1 for none.
    b->clickEvent(b->getLabel(2)); // opens row 2, closes row 0
    EXPECT_TRUE(s2->visible());
    EXPECT_FALSE(s0->visible());
    EXPECT_EQ(b->getOpenSubIndex(), 2);
    b->clickEvent(b->getLabel(2));
    EXPECT_FALSE(s2->visible());
    EXPECT_EQ(b->getOpenSubIndex(), -1);

    // Hiding and showing the panel reopens the open one, row 0 included.
    b->clickEvent(b->getLabel(0));
    b->setVisible(false);
    EXPECT_FALSE(s0->visible());
    b->setVisible(true);
    EXPECT_TRUE(s0->visible());
    EXPECT_FALSE(s2->visible());

    // Moved panels take their sub-panels along, clamped at 0.
    b->setBillboardScreen(-50, 100);
    // The sub-panels are placed by this separate call: left 0 + 200 + 4 = 204, counted from the
    // clamped edge and not from -50, and top 0 x 35 + 100 = 100.
    b->updateSubBillboardPos();
    EXPECT_EQ(b->margin().left(), 0);
    EXPECT_EQ(s0->margin().left(), 204);
    EXPECT_EQ(s0->margin().top(), 100);

    osgEarth::Util::Controls::ControlCanvas* canvas = b->getCanvas();
    // Creates the leader line, which must be on the canvas before its removal can be tested.
    b->setPostion(osg::Vec3d(10, 45, 0));
    ASSERT_TRUE(canvas->containsNode(b->getLineSwitch()));
    b->clearBillboard();
    EXPECT_FALSE(canvas->containsNode(b.get()));
    EXPECT_FALSE(canvas->containsNode(s0));
    EXPECT_FALSE(canvas->containsNode(b->getLineSwitch()));
}

TEST_F(BillboardFixture, EmptyPanels)
{
    osg::ref_ptr<Billboard> none = new Billboard(view.get(), 200, 40, -5, -5, 0);
    EXPECT_EQ(none->getLabelNumber(), 0);
    // With no rows the height cannot be divided among them, so the row height is the whole 40;
    // three rows in a height of 90 gave 30 each.
    EXPECT_EQ(none->getRowHeight(), 40);
    EXPECT_EQ(none->margin().left(), 0);
    EXPECT_EQ(none->margin().top(), 0);

    // An unreadable picture still gives a panel on the canvas, but an empty and fully transparent
    // one.
    osg::ref_ptr<Billboard> picture = new Billboard(view.get(), 64, 48, std::string("/no/such/picture.png"));
    EXPECT_TRUE(picture->getCanvas()->containsNode(picture.get()));
    EXPECT_EQ(picture->getNumControls(), 0u);
    EXPECT_EQ(picture->backColor().get().a(), 0.0f);
    none->clearBillboard();
    picture->clearBillboard();
}

namespace {
// Stands in for the video reader: any "<address>.vlc" gives a stream.
class FakeVideoReader : public osgDB::ReaderWriter
{
public:
    FakeVideoReader() { supportsExtension("vlc", "test video"); }
    ReadResult readImage(const std::string& file, const Options*) const override
    {
        if (osgDB::getLowerCaseFileExtension(file) != "vlc") {
            // Tells the registry to go on to its other readers.
            return ReadResult::FILE_NOT_HANDLED;
        }
        lastAddress = file;
        // The returned ReadResult takes its own reference, so the stream outlives this local
        // pointer.
        osg::ref_ptr<osg::ImageStream> stream = new osg::ImageStream;
        stream->allocateImage(4, 4, 1, GL_RGBA, GL_UNSIGNED_BYTE);
        return stream.get();
    }
    // Mutable because readImage() is const yet has to record the address it was asked for.
    mutable std::string lastAddress;
};
} // namespace

TEST_F(BillboardFixture, PicturePanelsReadAPictureOrAVideo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The picture is written and read back through OSG's own image plugins; its directory vanishes
    // when the test ends.
    osg::ref_ptr<osg::Image> image = new osg::Image;
    image->allocateImage(8, 8, 1, GL_RGB, GL_UNSIGNED_BYTE);
    const std::string png = (dir.path() + "/logo.png").toStdString();
    ASSERT_TRUE(osgDB::writeImageFile(*image, png));
    osg::ref_ptr<Billboard> picture = new Billboard(view.get(), 64, 48, png);
    ASSERT_EQ(picture->getNumControls(), 1u);
    osgEarth::Util::Controls::ControlVector controls;
    picture->getControls(controls);
    EXPECT_EQ(controls[0]->width().get(), 64.0f);
    EXPECT_EQ(controls[0]->height().get(), 48.0f);
    picture->clearBillboard();

    osg::ref_ptr<FakeVideoReader> reader = new FakeVideoReader;
    // Registered just around the constructor, since the panel reads its source there. The address
    // cannot be read as a picture, so it is tried again with ".vlc" added, which is the form the
    // reader records.
    osgDB::Registry::instance()->addReaderWriter(reader.get());
    osg::ref_ptr<Billboard> video = new Billboard(view.get(), 64, 48, std::string("/no/such/camera/1"));
    osgDB::Registry::instance()->removeReaderWriter(reader.get());
    EXPECT_EQ(reader->lastAddress, "/no/such/camera/1.vlc");
    ASSERT_EQ(video->getNumControls(), 1u);
    video->getControls(controls);
    // The list was already filled from the picture panel, so the video's control is taken from the
    // back.
    auto* shown = dynamic_cast<osgEarth::Util::Controls::ImageControl*>(controls.back().get());
    ASSERT_NE(shown, nullptr);
    auto* stream = dynamic_cast<osg::ImageStream*>(shown->getImage());
    ASSERT_NE(stream, nullptr);
    // A new ImageStream is not playing by itself, so this status shows that the panel started it.
    EXPECT_EQ(stream->getStatus(), osg::ImageStream::PLAYING);
    video->clearBillboard();
}
