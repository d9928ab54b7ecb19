#pragma once
// Update callback of a billboard's leader line: every frame the line and the
// panel's visibility follow the camera.
#include <osg/NodeCallback>
#include <osg/ref_ptr>

namespace quorvia {

class Billboard;

class lineGeomCallBack : public osg::NodeCallback
{
public:
    explicit lineGeomCallBack(Billboard* billboard);
    void operator()(osg::Node* node, osg::NodeVisitor* nv) override;

protected:
    ~lineGeomCallBack() override;

private:
    osg::ref_ptr<Billboard> billboard;
};

} // namespace quorvia
