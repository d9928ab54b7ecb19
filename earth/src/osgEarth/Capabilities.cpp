/*
 * Records what the machine and the OpenGL driver offer. The constructor fills in what needs no
 * graphics context; update() then asks the driver once, with the context current on the calling
 * thread, and keeps the earlier numbers where a query yields nothing usable.
 */
#include <osgEarth/Capabilities>

#include <osg/GL>
#include <osg/GLExtensions>

#include <cstdlib>
#include <thread>

namespace osgEarth {

Capabilities::Capabilities()
{
    _supportsGLSL = std::getenv("OSGEARTH_NO_GLSL") == nullptr;
    const unsigned n = std::thread::hardware_concurrency();
    _numProcessors = n > 0 ? static_cast<int>(n) : 1;
}

namespace {

std::string glString(GLenum name)
{
    const GLubyte* s = glGetString(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

} // namespace

void Capabilities::update(unsigned contextID)
{
    if (_updated)
        return;
    const osg::GLExtensions* ext = osg::GLExtensions::Get(contextID, true);
    if (!ext)
        return;
    // Set only once the extensions are available, so a call that came too early can be repeated.
    _updated = true;
    _vendor = glString(GL_VENDOR);
    _renderer = glString(GL_RENDERER);
    _version = glString(GL_VERSION);
    if (std::getenv("OSGEARTH_NO_GLSL") == nullptr) {
        _supportsGLSL = ext->isGlslSupported;
        if (ext->glslLanguageVersion > 0.0f)
            _glslVersion = ext->glslLanguageVersion;
    }
    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    if (value > 0)
        _maxTextureSize = value;
    // Reset so that a failed query cannot leave the texture size to be taken as the unit count.
    value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &value);
    if (value > 0)
        _maxTextureUnits = value;
}

} // namespace osgEarth
