#include "EarthFly.h"

EarthFly::EarthFly(osg::Group* group, osgViewer::View* view, BaseFly* parent) : BaseFly(group, view, false, parent)
{
    initJsbsim();
}

EarthFly::~EarthFly() = default;

void EarthFly::initJsbsim()
{
    // A replay listens to nothing and starts no companion.
    if (isUdp()) {
        startJsbsim();
    }
}
