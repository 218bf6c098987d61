#pragma once
// PostProcessingTarget: a framebuffer with two RGBA16F colour textures and a depth-stencil
// renderbuffer, for the lighting image and the post-processing passes. Draws land in
// texture1 (the draw buffer is attachment 1), so texture1 is what the next pass reads; texture0
// is written only by the blurs, which switch the draw buffer to attachment 0 for their
// ping-pong and leave it there. The render engine owns its set and rebuilds it on every resize.

#include "systems/render-engine/render-targets/RenderTarget.hpp"

namespace ZORVA::Engine {

class PostProcessingTarget : public RenderTarget {
public:
    // Linear filtering, clamp-to-edge on S, T and R, GL_DEPTH24_STENCIL8 depth-stencil. Throws
    // std::runtime_error "ZORVA::ENGINE::PostProcessingTarget >> Post processing render target
    // creation failed." (and deletes what it made) when the framebuffer is incomplete; leaves
    // framebuffer 0 bound otherwise.
    PostProcessingTarget(int width, int height, int samples);
    ~PostProcessingTarget() override;

    void use() override;

    // Also the Hi-Z target's failure text.
    static constexpr const char* creationFailed =
        "ZORVA::ENGINE::PostProcessingTarget >> Post processing render target creation failed.";

    gl::GLuint texture0 = 0;
    gl::GLuint texture1 = 0;
    gl::GLuint depthStencilBuffer = 0;

private:
    void deleteNames();
};

} // namespace ZORVA::Engine
