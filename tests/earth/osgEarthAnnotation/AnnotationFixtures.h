#pragma once
// Map nodes for annotation tests: an empty geocentric or projected map.
#include <osgEarth/Map>
#include <osgEarth/MapNode>

namespace annotation_test {

inline osg::ref_ptr<osgEarth::MapNode> makeMapNode(bool geocentric)
{
    osgEarth::Config conf("options");
    conf.set("type", geocentric ? "geocentric" : "projected");
    osg::ref_ptr<osgEarth::Map> map = new osgEarth::Map(osgEarth::MapOptions(osgEarth::ConfigOptions(conf)));
    return new osgEarth::MapNode(map.get());
}

} // namespace annotation_test
