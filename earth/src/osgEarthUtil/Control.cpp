/*
 * Stores a control's layout and style settings and turns them into geometry in three passes.
 * Setters store a value and, where look or layout may change, call `dirty`, which asks the canvas
 * for a new layout. The passes run as `calcSize`, `calcPos`, `draw`, because placing needs the
 * size and drawing needs both. Positions are pixels measured down from the window's top left, and
 * only `draw` turns them to y up. Derived controls supply their own part through `contentSize` and
 * `drawContent`.
 */
#include <osgEarthUtil/Controls>

#include "ControlDrawing.h"

#include <osg/NodeVisitor>

#include <algorithm>

namespace osgEarth {
namespace Util {
namespace Controls {

Control::Control()
{
    init();
}

Control::Control(const Alignment& halign, const Alignment& valign, const Gutter& padding) : _padding(padding)
{
    // The members are set directly afterwards: a control under construction has no parent yet, so
    // there is no canvas to notify.
    init();
    _halign = halign;
    _valign = valign;
}

void Control::init()
{
    // The geode goes in before any child control, so in graph order a control's own drawing lies
    // beneath its children. `draw` swaps its drawables, hence DYNAMIC.
    _geode = new osg::Geode();
    _geode->setDataVariance(osg::Object::DYNAMIC);
    addChild(_geode.get());
    setDataVariance(osg::Object::DYNAMIC);
}

void Control::setX(float value)
{
    _x = value;
    dirty();
}

void Control::setY(float value)
{
    _y = value;
    dirty();
}

void Control::setPosition(float x, float y)
{
    _x = x;
    _y = y;
    dirty();
}

void Control::setWidth(float value)
{
    _width = value;
    dirty();
}

void Control::setHeight(float value)
{
    _height = value;
    dirty();
}

void Control::setSize(float width, float height)
{
    _width = width;
    _height = height;
    dirty();
}

void Control::setMargin(const Gutter& value)
{
    _margin = value;
    dirty();
}

namespace {

// Writes through the reference the gutter returns; the other three sides keep their values, and a
// value outside the enum changes nothing.
void setSide(Gutter& g, Control::Side side, float value)
{
    switch (side) {
    case Control::SIDE_TOP:
        g.top() = value;
        break;
    case Control::SIDE_BOTTOM:
        g.bottom() = value;
        break;
    case Control::SIDE_LEFT:
        g.left() = value;
        break;
    case Control::SIDE_RIGHT:
        g.right() = value;
        break;
    }
}

} // namespace

void Control::setMargin(Side side, float value)
{
    setSide(_margin, side, value);
    dirty();
}

void Control::setPadding(const Gutter& value)
{
    _padding = value;
    dirty();
}

void Control::setPadding(Side side, float value)
{
    setSide(_padding, side, value);
    dirty();
}

void Control::setHorizAlign(const Alignment& value)
{
    _halign = value;
    dirty();
}

void Control::setVertAlign(const Alignment& value)
{
    _valign = value;
    dirty();
}

// The minimum counts only while filling inside a container, where `calcPos` lets it win over a
// narrower slot.
void Control::setHorizFill(bool value, float minWidth)
{
    _hfill = value;
    _minFillWidth = minWidth;
    dirty();
}

void Control::setVertFill(bool value, float minHeight)
{
    _vfill = value;
    _minFillHeight = minHeight;
    dirty();
}

void Control::setVisible(bool value)
{
    // An unchanged value returns early, so callers may set this every frame without causing
    // layouts.
    if (_visible == value)
        return;
    _visible = value;
    dirty();
}

// Looks at the ancestors only, not at the control's own flag. The walk follows first parents and
// ends with true at the first node that is no control.
bool Control::parentIsVisible() const
{
    for (const osg::Node* n = getNumParents() > 0 ? getParent(0) : nullptr; n;
         n = n->getNumParents() > 0 ? n->getParent(0) : nullptr) {
        const Control* c = dynamic_cast<const Control*>(n);
        if (!c)
            break;
        if (!c->visible())
            return false;
    }
    return true;
}

void Control::setForeColor(const osg::Vec4f& value)
{
    _foreColor = value;
    dirty();
}

void Control::setBackColor(const osg::Vec4f& value)
{
    _backColor = value;
    dirty();
}

void Control::setActiveColor(const osg::Vec4f& value)
{
    _activeColor = value;
    dirty();
}

void Control::setBorderColor(const osg::Vec4f& value)
{
    _borderColor = value;
    dirty();
}

void Control::setBorderWidth(float value)
{
    _borderWidth = value;
    dirty();
}

// A handler changes nothing in the look, so no layout is asked for, but having one makes the
// control a click target for the canvas.
void Control::addEventHandler(ControlEventHandler* handler, bool fire)
{
    if (!handler)
        return;
    _eventHandlers.push_back(handler);
    if (fire)
        fireValueChanged(handler);
}

// A control without a canvas only keeps the flag; `ControlCanvas::addControlImpl` calls this again
// once the control has its parent.
void Control::dirty()
{
    _dirty = true;
    if (ControlCanvas* canvas = getCanvas())
        canvas->requestLayout();
}

// Tests the rectangle of the last layout, right and bottom edges excluded: at x 10 with width 20,
// 10 hits and 30 does not, so touching neighbours never both match.
bool Control::intersects(float x, float y) const
{
    return x >= _renderPos.x() && x < _renderPos.x() + _renderSize.x() && y >= _renderPos.y() &&
           y < _renderPos.y() + _renderSize.y();
}

ControlCanvas* Control::getCanvas() const
{
    for (const osg::Node* n = this; n; n = n->getNumParents() > 0 ? n->getParent(0) : nullptr) {
        if (const ControlCanvas* canvas = dynamic_cast<const ControlCanvas*>(n))
            return const_cast<ControlCanvas*>(canvas);
    }
    return nullptr;
}

// `draw` uses the active state only to choose the active colour, so without one hovering costs no
// layout.
void Control::setActive(bool value)
{
    if (_active == value)
        return;
    _active = value;
    if (_activeColor.isSet())
        dirty();
}

void Control::fireClick(const osg::Vec2f& pos, int mouseButtonMask)
{
    // Handlers may remove the control: keep it and its list for the loop.
    osg::ref_ptr<Control> keep = this;
    // Because the loop runs over a copy, handlers added during a click are first called by the
    // next one.
    const ControlEventHandlerList handlers = _eventHandlers;
    for (const auto& h : handlers)
        h->onClick(this, pos, mouseButtonMask);
}

bool Control::handle(const osgGA::GUIEventAdapter&, osgGA::GUIActionAdapter&, ControlContext&)
{
    return !_eventHandlers.empty() || _absorbEvents;
}

// With no content, a plain control without a set size is just as large as its padding.
osg::Vec2f Control::contentSize(const ControlContext&)
{
    return osg::Vec2f(0.0f, 0.0f);
}

// `_renderSize` includes the padding, `out_size` the margin too. With a width of 100,
// `_padding.x()` 10 and `_margin.x()` 4, the control is 110 wide and asks for 114.
void Control::calcSize(const ControlContext& cx, osg::Vec2f& out_size)
{
    // A hidden control gives up its margin as well, and its zero size keeps `intersects` from
    // matching.
    if (!_visible) {
        _renderSize.set(0.0f, 0.0f);
        out_size.set(0.0f, 0.0f);
        return;
    }
    const osg::Vec2f content = contentSize(cx);
    _renderSize.set((_width.isSet() ? _width.get() : content.x()) + _padding.x(),
                    (_height.isSet() ? _height.get() : content.y()) + _padding.y());
    out_size.set(_renderSize.x() + _margin.x(), _renderSize.y() + _margin.y());
}

// `cursor` is the top left of the slot and `parentSize` its size. Filling has to come first, since
// alignment uses the final size.
void Control::calcPos(const ControlContext&, const osg::Vec2f& cursor, const osg::Vec2f& parentSize)
{
    // Filling stretches a control over its slot in a container; the
    // controls on the canvas itself keep their size.
    const bool inContainer = getNumParents() > 0 && dynamic_cast<const Container*>(getParent(0));
    if (_hfill && inContainer)
        _renderSize.x() = std::max(parentSize.x() - _margin.x(), _minFillWidth);
    if (_vfill && inContainer)
        _renderSize.y() = std::max(parentSize.y() - _margin.y(), _minFillHeight);

    const Alignment ha = _halign.isSet() ? _halign.get() : _slotHAlign;
    const Alignment va = _valign.isSet() ? _valign.get() : _slotVAlign;
    float x = cursor.x() + _margin.left();
    // In a slot 200 wide, with margins of 5 on both sides and a control 50 wide, centring gives 5
    // + (200 - 10 - 50) / 2 = 75 and right alignment 145. `_x` counts only when neither applies.
    if (ha == ALIGN_CENTER)
        x += (parentSize.x() - _margin.x() - _renderSize.x()) * 0.5f;
    else if (ha == ALIGN_RIGHT)
        x = cursor.x() + parentSize.x() - _margin.right() - _renderSize.x();
    else if (_x.isSet())
        x += _x.get();
    float y = cursor.y() + _margin.top();
    if (va == ALIGN_CENTER)
        y += (parentSize.y() - _margin.y() - _renderSize.y()) * 0.5f;
    else if (va == ALIGN_BOTTOM)
        y = cursor.y() + parentSize.y() - _margin.bottom() - _renderSize.y();
    else if (_y.isSet())
        y += _y.get();
    _renderPos.set(x, y);
}

void Control::draw(const ControlContext& cx)
{
    // Cleared before the early returns; otherwise a hidden or off-window control would stay dirty
    // and count as needing a layout in the next scan.
    _dirty = false;
    _geode->removeDrawables(0, _geode->getNumDrawables());
    if (!_visible || _renderSize.x() <= 0.0f || _renderSize.y() <= 0.0f)
        return;
    // Window pixels, y up.
    const float w = _renderSize.x(), h = _renderSize.y();
    // In a window 600 high, a control at y 10 with height 20 gets its lower edge at 570.
    const float x0 = _renderPos.x(), y0 = cx.height() - _renderPos.y() - h;
    // Nothing of a control wholly outside the window is seen (the rows of a
    // long list below its bottom): it is drawn when a layout brings it in.
    const bool sized = cx.width() > 0.0f && cx.height() > 0.0f;
    if (sized && (x0 >= cx.width() || y0 >= cx.height() || x0 + w <= 0.0f || y0 + h <= 0.0f))
        return;

    const optional<osg::Vec4f>& back = _active && _activeColor.isSet() ? _activeColor : _backColor;
    if (back.isSet() && back->a() > 0.0f)
        _geode->addDrawable(ControlDrawing::quad(x0, y0, w, h, back.get()));
    // Paint order is the order of adding: background, border, then content on top.
    if (_borderColor.isSet() && _borderWidth > 0.0f)
        ControlDrawing::frame(*_geode, x0, y0, w, h, _borderWidth, _borderColor.get());
    drawContent(cx, x0 + _padding.left(), y0 + _padding.bottom(), w - _padding.x(), h - _padding.y());
}

void Control::drawContent(const ControlContext&, float, float, float, float) {}

void Control::traverse(osg::NodeVisitor& nv)
{
    // Hidden controls and their children are not drawn.
    if (!_visible && nv.getVisitorType() == osg::NodeVisitor::CULL_VISITOR)
        return;
    osg::Group::traverse(nv);
}

} // namespace Controls
} // namespace Util
} // namespace osgEarth
