/*
 * Prepares a view over the globe for billboard tests and turns window points into globe positions.
 * The probe panel has to exist before lookDownAt(), which uses its conversions to place the
 * camera. lookDownAt() in turn records the centre whose window depth lonLatAtWindow() needs, so
 * aim the camera first and ask for window points afterwards.
 */
#include "BillboardFixture.h"

#include <osgDB/Registry>

void BillboardFixture::SetUp()
{
    view = new osgViewer::View;
    scene = new osg::Group;
    view->setSceneData(scene.get());
    view->getCamera()->setViewport(0, 0, W, H);
    // The cast matters: 800 / 600 in integers would give an aspect of 1.
    view->getCamera()->setProjectionMatrixAsPerspective(30.0, double(W) / H, 1.0e4, 1.0e8);
    probePanel = new quorvia::Billboard(view.get(), 10, 10, 0, 0, 0);
    // Off the canvas at once, so just the panels under test remain there; its conversions keep
    // working.
    probePanel->clearBillboard();
    lookDownAt(10.0, 45.0);

    savedOptions = osgDB::Registry::instance()->getOptions();
    osg::ref_ptr<osgDB::Options> options =
        savedOptions.valid() ? osg::clone(savedOptions.get(), osg::CopyOp::SHALLOW_COPY) : new osgDB::Options;
    options->setPluginData("osgViewer::View", view.get());
    osgDB::Registry::instance()->setOptions(options.get());
}

void BillboardFixture::TearDown()
{
    osgDB::Registry::instance()->setOptions(savedOptions.get());
}

void BillboardFixture::lookDownAt(double lon, double lat)
{
    const osg::Vec3d eye = probePanel->LonLatAltToWorld(osg::Vec3d(lon, lat, 2.0e6));
    view->getCamera()->setViewMatrixAsLookAt(eye, probePanel->LonLatAltToWorld(osg::Vec3d(lon, lat, 0.0)),
                                             osg::Vec3d(0, 0, 1));
    centre = osg::Vec3d(lon, lat, 0.0);
}

osg::Vec3d BillboardFixture::lonLatAtWindow(double x, double y) const
{
    // At the window depth of the ground below the view centre: a point (a
    // little above or below the ground) that projects exactly to (x, y).
    const double z = probePanel->LonLatAltToScreen(centre).z();
    return probePanel->ScreenToLonLatAlt(osg::Vec3d(x, y, z));
}
