/*
 * Composes GLSL programs from named shader functions that are attached to state sets along a scene
 * graph path. Each change to the functions rebuilds the object's own program and raises its
 * revision. When drawing, apply() gathers the virtual programs on the state's stack, and
 * getCombinedProgram() merges their functions into one program, cached by the chain of objects and
 * their revisions. The functions, own program and revision are guarded by _mutex, the cache by
 * _combinedMutex.
 */
#include <osgEarth/VirtualProgram>

#include <osg/State>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace osgEarth {

namespace {

// Most combinations one virtual program keeps built programs for.
const size_t s_maxCombined = 32;

// The source without its "#version" lines, and the highest version they ask for.
std::string stripVersion(const std::string& source, int& version, bool& compatibility)
{
    // GLSL wants the version directive ahead of other code, and header() puts one in front of each
    // source, so those in the functions must go. "#version 330 compatibility" yields 330 and true;
    // a source without a directive yields 0 and false.
    std::istringstream in(source);
    std::ostringstream out;
    std::string line;
    version = 0;
    compatibility = false;
    while (std::getline(in, line)) {
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line.compare(first, 8, "#version") == 0) {
            std::istringstream words(line.substr(first + 8));
            int number = 0;
            std::string profile;
            if (words >> number)
                version = std::max(version, number);
            if (words >> profile && profile == "compatibility")
                compatibility = true;
            continue;
        }
        out << line << '\n';
    }
    return out.str();
}

// Draws with the fixed pipeline.
osg::Program* emptyProgram()
{
    // One instance without shaders is shared by every caller, and the static reference keeps it
    // alive behind the raw pointer.
    static osg::ref_ptr<osg::Program> program = new osg::Program();
    return program.get();
}

} // namespace

VirtualProgram::VirtualProgram()
{
    setName("osgEarth.VirtualProgram");
    rebuild();
}

VirtualProgram::VirtualProgram(const VirtualProgram& rhs, const osg::CopyOp& op) : osg::StateAttribute(rhs, op)
{
    {
        // Only the functions are copied, under the lock of rhs, since another thread may be
        // editing them. The copy then builds a program of its own and starts with an empty cache.
        std::lock_guard<std::mutex> lock(rhs._mutex);
        _functions = rhs._functions;
    }
    rebuild();
}

VirtualProgram* VirtualProgram::get(osg::StateSet* stateSet)
{
    if (!stateSet)
        return nullptr;
    // A plain osg::Program in this slot fails the cast and gives null, so getOrCreate() then sets
    // a new virtual program.
    return dynamic_cast<VirtualProgram*>(stateSet->getAttribute(osg::StateAttribute::PROGRAM));
}

VirtualProgram* VirtualProgram::getOrCreate(osg::StateSet* stateSet)
{
    if (!stateSet)
        return nullptr;
    if (VirtualProgram* vp = get(stateSet))
        return vp;
    osg::ref_ptr<VirtualProgram> vp = new VirtualProgram();
    stateSet->setAttributeAndModes(vp.get(), osg::StateAttribute::ON);
    // The state set holds a reference by now, so the raw pointer outlives the local ref_ptr.
    return vp.get();
}

// The name is also the GLSL identifier that the generated main() declares and calls, so the source
// must define a void function of that name taking an inout vec4. Setting an existing name replaces
// its source, location and order.
void VirtualProgram::setFunction(const std::string& name, const std::string& source, FunctionLocation location,
                                 float order)
{
    {
        // The inner scope releases the lock before rebuild(), which takes the same non-recursive
        // mutex and would otherwise deadlock.
        std::lock_guard<std::mutex> lock(_mutex);
        Function& f = _functions[name];
        f.source = stripVersion(source, f.version, f.compatibility);
        f.location = location;
        f.order = order;
    }
    rebuild();
}

bool VirtualProgram::removeFunction(const std::string& name)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // An unknown name returns early, so the revision stays the same and cached combinations
        // remain usable.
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
    // assemble() takes no lock itself, so a caller passing _functions must hold _mutex.
    std::lock_guard<std::mutex> lock(_mutex);
    return assemble(_functions, true);
}

std::string VirtualProgram::getFragmentSource() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return assemble(_functions, false);
}

osg::Program* VirtualProgram::getProgram() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _program.get();
}

namespace {

// Functions of a stage in call order.
template <class Map, class Location>
std::vector<std::pair<float, std::string>> stageOf(const Map& functions, Location location)
{
    std::vector<std::pair<float, std::string>> list;
    for (const auto& f : functions) {
        if (f.second.location == location)
            list.emplace_back(f.second.order, f.first);
    }
    // Lower orders run first. The sort is stable, so functions of equal order keep the sequence in
    // which the map lists them.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return list;
}

template <class Map>
int versionOf(const Map& functions)
{
    // 120 is the floor: functions asking for 0 and 110 give 120, and 130 with 330 gives 330.
    int version = 120;
    for (const auto& f : functions)
        version = std::max(version, f.second.version);
    return version;
}

template <class Map>
std::string header(const Map& functions)
{
    const int version = versionOf(functions);
    std::ostringstream out;
    // From 150 on the profile must be named, because the generated code uses built-ins such as
    // gl_Vertex that the core profile lacks. The varyings are declared here so that main() and
    // each function's shader see the same ones.
    out << "#version " << version << (version >= 150 ? " compatibility" : "") << "\n"
        << "varying vec4 oe_layer_tilec;\n"
        << "varying vec3 vp_Normal;\n";
    return out.str();
}

} // namespace

std::string VirtualProgram::assemble(const FunctionMap& functions, bool vertex)
{
    std::ostringstream out;
    out << header(functions);
    if (vertex) {
        const auto model = stageOf(functions, LOCATION_VERTEX_MODEL);
        const auto view = stageOf(functions, LOCATION_VERTEX_VIEW);
        // Prototypes come first because the bodies live in separate shader objects and are joined
        // only at link time.
        for (const auto* list : {&model, &view}) {
            for (const auto& f : *list)
                out << "void " << f.second << "(inout vec4 vertex);\n";
        }
        // The object id of the vertex: the id of the nearest node the
        // object index tagged above it (0 when none), for the functions
        // that pick or highlight objects (integers need GLSL 1.30).
        const bool objectIds = versionOf(functions) >= 130;
        if (objectIds)
            out << "uniform uint oe_index_objectid_uniform;\n"
                << "uint oe_index_objectid;\n";
        out << "void main()\n{\n";
        // This is assigned before the functions are called, so they can read the id.
        if (objectIds)
            out << "    oe_index_objectid = oe_index_objectid_uniform;\n";
        // The vertex passes through the model functions in object space, then gl_ModelViewMatrix,
        // then the view functions in eye space, and last the projection. vp_Normal is already in
        // eye space when the model functions run.
        out << "    vec4 vertex = gl_Vertex;\n"
            << "    oe_layer_tilec = gl_MultiTexCoord0;\n"
            << "    vp_Normal = normalize(gl_NormalMatrix * gl_Normal);\n";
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
        const auto coloring = stageOf(functions, LOCATION_FRAGMENT_COLORING);
        const auto lighting = stageOf(functions, LOCATION_FRAGMENT_LIGHTING);
        for (const auto* list : {&coloring, &lighting}) {
            for (const auto& f : *list)
                out << "void " << f.second << "(inout vec4 color);\n";
        }
        out << "void main()\n{\n"
            << "    vec4 color = gl_Color;\n";
        // Coloring functions run before lighting ones, each receiving the color left by the one
        // before, so lighting works on the finished surface color.
        for (const auto* list : {&coloring, &lighting}) {
            for (const auto& f : *list)
                out << "    " << f.second << "(color);\n";
        }
        out << "    gl_FragColor = color;\n"
            << "}\n";
    }
    return out.str();
}

osg::ref_ptr<osg::Program> VirtualProgram::build(const FunctionMap& functions)
{
    osg::ref_ptr<osg::Program> program = new osg::Program();
    program->setName("osgEarth.VirtualProgram");
    program->addShader(new osg::Shader(osg::Shader::VERTEX, assemble(functions, true)));
    program->addShader(new osg::Shader(osg::Shader::FRAGMENT, assemble(functions, false)));
    // Each function is a shader object of its own, so that functions may
    // declare the same uniforms and globals.
    const std::string head = header(functions);
    for (const auto& f : functions) {
        // Locations other than the two vertex ones go to the fragment stage.
        const bool vertex = f.second.location == LOCATION_VERTEX_MODEL || f.second.location == LOCATION_VERTEX_VIEW;
        osg::ref_ptr<osg::Shader> shader =
            new osg::Shader(vertex ? osg::Shader::VERTEX : osg::Shader::FRAGMENT, head + f.second.source);
        shader->setName(f.first);
        program->addShader(shader.get());
    }
    return program;
}

void VirtualProgram::rebuild()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _program = build(_functions);
    // The revision is part of the cache key, so combinations built from the earlier functions are
    // no longer found.
    ++_revision;
}

osg::ref_ptr<osg::Program> VirtualProgram::getCombinedProgram(const std::vector<const VirtualProgram*>& above) const
{
    std::vector<const VirtualProgram*> chain;
    for (const VirtualProgram* vp : above) {
        // Nulls, repeats and this object are skipped; this object is appended last below, so its
        // functions win over those of the same name above.
        if (vp && vp != this && std::find(chain.begin(), chain.end(), vp) == chain.end())
            chain.push_back(vp);
    }

    // Alone: its own program, or the fixed pipeline when it has no functions.
    if (chain.empty()) {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_functions.empty())
            return emptyProgram();
        return _program;
    }
    chain.push_back(this);

    ChainKey key;
    key.reserve(chain.size());
    for (const VirtualProgram* vp : chain) {
        // The locks are taken one at a time, so no two objects' _mutex are held together here.
        std::lock_guard<std::mutex> lock(vp->_mutex);
        key.emplace_back(vp, vp->_revision);
    }

    // Lock order is _combinedMutex first, then a _mutex, as in the merge below. Taking
    // _combinedMutex while holding a _mutex could deadlock.
    std::lock_guard<std::mutex> lock(_combinedMutex);
    auto found = _combined.find(key);
    if (found != _combined.end())
        return found->second;

    // Outermost first: a function further down replaces one of the same name.
    FunctionMap merged;
    // If the outer program has "a" and "b" and the inner one its own "b", the result holds the
    // outer "a" and the inner "b".
    for (const VirtualProgram* vp : chain) {
        std::lock_guard<std::mutex> vpLock(vp->_mutex);
        for (const auto& f : vp->_functions)
            merged[f.first] = f.second;
    }
    osg::ref_ptr<osg::Program> program = merged.empty() ? osg::ref_ptr<osg::Program>(emptyProgram()) : build(merged);
    // A full cache is emptied at once instead of evicting single entries, which also drops
    // combinations with outdated revisions. Programs still in use survive through the references
    // handed out.
    if (_combined.size() >= s_maxCombined)
        _combined.clear();
    _combined[key] = program;
    return program;
}

int VirtualProgram::compare(const osg::StateAttribute& sa) const
{
    // The macro returns early for the same object or a different type and defines rhs. Ordering by
    // address means two distinct virtual programs never compare equal, even with identical
    // functions.
    COMPARE_StateAttribute_Types(VirtualProgram, sa)
        // Each virtual program composes its own pipeline.
        if (this < &rhs) return -1;
    if (&rhs < this)
        return 1;
    return 0;
}

void VirtualProgram::apply(osg::State& state) const
{
    // The virtual programs along the path being drawn, outermost first.
    std::vector<const VirtualProgram*> above;
    // The stack can also hold plain programs, which the cast filters out, and this object itself,
    // which getCombinedProgram() skips.
    for (const auto& entry : state.getAttributeVec(this)) {
        if (const VirtualProgram* vp = dynamic_cast<const VirtualProgram*>(entry.first))
            above.push_back(vp);
    }
    // The reference keeps the program alive through apply(), even if another thread empties the
    // cache meanwhile.
    osg::ref_ptr<osg::Program> program = getCombinedProgram(above);
    program->apply(state);
    // The state applies an attribute again only when another one takes the
    // top of its stack. Combined with programs above, this one may be shared
    // below other parents whose combination differs: it is marked applied
    // from outside, so that the next change of state looks at it again.
    if (std::any_of(above.begin(), above.end(), [this](const VirtualProgram* vp) { return vp && vp != this; }))
        state.haveAppliedAttribute(getType(), getMember());
}

void VirtualProgram::compileGLObjects(osg::State& state) const
{
    // Only the object's own program is compiled here, not the combinations in the cache.
    osg::ref_ptr<osg::Program> program = getProgram();
    if (program.valid())
        program->compileGLObjects(state);
}

void VirtualProgram::resizeGLObjectBuffers(unsigned maxSize)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_program.valid())
            _program->resizeGLObjectBuffers(maxSize);
    }
    // Combined programs are separate osg::Program objects with GL objects of their own, so they
    // need the same call. The first lock is released before this one, which respects the lock
    // order.
    std::lock_guard<std::mutex> lock(_combinedMutex);
    for (auto& p : _combined)
        p.second->resizeGLObjectBuffers(maxSize);
}

void VirtualProgram::releaseGLObjects(osg::State* state) const
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_program.valid())
            _program->releaseGLObjects(state);
    }
    // The cached programs stay in the map; only their GL objects are released, for the given
    // state.
    std::lock_guard<std::mutex> lock(_combinedMutex);
    for (const auto& p : _combined)
        p.second->releaseGLObjects(state);
}

} // namespace osgEarth
