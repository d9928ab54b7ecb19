#include <osgEarth/VirtualProgram>

#include <osg/UserDataContainer>

#include <algorithm>
#include <sstream>

namespace osgEarth {

namespace {

const char* const s_userObjectName = "osgEarth.VirtualProgram";

// The source without its "#version" lines.
std::string stripVersion(const std::string& source)
{
    std::istringstream in(source);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line.compare(first, 8, "#version") == 0)
            continue;
        out << line << '\n';
    }
    return out.str();
}

} // namespace

VirtualProgram::VirtualProgram()
{
    setName(s_userObjectName);
}

VirtualProgram::VirtualProgram(const VirtualProgram& rhs, const osg::CopyOp& op) : osg::Object(rhs, op)
{
    std::lock_guard<std::mutex> lock(rhs._mutex);
    _functions = rhs._functions;
}

VirtualProgram* VirtualProgram::get(osg::StateSet* stateSet)
{
    if (!stateSet || !stateSet->getUserDataContainer())
        return nullptr;
    return dynamic_cast<VirtualProgram*>(stateSet->getUserDataContainer()->getUserObject(s_userObjectName));
}

VirtualProgram* VirtualProgram::getOrCreate(osg::StateSet* stateSet)
{
    if (!stateSet)
        return nullptr;
    if (VirtualProgram* vp = get(stateSet))
        return vp;
    osg::ref_ptr<VirtualProgram> vp = new VirtualProgram();
    vp->_stateSet = stateSet;
    stateSet->getOrCreateUserDataContainer()->addUserObject(vp.get());
    vp->rebuild();
    return vp.get();
}

void VirtualProgram::setFunction(const std::string& name, const std::string& source, FunctionLocation location,
                                 float order)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        Function& f = _functions[name];
        f.source = stripVersion(source);
        f.location = location;
        f.order = order;
    }
    rebuild();
}

bool VirtualProgram::removeFunction(const std::string& name)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_functions.erase(name) == 0)
            return false;
    }
    rebuild();
    return true;
}

bool VirtualProgram::hasFunction(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _functions.count(name) > 0;
}

std::vector<std::string> VirtualProgram::getFunctionNames() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<std::string> names;
    for (const auto& f : _functions)
        names.push_back(f.first);
    return names;
}

std::string VirtualProgram::getVertexSource() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return assemble(true);
}

std::string VirtualProgram::getFragmentSource() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return assemble(false);
}

std::string VirtualProgram::assemble(bool vertex) const
{
    // Functions of each stage in call order.
    auto stage = [this](FunctionLocation location) {
        std::vector<std::pair<float, std::string>> list;
        for (const auto& f : _functions) {
            if (f.second.location == location)
                list.emplace_back(f.second.order, f.first);
        }
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return list;
    };

    std::ostringstream out;
    out << "#version 120\n"
        << "varying vec4 oe_layer_tilec;\n";
    if (vertex) {
        const auto model = stage(LOCATION_VERTEX_MODEL);
        const auto view = stage(LOCATION_VERTEX_VIEW);
        for (const auto* list : {&model, &view}) {
            for (const auto& f : *list)
                out << _functions.at(f.second).source << '\n';
        }
        out << "void main()\n{\n"
            << "    vec4 vertex = gl_Vertex;\n"
            << "    oe_layer_tilec = gl_MultiTexCoord0;\n";
        for (const auto& f : model)
            out << "    " << f.second << "(vertex);\n";
        out << "    vertex = gl_ModelViewMatrix * vertex;\n";
        for (const auto& f : view)
            out << "    " << f.second << "(vertex);\n";
        out << "    gl_Position = gl_ProjectionMatrix * vertex;\n"
            << "    gl_FrontColor = gl_Color;\n"
            << "    gl_BackColor = gl_Color;\n"
            << "}\n";
    } else {
        const auto coloring = stage(LOCATION_FRAGMENT_COLORING);
        const auto lighting = stage(LOCATION_FRAGMENT_LIGHTING);
        for (const auto* list : {&coloring, &lighting}) {
            for (const auto& f : *list)
                out << _functions.at(f.second).source << '\n';
        }
        out << "void main()\n{\n"
            << "    vec4 color = gl_Color;\n";
        for (const auto* list : {&coloring, &lighting}) {
            for (const auto& f : *list)
                out << "    " << f.second << "(color);\n";
        }
        out << "    gl_FragColor = color;\n"
            << "}\n";
    }
    return out.str();
}

void VirtualProgram::rebuild()
{
    osg::ref_ptr<osg::Program> program = new osg::Program();
    program->setName("osgEarth.VirtualProgram");
    {
        std::lock_guard<std::mutex> lock(_mutex);
        program->addShader(new osg::Shader(osg::Shader::VERTEX, assemble(true)));
        program->addShader(new osg::Shader(osg::Shader::FRAGMENT, assemble(false)));
    }
    osg::ref_ptr<osg::StateSet> ss;
    if (_stateSet.lock(ss)) {
        if (_program.valid())
            ss->removeAttribute(_program.get());
        ss->setAttributeAndModes(program.get(), osg::StateAttribute::ON);
    }
    _program = program;
}

} // namespace osgEarth
