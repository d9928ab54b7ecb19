// The compass's place on the 3D view widget, its camera and the plate's turn by
// the heading of the 3D view's manipulator, through hand-driven traversals.
#include "Compass.h"
#include "NavigationFixture.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <gtest/gtest.h>
#include <osg/Texture2D>
#include <osgEarthQt/ViewWidget>
#include <osgGA/TrackballManipulator>

#include <cmath>

using namespace nav_test;
using osgEarth::Viewpoint;

namespace {

// A cull traversal that visits nothing below the compass.
osg::NodeVisitor cullVisitor()
{
    return osg::NodeVisitor(osg::NodeVisitor::CULL_VISITOR, osg::NodeVisitor::TRAVERSE_NONE);
}

void resizeTo(QWidget& widget, int w, int h)
{
    const QSize old = widget.size();
    widget.resize(w, h);
    if (!widget.isVisible()) {
        // A hidden widget gets its resize event when shown; deliver it now.
        QResizeEvent event(QSize(w, h), old);
        QCoreApplication::sendEvent(&widget, &event);
    }
}

} // namespace

TEST(Compass, HeadUpCameraInTheTopRightCorner)
{
    osgEarth::QtGui::ViewWidget widget;
    widget.resize(800, 600);
    osg::ref_ptr<Compass> compass = new Compass(&widget);
    EXPECT_STREQ(compass->libraryName(), "osg");
    EXPECT_STREQ(compass->className(), "Compass");
    EXPECT_EQ(compass->getRenderOrder(), osg::Camera::POST_RENDER);
    EXPECT_EQ(compass->getClearMask(), static_cast<GLbitfield>(GL_DEPTH_BUFFER_BIT));
    EXPECT_EQ(compass->getReferenceFrame(), osg::Transform::ABSOLUTE_RF);
    EXPECT_FALSE(compass->getAllowEventFocus());
    EXPECT_EQ(compass->getStateSet()->getMode(GL_BLEND), osg::StateAttribute::ON);
    EXPECT_EQ(compass->getStateSet()->getMode(GL_LIGHTING), osg::StateAttribute::OFF);

    const osg::Viewport* vp = compass->getViewport();
    ASSERT_NE(vp, nullptr);
    EXPECT_EQ(vp->x(), 670);
    EXPECT_EQ(vp->y(), 470);
    EXPECT_EQ(vp->width(), 100);
    EXPECT_EQ(vp->height(), 100);

    // The size the GUI thread saw on the resize is used at the next traversal.
    resizeTo(widget, 1024, 768);
    EXPECT_EQ(compass->getViewport()->x(), 670);
    osg::NodeVisitor update(osg::NodeVisitor::UPDATE_VISITOR, osg::NodeVisitor::TRAVERSE_NONE);
    compass->traverse(update);
    EXPECT_EQ(compass->getViewport()->x(), 894);
    EXPECT_EQ(compass->getViewport()->y(), 638);
    EXPECT_EQ(compass->getViewport()->width(), 100);

    // Without a widget the viewport stays where it was.
    compass->setViewWidget(nullptr);
    resizeTo(widget, 500, 400);
    compass->traverse(update);
    EXPECT_EQ(compass->getViewport()->x(), 894);

    // A bare compass has no viewport and no settings.
    osg::ref_ptr<Compass> bare = new Compass;
    EXPECT_EQ(bare->getViewport(), nullptr);
    osg::ref_ptr<osg::Camera> plain = new osg::Camera;
    EXPECT_EQ(bare->getClearMask(), plain->getClearMask());
}

TEST(Compass, ForgetsADestroyedWidget)
{
    osg::ref_ptr<Compass> compass;
    {
        osgEarth::QtGui::ViewWidget widget;
        widget.resize(300, 200);
        compass = new Compass(&widget);
        EXPECT_EQ(compass->getViewport()->x(), 170);
    }
    osg::NodeVisitor update(osg::NodeVisitor::UPDATE_VISITOR, osg::NodeVisitor::TRAVERSE_NONE);
    compass->traverse(update); // no widget left to follow
    EXPECT_EQ(compass->getViewport()->x(), 170);
}

TEST(Compass, PartsFromPicturesAndSharedByCopies)
{
    osg::ref_ptr<Compass> compass = new Compass(nullptr);
    const std::string plate = quorvia_test::dataDir().toStdString() + "/images/compass_plate.png";
    compass->createPlate(plate, 100.0f, 0.0f);
    compass->createNeedle("missing-needle.png", 60.0f, 1.0f);
    ASSERT_NE(compass->getPlate(), nullptr);
    ASSERT_NE(compass->getNeedle(), nullptr);
    EXPECT_EQ(compass->getNumChildren(), 2u);
    const auto* texture = dynamic_cast<const osg::Texture2D*>(
        compass->getPlate()->getStateSet()->getTextureAttribute(0, osg::StateAttribute::TEXTURE));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getImage()->s(), 128);
    // A picture that cannot be loaded still makes a part.
    const osg::BoundingSphere needle = compass->getNeedle()->getBound();
    EXPECT_NEAR(needle.radius(), std::sqrt(2.0) * 30.0, 1e-3);

    osg::ref_ptr<Compass> copy = new Compass(*compass);
    EXPECT_EQ(copy->getPlate(), compass->getPlate());
    EXPECT_EQ(copy->getNeedle(), compass->getNeedle());
    osg::ref_ptr<osg::Object> clone = compass->clone(osg::CopyOp::SHALLOW_COPY);
    EXPECT_NE(dynamic_cast<Compass*>(clone.get()), nullptr);

    osg::ref_ptr<osg::Camera> main = new osg::Camera;
    compass->setMainCamera(main.get());
    EXPECT_EQ(compass->getMainCamera(), main.get());
    main = nullptr;
    EXPECT_EQ(compass->getMainCamera(), nullptr);
}

TEST(Compass, PlateTurnsByTheHeadingOfTheMainManipulator)
{
    ManipulatedViews views;
    osgViewer::View* v3 = views.v3.get();
    TestManip* manip = views.manip.get();

    osg::ref_ptr<Compass> compass = new Compass(nullptr);
    compass->setPlate(new osg::MatrixTransform);
    compass->setMainCamera(v3->getCamera());

    const struct
    {
        double heading;
        double zAxisSign; // of the turn's axis; 0 for none
    } cases[] = {{0.0, 0.0}, {-30.0, -1.0}, {30.0, 1.0}};
    for (const auto& c : cases) {
        manip->setViewpoint(Viewpoint(10, 20, 0, c.heading, -60, 5000), 0.0);
        v3->getCamera()->setViewMatrix(manip->getInverseMatrix());
        compass->getPlate()->setMatrix(osg::Matrixd::translate(1, 2, 3)); // overwritten by the cull
        osg::NodeVisitor cv = cullVisitor();
        compass->traverse(cv);
        const osg::Matrixd m = compass->getPlate()->getMatrix();
        osg::Quat q = m.getRotate();
        double angle = 0.0;
        osg::Vec3d axis;
        q.getRotate(angle, axis);
        EXPECT_TRUE(m.getTrans().length() < 1e-12) << c.heading;
        if (c.zAxisSign == 0.0) {
            EXPECT_NEAR(angle, 0.0, 1e-6) << c.heading;
            continue;
        }
        // |heading| in single precision about the screen normal.
        EXPECT_NEAR(angle, std::fabs(c.heading) * osg::PI / 180.0, 1e-6) << c.heading;
        EXPECT_NEAR(axis.z(), c.zAxisSign, 1e-6) << c.heading;
    }

    // Another manipulator on the main view: the cull stops at the compass.
    v3->setCameraManipulator(new osgGA::TrackballManipulator);
    compass->getPlate()->setMatrix(osg::Matrixd::translate(1, 2, 3));
    osg::NodeVisitor cv = cullVisitor();
    compass->traverse(cv);
    EXPECT_EQ(compass->getPlate()->getMatrix(), osg::Matrixd::translate(1, 2, 3));
}
