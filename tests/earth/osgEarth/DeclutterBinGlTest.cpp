// The decluttering bin on screen: of two overlapping units only the winner
// is drawn; drawables of one node declutter among themselves only when
// asked to; nodes not activated are always drawn.
#include <osgEarth/DeclutterBin>

#include "OffscreenViewer.h"

#include <osg/Geode>
#include <osg/Geometry>

#include <gtest/gtest.h>

using namespace osgEarth;

namespace {

const int W = 200, H = 150;

class FrontView : public gl_test::OffscreenViewer
{
public:
    explicit FrontView(osg::Node* scene) : OffscreenViewer(scene, W, H, 1.0, 1000.0, false)
    {
        lookAt(osg::Vec3d(0, 0, 100), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 1, 0));
        for (int i = 0; i < 3; ++i)
            viewer().frame();
    }

    osg::Vec3 at(const osg::Vec3d& world) const
    {
        const osg::Camera* cam = viewer().getCamera();
        const osg::Vec3d w =
            world * cam->getViewMatrix() * cam->getProjectionMatrix() * cam->getViewport()->computeWindowMatrix();
        return rgb(int(w.x()), int(w.y()));
    }
};

// A 10 by 10 square facing the camera, its lower left corner at x.
osg::Geometry* square(double x, double z, const osg::Vec4& colour)
{
    osg::Geometry* g =
        osg::createTexturedQuadGeometry(osg::Vec3(float(x), -5.0f, float(z)), osg::Vec3(10, 0, 0), osg::Vec3(0, 10, 0));
    osg::ref_ptr<osg::Vec4Array> colours = new osg::Vec4Array(1, &colour);
    g->setColorArray(colours.get(), osg::Array::BIND_OVERALL);
    return g;
}

bool isRed(const osg::Vec3& c)
{
    return c.x() > 0.8f && c.y() < 0.2f;
}

bool isGreen(const osg::Vec3& c)
{
    return c.y() > 0.8f && c.x() < 0.2f;
}

} // namespace

TEST(DeclutterBinGl, OverlappingUnitsLeaveTheWinner)
{
    enum Setup
    {
        NOT_ACTIVE,
        ONE_UNIT,
        EACH_DRAWABLE,
        EACH_DRAWABLE_APART,
        TWO_NODES_GREEN_FIRST
    };
    struct Case
    {
        const char* what;
        Setup setup;
        bool redShown, greenShown;
    };
    const Case cases[] = {
        {"not activated: both drawn", NOT_ACTIVE, true, true},
        {"one node, one unit: both drawn", ONE_UNIT, true, true},
        {"each drawable: the nearer red wins", EACH_DRAWABLE, true, false},
        {"each drawable, not overlapping: both drawn", EACH_DRAWABLE_APART, true, true},
        {"two nodes: the higher priority green wins", TWO_NODES_GREEN_FIRST, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Red from x -5 to 5 (nearer the camera), green from 2 to 12, or
        // from 20 to 30 when apart.
        const double greenX = c.setup == EACH_DRAWABLE_APART ? 20.0 : 2.0;
        osg::ref_ptr<osg::Group> root = new osg::Group();
        root->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
        if (c.setup == TWO_NODES_GREEN_FIRST) {
            osg::ref_ptr<osg::Geode> red = new osg::Geode(), green = new osg::Geode();
            red->addDrawable(square(-5, 1, osg::Vec4(1, 0, 0, 1)));
            green->addDrawable(square(greenX, 0, osg::Vec4(0, 1, 0, 1)));
            DeclutterBin::activate(red.get(), 1.0f);
            DeclutterBin::activate(green.get(), 2.0f);
            root->addChild(red.get());
            root->addChild(green.get());
        } else {
            osg::ref_ptr<osg::Geode> geode = new osg::Geode();
            geode->addDrawable(square(-5, 1, osg::Vec4(1, 0, 0, 1)));
            geode->addDrawable(square(greenX, 0, osg::Vec4(0, 1, 0, 1)));
            if (c.setup == ONE_UNIT)
                DeclutterBin::activate(geode.get());
            else if (c.setup != NOT_ACTIVE)
                DeclutterBin::activate(geode.get(), 0.0f, DeclutterBin::EACH_DRAWABLE);
            EXPECT_EQ(DeclutterBin::isActive(geode.get()), c.setup != NOT_ACTIVE);
            root->addChild(geode.get());
        }
        FrontView view(root.get());
        if (!view.ok)
            GTEST_SKIP() << "no OpenGL context";
        // Parts of each square the other does not cover.
        EXPECT_EQ(isRed(view.at(osg::Vec3d(-3, 0, 1))), c.redShown);
        EXPECT_EQ(isGreen(view.at(osg::Vec3d(greenX + 8, 0, 0))), c.greenShown);
    }
}

TEST(DeclutterBinGl, DeactivatedNodeIsDrawnAgain)
{
    osg::ref_ptr<osg::Geode> red = new osg::Geode(), green = new osg::Geode();
    red->addDrawable(square(-5, 1, osg::Vec4(1, 0, 0, 1)));
    green->addDrawable(square(2, 0, osg::Vec4(0, 1, 0, 1)));
    DeclutterBin::activate(red.get(), 2.0f);
    DeclutterBin::activate(green.get(), 1.0f);
    DeclutterBin::deactivate(green.get());
    EXPECT_FALSE(DeclutterBin::isActive(green.get()));
    osg::ref_ptr<osg::Group> root = new osg::Group();
    root->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    root->addChild(red.get());
    root->addChild(green.get());
    FrontView view(root.get());
    if (!view.ok)
        GTEST_SKIP() << "no OpenGL context";
    EXPECT_TRUE(isRed(view.at(osg::Vec3d(-3, 0, 1))));
    EXPECT_TRUE(isGreen(view.at(osg::Vec3d(10, 0, 0))));
}
