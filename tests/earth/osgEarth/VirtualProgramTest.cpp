// Virtual programs without a context: the attribute they are on a state
// set, the program of a combination with the programs above (kept, and made
// anew when one of them changes) and the version of the shaders.
#include <osgEarth/VirtualProgram>

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace osgEarth;

namespace {

// The sources of a program's function shaders, by name.
std::map<std::string, std::string> functionShaders(const osg::Program* program)
{
    std::map<std::string, std::string> out;
    for (unsigned i = 2; i < program->getNumShaders(); ++i)
        out[program->getShader(i)->getName()] = program->getShader(i)->getShaderSource();
    return out;
}

} // namespace

TEST(VirtualProgram, IsTheProgramAttributeOfItsStateSet)
{
    osg::ref_ptr<osg::StateSet> ss = new osg::StateSet();
    EXPECT_EQ(VirtualProgram::get(ss.get()), nullptr);
    VirtualProgram* vp = VirtualProgram::getOrCreate(ss.get());
    ASSERT_NE(vp, nullptr);
    EXPECT_EQ(ss->getAttribute(osg::StateAttribute::PROGRAM), vp);
    EXPECT_EQ(VirtualProgram::getOrCreate(ss.get()), vp);
    EXPECT_EQ(VirtualProgram::getOrCreate(nullptr), nullptr);
}

TEST(VirtualProgram, ChildFunctionsReplaceThoseOfTheSameNameAbove)
{
    osg::ref_ptr<VirtualProgram> parent = new VirtualProgram(), child = new VirtualProgram();
    parent->setFunction("shade", "void shade(inout vec4 c) { c.r = 1.0; }", VirtualProgram::LOCATION_FRAGMENT_COLORING);
    parent->setFunction("lift", "void lift(inout vec4 v) { v.z += 1.0; }", VirtualProgram::LOCATION_VERTEX_MODEL);
    child->setFunction("shade", "void shade(inout vec4 c) { c.g = 1.0; }", VirtualProgram::LOCATION_FRAGMENT_COLORING);

    osg::ref_ptr<osg::Program> combined = child->getCombinedProgram({parent.get()});
    const auto shaders = functionShaders(combined.get());
    ASSERT_EQ(shaders.size(), 2u);
    EXPECT_NE(shaders.at("shade").find("c.g = 1.0"), std::string::npos);
    EXPECT_NE(shaders.at("lift").find("v.z += 1.0"), std::string::npos);
    EXPECT_NE(combined->getShader(0)->getShaderSource().find("lift(vertex);"), std::string::npos);

    // The combination is built once, and again when a program above changes.
    EXPECT_EQ(child->getCombinedProgram({parent.get()}), combined);
    parent->removeFunction("lift");
    osg::ref_ptr<osg::Program> after = child->getCombinedProgram({parent.get()});
    EXPECT_NE(after, combined);
    EXPECT_EQ(functionShaders(after.get()).count("lift"), 0u);

    // Alone, a program draws its own functions; with none, the fixed pipeline.
    EXPECT_EQ(child->getCombinedProgram({}), child->getProgram());
    osg::ref_ptr<VirtualProgram> empty = new VirtualProgram();
    EXPECT_EQ(empty->getCombinedProgram({})->getNumShaders(), 0u);
    EXPECT_EQ(functionShaders(empty->getCombinedProgram({parent.get()}).get()).size(), 1u);
}

TEST(VirtualProgram, ShadersTakeTheHighestVersionAsked)
{
    osg::ref_ptr<VirtualProgram> vp = new VirtualProgram();
    EXPECT_EQ(vp->getFragmentSource().rfind("#version 120\n", 0), 0u);
    vp->setFunction("newer", "#version 330 compatibility\nflat in int s;\nvoid newer(inout vec4 c) { }",
                    VirtualProgram::LOCATION_FRAGMENT_COLORING);
    vp->setFunction("older", "#version 110\nvoid older(inout vec4 c) { }", VirtualProgram::LOCATION_FRAGMENT_LIGHTING);
    for (unsigned i = 0; i < vp->getProgram()->getNumShaders(); ++i) {
        const std::string& source = vp->getProgram()->getShader(i)->getShaderSource();
        EXPECT_EQ(source.rfind("#version 330 compatibility\n", 0), 0u) << source;
        EXPECT_EQ(source.find("#version", 1), std::string::npos) << source;
    }
    // Colouring before lighting.
    const std::string fs = vp->getFragmentSource();
    EXPECT_LT(fs.find("newer(color);"), fs.find("older(color);"));
}
