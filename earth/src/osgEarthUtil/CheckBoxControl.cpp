/*
 * A two-state control that flips on a click, tells its handlers about the change and draws a frame
 * with a filled mark while it is on.
 */
#include <osgEarthUtil/Controls>

#include "ControlDrawing.h"

namespace osgEarth {
namespace Util {
namespace Controls {

CheckBoxControl::CheckBoxControl(bool checked) : _value(checked)
{
    setSize(12.0f, 12.0f);
}

CheckBoxControl::CheckBoxControl(bool checked, ControlEventHandler* handler) : _value(checked)
{
    setSize(12.0f, 12.0f);
    addEventHandler(handler);
}

void CheckBoxControl::setValue(bool value)
{
    // An unchanged value stops here, so a handler that sets the same value again causes no endless
    // round of calls.
    if (value == _value)
        return;
    _value = value;
    dirty();
    // A handler may drop the last outside reference to this control or edit its handler list,
    // hence the extra reference and the copied list.
    osg::ref_ptr<Control> keep = this;
    const ControlEventHandlerList handlers = getEventHandlers();
    for (const auto& h : handlers)
        h->onValueChanged(this, _value);
}

void CheckBoxControl::fireClick(const osg::Vec2f&, int)
{
    setValue(!_value);
}

void CheckBoxControl::fireValueChanged(ControlEventHandler* handler)
{
    handler->onValueChanged(this, _value);
}

osg::Vec2f CheckBoxControl::contentSize(const ControlContext&)
{
    return osg::Vec2f(12.0f, 12.0f);
}

void CheckBoxControl::drawContent(const ControlContext&, float x0, float y0, float w, float h)
{
    const osg::Vec4f color = foreColor().isSet() ? foreColor().get() : osg::Vec4f(1, 1, 1, 1);
    ControlDrawing::frame(*geode(), x0, y0, w, h, 1.0f, color);
    if (_value && w > 4.0f && h > 4.0f)
        geode()->addDrawable(ControlDrawing::quad(x0 + 2.5f, y0 + 2.5f, w - 5.0f, h - 5.0f, color));
}

} // namespace Controls
} // namespace Util
} // namespace osgEarth
