/*
 * Drives a viewer's frame loop until it is done, realizing it first where needed.
 */
#include <osgEarth/Metrics>

#include <chrono>
#include <thread>

namespace osgEarth {
namespace Util {

int Metrics::run(osgViewer::ViewerBase& viewer)
{
    if (!viewer.isRealized())
        viewer.realize();
    while (!viewer.done()) {
        if (viewer.getRunFrameScheme() == osgViewer::ViewerBase::ON_DEMAND && !viewer.checkNeedToDoFrame()) {
            // Nothing to draw on demand: the pause keeps the idle loop from using up a processor
            // core.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        viewer.frame();
    }
    return 0;
}

} // namespace Util
} // namespace osgEarth
