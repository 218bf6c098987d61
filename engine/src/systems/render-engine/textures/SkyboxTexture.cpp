/*
 * Fills a cube map from up to six images, taken in GL's face order +X, -X, +Y, -Y, +Z, -Z. The
 * constructor skips faces it cannot use, counts the uploaded ones and compares them with the
 * first, and builds mipmaps only if all six are there and alike. A skipped face leaves its slot
 * empty; later faces do not move up. use() binds the cube map to a texture unit for sampling.
 */
#include "systems/render-engine/textures/SkyboxTexture.hpp"

#include "Logger.hpp"

#include <glbinding/gl/gl.h>

#include <algorithm>
#include <cmath>

using namespace gl;

namespace ZORVA::RenderCore {

namespace {

    constexpr std::size_t cubeFaces = 6;

} // namespace

SkyboxTexture::SkyboxTexture(std::vector<SkyboxFace> faces)
{
    glBindTexture(GL_TEXTURE_CUBE_MAP, id);
    label("Skybox cube map");
    // Decoded rows are tightly packed; RGB rows of odd widths are no multiple of 4 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BASE_LEVEL, 0);
    if (!faces.empty() && std::max(faces.front().width, faces.front().height) >= 1) {
        const int largest = std::max(faces.front().width, faces.front().height);
        // Last level of a full chain: for 1000, log2 is about 9.97 and the cast cuts it to 9, so
        // levels 0 to 9 run from 1000 down to 1. The test above keeps zero and negative sizes out
        // of the logarithm.
        const auto maxLevel = static_cast<GLint>(std::log(static_cast<double>(largest)) / std::log(2.0));
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, maxLevel);
    }
    if (faces.size() > cubeFaces) {
        ZORVA_LOG_ERROR("logger", "A cube map has six faces, {} were given; the faces after the sixth are left out.",
                        faces.size());
        // Must precede the loop: firstUploaded points into this vector, and an index of 6 would
        // name no cube face.
        faces.resize(cubeFaces);
    }

    std::size_t uploaded = 0;
    bool uniform = true;
    const SkyboxFace* firstUploaded = nullptr;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const SkyboxFace& face = faces[i];
        // Zero channels skip the face without a log entry, unlike other unsupported counts.
        if (face.nrChannels == 0) {
            continue;
        }
        if (face.nrChannels != 3 && face.nrChannels != 4) {
            ZORVA_LOG_WARN("logger", "Skybox::nrChannels unequal 3 or 4 is not supported for cubemaps; nrChannels: {}",
                           face.nrChannels);
            continue;
        }
        if (face.data == nullptr || face.width <= 0 || face.width != face.height) {
            ZORVA_LOG_ERROR("logger", "Skybox face {} ({} x {} pixels) is not a square image; it is left out.", i,
                            face.width, face.height);
            continue;
        }
        // The six face targets are consecutive: i = 2 gives GL_TEXTURE_CUBE_MAP_POSITIVE_Y.
        const auto target = static_cast<GLenum>(static_cast<unsigned>(GL_TEXTURE_CUBE_MAP_POSITIVE_X) + i);
        const bool rgb = face.nrChannels == 3;
        glTexImage2D(target, 0, rgb ? GL_SRGB : GL_SRGB_ALPHA, face.width, face.height, 0, rgb ? GL_RGB : GL_RGBA,
                     GL_UNSIGNED_BYTE, face.data);
        if (firstUploaded == nullptr) {
            firstUploaded = &face;
        } else if (face.width != firstUploaded->width || face.nrChannels != firstUploaded->nrChannels) {
            // Width stands for both sides, since only square faces get here, and the channel count
            // stands for the format.
            uniform = false;
        }
        ++uploaded;
    }

    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    // OpenGL refuses to build mipmaps of a cube map that is not cube complete.
    if (uploaded == cubeFaces && uniform) {
        glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
    } else {
        ZORVA_LOG_WARN("logger", "The skybox cube map holds {} of its six faces{}; it is incomplete and gets no mipmaps.",
                       uploaded, uniform ? "" : ", not all of one size and format");
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

// A negative unit throws in activateUnit(), before any binding changes.
void SkyboxTexture::use(int unit)
{
    activateUnit(unit);
    glBindTexture(GL_TEXTURE_CUBE_MAP, id);
}

} // namespace ZORVA::RenderCore
