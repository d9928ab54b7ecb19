#pragma once
// The shared scene record: eleven reference-counted handles, in 3D/2D pairs,
// that the host fills and hands by address to the scene dock, the command
// object, the layer panels, the toolbars and the dialogs. Its users never free
// it. The order of the members is part of the contract with the host.
#include <osg/Group>
#include <osg/Object>
#include <osg/Referenced>
#include <osg/ref_ptr>
#include <osgEarth/Map>
#include <osgEarth/MapNode>

class osgApp
{
public:
    osgApp();
    osgApp(const osgApp& other);
    osgApp& operator=(const osgApp& other);
    ~osgApp();

    osg::ref_ptr<osg::Group> _root;             // 0: 3D scene root
    osg::ref_ptr<osg::Group> _root2d;           // 1: 2D scene root
    osg::ref_ptr<osg::Referenced> _extra;       // 2: host-defined
    osg::ref_ptr<osg::Referenced> _extra2d;     // 3: host-defined, 2D twin
    osg::ref_ptr<osgEarth::MapNode> _mapNode;   // 4: 3D map node
    osg::ref_ptr<osgEarth::MapNode> _mapNode2d; // 5: 2D map node
    osg::ref_ptr<osgEarth::Map> _map;           // 6: 3D map
    osg::ref_ptr<osgEarth::Map> _map2d;         // 7: 2D map
    osg::ref_ptr<osg::Group> _extraGroup;       // 8: host-defined
    osg::ref_ptr<osg::Object> _extraObject;     // 9: host-defined (callback, handler, view...)
    osg::ref_ptr<osg::Group> _extraGroup2;      // 10: host-defined
};
