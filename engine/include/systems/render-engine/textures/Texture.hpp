#pragma once
// Texture: one OpenGL texture name, deleted with the object. As a plain 2D texture it is one
// of the render engine's working textures (level 0 allocated without data, no mipmaps);
// GLTFTexture and SkyboxTexture derive from it for uploaded images and are shared through
// std::shared_ptr by the resource caches, materials and the skybox. Needs the OpenGL context
// for its whole life. Never copied; a moved-from texture holds no name.

#include <glbinding/gl/types.h>

#include <glm/glm.hpp>

#include <string>

namespace ZORVA::RenderCore {

class Texture {
public:
    // A size.x x size.y 2D texture with linear-mipmap-linear minification, linear
    // magnification, clamp-to-edge wrapping and the level range 0 to 0 (the one level it has);
    // it stays bound to GL_TEXTURE_2D.
    Texture(glm::ivec2 size, gl::GLenum internalFormat, gl::GLenum format, gl::GLenum type);
    virtual ~Texture();

    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    Texture(Texture&& other) noexcept;
    Texture& operator=(Texture&& other) noexcept;

    // Binds the texture on GL_TEXTURE0 + unit, which stays the active unit. Throws
    // std::invalid_argument for a negative unit.
    virtual void use(int unit);

    gl::GLuint id = 0; // 0: none

protected:
    // Only a generated name, for the subclasses to give a target and images.
    Texture();

    // Names the texture in the driver's debug messages; the texture must have been bound once.
    void label(const std::string& name) const;
    // Makes GL_TEXTURE0 + unit active.
    static void activateUnit(int unit);
};

} // namespace ZORVA::RenderCore
