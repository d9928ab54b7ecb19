// Fuzz target: KML text read into annotation nodes.
#include "FuzzSupport.h"

#include "KMLReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quorvia_fuzz::setUp();
    osgEarth::Drivers::KMLReader reader(nullptr, nullptr);
    osg::ref_ptr<osg::Node> node = reader.readText(quorvia_fuzz::text(data, size), "/fuzz/doc.kml", nullptr);
    return 0;
}
