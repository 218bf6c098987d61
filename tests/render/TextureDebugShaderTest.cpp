/*
 * Checks the program that shows a texture on screen along its two paths, chosen by the
 * isMultiSampled uniform. setTexture selects the single-sampled path; the multi-sampled path is
 * set up by hand with the uniform, a texture unit and the screen block's sample count. Results are
 * read from float targets, so values above 1 survive.
 */
#include "systems/render-engine/materials/shaders/TextureDebugShader.hpp"

#include "GLContext.hpp"
#include "GlmPrinters.hpp"
#include "RenderHarness.hpp"

#include <glbinding/gl/gl.h>

#include <limits>

using namespace gl;
using namespace ZORVA::Engine;
using namespace ZORVA::Testing;

class TextureDebugShaderTest : public GLTest {};

TEST_F(TextureDebugShaderTest, SetTextureSelectsTheSingleSampledPathOnUnitOne)
{
    TextureDebugShader shader;
    shader.use();
    const GLuint texture = createFloatTexture(1, 1, GL_RGBA16F, {glm::vec4(1.0f)});
    // The flag starts at 1, so the 0 read below shows that setTexture cleared it.
    glUniform1i(shader.isMultiSampledLocation, 1);
    shader.setTexture(texture);

    GLint value = -1;
    glGetUniformiv(shader.program, shader.isMultiSampledLocation, &value);
    EXPECT_EQ(value, 0);
    glGetUniformiv(shader.program, shader.debugTextureLocation, &value);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(activeTextureUnit(), GL_TEXTURE1);
    // The texture is looked up on the active unit, which the line before has just shown to be unit
    // 1.
    EXPECT_EQ(boundTexture2D(), texture);
    glDeleteTextures(1, &texture);
}

TEST_F(TextureDebugShaderTest, DrawsTheTextureOpaqueWithBadValuesLimited)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const GLuint texture = createFloatTexture(
        2, 1, GL_RGBA32F, {glm::vec4(0.2f, 0.4f, 0.6f, 0.1f), glm::vec4(infinity, nan, -3.0f, 0.0f)});
    UniformBlocks blocks;
    TestFramebuffer target(2, 1, {GL_RGBA32F});
    TextureDebugShader shader;
    shader.use();
    shader.setModelMatrix(glm::mat4(1.0f));
    shader.setTexture(texture);
    FullScreenQuad quad;
    quad.draw();
    EXPECT_EQ(target.pixel(0, 0, 0), glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
    // Infinity is capped at 16384, while NaN and -3 become 0. Alpha comes out as 1 in both pixels,
    // whatever the texture holds: 0.1 in the first and 0 in the second.
    EXPECT_EQ(target.pixel(0, 1, 0), glm::vec4(16384.0f, 0.0f, 0.0f, 1.0f));
    glDeleteTextures(1, &texture);
}

TEST_F(TextureDebugShaderTest, MultiSampledPathAveragesTheScreenBlocksSampleCount)
{
    // A 4-sample texture cleared to one colour: the average is that colour.
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D_MULTISAMPLE, 1, &texture);
    glTextureStorage2DMultisample(texture, 4, GL_RGBA16F, 2, 2, GL_TRUE);
    GLuint framebuffer = 0;
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, texture, 0);
    const float colour[] = {0.25f, 0.5f, 0.75f, 1.0f};
    // The clear writes the colour to all four samples of each pixel.
    glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, colour);

    UniformBlocks blocks;
    // The sample count of 4 has to agree with the texture's storage above, as the average depends
    // on it.
    blocks.setScreen(2, 2, 4);
    TestFramebuffer target(2, 2, {GL_RGBA32F});
    TextureDebugShader shader;
    shader.use();
    shader.setModelMatrix(glm::mat4(1.0f));
    glUniform1i(shader.isMultiSampledLocation, 1);
    // The multi-sampled path reads unit 13. setTexture is not called here, since it would switch
    // the program back to the single-sampled path.
    glBindTextureUnit(13, texture);
    FullScreenQuad quad;
    quad.draw();
    EXPECT_EQ(target.pixel(0, 1, 1), glm::vec4(0.25f, 0.5f, 0.75f, 1.0f));
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
}
