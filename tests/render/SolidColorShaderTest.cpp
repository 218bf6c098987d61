/*
 * Draws a quad with the solid colour program into a 4 x 1 float target and reads back the pixels.
 * The camera matrices come from the uniform blocks, while the model matrix and colour are set on
 * the program in use.
 */
#include "systems/render-engine/materials/shaders/SolidColorShader.hpp"

#include "GLContext.hpp"
#include "GlmPrinters.hpp"
#include "RenderHarness.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

using namespace gl;
using namespace ZORVA::Engine;
using namespace ZORVA::Testing;

class SolidColorShaderTest : public GLTest {};

TEST_F(SolidColorShaderTest, DrawsTheColourWhereCameraAndModelMatrixPutTheMesh)
{
    UniformBlocks blocks;
    // The camera halves everything in x; the model moves the quad to the right.
    blocks.setCamera(glm::mat4(1.0f), glm::scale(glm::mat4(1.0f), glm::vec3(0.5f, 1, 1)), glm::vec3(0.0f));
    TestFramebuffer target(4, 1, {GL_RGBA32F});
    target.clear(glm::vec4(0.0f));
    SolidColorShader shader;
    shader.use();
    shader.setModelMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(1, 0, 0)));
    shader.setColor(glm::vec3(1, 0, 1));

    glm::vec3 colour(0.0f);
    glGetUniformfv(shader.program, shader.colorLocation, glm::value_ptr(colour));
    EXPECT_EQ(colour, glm::vec3(1, 0, 1));

    FullScreenQuad quad;
    quad.draw();
    // The quad spans -1..1 in x; the model moves it to 0..2 and the camera halves that to 0..1.
    // Only the right half, pixels 2 and 3, is covered.
    EXPECT_EQ(target.pixel(0, 0, 0), glm::vec4(0.0f));
    EXPECT_EQ(target.pixel(0, 1, 0), glm::vec4(0.0f));
    EXPECT_EQ(target.pixel(0, 2, 0), glm::vec4(1, 0, 1, 1));
    EXPECT_EQ(target.pixel(0, 3, 0), glm::vec4(1, 0, 1, 1));
}
