#include "systems/render-engine/textures/Texture.hpp"

#include <glbinding/gl/gl.h>

#include <stdexcept>
#include <utility>

using namespace gl;

namespace ZORVA::RenderCore {

Texture::Texture()
{
    glGenTextures(1, &id);
}

Texture::Texture(glm::ivec2 size, GLenum internalFormat, GLenum format, GLenum type)
    : Texture()
{
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, size.x, size.y, 0, format, type, nullptr);
    glTextureParameteri(id, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTextureParameteri(id, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTextureParameteri(id, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTextureParameteri(id, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glTextureParameteri(id, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    // Only level 0 exists: with the mipmap filter and the default level range the texture would
    // be incomplete and sample as black. A pass that builds a chain widens the range itself.
    glTextureParameteri(id, GL_TEXTURE_MAX_LEVEL, 0);
}

Texture::~Texture()
{
    if (id != 0) {
        glDeleteTextures(1, &id);
    }
}

Texture::Texture(Texture&& other) noexcept
    : id(std::exchange(other.id, 0))
{
}

Texture& Texture::operator=(Texture&& other) noexcept
{
    if (this != &other) {
        if (id != 0) {
            glDeleteTextures(1, &id);
        }
        id = std::exchange(other.id, 0);
    }
    return *this;
}

void Texture::use(int unit)
{
    activateUnit(unit);
    glBindTexture(GL_TEXTURE_2D, id);
}

void Texture::activateUnit(int unit)
{
    if (unit < 0) {
        throw std::invalid_argument("Texture unit " + std::to_string(unit) + " is negative.");
    }
    glActiveTexture(static_cast<GLenum>(static_cast<unsigned>(GL_TEXTURE0) + static_cast<unsigned>(unit)));
}

void Texture::label(const std::string& name) const
{
    // Every driver takes labels of at least 256 bytes, terminator included.
    const std::string text = name.substr(0, 255);
    glObjectLabel(GL_TEXTURE, id, static_cast<GLsizei>(text.size()), text.c_str());
}

} // namespace ZORVA::RenderCore
