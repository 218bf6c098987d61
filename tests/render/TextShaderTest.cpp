/*
 * Draws one glyph quad with the text program and checks the blend inputs it writes. The glyph's
 * red channel, read from unit 0, has to come out as alpha, while the text colour passes through
 * unchanged.
 */
#include "systems/render-engine/materials/shaders/TextShader.hpp"

#include "GLContext.hpp"
#include "GlmPrinters.hpp"
#include "RenderHarness.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/matrix_transform.hpp>

using namespace gl;
using namespace ZORVA::RenderCore;
using namespace ZORVA::Testing;

class TextShaderTest : public GLTest {};

TEST_F(TextShaderTest, GlyphRedChannelBecomesTheCoverageOfTheTextColour)
{
    // One glyph quad of 4 x 4 glyph pixels, vertices (x, y, u, v) as the text renderer writes them.
    const float vertices[] = {0, 4, 0, 0, 0, 0, 0, 1, 4, 0, 1, 1, 0, 4, 0, 0, 4, 0, 1, 1, 4, 4, 1, 0};
    GLuint vao = 0;
    GLuint vbo = 0;
    glCreateVertexArrays(1, &vao);
    glCreateBuffers(1, &vbo);
    glNamedBufferData(vbo, sizeof(vertices), vertices, GL_STATIC_DRAW);
    // The stride of 16 bytes is four floats, so one vec4 attribute carries position in xy and
    // texture coordinates in zw.
    glVertexArrayVertexBuffer(vao, 0, vbo, 0, 16);
    glVertexArrayAttribFormat(vao, 0, 4, GL_FLOAT, GL_FALSE, 0);
    glVertexArrayAttribBinding(vao, 0, 0);
    glEnableVertexArrayAttrib(vao, 0);

    GLuint glyph = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &glyph);
    // With a single texel, every texture coordinate reads the same coverage, so the result does
    // not depend on the glyph's orientation.
    glTextureStorage2D(glyph, 1, GL_R8, 1, 1);
    const std::uint8_t coverage = 128;
    glTextureSubImage2D(glyph, 0, 0, 0, 1, 1, GL_RED, GL_UNSIGNED_BYTE, &coverage);
    glBindTextureUnit(0, glyph);

    UniformBlocks blocks;
    TestFramebuffer target(2, 2, {GL_RGBA32F});
    target.clear(glm::vec4(0.0f));
    TextShader shader;
    shader.use();
    // Glyph pixels 0..4 onto clip space -1..1.
    shader.setModelMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(-1, -1, 0))
                          * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f, 0.5f, 1)));
    // The uniform goes to the current program, so this has to follow use().
    glUniform3f(getUniformLocation(shader.program, "textColor"), 1.0f, 0.5f, 0.25f);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);

    const glm::vec4 pixel = target.pixel(0, 1, 1);
    EXPECT_EQ(glm::vec3(pixel), glm::vec3(1.0f, 0.5f, 0.25f));
    // The byte 128 is normalised to 128 / 255, about 0.502; the float target keeps it without
    // rounding to 8 bits.
    EXPECT_NEAR(pixel.a, 128.0f / 255.0f, 1e-3f);
    glDeleteTextures(1, &glyph);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
}
