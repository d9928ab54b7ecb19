/*
 * Turns a check box's value into a node mask, locking the weakly held node first.
 */
#include "ToggleNodeHandler.h"

ToggleNodeHandler::ToggleNodeHandler(osg::Node* node) : node(node) {}

void ToggleNodeHandler::onValueChanged(osgEarth::Util::Controls::Control*, bool value)
{
    osg::ref_ptr<osg::Node> target;
    if (node.lock(target)) {
        target->setNodeMask(value ? ~0u : 0u);
    }
}
