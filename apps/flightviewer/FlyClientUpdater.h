#pragma once
// Update callback of the flight viewer's scene root: hands every queued
// record to the client, then goes on into the children, so the aircraft take
// the records in the same frame.
#include <osg/NodeCallback>

namespace flightviewer {

class FlyClient;

class FlyClientUpdater : public osg::NodeCallback
{
public:
    explicit FlyClientUpdater(FlyClient* client);
    void operator()(osg::Node* node, osg::NodeVisitor* nv) override;

private:
    FlyClient* client_;
};

} // namespace flightviewer
