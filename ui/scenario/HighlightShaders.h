#pragma once
// The red/blue highlight of scenario entities: one program shared by every
// entity's model and track line, and the two shaders that colour them. The
// library creates all three when it is loaded; the program starts without
// shaders, so entities draw with the fixed pipeline until the playback adds
// both shaders to it. Each state set that carries the program brings its own
// vec4 uniform "redOrBlueColor". The library drops its references when it is
// unloaded; nothing here calls OpenGL.
#include <osg/Program>
#include <osg/Shader>
#include <osg/ref_ptr>

extern osg::ref_ptr<osg::Program> highlightProgram;
extern osg::ref_ptr<osg::Shader> highlightVertexShader;
extern osg::ref_ptr<osg::Shader> highlightFragmentShader;

// The sources the two shaders are made of.
extern const char* const highlightVertexSource;
extern const char* const highlightFragmentSource;
