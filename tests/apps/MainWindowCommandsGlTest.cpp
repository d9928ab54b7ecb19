// Picking in the host: a place mark clicked on the 3D view gets the pick's
// id in the highlight uniform and is tinted blue on screen.
#include "BundledMapHost.h"
#include "MainWindow.h"
#include "TestSupport.h"
#include <osgEarthQt/ViewWidget>

#include <QTest>
#include <gtest/gtest.h>
#include <osgEarth/MapNode>
#include <osgEarth/Registry>
#include <osgEarthAnnotation/PlaceNode>

namespace {

osg::ref_ptr<osg::Image> white(int size)
{
    osg::ref_ptr<osg::Image> image = new osg::Image;
    image->allocateImage(size, size, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    memset(image->data(), 255, image->getTotalSizeInBytes());
    return image;
}

} // namespace

TEST(MainWindowCommandsGl, AClickedPlaceMarkIsHighlightedBlue)
{
    BundledMapHost host;
    ASSERT_NO_FATAL_FAILURE(host.open());
    MainWindow& window = *host.window;
    ASSERT_NO_FATAL_FAILURE(host.show(20));

    // The highlight shader leaves ids 0 and 1 alone; the index's first id
    // goes to an object of its own.
    osg::ref_ptr<osg::Group> first = new osg::Group;
    osgEarth::Registry::instance()->getObjectIndex()->tagNode(first.get(), first.get());
    // A white mark at the middle of the 3D view.
    osgViewer::View* view = window.view3d();
    osgEarth::MapNode* mapNode = window.sceneRecord()->_mapNode.get();
    osg::Vec3d world;
    osgEarth::QtGui::ViewWidget* widget = window.viewWidget3d();
    const float cx = widget->width() / 2.0f;
    const float cy = widget->height() / 2.0f;
    ASSERT_TRUE(mapNode->getTerrain()->getWorldCoordsUnderMouse(view, cx, cy, world));
    osgEarth::GeoPoint at;
    at.fromWorld(mapNode->getMapSRS(), world);
    osg::ref_ptr<osgEarth::Annotation::PlaceNode> place =
        new osgEarth::Annotation::PlaceNode(at, "", osgEarth::Symbology::Style(), white(48).get(), true);
    mapNode->addChild(place.get());
    ASSERT_NO_FATAL_FAILURE(host.render(10));
    const QImage before = widget->grabFramebuffer();
    const QColor plain = quorvia_test::meanColor(before, int(cx), int(cy), 3);
    ASSERT_GT(plain.red() + plain.green() + plain.blue(), 600) << plain.name().toStdString();

    osg::Uniform* highlight = window.sceneRecord()->_root->getStateSet()->getUniform("objectid_to_highlight");
    ASSERT_NE(highlight, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(int(cx), int(cy)));
    unsigned id = 0;
    ASSERT_TRUE(quorvia_test::waitUntil(
        [&] {
            window.frame();
            highlight->get(id);
            return id != 0;
        },
        5000));
    ASSERT_NO_FATAL_FAILURE(host.render(5));
    EXPECT_EQ(osgEarth::Registry::instance()->getObjectIndex()->get<osgEarth::Annotation::PlaceNode>(id), place);
    const QImage after = widget->grabFramebuffer();
    const QColor tinted = quorvia_test::meanColor(after, int(cx), int(cy), 3);
    EXPECT_GT(tinted.blue() - tinted.red(), 60) << tinted.name().toStdString();
    EXPECT_GT(tinted.blue() - tinted.green(), 60) << tinted.name().toStdString();

    // A click beside the globe clears it again.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_TRUE(quorvia_test::waitUntil(
        [&] {
            window.frame();
            highlight->get(id);
            return id == 0;
        },
        5000));
}
