/*
 * Binds the glyph's texture to whichever texture unit is active.
 */
#include "systems/render-engine/text/Glyph.hpp"

#include <glbinding/gl/gl.h>

using namespace gl;

namespace ZORVA::RenderCore {

void Glyph::use()
{
    glBindTexture(GL_TEXTURE_2D, texture);
}

} // namespace ZORVA::RenderCore
