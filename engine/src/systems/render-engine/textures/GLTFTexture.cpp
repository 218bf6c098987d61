/*
 * Uploads a decoded glTF image into a 2D texture with mipmaps. The constructor picks the GL
 * formats from component count and bit depth, then has matchesPixelData() compare the claimed size
 * with the bytes present before GL reads them. hasImage is set at the very end, so an image
 * refused on the way leaves a texture name without storage.
 */
#include "systems/render-engine/textures/GLTFTexture.hpp"

#include "Logger.hpp"

#include <glbinding/gl/gl.h>
#include <tiny_gltf.h>

using namespace gl;

namespace ZORVA::RenderCore {

namespace {

    std::string imageName(const tinygltf::Image& image)
    {
        if (!image.uri.empty()) {
            return image.uri;
        }
        return image.name.empty() ? std::string("(unnamed image)") : image.name;
    }

    // Whether the pixel data holds exactly width x height pixels of the given size.
    bool matchesPixelData(const tinygltf::Image& image, std::size_t bytesPerPixel)
    {
        // Keeps zero out of the divisions below, and negative sizes out of the casts, which would
        // turn them into huge unsigned values.
        if (image.width <= 0 || image.height <= 0) {
            return false;
        }
        const auto width = static_cast<std::size_t>(image.width);
        const auto height = static_cast<std::size_t>(image.height);
        // Divisions, not products: a hostile size must not overflow.
        const std::size_t pixels = image.image.size() / bytesPerPixel;
        // A 4 x 2 RGB image of 8 bits has 3 bytes per pixel: 24 bytes make 8 pixels, 8 % 4 is 0
        // and 8 / 4 is 2, so it matches. With 27 bytes, 9 % 4 is 1 and it fails.
        return image.image.size() % bytesPerPixel == 0 && pixels % width == 0 && pixels / width == height;
    }

} // namespace

GLTFTexture::GLTFTexture(const tinygltf::Image& image, bool sRGB)
{
    glBindTexture(GL_TEXTURE_2D, id);
    label(imageName(image));
    // Decoded rows are tightly packed, whatever their length.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);

    GLenum internalFormat = GL_NONE;
    GLenum pixelFormat = GL_NONE;
    if (image.component == 3) {
        // With an sRGB format, sampling returns linear values; otherwise the stored values come
        // back unconverted.
        internalFormat = sRGB ? GL_SRGB : GL_RGB;
        pixelFormat = GL_RGB;
    } else if (image.component == 4) {
        internalFormat = sRGB ? GL_SRGB_ALPHA : GL_RGBA;
        pixelFormat = GL_RGBA;
    } else {
        ZORVA_LOG_ERROR("logger", "unknown image format");
        glBindTexture(GL_TEXTURE_2D, 0);
        return;
    }

    GLenum pixelType = GL_NONE;
    if (image.bits == 8) {
        pixelType = GL_UNSIGNED_BYTE;
    } else if (image.bits == 16) {
        pixelType = GL_UNSIGNED_SHORT;
    }
    // Depths other than 8 and 16 count as one byte here, but the pixelType test below refuses them
    // first.
    const std::size_t bytesPerPixel = static_cast<std::size_t>(image.component) * (image.bits == 16 ? 2 : 1);
    if (pixelType == GL_NONE || !matchesPixelData(image, bytesPerPixel)) {
        ZORVA_LOG_ERROR("logger", "Image {} ({} x {} pixels, {} components of {} bits) does not match its {} bytes of pixel data; it is not uploaded.",
                        imageName(image), image.width, image.height, image.component, image.bits, image.image.size());
        glBindTexture(GL_TEXTURE_2D, 0);
        return;
    }

    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, image.width, image.height, 0, pixelFormat, pixelType,
                 image.image.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    hasImage = true;
}

} // namespace ZORVA::RenderCore
