/*
 * Pins down the state of three global shader objects as they stand before anything has used them:
 * a program with no shaders attached, and a vertex and a fragment shader whose sources are
 * compared character for character. The test then attaches both shaders and takes them off again,
 * because the globals are shared by the whole test binary.
 */
#include "HighlightShaders.h"

#include <gtest/gtest.h>

TEST(HighlightShaders, MadeAtLoadWithTheirSourcesAndAnEmptyProgram)
{
    ASSERT_TRUE(highlightProgram.valid());
    ASSERT_TRUE(highlightVertexShader.valid());
    ASSERT_TRUE(highlightFragmentShader.valid());
    EXPECT_EQ(highlightProgram->getNumShaders(), 0u);
    EXPECT_EQ(highlightVertexShader->getType(), osg::Shader::VERTEX);
    EXPECT_EQ(highlightFragmentShader->getType(), osg::Shader::FRAGMENT);
    EXPECT_EQ(highlightVertexShader->getShaderSource(),
              "varying vec3 normal;\nvoid main()\n{\n    normal = normalize(gl_NormalMatrix * gl_Normal);\n"
              "    gl_Position = ftransform();\n}\n");
    EXPECT_EQ(highlightFragmentShader->getShaderSource(),
              "uniform vec4 redOrBlueColor;\nvarying vec3 normal;\nvoid main()\n{\n"
              "    float intensity = dot(vec3(gl_LightSource[0].position), normal);\n"
              "\t gl_FragColor = redOrBlueColor*intensity*1.6;\n}\n");
    // Adding and removing both returns the program to its load state.
    highlightProgram->addShader(highlightVertexShader.get());
    // The count goes 0, 2, 0; a shader left attached would make the opening check for 0 fail on a
    // repeated run.
    highlightProgram->addShader(highlightFragmentShader.get());
    EXPECT_EQ(highlightProgram->getNumShaders(), 2u);
    highlightProgram->removeShader(highlightVertexShader.get());
    highlightProgram->removeShader(highlightFragmentShader.get());
    EXPECT_EQ(highlightProgram->getNumShaders(), 0u);
}
