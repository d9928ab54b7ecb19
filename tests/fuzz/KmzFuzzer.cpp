// Fuzz target: KMZ archives (a doc.kml and its icons in a zip file).
#include "FuzzSupport.h"

#include "KMLReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quorvia_fuzz::setUp();
    const std::string path = quorvia_fuzz::scratchFile("input.kmz", data, size);
    if (path.empty())
        return 0;
    osgEarth::Drivers::KMLReader reader(nullptr, nullptr);
    osg::ref_ptr<osg::Node> node = reader.readFile(path, nullptr);
    return 0;
}
