// Fuzz target: mesh model files (materials and a hierarchy of meshes).
#include "FuzzSupport.h"

#include "SimModel.h"

#include <osg/Group>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quorvia_fuzz::setUp();
    const std::string path = quorvia_fuzz::scratchFile("input.m3d", data, size);
    if (path.empty())
        return 0;
    std::string folder = quorvia_fuzz::scratchFolder() + "/";
    std::string file = "input.m3d";
    osg::ref_ptr<osg::Group> root = new osg::Group;
    float box[6] = {};
    double values[16] = {};
    SimModel model;
    model.create(&folder[0], &file[0], root, box, values);
    if (model.loaded)
        model.render(box, 0); // posed again, as the host does on every control change
    return 0;
}
