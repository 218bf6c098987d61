/*
 * Draws a string as one textured quad per character, centred on the model matrix's origin.
 * renderText() first gets the whole extent from measureText(), then walks the characters with a
 * pen position, refilling a single small vertex buffer before each draw. The constructor records
 * the vertex layout in the vertex array, so drawing only binds that and swaps vertices and
 * texture.
 */
#include "systems/render-engine/text/TextRenderer.hpp"

#include <glbinding/gl/gl.h>

#include <algorithm>
#include <array>

using namespace gl;

namespace ZORVA::RenderCore {

namespace {

    // Two triangles of three vertices, each x, y, u, v: 24 floats, 96 bytes.
    constexpr GLsizeiptr quadBytes = 6 * 4 * sizeof(float);

} // namespace

TextRenderer::TextRenderer()
{
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, quadBytes, nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    // This call ties vbo to the vertex array, so unbinding GL_ARRAY_BUFFER next does not lose it.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glObjectLabel(GL_VERTEX_ARRAY, vao, -1, "Text quad");
    glObjectLabel(GL_BUFFER, vbo, -1, "Text quad vertices");
    textColorLocation = getUniformLocation(textShader.program, "textColor");
}

TextRenderer::~TextRenderer()
{
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
}

glm::vec2 TextRenderer::measureText(std::string text, GlyphTable& glyphs)
{
    glm::vec2 extent(0.0f);
    for (const char character : text) {
        const Glyph& glyph = glyphs[character];
        extent.y = std::max(extent.y, static_cast<float>(glyph.size.y));
        // The advance counts 1/64 pixel; the shift drops the fraction, so 650 gives 10. The pen in
        // renderText() must step the same way or the text is no longer centred.
        extent.x += static_cast<float>(glyph.advance >> 6);
    }
    return extent;
}

void TextRenderer::renderText(std::string text, GlyphTable& glyphs, glm::vec3 colour, glm::mat4 model)
{
    const glm::vec2 extent = measureText(text, glyphs);
    if (Shader::currentProgram != static_cast<std::int64_t>(textShader.program)) {
        textShader.use();
    }
    textShader.setModelMatrix(model);
    glUniform3f(textColorLocation, colour.r, colour.g, colour.b);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao);

    float penX = 0.0f;
    for (const char character : text) {
        const Glyph& glyph = glyphs[character];
        // Example: extent (20, 12), pen 0, size 8 x 12 and bearing (1, 9) give left = 1 - 10 = -9,
        // bottom = -3 - 6 = -9, right = -1 and top = 3.
        const float left = static_cast<float>(glyph.bearing.x) + penX - extent.x / 2.0f;
        const float bottom = static_cast<float>(-(glyph.size.y - glyph.bearing.y)) - extent.y / 2.0f;
        const float right = left + static_cast<float>(glyph.size.x);
        const float top = bottom + static_cast<float>(glyph.size.y);
        // The bitmap's first row is its top: v runs downwards.
        const std::array<float, 24> vertices = {left, top, 0, 0, left, bottom, 0, 1, right, bottom, 1, 1,
                                                left, top, 0, 0, right, bottom, 1, 1, right, top, 1, 0};
        glBindTexture(GL_TEXTURE_2D, glyph.texture);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferSubData(GL_ARRAY_BUFFER, 0, quadBytes, vertices.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        penX += static_cast<float>(glyph.advance >> 6);
    }
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

} // namespace ZORVA::RenderCore
