// Fuzz target: IFC building models (STEP text) through the IFC plug-in.
#include "FuzzSupport.h"

#include "ReaderWriterIFC.h"

#include <osg/Node>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quorvia_fuzz::setUp();
    const std::string path = quorvia_fuzz::scratchFile("input.ifc", data, size);
    if (path.empty())
        return 0;
    static osg::ref_ptr<ReaderWriterIFC> reader = new ReaderWriterIFC;
    osgDB::ReaderWriter::ReadResult result = reader->readNode(path, nullptr);
    return 0;
}
