#pragma once
// HiZRenderTarget: the hierarchical depth chain of the screen-space reflections (RG32F with its
// full mip chain, level 0 on attachment 0) and the raw reflection image (RGBA32F, attachment 1),
// with a depth-stencil renderbuffer that receives the G-buffer's depth. The Hi-Z build attaches
// one level after the other and restores level 0.
//
// Its RenderTarget part is default-made, so RenderTarget::width and height read 1024 x 768
// whatever its size; the size it was built with is in hiZWidth and hiZHeight. Neither is read
// by the passes: the target is only bound and used as a depth-blit destination, whose rectangle
// comes from the source.

#include "systems/render-engine/render-targets/RenderTarget.hpp"

namespace ZORVA::Engine {

class HiZRenderTarget : public RenderTarget {
public:
    // Throws std::runtime_error "ZORVA::ENGINE::PostProcessingTarget >> Post processing render
    // target creation failed." (and deletes what it made) when the framebuffer is incomplete;
    // leaves framebuffer 0 bound otherwise.
    HiZRenderTarget(int width, int height, int samples);
    ~HiZRenderTarget() override;

    void use() override;

    gl::GLuint hiZTexture = 0;        // levels 0 to floor(log2(max(width, height)))
    gl::GLuint reflectionTexture = 0;
    gl::GLuint depthStencilBuffer = 0;
    int hiZWidth = 0;
    int hiZHeight = 0;
    int hiZSamples = 0;

private:
    void deleteNames();
};

} // namespace ZORVA::Engine
