/*
 * Holds the GLSL text of the highlight shaders and creates the shared program and shader objects
 * when the library loads; the shaders are built from the text but not attached here.
 */
#include "HighlightShaders.h"

const char* const highlightVertexSource = "varying vec3 normal;\n"
                                          "void main()\n"
                                          "{\n"
                                          "    normal = normalize(gl_NormalMatrix * gl_Normal);\n"
                                          "    gl_Position = ftransform();\n"
                                          "}\n";

const char* const highlightFragmentSource = "uniform vec4 redOrBlueColor;\n"
                                            "varying vec3 normal;\n"
                                            "void main()\n"
                                            "{\n"
                                            "    float intensity = dot(vec3(gl_LightSource[0].position), normal);\n"
                                            "\t gl_FragColor = redOrBlueColor*intensity*1.6;\n"
                                            "}\n";

// Made in this order when the library loads; released (references dropped)
// when it unloads.
osg::ref_ptr<osg::Program> highlightProgram = new osg::Program;
osg::ref_ptr<osg::Shader> highlightVertexShader = new osg::Shader(osg::Shader::VERTEX, highlightVertexSource);
osg::ref_ptr<osg::Shader> highlightFragmentShader = new osg::Shader(osg::Shader::FRAGMENT, highlightFragmentSource);
