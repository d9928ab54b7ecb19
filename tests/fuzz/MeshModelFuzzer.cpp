// Fuzz target: mesh model files (materials and a hierarchy of meshes).
#include "FuzzSupport.h"

#include "SimModel.h"

#include <osg/Group>
#include <vector>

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
    // As the host does: read without control values, then pose again with an
    // array as long as the model's slots ask for.
    SimModel model;
    model.create(&folder[0], &file[0], root, box, nullptr, 0);
    if (model.loaded) {
        std::vector<double> values(size_t(model.controlValueCount()), 1.0);
        model.setControlValues(values.data(), int(values.size()));
        model.render(box, 0);
        // A shorter array than the slots ask for: the slots past it read 0.
        model.setControlValues(values.data(), int(values.size()) / 2);
        model.render(box, 0);
        model.setControlValues(nullptr, 0);
    }
    return 0;
}
