// GLSL texts of the slope and highlight effects, a toon shader and the
// loaders that assemble shader sources from files.
#include "ZRCommon.h"

#include <QFile>
#include <memory>
#include <osg/Program>
#include <osg/Shader>
#include <osg/StateSet>
#include <osg/Uniform>
#include <stdexcept>

namespace {

// Holds GLSL texts and assembles shader sources from files. The toon pair is made into a program
// on a state set, while the slope and highlight texts are plain strings for other code to compile.
// The loaders put the version line in front of what they read, because GLSL allows only blanks and
// comments before it. The list loader turns one joined text into the source of several stages,
// told apart by a macro defined at the top of each.
const char* const kVersion = "#version 330 compatibility\n\n";

const char* const kToonVert = "varying vec3 normal;\n"
                              "void main()\n"
                              "{\n"
                              "    normal = normalize(gl_NormalMatrix * gl_Normal);\n"
                              "    gl_Position = ftransform();\n"
                              "}\n";

// The light position is used without normalizing, so the thresholds are cosines only for a
// directional light of unit length. An intensity of 0.6, for example, gives the second tone (0.6,
// 0.3, 0.3).
const char* const kToonFrag = "uniform vec4 mainColor;\n"
                              "varying vec3 normal;\n"
                              "void main()\n"
                              "{\n"
                              "    float intensity = dot(vec3(gl_LightSource[0].position), normal);\n"
                              "    if (intensity > 0.95) gl_FragColor = mainColor;\n"
                              "    else if (intensity > 0.5) gl_FragColor = vec4(0.6, 0.3, 0.3, 1.0);\n"
                              "    else if (intensity > 0.25) gl_FragColor = vec4(0.4, 0.2, 0.2, 1.0);\n"
                              "    else gl_FragColor = vec4(0.2, 0.1, 0.1, 1.0);\n"
                              "}\n";

} // namespace

const char* ZRCommon::slopVert = "#version 330 compatibility\n"
                                 "varying vec3 normal;\n"
                                 "void main()\n"
                                 "{\n"
                                 "    normal = gl_Normal;\n"
                                 "    gl_Position = ftransform();\n"
                                 "}\n";

// The slope is the angle in degrees between the normal and the model's own z axis, so turning the
// camera does not change it. The heights are angle limits and must ascend, since the first one
// above the slope wins. With limits 10, 20, 30 and 40, a normal (0, 1, 1) gives 45 degrees and
// takes slopeColors[4]; a slope equal to a limit falls into the next band.
const char* ZRCommon::slopFrag = "#version 330 compatibility\n"
                                 "uniform vec4 slopeColors[5];\n"
                                 "uniform float heights[4];\n"
                                 "varying vec3 normal;\n"
                                 "vec4 Normal2Gray(vec3 n)\n"
                                 "{\n"
                                 "    float slope = abs(acos(n.z / length(n))) * 180.0 / 3.14159;\n"
                                 "    if (slope < heights[0]) return slopeColors[0];\n"
                                 "    if (slope < heights[1]) return slopeColors[1];\n"
                                 "    if (slope < heights[2]) return slopeColors[2];\n"
                                 "    if (slope < heights[3]) return slopeColors[3];\n"
                                 "    return slopeColors[4];\n"
                                 "}\n"
                                 "void main()\n"
                                 "{\n"
                                 "    gl_FragColor = Normal2Gray(normal);\n"
                                 "}\n";

// Has no main, so it must be linked with a shader that calls the function. Ids 0 and 1 never
// highlight anything, which lets either value switch the effect off.
const char* ZRCommon::highLightVert = "#version 330 compatibility\n"
                                      "uniform uint objectid_to_highlight;\n"
                                      "uint oe_index_objectid;\n"
                                      "flat out int selected;\n"
                                      "void checkForHighLight(inout vec4 vertex)\n"
                                      "{\n"
                                      "    selected = (objectid_to_highlight > 1u && "
                                      "objectid_to_highlight == oe_index_objectid) ? 1 : 0;\n"
                                      "}\n";

// Halves red and green and keeps blue and alpha for colors within 0 to 1: (0.8, 0.6, 0.4) becomes
// (0.4, 0.3, 0.4).
const char* ZRCommon::highLightFrag = "#version 330 compatibility\n"
                                      "flat in int selected;\n"
                                      "void highLightFragment(inout vec4 color)\n"
                                      "{\n"
                                      "    if (selected == 1)\n"
                                      "        color.rgb = mix(color.rgb, clamp(vec3(0.0, 0.0, 1.0) * color.rgb, 0.0, "
                                      "1.0), 0.5);\n"
                                      "}\n";

void ZRCommon::createShaders(osg::StateSet* stateSet)
{
    if (!stateSet) {
        return;
    }
    auto* program = new osg::Program;
    program->addShader(new osg::Shader(osg::Shader::VERTEX, kToonVert));
    program->addShader(new osg::Shader(osg::Shader::FRAGMENT, kToonFrag));
    // The state set holds the program by reference count, so nothing is deleted here; a program it
    // already had is replaced.
    stateSet->setAttributeAndModes(program, osg::StateAttribute::ON);
    stateSet->addUniform(new osg::Uniform("mainColor", osg::Vec4(1.0f, 0.5f, 0.5f, 1.0f)), osg::StateAttribute::ON);
}

std::string ZRCommon::loadShaderFile(QString file, bool withVersion)
{
    // With the version line added, the file must not carry a #version of its own. A file that
    // cannot be opened yields just this start, so the caller gets no error.
    std::string source = withVersion ? kVersion : "";
    QFile f(file);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = f.readAll();
        source.append(bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    return source;
}

void ZRCommon::loadShaderFile(const std::vector<std::string>& files, std::string& vertex, std::string& fragment,
                              std::string& geometry)
{
    // Owns the loaded texts, which are freed with delete[] on every way out. All files are read
    // before any output is written.
    std::vector<std::unique_ptr<char[]>> texts;
    try {
        for (const std::string& name : files) {
            texts.emplace_back(loadFile(name));
        }
    } catch (const std::exception&) {
        // loadFile has told standard error which file; the outputs stay as they were.
        return;
    }
    bool hasGeometry = false;
    std::vector<char*> parts;
    for (auto& t : texts) {
        parts.push_back(t.get());
        // One mention of the marker in any file, even in a comment, is enough to ask for a
        // geometry stage.
        hasGeometry = hasGeometry || std::string(t.get()).find("_GEOMETRY_") != std::string::npos;
    }
    const std::string all = charToString(parts.data(), static_cast<int>(parts.size()));
    const std::string preamble(kVersion);
    vertex = preamble + "#define _VERTEX_ \n " + all;
    // Without the marker the geometry string keeps its old content, so a caller that reuses it
    // should clear it first.
    if (hasGeometry) {
        geometry = preamble + "#define _GEOMETRY_ \n " + all;
    }
    fragment = preamble + "#define _FRAGMENT_ \n " + all;
}
