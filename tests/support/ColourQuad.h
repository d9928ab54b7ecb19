#pragma once
// A scene for the tests that read back pixels: a quad of one colour.
#include <osg/Node>
#include <osg/Vec4>

namespace quorvia_test {

// A unit quad in the XY plane about the origin, of one colour, lit off so
// the colour read back is exact.
osg::Node* colourQuad(const osg::Vec4& colour);

} // namespace quorvia_test
