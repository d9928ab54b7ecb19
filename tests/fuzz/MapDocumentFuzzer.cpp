// Fuzz target: map documents (.earth) read into a map and written back.
#include "FuzzSupport.h"

#include <osgEarth/Map>
#include <osgEarth/MapDocument>
#include <osgEarth/XmlUtils>

#include <sstream>

namespace {

// An input may name a proxy of its own; it is dropped so no request leaves
// the loopback proxy the harness sets.
void dropProxies(osgEarth::Config& conf)
{
    conf.remove("proxy");
    for (osgEarth::Config& c : conf.children())
        dropProxies(c);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quorvia_fuzz::setUp();
    std::istringstream in(quorvia_fuzz::text(data, size));
    osg::ref_ptr<osgEarth::XmlDocument> doc = osgEarth::XmlDocument::load(in, osgEarth::URIContext("/fuzz/doc.earth"));
    if (!doc.valid())
        return 0;
    osgEarth::Config conf = doc->getConfig();
    conf.setReferrer("/fuzz/doc.earth");
    dropProxies(conf);
    osg::ref_ptr<osgEarth::Map> map;
    if (osgEarth::MapDocument::fromConfig(conf, map).isError() || !map.valid())
        return 0;
    std::ostringstream out;
    osgEarth::MapDocument::write(map.get(), out);
    std::istringstream again(out.str());
    osg::ref_ptr<osgEarth::XmlDocument> reread = osgEarth::XmlDocument::load(again);
    (void)reread;
    return 0;
}
