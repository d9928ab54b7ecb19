/*
 * Moves a sky node's date and time along with the viewer's reference time: the difference between
 * successive frames, scaled by the rate, is gathered and handed to the sky in whole seconds.
 */
#include "AnimateSkyUpdateCallback.h"

#include <cmath>
#include <ctime>
#include <osg/FrameStamp>
#include <osg/NodeVisitor>
#include <osgEarthUtil/Sky>

AnimateSkyUpdateCallback::AnimateSkyUpdateCallback(double rate) : _accum(0.0), _prevTime(-1.0), _rate(rate) {}

void AnimateSkyUpdateCallback::operator()(osg::Node* node, osg::NodeVisitor* nv)
{
    auto* sky = dynamic_cast<osgEarth::Util::SkyNode*>(node);
    if (sky && nv && nv->getFrameStamp()) {
        const double t = nv->getFrameStamp()->getReferenceTime();
        // The first frame has no predecessor, so it only records its time.
        if (_prevTime > 0.0) {
            _accum += std::ceil((t - _prevTime) * _rate);
            if (_accum > 1.0) {
                const double whole = std::floor(_accum);
                _accum -= whole;
                const ::time_t now = sky->getDateTime().asTimeStamp();
                sky->setDateTime(osgEarth::DateTime(now + static_cast<::time_t>(whole)));
            }
        }
        _prevTime = t;
    }
    // Needed so that nested callbacks and child nodes are still visited.
    traverse(node, nv);
}
