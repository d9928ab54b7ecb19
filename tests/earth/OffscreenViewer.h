#pragma once
// An off-screen viewer for rendering tests: draws a scene into a small
// pbuffer (or an undecorated window where pbuffers are missing) on a black
// background and reads the colour buffer back after every frame, so a test
// can look at the pixels.

#include <osg/GraphicsContext>
#include <osg/Image>
#include <osg/Vec2>
#include <osg/Vec3>
#include <osg/Vec3d>
#include <osg/ref_ptr>
#include <osgViewer/Viewer>

namespace gl_test {

class OffscreenViewer
{
public:
    // A width x height view with a 30 degree vertical field of view between
    // zNear and zFar; with computeNearFar false those planes are kept as
    // given, otherwise the camera fits them to the scene each frame.
    OffscreenViewer(osg::Node* scene, int width, int height, double zNear, double zFar, bool computeNearFar);

    // Aims the camera; the next frame shows the new view.
    void lookAt(const osg::Vec3d& eye, const osg::Vec3d& centre, const osg::Vec3d& up);

    // Draws one frame and reads it back.
    void frame() { _viewer->frame(); }
    // Draws n frames, reading back the last.
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            _viewer->frame();
        }
    }
    // Aims the camera and draws three frames: enough for what follows the
    // view (screen-scaled models, icons, draped overlays) to be drawn in it.
    void showFrom(const osg::Vec3d& eye, const osg::Vec3d& centre, const osg::Vec3d& up)
    {
        lookAt(eye, centre, up);
        frames(3);
    }

    // Draws frames until the database pager has nothing left to load or
    // merge (at most maxFrames), then two more so merged tiles are drawn.
    void settle(int maxFrames = 400);

    // Window position of a world point in the current view, (0, 0) bottom left.
    osg::Vec2 project(const osg::Vec3d& world) const;

    // Colour of a read-back pixel, 0..1 per channel, (0, 0) bottom left.
    osg::Vec3 rgb(int x, int y) const;

    // False when no graphics context could be made: nothing is drawn.
    bool ok = false;

    // A width x height context with 8 bit colour (and alpha when asked) and a
    // 24 bit depth buffer: a pbuffer, or an undecorated window where pbuffers
    // are missing; null when neither can be made.
    static osg::ref_ptr<osg::GraphicsContext> createContext(int width, int height, bool alpha = false);

protected:
    osgViewer::Viewer& viewer() { return *_viewer; }
    const osgViewer::Viewer& viewer() const { return *_viewer; }
    // The colour buffer read back after the last frame.
    const osg::Image& image() const { return *_image; }

private:
    // On the heap: what draws in it may hold a reference to it.
    osg::ref_ptr<osgViewer::Viewer> _viewer = new osgViewer::Viewer;
    osg::ref_ptr<osg::Image> _image;
};

} // namespace gl_test
