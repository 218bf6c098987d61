#pragma once
// SkyboxTexture: the skybox's mipmapped sRGB cube map, built from up to six decoded face images
// (made only by Resources::loadSkyboxTexture, which frees the pixels afterwards). The faces
// fill +X, -X, +Y, -Y, +Z, -Z in list order; the pixels are copied into OpenGL during
// construction and no pointer to them is kept.

#include "systems/render-engine/textures/Texture.hpp"

#include <vector>

namespace ZORVA::RenderCore {

// One decoded face image as the image decoder delivers it: rows of width x nrChannels bytes,
// back to back, tightly packed. Does not own its pixels.
struct SkyboxFace {
    int width = 0;                 // pixels
    int height = 0;                // pixels
    int nrChannels = 0;            // bytes per pixel: 3 (RGB) or 4 (RGBA); 0 is skipped silently
    unsigned char* data = nullptr; // width x height x nrChannels bytes
};

class SkyboxTexture : public Texture {
public:
    // Base level 0, maximum level log2 of the first face's larger side, linear-mipmap-linear
    // minification, clamp-to-edge on S, T and R. A face of another channel count is warned
    // about and left out, a face that is not a square image with pixels is logged and left out,
    // faces beyond the sixth are refused. Mipmaps are made only when the six faces are complete
    // (one size, one format); otherwise the incomplete cube map is reported on "logger".
    explicit SkyboxTexture(std::vector<SkyboxFace> faces);

    // Binds the cube map on GL_TEXTURE0 + unit, which stays the active unit.
    void use(int unit) override;
};

} // namespace ZORVA::RenderCore
