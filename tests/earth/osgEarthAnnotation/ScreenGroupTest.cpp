// The screen group of places and labels (the node that turns their icon and
// text to face the screen at a fixed pixel size) places its content exactly
// as the plain screen-facing transform of the scene graph library does, for
// every model view a cull can bring.
#include <osgEarthAnnotation/LabelNode>
#include <osgEarthAnnotation/PlaceNode>

#include <osg/AutoTransform>
#include <osg/NodeVisitor>
#include <osg/Viewport>
#include <osgUtil/CullVisitor>

#include <gtest/gtest.h>

using namespace osgEarth;
using namespace osgEarth::Annotation;

namespace {

osg::AutoTransform* screenGroupOf(osg::Node* node)
{
    struct Finder : public osg::NodeVisitor
    {
        Finder() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
        void apply(osg::Transform& t) override
        {
            if (!found)
                found = t.asAutoTransform();
            traverse(t);
        }
        osg::AutoTransform* found = nullptr;
    } finder;
    node->accept(finder);
    return finder.found;
}

// A cull visitor standing where a cull would be when it reaches a node
// under the model view mv.
osg::ref_ptr<osgUtil::CullVisitor> cullAt(const osg::Matrixd& mv)
{
    osg::ref_ptr<osgUtil::CullVisitor> cv = new osgUtil::CullVisitor();
    cv->pushViewport(new osg::Viewport(0, 0, 1600, 1000));
    cv->pushProjectionMatrix(new osg::RefMatrix(osg::Matrixd::perspective(30.0, 1.6, 1.0, 1e8)));
    cv->pushModelViewMatrix(new osg::RefMatrix(mv), osg::Transform::ABSOLUTE_RF);
    return cv;
}

// Equal up to rounding: rows 0-2 relative to the matrix's scale, the
// translation relative to its distance.
void expectNear(const osg::Matrixd& got, const osg::Matrixd& want)
{
    const double scale = osg::Vec3d(want(0, 0), want(0, 1), want(0, 2)).length();
    const double distance = std::max(1.0, osg::Vec3d(want(3, 0), want(3, 1), want(3, 2)).length());
    for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(got(r, k), want(r, k), 1e-9 * (r == 3 ? distance : scale)) << "row " << r << " column " << k;
        }
    }
}

} // namespace

TEST(ScreenGroup, PlacesItsContentAsThePlainScreenFacingTransform)
{
    const osg::Matrixd look = osg::Matrixd::lookAt(osg::Vec3d(3e6, -2e7, 1e6), osg::Vec3d(), osg::Vec3d(0, 0, 1));
    const osg::Matrixd turned =
        osg::Matrixd::rotate(osg::Quat(0.7, osg::Vec3d(1, 2, 3))) * osg::Matrixd::translate(1e6, 2e6, 3e6) * look;
    struct Case
    {
        const char* what;
        osg::Matrixd modelView;
    };
    const Case cases[] = {
        {"the view alone", look},
        {"a place turned and moved on the globe", turned},
        {"a view scaled evenly", osg::Matrixd::scale(2.5, 2.5, 2.5) * turned},
        {"a view scaled unevenly", osg::Matrixd::scale(1.0, 3.0, 0.5) * turned},
        {"a mirrored view", osg::Matrixd::scale(-1.0, 1.0, 1.0) * turned},
        {"a sheared view",
         osg::Matrixd(1.0, 0.3, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0) * turned},
    };
    osg::ref_ptr<osg::Image> image = new osg::Image();
    image->allocateImage(8, 8, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    osg::ref_ptr<osg::Node> nodes[] = {
        new PlaceNode(GeoPoint(), "place", Symbology::Style(), image.get()),
        new LabelNode(GeoPoint(), "label", Symbology::Style()),
    };
    for (const osg::ref_ptr<osg::Node>& node : nodes) {
        osg::AutoTransform* screen = screenGroupOf(node.get());
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->getAutoRotateMode(), osg::AutoTransform::ROTATE_TO_SCREEN);
        ASSERT_TRUE(screen->getAutoScaleToScreen());
        for (const osg::Vec3d& pivot : {osg::Vec3d(), osg::Vec3d(4.0, -2.0, 0.0)}) {
            screen->setPivotPoint(pivot);
            screen->setPosition(pivot * 0.5);
            osg::ref_ptr<osg::AutoTransform> plain = new osg::AutoTransform();
            plain->setAutoRotateMode(osg::AutoTransform::ROTATE_TO_SCREEN);
            plain->setAutoScaleToScreen(true);
            plain->setPivotPoint(pivot);
            plain->setPosition(pivot * 0.5);
            for (const Case& c : cases) {
                SCOPED_TRACE(c.what);
                osg::Matrix got = c.modelView, want = c.modelView;
                ASSERT_TRUE(screen->computeLocalToWorldMatrix(got, cullAt(c.modelView).get()));
                ASSERT_TRUE(plain->computeLocalToWorldMatrix(want, cullAt(c.modelView).get()));
                expectNear(got, want);
                // Outside a cull it keeps the rotation and scale of the last
                // cull, as the plain one does.
                osg::Matrix still, plainStill;
                screen->computeLocalToWorldMatrix(still, nullptr);
                plain->computeLocalToWorldMatrix(plainStill, nullptr);
                expectNear(still, plainStill);
            }
        }
    }
}
