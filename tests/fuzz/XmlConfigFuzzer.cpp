// Fuzz target: the engine's XML reader and its Config form, written back
// and read again. What is written is in the writer's own form, so writing
// what was read back from it gives the same text, comments and text as
// written included; the harness aborts when it does not.
#include "FuzzSupport.h"

#include <osgEarth/XmlUtils>

#include <cstdlib>
#include <sstream>

namespace {

std::string stored(const osgEarth::Config& conf)
{
    osg::ref_ptr<osgEarth::XmlDocument> doc = new osgEarth::XmlDocument(conf);
    std::ostringstream out;
    doc->store(out);
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quorvia_fuzz::setUp();
    for (bool lower : {false, true}) {
        std::istringstream in(quorvia_fuzz::text(data, size));
        osg::ref_ptr<osgEarth::XmlDocument> doc = osgEarth::XmlDocument::load(in, osgEarth::URIContext(), lower);
        if (!doc.valid())
            return 0;
        const std::string first = stored(doc->getConfig());
        std::istringstream again(first);
        osg::ref_ptr<osgEarth::XmlDocument> reread = osgEarth::XmlDocument::load(again);
        if (!reread.valid() || stored(reread->getConfig()) != first)
            std::abort();
    }
    return 0;
}
