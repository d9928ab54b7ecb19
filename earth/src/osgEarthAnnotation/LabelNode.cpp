/*
 * Draws a text label that stands at a geographic point and faces the screen. The constructors and
 * setText() first store the text under the config key, so that the node and its config agree, and
 * then have the content built. All drawing happens in rebuild(), which swaps a single group below
 * the position transform and reads nothing but the stored text and style.
 */
#include <osgEarthAnnotation/LabelNode>

#include "AnnotationDrawing.h"

namespace osgEarth {
namespace Annotation {

LabelNode::LabelNode()
{
    _conf.setKey("label");
    rebuild();
}

LabelNode::LabelNode(const GeoPoint& position, const std::string& text, const Symbology::Style& style)
    : LabelNode(nullptr, position, text, style)
{
}

LabelNode::LabelNode(MapNode* mapNode, const GeoPoint& position, const std::string& text, const Symbology::Style& style)
    : GeoPositionNode(mapNode, position), _text(text)
{
    // The text is stored before the style is set, so whatever the style call sets off already
    // finds it in place.
    _conf.setKey("label");
    _conf.set("text", text);
    AnnotationNode::setStyle(style);
}

LabelNode::LabelNode(MapNode* mapNode, const Config& conf, const osgDB::Options* options)
    : GeoPositionNode(mapNode, conf, options)
{
    _conf.setKey("label");
    _text = conf.value("text");
    rebuild();
}

void LabelNode::setText(const std::string& text)
{
    _text = text;
    _conf.set("text", text);
    rebuild();
}

void LabelNode::rebuild()
{
    osg::PositionAttitudeTransform* pat = getPositionAttitudeTransform();
    if (!pat)
        return;
    if (_content.valid())
        pat->removeChild(_content.get());
    osg::ref_ptr<osg::AutoTransform> screen = detail::makeScreenGroup();
    osg::ref_ptr<osg::Geode> geode = new osg::Geode();
    // An empty text gives an empty geode, but the group is still attached, so the next rebuild
    // finds and removes it in the same way.
    if (!_text.empty())
        geode->addDrawable(detail::makeText(_text, _style, osg::Vec3()));
    screen->addChild(geode.get());
    osg::ref_ptr<osg::Group> content = new osg::Group();
    content->addChild(screen.get());
    detail::applyMarkerState(content.get(), false, detail::wantsDeclutter(_style), detail::declutterPriority(_style));
    _content = content;
    pat->addChild(_content.get());
}

} // namespace Annotation
} // namespace osgEarth
