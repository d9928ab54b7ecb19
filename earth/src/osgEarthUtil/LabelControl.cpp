/*
 * Draws one line or block of text with an optional halo. The laid-out text is built on first need,
 * then shared by measuring and drawing. Setters that alter the layout or the halo drop it and mark
 * the control dirty, so a new property of that kind must do the same.
 */
#include <osgEarthUtil/Controls>

#include <osgEarth/Registry>

#include <algorithm>

namespace osgEarth {
namespace Util {
namespace Controls {

LabelControl::LabelControl(const std::string& value, float fontSize, const osg::Vec4f& foreColor)
    : _text(value), _fontSize(fontSize)
{
    setForeColor(foreColor);
}

LabelControl::LabelControl(const std::string& value, const osg::Vec4f& foreColor, float fontSize)
    : _text(value), _fontSize(fontSize)
{
    setForeColor(foreColor);
}

void LabelControl::setText(const std::string& value)
{
    if (value == _text)
        return;
    _text = value;
    _shaped = nullptr;
    dirty();
}

void LabelControl::setFont(osgText::Font* font)
{
    _font = font;
    _shaped = nullptr;
    dirty();
}

void LabelControl::setFontSize(float value)
{
    _fontSize = value;
    _shaped = nullptr;
    dirty();
}

void LabelControl::setHaloColor(const osg::Vec4f& value)
{
    _haloColor = value;
    _shaped = nullptr;
    dirty();
}

// Returns an object nobody references yet; shapedText() takes ownership by storing it in _shaped.
osgText::Text* LabelControl::makeText()
{
    osgText::Text* t = new osgText::Text();
    // The text is moved and recoloured after it has been drawn, so OSG must not treat it as static
    // or compile it into a display list.
    t->setDataVariance(osg::Object::DYNAMIC);
    t->setUseDisplayList(false);
    t->setFont(_font.valid() ? _font.get() : Registry::instance()->getDefaultFont());
    t->setCharacterSize(_fontSize);
    t->setCharacterSizeMode(osgText::Text::OBJECT_COORDS);
    t->setAxisAlignment(osgText::Text::XY_PLANE);
    t->setAlignment(osgText::Text::LEFT_BOTTOM);
    t->setColor(foreColor().isSet() ? foreColor().get() : osg::Vec4f(1, 1, 1, 1));
    if (_haloColor.isSet()) {
        t->setBackdropType(osgText::Text::OUTLINE);
        t->setBackdropColor(_haloColor.get());
    }
    t->setText(_text, osgText::String::ENCODING_UTF8);
    return t;
}

osgText::Text* LabelControl::shapedText(osg::BoundingBox& box)
{
    if (!_shaped.valid()) {
        _shaped = makeText();
        // The box is saved while the text still stands at its initial position. drawContent()
        // moves the text later, and a box taken then would include that move.
        _shapedBox = _shaped->getBoundingBox();
    }
    box = _shapedBox;
    return _shaped.get();
}

osg::Vec2f LabelControl::contentSize(const ControlContext&)
{
    // Empty text has no width but still takes up the height of a line.
    if (_text.empty())
        return osg::Vec2f(0.0f, _fontSize);
    osg::BoundingBox bb;
    shapedText(bb);
    if (!bb.valid())
        return osg::Vec2f(0.0f, _fontSize);
    // Low text such as a row of dots still gets at least the font size as its height.
    return osg::Vec2f(bb.xMax() - bb.xMin(), std::max(bb.yMax() - bb.yMin(), _fontSize));
}

void LabelControl::drawContent(const ControlContext&, float x0, float y0, float, float h)
{
    if (_text.empty())
        return;
    osg::BoundingBox bb;
    osgText::Text* t = shapedText(bb);
    if (!bb.valid())
        return;
    // The colour may have changed since the text was laid out.
    t->setColor(foreColor().isSet() ? foreColor().get() : osg::Vec4f(1, 1, 1, 1));
    // The letters' box at the left of the content, centred vertically.
    const float textH = bb.yMax() - bb.yMin();
    // Subtracting the box's minimum cancels the offset of the letters from the text's origin. With
    // h 30 and a box from y -4 to 16, the text goes to y0 + 5 + 4, which puts the box's bottom at
    // y0 + 5.
    t->setPosition(osg::Vec3(x0 - bb.xMin(), y0 + (h - textH) * 0.5f - bb.yMin(), 0.0f));
    geode()->addDrawable(t);
}

} // namespace Controls
} // namespace Util
} // namespace osgEarth
