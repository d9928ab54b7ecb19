/*
 * Renders a scene on the calling thread into a small off-screen context and copies the colour
 * buffer into an image after each frame. The constructor ties context, camera and image together;
 * lookAt then sets the view, a frame fills the image, and rgb reads it. Pixel reads therefore show
 * the last frame drawn, while project uses the camera's current matrices.
 */
#include "OffscreenViewer.h"

#include <OpenThreads/Thread>
#include <osgDB/DatabasePager>

#include <osg/GraphicsContext>

namespace gl_test {

osg::ref_ptr<osg::GraphicsContext> OffscreenViewer::createContext(int width, int height, bool alpha)
{
    osg::ref_ptr<osg::GraphicsContext::Traits> traits = new osg::GraphicsContext::Traits();
    traits->readDISPLAY();
    traits->setUndefinedScreenDetailsToDefaultScreen();
    traits->width = width;
    traits->height = height;
    traits->pbuffer = true;
    traits->red = traits->green = traits->blue = 8;
    if (alpha)
        traits->alpha = 8;
    traits->depth = 24;
    osg::ref_ptr<osg::GraphicsContext> gc = osg::GraphicsContext::createGraphicsContext(traits.get());
    if (!gc.valid()) {
        // The same traits serve the second attempt, with only the surface type changed.
        traits->pbuffer = false;
        traits->windowDecoration = false;
        gc = osg::GraphicsContext::createGraphicsContext(traits.get());
    }
    return gc;
}

OffscreenViewer::OffscreenViewer(osg::Node* scene, int width, int height, double zNear, double zFar,
                                 bool computeNearFar)
{
    osg::ref_ptr<osg::GraphicsContext> gc = createContext(width, height);
    ok = gc.valid();
    _image = new osg::Image();
    // Culling and drawing finish inside frame(), so the image is complete when it returns.
    _viewer->setThreadingModel(osgViewer::Viewer::SingleThreaded);
    osg::Camera* cam = _viewer->getCamera();
    cam->setGraphicsContext(gc.get());
    cam->setViewport(0, 0, width, height);
    cam->setClearColor(osg::Vec4(0, 0, 0, 1));
    if (!computeNearFar)
        cam->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
    cam->setProjectionMatrixAsPerspective(30.0, double(width) / height, zNear, zFar);
    // The traits ask for no double buffering, so drawing and read-back both use the front buffer.
    cam->setDrawBuffer(GL_FRONT);
    cam->setReadBuffer(GL_FRONT);
    cam->attach(osg::Camera::COLOR_BUFFER, _image.get());
    // A manipulator would overwrite the matrix set by lookAt on every frame.
    _viewer->setCameraManipulator(nullptr);
    _viewer->setSceneData(scene);
    // Without a context the viewer would open windows of its own.
    if (ok)
        _viewer->realize();
}

void OffscreenViewer::lookAt(const osg::Vec3d& eye, const osg::Vec3d& centre, const osg::Vec3d& up)
{
    _viewer->getCamera()->setViewMatrixAsLookAt(eye, centre, up);
}

osg::Vec2 OffscreenViewer::project(const osg::Vec3d& world) const
{
    const osg::Camera* cam = _viewer->getCamera();
    // OSG multiplies row vectors, so the matrices apply from left to right: view, projection,
    // window. A point on the view axis lands at half the width and height.
    const osg::Vec3d w =
        world * cam->getViewMatrix() * cam->getProjectionMatrix() * cam->getViewport()->computeWindowMatrix();
    return osg::Vec2(float(w.x()), float(w.y()));
}

osg::Vec3 OffscreenViewer::rgb(int x, int y) const
{
    // Needs a drawn frame, since the image has no pixels before the first read-back.
    const unsigned char* p = _image->data(x, y);
    return osg::Vec3(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f);
}

void OffscreenViewer::settle(int maxFrames)
{
    for (int i = 0; i < maxFrames; ++i) {
        _viewer->frame();
        osgDB::DatabasePager* pager = _viewer->getDatabasePager();
        // The pager looks idle before the first frames have requested anything, so the loop cannot
        // end before its seventh frame (i = 6).
        if (i > 5 && pager && pager->getFileRequestListSize() == 0 && pager->getDataToMergeListSize() == 0 &&
            !pager->getRequestsInProgress())
            break;
        // Gives the pager's threads time to load between frames.
        OpenThreads::Thread::microSleep(2000);
    }
    _viewer->frame();
    _viewer->frame();
}

} // namespace gl_test
