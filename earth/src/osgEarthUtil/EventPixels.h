#pragma once
// The mouse position of an event in pixels of a viewport of the given size,
// whatever input range and y orientation the event carries.

#include <osg/Vec2f>
#include <osgGA/GUIEventAdapter>

namespace osgEarth {
namespace Util {

// x to the right; y up from the bottom (yDown false) or down from the top.
inline osg::Vec2f eventPixels(const osgGA::GUIEventAdapter& ea, float width, float height, bool yDown)
{
    const float xr = ea.getXmax() - ea.getXmin(), yr = ea.getYmax() - ea.getYmin();
    const float nx = xr != 0.0f ? (ea.getX() - ea.getXmin()) / xr : 0.0f;
    float ny = yr != 0.0f ? (ea.getY() - ea.getYmin()) / yr : 0.0f;
    const bool up = ea.getMouseYOrientation() == osgGA::GUIEventAdapter::Y_INCREASING_UPWARDS;
    if (up == yDown)
        ny = 1.0f - ny;
    return osg::Vec2f(nx * width, ny * height);
}

} // namespace Util
} // namespace osgEarth
