/*
 * Draws a quad with NullShader into a float target and reads pixels back to pin down its two
 * visible properties. Its output is zero in all four channels, and its geometry follows the model
 * matrix. In both tests the target is cleared first, the shader made current, the matrix set and
 * only then the quad drawn.
 */
#include "systems/render-engine/materials/shaders/NullShader.hpp"

#include "GLContext.hpp"
#include "GlmPrinters.hpp"
#include "RenderHarness.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/matrix_transform.hpp>

using namespace gl;
using namespace ZORVA::Engine;
using namespace ZORVA::Testing;

class NullShaderTest : public GLTest {};

TEST_F(NullShaderTest, WritesZeroSoAdditiveBlendingKeepsTheImage)
{
    UniformBlocks blocks;
    TestFramebuffer target(4, 4, {GL_RGBA16F});
    NullShader shader;
    FullScreenQuad quad;

    target.clear(glm::vec4(0.25f, 0.5f, 0.75f, 1.0f));
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glBlendEquation(GL_FUNC_ADD);
    shader.use();
    shader.setModelMatrix(glm::mat4(1.0f));
    quad.draw();
    glDisable(GL_BLEND);
    EXPECT_EQ(target.pixel(0, 1, 2), glm::vec4(0.25f, 0.5f, 0.75f, 1.0f));

    // With blending off the same quad overwrites the pixel, alpha included. Without this second
    // draw the first check would also pass if nothing had been drawn.
    quad.draw();
    EXPECT_EQ(target.pixel(0, 1, 2), glm::vec4(0.0f));
}

TEST_F(NullShaderTest, DrawsTheVolumeWhereTheModelMatrixPutsIt)
{
    // Only the depth-stencil side effect matters: the volume (here the quad scaled to the left
    // half) must land where the camera and "modelMatrix" place it.
    UniformBlocks blocks;
    TestFramebuffer target(4, 1, {GL_RGBA16F}, true);
    target.clear(glm::vec4(1.0f));
    NullShader shader;
    FullScreenQuad quad;
    shader.use();
    // The scale applies first: x from -1..1 becomes -0.5..0.5, then the shift makes it -1..0,
    // which is columns 0 and 1 of 4.
    shader.setModelMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, 0, 0))
                          * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f, 1, 1)));
    quad.draw();
    EXPECT_EQ(target.pixel(0, 0, 0), glm::vec4(0.0f));
    EXPECT_EQ(target.pixel(0, 1, 0), glm::vec4(0.0f));
    EXPECT_EQ(target.pixel(0, 2, 0), glm::vec4(1.0f));
    EXPECT_EQ(target.pixel(0, 3, 0), glm::vec4(1.0f));
}
