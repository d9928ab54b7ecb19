// Fuzz target: the engine's XML reader and its Config form, written back
// and read again.
#include "FuzzSupport.h"

#include <osgEarth/XmlUtils>

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quorvia_fuzz::setUp();
    for (bool lower : {false, true}) {
        std::istringstream in(quorvia_fuzz::text(data, size));
        osg::ref_ptr<osgEarth::XmlDocument> doc = osgEarth::XmlDocument::load(in, osgEarth::URIContext(), lower);
        if (!doc.valid())
            return 0;
        const osgEarth::Config conf = doc->getConfig();
        osg::ref_ptr<osgEarth::XmlDocument> back = new osgEarth::XmlDocument(conf);
        std::ostringstream out;
        back->store(out);
        std::istringstream again(out.str());
        osg::ref_ptr<osgEarth::XmlDocument> reread = osgEarth::XmlDocument::load(again);
        (void)reread;
    }
    return 0;
}
