/*
 * Provides the scene helpers that the scenario playback adds to the toolbox or changes. The label
 * and place mark helpers let ZRCommon build the node and then adjust its colour or icon. The
 * others split text fields, turn attitudes into rotations and build small scene parts. Apart from
 * the icon node, the helpers that build objects return plain pointers.
 */
#include "commonFunc.h"

#include <QColor>
#include <iostream>
#include <osg/Geode>
#include <osg/Geometry>
#include <osgDB/ReadFile>
#include <osgEarthAnnotation/PlaceNode>
#include <osgEarthSymbology/IconSymbol>
#include <osgText/Text>

namespace {
// Separators starting further into a line than this are not looked at.
const std::string::size_type kMaxSeparatorOffset = 10000;
} // namespace

// Each call consumes one separator, so repeated calls walk through the line. "a||b||c" gives "b"
// and becomes "a  b||c", then gives "c", then an empty string. The text before the first separator
// is never returned, and an empty field looks the same as the end.
std::string commonFunc::getSubSting(std::string& line)
{
    const std::string::size_type start = line.find("||");
    if (start == std::string::npos || start > kMaxSeparatorOffset) {
        return std::string();
    }
    line.replace(start, 2, "  ");
    const std::string::size_type from = start + 2;
    const std::string::size_type end = line.find("||", from);
    return end == std::string::npos ? line.substr(from) : line.substr(from, end - from);
}

osg::Quat commonFunc::HprToQuat(const osg::Vec3d& hpr)
{
    osg::Quat q;
    // The minus on the heading makes it run clockwise seen from above: a heading of pi/2 turns the
    // Y axis onto the X axis.
    q.makeRotate(-hpr.y(), osg::Vec3d(1, 0, 0), hpr.z(), osg::Vec3d(0, 1, 0), -hpr.x(), osg::Vec3d(0, 0, 1));
    return q;
}

osg::Matrixd* commonFunc::HprToMatrix(const osg::Vec3d& hpr)
{
    auto* m = new osg::Matrixd;
    // Must keep the same angles and order as HprToQuat. A plain osg::Matrixd is not reference
    // counted, so the caller has to delete it.
    m->makeRotate(-hpr.y(), osg::Vec3d(1, 0, 0), hpr.z(), osg::Vec3d(0, 1, 0), -hpr.x(), osg::Vec3d(0, 0, 1));
    return m;
}

osg::Geode* commonFunc::createLabelNode(const char* text, QColor color)
{
    // The toolbox's label, with the colour's channels as fractions.
    osg::Geode* geode = ZRCommon::createLabelNode(text ? text : "", color);
    if (auto* label = dynamic_cast<osgText::Text*>(geode->getDrawable(0))) {
        // Alpha is fixed at 1, so a transparent colour still gives an opaque label.
        label->setColor(osg::Vec4(float(color.redF()), float(color.greenF()), float(color.blueF()), 1.0f));
    }
    return geode;
}

osg::Geode* commonFunc::createLine()
{
    auto* vertices = new osg::Vec3Array;
    vertices->push_back(osg::Vec3(0, 0, 0));
    vertices->push_back(osg::Vec3(0, 1, 0));
    auto* geometry = new osg::Geometry;
    geometry->setVertexArray(vertices);
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_LINE_STRIP, 0, 2));
    auto* colors = new osg::Vec4Array;
    colors->push_back(osg::Vec4(0.0f, 0.0f, 215.0f / 255.0f, 1.0f));
    geometry->setColorArray(colors, osg::Array::BIND_OVERALL);
    auto* geode = new osg::Geode;
    geode->addDrawable(geometry);
    geode->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    return geode;
}

osg::ref_ptr<osg::MatrixTransform> commonFunc::createIconNode()
{
    osg::ref_ptr<osg::Image> tree = osgDB::readImageFile("Images/tree.rgba");
    return ZRCommon::createIconNode(tree.get());
}

osg::AnimationPathCallback* commonFunc::createAnimationPathCallback(float radius, float period)
{
    osg::ref_ptr<osg::AnimationPath> path = new osg::AnimationPath;
    path->setLoopMode(osg::AnimationPath::LOOP);
    // With 32 points and 31 steps the last angle is 31 * 0.2026834 = 2 pi, the place of the first,
    // so the loop closes without a jump.
    const float step = 0.2026834f; // 2 pi / 31
    for (int i = 0; i < 32; ++i) {
        const float a = float(i) * step;
        const osg::Vec3d position(std::sin(a) * radius, std::cos(a) * radius, 0.0);
        path->insert(double(period) * 0.03125 * i,
                     osg::AnimationPath::ControlPoint(position, osg::Quat(-a, osg::Z_AXIS), osg::Vec3d(1, 1, 1)));
    }
    // osg subtracts the time offset, so -3 puts the animation three seconds ahead.
    auto* callback = new osg::AnimationPathCallback(path.get(), -3.0, 1.0);
    std::cout << callback->getAnimationTime() << std::endl;
    return callback;
}

osgEarth::Annotation::PlaceNode* commonFunc::createPlaceNode(const char* text, bool red, osgEarth::MapNode* mapNode)
{
    // The toolbox's mark, with the icon of the scenario's data folder.
    osgEarth::Annotation::PlaceNode* node = ZRCommon::createPlaceNode(text, red, mapNode);
    // This is a copy; the new icon reaches the node only through setStyle.
    osgEarth::Symbology::Style style = node->getStyle();
    style.getOrCreate<osgEarth::Symbology::IconSymbol>()->url()->setLiteral("../data/placemark32.png");
    node->setStyle(style);
    return node;
}

commonFunc::_tagBseInfo::~_tagBseInfo()
{
    // Either view may be null, which delete accepts. The events are not deleted, as they belong to
    // the dialog's list.
    delete node2d;
    delete node3d;
}
