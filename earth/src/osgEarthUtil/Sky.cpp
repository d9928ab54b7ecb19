/*
 * Stores the new date and time before calling onSetDateTime(), which can then read it.
 */
#include <osgEarthUtil/Sky>

namespace osgEarth {
namespace Util {

SkyNode::SkyNode() = default;

SkyNode::~SkyNode() = default;

void SkyNode::setDateTime(const DateTime& dateTime)
{
    _dateTime = dateTime;
    onSetDateTime();
}

} // namespace Util
} // namespace osgEarth
