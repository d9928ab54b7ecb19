#pragma once
// A live flight monitor that always starts the flight-dynamics program.
#include "BaseFly.h"

class EarthFly : public BaseFly
{
    Q_OBJECT
public:
    EarthFly(osg::Group* group, osgViewer::View* view, BaseFly* parent = nullptr);
    ~EarthFly() override;

protected:
    void initJsbsim() override;
};
