#pragma once
// A live flight monitor that always starts the pose sender.
#include "BaseFly.h"

class UdpFly : public BaseFly
{
    Q_OBJECT
public:
    UdpFly(osg::Group* group, osgViewer::View* view, BaseFly* parent = nullptr);
    ~UdpFly() override;

protected:
    void initUDPServer() override;
};
