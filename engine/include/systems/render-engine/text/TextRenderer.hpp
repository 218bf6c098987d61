#pragma once
// TextRenderer: draws a string as one textured quad per character from a glyph table, centred
// on the model-space origin by its measured width and height, one unit per glyph pixel. The
// render engine holds one and uses it for its text commands; it owns the text program, a vertex
// array and one 96-byte buffer (six vertices x, y, u, v at attribute 0) that each character
// overwrites. Needs the OpenGL context for its whole life; never copied.
//
// Characters missing from the table are added to it as default glyphs (zero size and advance,
// texture 0), so they draw nothing and take no room.

#include "systems/render-engine/materials/shaders/TextShader.hpp"
#include "systems/render-engine/text/Glyph.hpp"

#include <glbinding/gl/types.h>

#include <glm/glm.hpp>

#include <string>

namespace ZORVA::RenderCore {

class TextRenderer {
public:
    // Builds the text program (std::runtime_error when it does not build) and the buffer.
    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // (sum of the whole-pixel advances, largest bitmap height).
    glm::vec2 measureText(std::string text, GlyphTable& glyphs);

    // Draws the text with the text program (made current unless it is), "modelMatrix" = model
    // and "textColor" = colour, bitmaps on unit 0. Blending is the caller's. Leaves no vertex
    // array and no 2D texture bound on unit 0.
    void renderText(std::string text, GlyphTable& glyphs, glm::vec3 colour, glm::mat4 model);

    TextShader textShader;
    gl::GLuint vao = 0;
    gl::GLuint vbo = 0;
    gl::GLint textColorLocation = -1;
};

} // namespace ZORVA::RenderCore
