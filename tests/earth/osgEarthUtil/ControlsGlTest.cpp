// Screen controls drawn over a view: a panel's background and label at
// their pixels, clicks reaching the control's handler and not the
// manipulator, check boxes, layout of the boxes and hidden controls.
#include "OffscreenViewer.h"

#include <osgEarth/MapNode>
#include <osgEarthUtil/Controls>
#include <osgEarthUtil/EarthManipulator>

#include <gtest/gtest.h>

#include <osg/ImageStream>

#include <functional>

using namespace osgEarth;
using namespace osgEarth::Util;
using namespace osgEarth::Util::Controls;

namespace {

const int W = 200, H = 150;

// An off-screen view that takes mouse events in its pixels (y up).
class HudView : public gl_test::OffscreenViewer
{
public:
    explicit HudView(osg::Node* scene) : OffscreenViewer(scene, W, H, 1.0, 1.0e8, true)
    {
        osgGA::EventQueue* q = viewer().getEventQueue();
        q->getCurrentEventState()->setInputRange(0, 0, W, H);
        q->getCurrentEventState()->setMouseYOrientation(osgGA::GUIEventAdapter::Y_INCREASING_UPWARDS);
    }
    osgViewer::Viewer& view() { return viewer(); }

    // Pixel at canvas coordinates (y down from the top).
    osg::Vec3 at(int x, int yFromTop) const { return rgb(x, H - 1 - yFromTop); }

    // A press and release of the left button at canvas coordinates.
    void click(float x, float yFromTop)
    {
        osgGA::EventQueue* q = viewer().getEventQueue();
        q->mouseMotion(x, H - yFromTop);
        q->mouseButtonPress(x, H - yFromTop, 1);
        q->mouseButtonRelease(x, H - yFromTop, 1);
        frame();
    }
    void drag(float x0, float y0, float x1, float y1)
    {
        osgGA::EventQueue* q = viewer().getEventQueue();
        q->mouseButtonPress(x0, H - y0, 1);
        frame();
        for (int i = 1; i <= 5; ++i) {
            q->mouseMotion(x0 + (x1 - x0) * i / 5.0f, H - (y0 + (y1 - y0) * i / 5.0f));
            frame();
        }
        q->mouseButtonRelease(x1, H - y1, 1);
        frame();
    }
};

struct Clicks : public ControlEventHandler
{
    int clicks = 0;
    int button = 0;
    osg::Vec2f pos;
    Control* last = nullptr;
    int changes = 0;
    bool value = false;
    void onClick(Control* c, const osg::Vec2f& p, int b) override
    {
        ++clicks;
        pos = p;
        button = b;
        last = c;
    }
    void onValueChanged(Control* c, bool v) override
    {
        ++changes;
        value = v;
        last = c;
    }
};

bool near(const osg::Vec3& a, const osg::Vec3& b, float tol = 0.06f)
{
    return std::abs(a.x() - b.x()) < tol && std::abs(a.y() - b.y()) < tol && std::abs(a.z() - b.z()) < tol;
}

// Whether some pixel of the canvas rectangle has the colour.
bool anyPixel(const HudView& v, int x0, int y0, int x1, int y1, const osg::Vec3& color, float tol = 0.25f)
{
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            if (near(v.at(x, y), color, tol))
                return true;
        }
    }
    return false;
}

// A head-up view of an empty root that a test fills; the view must draw.
class ControlsRender : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(view.ok); }

    osg::ref_ptr<osg::Group> root = new osg::Group();
    HudView view{root.get()};
};

} // namespace

TEST_F(ControlsRender, PanelBackgroundLabelAndClick)
{
    ControlCanvas* canvas = ControlCanvas::getOrCreate(&view.view());
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(ControlCanvas::getOrCreate(&view.view()), canvas);
    canvas->setAllowEventFocus(true);

    osg::ref_ptr<VBox> box = new VBox();
    box->setBackColor(osg::Vec4f(1, 0, 0, 1));
    box->setPadding(6);
    box->setMargin(Gutter(10, 0, 0, 20)); // top 10, left 20
    osg::ref_ptr<LabelControl> label = new LabelControl("HELLO", 20.0f, osg::Vec4f(0, 1, 0, 1));
    box->addControl(label.get());
    canvas->addControl(box.get());
    osg::ref_ptr<Clicks> handler = new Clicks();
    label->addEventHandler(handler.get());
    view.frame();

    // The box: left 20, top 10, the label's size plus 12 pixels of padding.
    EXPECT_FLOAT_EQ(box->renderPos().x(), 20.0f);
    EXPECT_FLOAT_EQ(box->renderPos().y(), 10.0f);
    EXPECT_FLOAT_EQ(box->renderSize().x(), label->renderSize().x() + 12.0f);
    EXPECT_GT(label->renderSize().x(), 20.0f);
    EXPECT_FLOAT_EQ(label->renderPos().x(), 26.0f);
    EXPECT_FLOAT_EQ(label->renderPos().y(), 16.0f);

    EXPECT_TRUE(near(view.at(22, 12), osg::Vec3(1, 0, 0))) << view.at(22, 12).x();
    EXPECT_TRUE(near(view.at(10, 5), osg::Vec3(0, 0, 0)));
    const int lx0 = 26, ly0 = 16;
    const int lx1 = lx0 + int(label->renderSize().x()) - 1, ly1 = ly0 + int(label->renderSize().y()) - 1;
    EXPECT_TRUE(anyPixel(view, lx0, ly0, lx1, ly1, osg::Vec3(0, 1, 0)));

    // A click on the label reaches its handler, with its own coordinates.
    view.click(lx0 + 5.0f, ly0 + 4.0f);
    EXPECT_EQ(handler->clicks, 1);
    EXPECT_EQ(handler->last, label.get());
    EXPECT_EQ(handler->button, int(osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON));
    EXPECT_NEAR(handler->pos.x(), 5.0f, 1.0f);
    EXPECT_NEAR(handler->pos.y(), 4.0f, 1.0f);
    // Outside every control nothing is called.
    view.click(150, 120);
    EXPECT_EQ(handler->clicks, 1);

    // Hidden, the box draws nothing and takes no clicks.
    box->setVisible(false);
    view.frame();
    EXPECT_TRUE(near(view.at(22, 12), osg::Vec3(0, 0, 0)));
    view.click(lx0 + 5.0f, ly0 + 4.0f);
    EXPECT_EQ(handler->clicks, 1);

    // Removed, it is gone for good.
    box->setVisible(true);
    canvas->removeControl(box.get());
    view.frame();
    EXPECT_TRUE(near(view.at(22, 12), osg::Vec3(0, 0, 0)));
}

TEST_F(ControlsRender, AlignmentsBordersAndActiveColour)
{
    ControlCanvas* canvas = ControlCanvas::getOrCreate(&view.view());

    // Bottom right, 40 x 30 with a blue border of 3 pixels over yellow.
    osg::ref_ptr<Control> corner = new Control();
    corner->setSize(40, 30);
    corner->setHorizAlign(Control::ALIGN_RIGHT);
    corner->setVertAlign(Control::ALIGN_BOTTOM);
    corner->setBackColor(osg::Vec4f(1, 1, 0, 1));
    corner->setBorderColor(osg::Vec4f(0, 0, 1, 1));
    corner->setBorderWidth(3);
    corner->setActiveColor(osg::Vec4f(0, 1, 1, 1));
    osg::ref_ptr<Clicks> handler = new Clicks();
    corner->addEventHandler(handler.get());
    canvas->addControl(corner.get());
    view.frame();
    EXPECT_FLOAT_EQ(corner->renderPos().x(), W - 40.0f);
    EXPECT_FLOAT_EQ(corner->renderPos().y(), H - 30.0f);
    EXPECT_TRUE(near(view.at(W - 20, H - 15), osg::Vec3(1, 1, 0)));
    EXPECT_TRUE(near(view.at(W - 39, H - 15), osg::Vec3(0, 0, 1)));
    EXPECT_TRUE(near(view.at(W - 20, H - 1), osg::Vec3(0, 0, 1)));
    EXPECT_TRUE(near(view.at(W - 42, H - 15), osg::Vec3(0, 0, 0)));

    // The mouse over it shows the active colour; leaving restores it.
    view.view().getEventQueue()->mouseMotion(W - 20, 15);
    view.frame();
    view.frame();
    EXPECT_TRUE(corner->isActive());
    EXPECT_TRUE(near(view.at(W - 20, H - 15), osg::Vec3(0, 1, 1)));
    view.view().getEventQueue()->mouseMotion(20, 100);
    view.frame();
    view.frame();
    EXPECT_FALSE(corner->isActive());
    EXPECT_TRUE(near(view.at(W - 20, H - 15), osg::Vec3(1, 1, 0)));

    // Centred; a band filling the width of its box (on the canvas itself
    // filling changes nothing).
    osg::ref_ptr<Control> centre = new Control();
    centre->setSize(20, 10);
    centre->setHorizAlign(Control::ALIGN_CENTER);
    centre->setVertAlign(Control::ALIGN_CENTER);
    osg::ref_ptr<VBox> box = new VBox();
    box->setWidth(100);
    box->setPadding(2);
    osg::ref_ptr<Control> band = new Control();
    band->setHeight(8);
    band->setHorizFill(true);
    band->setMargin(Gutter(0, 5, 0, 5));
    box->addControl(band.get());
    osg::ref_ptr<Control> alone = new Control();
    alone->setSize(10, 10);
    alone->setHorizFill(true);
    alone->setY(120);
    canvas->addControl(centre.get());
    canvas->addControl(box.get());
    canvas->addControl(alone.get());
    view.frame();
    EXPECT_FLOAT_EQ(centre->renderPos().x(), (W - 20) / 2.0f);
    EXPECT_FLOAT_EQ(centre->renderPos().y(), (H - 10) / 2.0f);
    EXPECT_FLOAT_EQ(band->renderPos().x(), 7.0f);
    EXPECT_FLOAT_EQ(band->renderSize().x(), 90.0f);
    EXPECT_FLOAT_EQ(alone->renderSize().x(), 10.0f);
    EXPECT_FLOAT_EQ(alone->renderPos().y(), 120.0f);
}

TEST_F(ControlsRender, GridRowsAndCheckBoxes)
{
    ControlCanvas* canvas = ControlCanvas::getOrCreate(&view.view());

    osg::ref_ptr<Grid> grid = new Grid();
    grid->setPadding(5);
    grid->setChildSpacing(4);
    grid->setBackColor(osg::Vec4f(0, 0, 0, 0.5f));
    grid->setAbsorbEvents(true);
    osg::ref_ptr<Clicks> handler = new Clicks();
    std::vector<osg::ref_ptr<CheckBoxControl>> boxes;
    for (int row = 0; row < 3; ++row) {
        osg::ref_ptr<CheckBoxControl> box = new CheckBoxControl(row != 1);
        box->setSize(12, 12);
        box->addEventHandler(handler.get());
        osg::ref_ptr<LabelControl> label = new LabelControl(row == 2 ? "a longer name" : "x", 14.0f);
        label->setMargin(Control::SIDE_LEFT, 20.0f * row);
        ControlVector cells;
        cells.push_back(box.get());
        cells.push_back(label.get());
        grid->addControls(cells);
        boxes.push_back(box);
    }
    EXPECT_EQ(grid->getNumRows(), 3u);
    EXPECT_EQ(grid->getNumColumns(), 2u);
    EXPECT_EQ(grid->getControl(0, 2), boxes[2].get());
    canvas->addControl(grid.get());
    view.frame();

    // Columns line up: every label starts right of the widest first cell.
    const float col1 = grid->renderPos().x() + 5 + 12 + 4;
    for (int row = 0; row < 3; ++row) {
        const Control* label = grid->getControl(1, row);
        EXPECT_FLOAT_EQ(label->renderPos().x(), col1 + 20.0f * row) << row;
        EXPECT_FLOAT_EQ(boxes[row]->renderPos().x(), grid->renderPos().x() + 5) << row;
    }
    EXPECT_LT(boxes[0]->renderPos().y(), boxes[1]->renderPos().y());
    EXPECT_LT(boxes[1]->renderPos().y(), boxes[2]->renderPos().y());

    // Clicking a check box toggles it and tells its handler.
    const Control* b1 = boxes[1].get();
    view.click(b1->renderPos().x() + 6, b1->renderPos().y() + 6);
    EXPECT_TRUE(boxes[1]->getValue());
    EXPECT_EQ(handler->changes, 1);
    EXPECT_TRUE(handler->value);
    EXPECT_EQ(handler->last, boxes[1].get());
    // Checked boxes are filled.
    EXPECT_TRUE(near(view.at(int(b1->renderPos().x()) + 6, int(b1->renderPos().y()) + 6), osg::Vec3(1, 1, 1)));

    // A handler added with fire learns the value at once.
    osg::ref_ptr<Clicks> late = new Clicks();
    boxes[0]->addEventHandler(late.get(), true);
    EXPECT_EQ(late->changes, 1);
    EXPECT_TRUE(late->value);
    // Setting the same value tells nobody.
    boxes[0]->setValue(true);
    EXPECT_EQ(late->changes, 1);
}

TEST_F(ControlsRender, EventsOverControlsDoNotReachTheManipulator)
{
    osg::ref_ptr<MapNode> mapNode = new MapNode();
    root->addChild(mapNode.get());
    osg::ref_ptr<EarthManipulator> manip = new EarthManipulator();
    view.view().setCameraManipulator(manip.get());
    manip->setViewpoint(Viewpoint("", 10.0, 20.0, 0.0, 0.0, -90.0, 5.0e6));
    view.frame();

    ControlCanvas* canvas = ControlCanvas::getOrCreate(&view.view());
    osg::ref_ptr<Control> panel = new Control();
    panel->setSize(60, 60);
    panel->setBackColor(osg::Vec4f(0.2f, 0.2f, 0.2f, 1));
    panel->setAbsorbEvents(true);
    canvas->addControl(panel.get());
    view.frame();

    const Viewpoint before = manip->getViewpoint();
    view.drag(20, 20, 50, 50);
    const Viewpoint afterPanel = manip->getViewpoint();
    EXPECT_NEAR(afterPanel.focalPoint()->x(), before.focalPoint()->x(), 1e-9);
    EXPECT_NEAR(afterPanel.focalPoint()->y(), before.focalPoint()->y(), 1e-9);

    // The same drag on the globe pans.
    view.drag(120, 80, 150, 110);
    const Viewpoint afterGlobe = manip->getViewpoint();
    const double moved = std::abs(afterGlobe.focalPoint()->x() - before.focalPoint()->x()) +
                         std::abs(afterGlobe.focalPoint()->y() - before.focalPoint()->y());
    EXPECT_GT(moved, 1e-3);
}

TEST_F(ControlsRender, ImagesAndPlainChildren)
{
    ControlCanvas* canvas = ControlCanvas::getOrCreate(&view.view());

    // A 4 x 2 image: left half magenta, right half cyan; drawn 40 x 20.
    osg::ref_ptr<osg::Image> image = new osg::Image();
    image->allocateImage(4, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            unsigned char* p = image->data(x, y);
            p[0] = x < 2 ? 255 : 0;
            p[1] = x < 2 ? 0 : 255;
            p[2] = 255;
            p[3] = 255;
        }
    }
    osg::ref_ptr<ImageControl> ic = new ImageControl(image.get());
    EXPECT_EQ(ic->getImage(), image.get());
    ic->setSize(40, 20);
    ic->setMargin(Gutter(30, 0, 0, 30));
    canvas->addControl(ic.get());

    // A plain child of the canvas (a leader line, say) draws in window pixels.
    osg::ref_ptr<osg::Geode> geode = new osg::Geode();
    osg::ref_ptr<osg::Geometry> line = new osg::Geometry();
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array();
    v->push_back(osg::Vec3(100.5f, 10, 0));
    v->push_back(osg::Vec3(100.5f, 60, 0));
    osg::ref_ptr<osg::Vec4Array> c = new osg::Vec4Array();
    c->push_back(osg::Vec4(1, 1, 1, 1));
    line->setVertexArray(v.get());
    line->setColorArray(c.get(), osg::Array::BIND_OVERALL);
    line->addPrimitiveSet(new osg::DrawArrays(GL_LINES, 0, 2));
    geode->addDrawable(line.get());
    canvas->addChild(geode.get());
    view.frame();

    EXPECT_TRUE(near(view.at(35, 40), osg::Vec3(1, 0, 1), 0.1f));
    EXPECT_TRUE(near(view.at(65, 40), osg::Vec3(0, 1, 1), 0.1f));
    EXPECT_TRUE(near(view.rgb(100, 30), osg::Vec3(1, 1, 1), 0.1f));
    EXPECT_TRUE(canvas->containsNode(geode.get()));
}

namespace {

// A stream whose every update paints the next colour of a list.
class ColourStream : public osg::ImageStream
{
public:
    ColourStream()
    {
        allocateImage(4, 4, 1, GL_RGBA, GL_UNSIGNED_BYTE);
        paint(0);
    }
    bool requiresUpdateCall() const override { return true; }
    void update(osg::NodeVisitor*) override
    {
        if (getStatus() == PLAYING)
            paint(++updates);
    }
    int updates = 0;

private:
    void paint(int n)
    {
        const unsigned char level = n < 3 ? 0 : 255;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                unsigned char* p = data(x, y);
                p[0] = level;
                p[1] = 255 - level;
                p[2] = 0;
                p[3] = 255;
            }
        }
        dirty();
    }
};

} // namespace

TEST_F(ControlsRender, ImageStreamKeepsPlaying)
{
    ControlCanvas* canvas = ControlCanvas::getOrCreate(&view.view());
    osg::ref_ptr<ColourStream> stream = new ColourStream();
    osg::ref_ptr<ImageControl> ic = new ImageControl(stream.get());
    ic->setSize(20, 20);
    canvas->addControl(ic.get());
    view.frame();
    EXPECT_TRUE(near(view.at(10, 10), osg::Vec3(0, 1, 0), 0.1f));
    // Paused, the picture stays; playing, its frames reach the screen.
    view.frame();
    EXPECT_EQ(stream->updates, 0);
    stream->play();
    for (int i = 0; i < 5; ++i)
        view.frame();
    EXPECT_GE(stream->updates, 3);
    EXPECT_TRUE(near(view.at(10, 10), osg::Vec3(1, 0, 0), 0.1f));
}

TEST_F(ControlsRender, ALabelShowsWhatItWasLastGiven)
{
    ControlCanvas* canvas = ControlCanvas::getOrCreate(&view.view());
    osg::ref_ptr<LabelControl> label = new LabelControl("II", 20.0f, osg::Vec4f(0, 1, 0, 1));
    label->setMargin(Gutter(10, 0, 0, 10));
    canvas->addControl(label.get());
    view.frame();
    ASSERT_TRUE(anyPixel(view, 10, 10, 10 + int(label->renderSize().x()), 40, osg::Vec3(0, 1, 0)));

    struct Case
    {
        const char* what;
        std::function<void()> change;
        // The size it must then have against the size before, and its colour.
        std::function<bool(const osg::Vec2f& before, const osg::Vec2f& after)> sized;
        osg::Vec3 color;
    };
    const Case cases[] = {
        {"a longer text", [&] { label->setText("IIIIIIIIII"); },
         [](const osg::Vec2f& b, const osg::Vec2f& a) { return a.x() > b.x() + 10.0f; }, osg::Vec3(0, 1, 0)},
        {"another colour", [&] { label->setForeColor(osg::Vec4f(1, 0, 1, 1)); },
         [](const osg::Vec2f& b, const osg::Vec2f& a) { return a == b; }, osg::Vec3(1, 0, 1)},
        {"a larger font", [&] { label->setFontSize(40.0f); },
         [](const osg::Vec2f& b, const osg::Vec2f& a) { return a.y() > b.y() + 10.0f; }, osg::Vec3(1, 0, 1)},
        {"a shorter text", [&] { label->setText("I"); },
         [](const osg::Vec2f& b, const osg::Vec2f& a) { return a.x() < b.x() - 10.0f; }, osg::Vec3(1, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const osg::Vec2f before = label->renderSize();
        c.change();
        view.frame();
        const osg::Vec2f after = label->renderSize();
        EXPECT_TRUE(c.sized(before, after))
            << before.x() << "x" << before.y() << " -> " << after.x() << "x" << after.y();
        EXPECT_TRUE(anyPixel(view, 10, 10, 10 + int(after.x()), 10 + int(after.y()), c.color));
    }
}

TEST_F(ControlsRender, RowsBelowTheWindowShowOnceALayoutBringsThemIn)
{
    ControlCanvas* canvas = ControlCanvas::getOrCreate(&view.view());
    // Twenty rows of 20 pixels in a window 150 high: the last, red, starts
    // far below its bottom.
    osg::ref_ptr<VBox> list = new VBox();
    list->setVertAlign(Control::ALIGN_TOP);
    osg::ref_ptr<LabelControl> last;
    for (int i = 0; i < 20; ++i) {
        last = new LabelControl("IIIIII", 20.0f, i == 19 ? osg::Vec4f(1, 0, 0, 1) : osg::Vec4f(0, 1, 0, 1));
        list->addControl(last.get());
    }
    canvas->addControl(list.get());
    view.frame();
    ASSERT_GT(last->renderPos().y(), float(H));
    EXPECT_FALSE(anyPixel(view, 0, 0, W - 1, H - 1, osg::Vec3(1, 0, 0)));
    EXPECT_TRUE(anyPixel(view, 0, 0, W - 1, 20, osg::Vec3(0, 1, 0)));

    // Aligned to the bottom, the last row is in the window and drawn.
    list->setVertAlign(Control::ALIGN_BOTTOM);
    view.frame();
    ASSERT_LT(last->renderPos().y(), float(H));
    EXPECT_TRUE(anyPixel(view, 0, H - 25, W - 1, H - 1, osg::Vec3(1, 0, 0)));
}

TEST_F(ControlsRender, ChangesDeepInAListAndPlainChildrenAreLaidOut)
{
    ControlCanvas* canvas = ControlCanvas::getOrCreate(&view.view());
    // A list of rows, each a box holding a label, as the placemark list is.
    osg::ref_ptr<VBox> list = new VBox();
    list->setVertAlign(Control::ALIGN_TOP);
    osg::ref_ptr<LabelControl> deep;
    for (int i = 0; i < 3; ++i) {
        osg::ref_ptr<HBox> row = new HBox();
        deep = new LabelControl("I", 20.0f, osg::Vec4f(0, 1, 0, 1));
        row->addControl(deep.get());
        list->addControl(row.get());
    }
    canvas->addControl(list.get());
    view.frame();
    view.frame();
    const float narrow = deep->renderSize().x();
    ASSERT_GT(narrow, 0.0f);

    // A label three levels down changed after frames without changes.
    deep->setText("IIIIIIIIII");
    view.frame();
    EXPECT_GT(deep->renderSize().x(), narrow + 10.0f);

    // A control given to the canvas as a plain child.
    osg::ref_ptr<LabelControl> plain = new LabelControl("II", 20.0f, osg::Vec4f(1, 0, 0, 1));
    plain->setVertAlign(Control::ALIGN_BOTTOM);
    canvas->addChild(plain.get());
    view.frame();
    EXPECT_GT(plain->renderSize().x(), 0.0f);
    EXPECT_TRUE(anyPixel(view, 0, H - 30, W - 1, H - 1, osg::Vec3(1, 0, 0)));
}
