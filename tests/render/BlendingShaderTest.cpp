/*
 * Draws one full-screen quad through the shader into a 3 by 1 float target, so that each column
 * tests one reflection texel against the same image colour. Column 0 has half weight, column 1 has
 * none, and column 2 holds out-of-range values.
 */
#include "systems/render-engine/materials/shaders/BlendingShader.hpp"

#include "GLContext.hpp"
#include "GlmPrinters.hpp"
#include "RenderHarness.hpp"

#include <glbinding/gl/gl.h>

#include <limits>

using namespace gl;
using namespace ZORVA::RenderCore;
using namespace ZORVA::Testing;

class BlendingShaderTest : public GLTest {};

TEST_F(BlendingShaderTest, PremultipliedReflectionReplacesItsWeightOfTheImage)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const GLuint image = createFloatTexture(3, 1, GL_RGBA16F, {glm::vec4(0.2f, 0.4f, 0.6f, 1)});
    const GLuint reflection = createFloatTexture(
        3, 1, GL_RGBA32F,
        {glm::vec4(0.5f, 0, 0, 0.5f), glm::vec4(0, 0, 0, 0), glm::vec4(nan, 1e30f, 0.25f, 3.0f)});
    glBindTextureUnit(15, image);
    glBindTextureUnit(14, reflection);
    TestFramebuffer target(3, 1, {GL_RGBA32F});
    BlendingShader shader;
    shader.use();
    shader.setModelMatrix(glm::mat4(1.0f));
    FullScreenQuad quad;
    quad.draw();

    const glm::vec4 half = target.pixel(0, 0, 0);
    // The reflection colour already carries its weight, so only the image is scaled by 1 - 0.5:
    // red is 0.5 + 0.2 * 0.5 = 0.6, green 0.4 * 0.5 = 0.2.
    EXPECT_NEAR(half.r, 0.6f, 1e-3f);
    EXPECT_NEAR(half.g, 0.2f, 1e-3f);
    EXPECT_NEAR(half.b, 0.3f, 1e-3f);
    EXPECT_EQ(half.a, 1.0f);
    const glm::vec4 none = target.pixel(0, 1, 0);
    EXPECT_NEAR(none.g, 0.4f, 1e-3f);
    // A weight above 1 counts as 1; NaN and huge values stay finite.
    EXPECT_EQ(target.pixel(0, 2, 0), glm::vec4(0.0f, 16384.0f, 0.25f, 1.0f));
    const GLuint textures[] = {image, reflection};
    glDeleteTextures(2, textures);
}
