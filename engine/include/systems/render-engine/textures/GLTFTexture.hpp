#pragma once
// GLTFTexture: a mipmapped 2D texture uploaded from an image that tinygltf has decoded, the
// texture of a glTF material (made only by Resources::loadGLTFTexture). Linear-mipmap-linear
// minification, linear magnification, repeat on S (T keeps OpenGL's repeat); the glTF sampler
// is not consulted.

#include "systems/render-engine/textures/Texture.hpp"

namespace tinygltf {
struct Image;
} // namespace tinygltf

namespace ZORVA::RenderCore {

class GLTFTexture : public Texture {
public:
    // Uploads 3- or 4-component images of 8 or 16 bits per channel: GL_SRGB / GL_SRGB_ALPHA
    // when sRGB is set, GL_RGB / GL_RGBA otherwise. An image of another component count ("unknown
    // image format"), bit depth, or whose size does not match its pixel data is logged on
    // "logger" and not uploaded; the texture name still exists. Sets GL_UNPACK_ALIGNMENT to 1
    // and leaves it so.
    GLTFTexture(const tinygltf::Image& image, bool sRGB);

    // False for an image that was not uploaded: the texture has no level to sample.
    bool uploaded() const { return hasImage; }

private:
    bool hasImage = false;
};

} // namespace ZORVA::RenderCore
