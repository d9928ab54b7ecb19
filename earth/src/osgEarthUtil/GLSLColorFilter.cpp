/*
 * Turns configured GLSL into a colour filter function, either by calling a function that the code
 * defines or by using the code as the body.
 */
#include <osgEarthUtil/GLSLColorFilter>

#include <cctype>

namespace osgEarth {
namespace Util {

namespace {

bool isIdentifier(const std::string& s)
{
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0])))
        return false;
    for (char c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    }
    return true;
}

} // namespace

GLSLColorFilter::GLSLColorFilter(const Config& conf)
{
    _code = conf.hasChild("code_segment") ? conf.value("code_segment") : conf.value();
    _function = conf.value("function");
    // The name is pasted into a call, so it must be an identifier that occurs in the code.
    // Otherwise it is cleared, and getFunctionSource wraps the code as a body.
    if (!isIdentifier(_function) || _code.find(_function) == std::string::npos)
        _function.clear();
}

std::string GLSLColorFilter::getFunctionSource(const std::string& name) const
{
    if (!_function.empty())
        return _code + "\nvoid " + name + "(inout vec4 color)\n{\n    " + _function + "(color);\n}\n";
    return "void " + name + "(inout vec4 color)\n{\n" + _code + "\n}\n";
}

} // namespace Util
} // namespace osgEarth
