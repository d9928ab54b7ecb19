// The particle tool's globe input and its place on the 3D view: clicks as
// press and release at one window position, one handler at a time.
#include "ParticleMouseHandler.h"
#include "ParticleDialog.h"
#include "PluginData.h"
#include "osgApp.h"

#include <QTabWidget>
#include <gtest/gtest.h>
#include <osgDB/Registry>
#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgGA/EventQueue>
#include <osgViewer/View>

namespace {
// Answers every pick with the same terrain point.
class FixedPickHandler : public ParticleMouseHandler
{
public:
    using ParticleMouseHandler::ParticleMouseHandler;
    int picks = 0;

protected:
    // Ignores the window position, so the click test needs no terrain, camera or loaded tiles. The
    // counter is changed through a const_cast because the overridden method is const.
    bool pick(osgGA::GUIActionAdapter&, float, float, osgEarth::GeoPoint& out) const override
    {
        ++const_cast<FixedPickHandler*>(this)->picks;
        out = osgEarth::GeoPoint(mapNode->getMapSRS(), 10, 45, 50, osgEarth::ALTMODE_ABSOLUTE);
        return true;
    }
};

// Builds an event by hand, with only the fields set here. The temporary returned lives until the
// end of the full expression, so a call such as handle(*mouse(...), view) may use it by reference.
osg::ref_ptr<osgGA::GUIEventAdapter> mouse(osgGA::GUIEventAdapter::EventType type, int button, float x, float y)
{
    osg::ref_ptr<osgGA::GUIEventAdapter> ea = new osgGA::GUIEventAdapter;
    ea->setEventType(type);
    ea->setButton(button);
    ea->setX(x);
    ea->setY(y);
    return ea;
}

// Publishes a 3D view on the registry-wide options for one test.
struct PublishedView
{
    PublishedView()
    {
        // The registry's options are global to the process, so they are copied, not edited, and
        // the old ones are kept for the destructor. Options set elsewhere stay visible during the
        // test.
        before = osgDB::Registry::instance()->getOptions();
        options = before.valid() ? new osgDB::Options(*before) : new osgDB::Options;
        options->setPluginData(PluginData::View3d, view.get());
        osgDB::Registry::instance()->setOptions(options.get());
    }
    // Runs before the members are destroyed, so the view is taken off the registry while it still
    // exists.
    ~PublishedView() { osgDB::Registry::instance()->setOptions(before.get()); }
    unsigned handlers() const
    {
        unsigned n = 0;
        for (const auto& h : view->getEventHandlers()) {
            n += dynamic_cast<ParticleMouseHandler*>(h.get()) ? 1 : 0;
        }
        return n;
    }
    osg::ref_ptr<osgViewer::View> view = new osgViewer::View;
    osg::ref_ptr<osgDB::Options> before;
    osg::ref_ptr<osgDB::Options> options;
};
} // namespace

TEST(ParticleMouseHandler, OnlyALeftClickInPlacePlaces)
{
    osgApp app;
    app._map = new osgEarth::Map;
    app._mapNode = new osgEarth::MapNode(app._map.get());
    ParticleDialog dialog(nullptr);
    dialog.initParticleDialog(&app);
    dialog.findChild<QTabWidget*>("particleTabWidget")->setCurrentIndex(1);
    osg::ref_ptr<FixedPickHandler> handler = new FixedPickHandler(&dialog, app._mapNode);
    osg::ref_ptr<osgViewer::View> view = new osgViewer::View;

    using E = osgGA::GUIEventAdapter;
    const int left = E::LEFT_MOUSE_BUTTON, right = E::RIGHT_MOUSE_BUTTON;
    const struct
    {
        int pressButton;
        float releaseX;
        int releaseButton;
        bool places;
    } cases[] = {
        {left, 100.f, left, true},
        {left, 101.f, left, false}, // moved one pixel
        {right, 100.f, right, false},
        {right, 100.f, left, false}, // a left release without its press
    };
    int placed = 0;
    for (const auto& c : cases) {
        // Both events must return false, so that other handlers on the view, such as the camera
        // manipulator, still receive them.
        EXPECT_FALSE(handler->handle(*mouse(E::PUSH, c.pressButton, 100.f, 200.f), *view));
        EXPECT_FALSE(handler->handle(*mouse(E::RELEASE, c.releaseButton, c.releaseX, 200.f), *view));
        // Counts up instead of resetting, as the dialog keeps its systems between rows: the total
        // is 1 after the first row and must stay 1.
        placed += c.places ? 1 : 0;
        EXPECT_EQ(dialog.getSystemCount(), placed) << c.pressButton << " " << c.releaseX;
        // A release ends the pending press whether or not it placed something; otherwise the press
        // of one row could pair with the release of the next.
        EXPECT_FALSE(handler->pressed);
    }
    // One pick for four clicks: the terrain is asked only once a click has qualified, not on every
    // release.
    EXPECT_EQ(handler->picks, 1);
    EXPECT_NEAR(dialog.systemTransform(0)->getPosition().y(), 45.0, 1e-9);

    // Off the terrain (nothing loaded under the mouse) nothing is placed.
    ParticleMouseHandler real(&dialog, app._mapNode);
    real.handle(*mouse(E::PUSH, left, 5.f, 5.f), *view);
    real.handle(*mouse(E::RELEASE, left, 5.f, 5.f), *view);
    EXPECT_EQ(dialog.getSystemCount(), placed);
}

TEST(ParticleMouseHandler, OneHandlerOnTheViewUntilTheToolCloses)
{
    // Declared before the dialog, so the view can be found when the tool opens and can still be
    // inspected after the tool is destroyed.
    PublishedView published;
    osgApp app;
    app._map = new osgEarth::Map;
    app._mapNode = new osgEarth::MapNode(app._map.get());
    {
        ParticleDialog dialog(&app);
        EXPECT_EQ(published.handlers(), 0u);
        dialog.initParticleDialog(&app);
        // Opening twice must not stack handlers, or one click would place two systems.
        dialog.initParticleDialog(&app);
        EXPECT_EQ(published.handlers(), 1u);
        EXPECT_EQ(published.view->getEventHandlers().front().get(), dialog.mouseHandler());
        dialog.show();
        dialog.close();
        EXPECT_EQ(published.handlers(), 0u);
        // Opened again after a close, the tool puts a handler back. This time the dialog is
        // destroyed without being closed, so its destructor has to remove it.
        dialog.initParticleDialog(&app);
        EXPECT_EQ(published.handlers(), 1u);
    }
    EXPECT_EQ(published.handlers(), 0u); // taken off when the tool goes
}
