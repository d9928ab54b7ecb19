#include "UdpFly.h"

UdpFly::UdpFly(osg::Group* group, osgViewer::View* view, BaseFly* parent) : BaseFly(group, view, false, parent)
{
    initUDPServer();
}

UdpFly::~UdpFly() = default;

void UdpFly::initUDPServer()
{
    // A replay listens to nothing and starts no companion.
    if (isUdp()) {
        startPoseSender();
    }
}
