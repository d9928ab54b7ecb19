/*
 * Refreshes the billboard's lines from the current viewport height on each visit, skipping the
 * refresh while view, camera or viewport is missing.
 */
#include "lineGeomCallBack.h"

#include "Billboard.h"

namespace quorvia {

lineGeomCallBack::lineGeomCallBack(Billboard* billboard) : billboard(billboard) {}

lineGeomCallBack::~lineGeomCallBack() = default;

void lineGeomCallBack::operator()(osg::Node* node, osg::NodeVisitor* nv)
{
    if (billboard.valid() && billboard->getView() && billboard->getView()->getCamera()) {
        if (const osg::Viewport* vp = billboard->getView()->getCamera()->getViewport()) {
            billboard->updateLines(static_cast<float>(vp->height()), true);
        }
    }
    // Runs in either case: without it, nested callbacks and the node's children would not be
    // visited.
    traverse(node, nv);
}

} // namespace quorvia
