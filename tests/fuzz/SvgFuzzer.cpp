// Fuzz target: SVG (and other Qt image) bytes through the image plug-in.
#include "FuzzSupport.h"

#include "ReaderWriterQIMG.h"

#include <osg/Image>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quorvia_fuzz::setUp();
    quorvia_fuzz::guiApplication();
    static osg::ref_ptr<ReaderWriterQIMG> reader = new ReaderWriterQIMG;
    std::istringstream in(quorvia_fuzz::text(data, size));
    osgDB::ReaderWriter::ReadResult result = reader->readImage(in, nullptr);
    if (const osg::Image* image = result.getImage()) {
        if (image->s() > ReaderWriterQIMG::MaxSize || image->t() > ReaderWriterQIMG::MaxSize)
            std::abort(); // images are kept small
    }
    return 0;
}
