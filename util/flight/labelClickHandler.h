#pragma once
// Click handler of a billboard row that owns a sub-panel: any button opens or
// closes it.
#include <osgEarthUtil/Controls>

namespace quorvia {

class Billboard;

class labelClickHandler : public osgEarth::Util::Controls::ControlEventHandler
{
public:
    explicit labelClickHandler(Billboard* billboard) : billboard(billboard) {}
    void onClick(osgEarth::Util::Controls::Control* control, const osg::Vec2f& pos, int mouseButtonMask) override;

private:
    Billboard* billboard; // the panel owns this handler through its row
};

} // namespace quorvia
