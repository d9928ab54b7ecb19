#pragma once
// A check box of the annotation list: shows (all mask bits) or hides (mask 0)
// its annotation node while the node exists.
#include <osg/Node>
#include <osg/observer_ptr>
#include <osgEarthUtil/Controls>

class ToggleNodeHandler : public osgEarth::Util::Controls::ControlEventHandler
{
public:
    explicit ToggleNodeHandler(osg::Node* node);
    void onValueChanged(osgEarth::Util::Controls::Control* control, bool value) override;

private:
    osg::observer_ptr<osg::Node> node;
};
