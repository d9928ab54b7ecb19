/*
 * Passes a click to the billboard, whatever its position or button; without a billboard it does
 * nothing.
 */
#include "labelClickHandler.h"

#include "Billboard.h"

namespace quorvia {

void labelClickHandler::onClick(osgEarth::Util::Controls::Control* control, const osg::Vec2f& /*pos*/,
                                int /*mouseButtonMask*/)
{
    if (billboard) {
        billboard->clickEvent(control);
    }
}

} // namespace quorvia
