#pragma once
// ShadowMap: the depth map of one shadow cascade, a framebuffer with one depth texture and no
// colour buffer. The cascaded shadow mapper owns one per cascade (2048 x 2048); the directional
// light pass samples the depth texture with depth comparison. Unlike the other targets it does
// not throw when its framebuffer is incomplete: it logs the status on "logger" and stays in use.

#include "systems/render-engine/render-targets/RenderTarget.hpp"

namespace ZORVA::RenderCore {

class ShadowMap : public Engine::RenderTarget {
public:
    // GL_DEPTH_COMPONENT24 with linear filtering, reference-to-texture comparison (GL_LEQUAL) and
    // a border depth of 1 outside [0, 1], so lookups off the map are unshadowed. Leaves its
    // framebuffer bound.
    ShadowMap(int width, int height);
    ~ShadowMap() override;

    void use() override;

    gl::GLuint depthTexture = 0;
};

} // namespace ZORVA::RenderCore
