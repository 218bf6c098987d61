#pragma once
// Glyph: one character of a glyph table, a Material whose use() binds the character's bitmap.
// The bitmap texture is not owned: whoever fills the table owns it and keeps it alive while the
// table is drawn. Metrics are in pixels, the advance in 1/64 pixel. A glyph table maps each
// character (ordered as signed char) to its glyph; the TextRenderer reads it.

#include "systems/render-engine/materials/Material.hpp"

#include <glbinding/gl/types.h>

#include <glm/glm.hpp>

#include <cstdint>
#include <map>

namespace ZORVA::RenderCore {

class Glyph : public Material {
public:
    // glBindTexture(GL_TEXTURE_2D, texture) on the active unit; nothing else.
    void use() override;

    gl::GLuint texture = 0;       // the character's 2D bitmap, not owned
    glm::ivec2 size{0};           // bitmap width and height
    glm::ivec2 bearing{0};        // from the pen to the bitmap's left edge and top edge (up positive)
    std::uint32_t advance = 0;    // to the next pen position, 1/64 pixel
};

struct SignedCharLess {
    bool operator()(char a, char b) const { return static_cast<signed char>(a) < static_cast<signed char>(b); }
};

using GlyphTable = std::map<char, Glyph, SignedCharLess>;

} // namespace ZORVA::RenderCore
