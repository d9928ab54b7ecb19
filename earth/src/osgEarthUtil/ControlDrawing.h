#pragma once
// Geometry of the controls, in window pixels (y up), drawn by the canvas
// with the fixed pipeline.

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Vec4f>

namespace osgEarth {
namespace Util {
namespace Controls {
namespace ControlDrawing {

// A filled rectangle from (x0, y0) of w x h; with texture coordinates
// (0..1, flipped vertically when flipT) when textured.
osg::ref_ptr<osg::Geometry> quad(float x0, float y0, float w, float h, const osg::Vec4f& color, bool textured = false,
                                 bool flipT = false);

// A border of the given width inside the rectangle.
void frame(osg::Geode& geode, float x0, float y0, float w, float h, float width, const osg::Vec4f& color);

} // namespace ControlDrawing
} // namespace Controls
} // namespace Util
} // namespace osgEarth
