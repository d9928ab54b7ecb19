/*
 * Starts the shared scene record with two empty roots and takes its graph apart at the end. The
 * destructor works in stages: it empties the groups, prints the reference counts that remain, then
 * drops the handles. Emptying acts on the groups themselves, so another holder of the same group
 * sees it empty too.
 */
#include "osgApp.h"

#include <iostream>
#include <osg/ProxyNode>

namespace {
// Accepts null, since the map node and extra group handles stay null until the host fills them.
void removeAllChildren(osg::Group* group)
{
    if (group && group->getNumChildren() > 0) {
        group->removeChildren(0, group->getNumChildren());
    }
}
} // namespace

osgApp::osgApp() : _root(new osg::ProxyNode), _root2d(new osg::ProxyNode) {}

// ref_ptr copies take a reference on each object; assignment keeps a handle
// that already holds the same object.
osgApp::osgApp(const osgApp& other) = default;

osgApp& osgApp::operator=(const osgApp& other) = default;

osgApp::~osgApp()
{
    removeAllChildren(_root.get());
    removeAllChildren(_mapNode.get());
    removeAllChildren(_extraGroup.get());
    removeAllChildren(_extraGroup2.get());
    _extra = nullptr;
    _map = nullptr;

    removeAllChildren(_root2d.get());
    removeAllChildren(_mapNode2d.get());
    _extra2d = nullptr;
    _map2d = nullptr;

    // Printed while this handle still counts, so 1 means that nothing else holds the root.
    if (_root.valid()) {
        std::cout << "_rootRefNum: " << _root->referenceCount() << std::endl;
    }
    if (_mapNode.valid()) {
        std::cout << "_mapNodeRefNum: " << _mapNode->referenceCount() << std::endl;
    }

    _extraGroup2 = nullptr;
    _extraObject = nullptr;
    _extraGroup = nullptr;
    _map2d = nullptr;
    _map = nullptr;
    _mapNode2d = nullptr;
    _mapNode = nullptr;
    _extra2d = nullptr;
    _extra = nullptr;
    _root2d = nullptr;
    _root = nullptr;
}
