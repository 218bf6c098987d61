#pragma once
// DeferredRenderTarget: the G-buffer. Five float textures written by the geometry pass (layout in
// engine/resources/shaders/README.md) and the scene's depth-stencil renderbuffer; fragment output
// location k lands in attachment k. The render engine owns one, rebuilt on every resize; the
// light, glow, tone-mapping, reflection, fog and motion-blur passes read its textures. The
// skybox step lends gPosition and gLinearDepth to the lighting target for one draw and then
// attaches them again at the two recorded attachment points.

#include "systems/render-engine/render-targets/RenderTarget.hpp"

#include <glbinding/gl/enum.h>

namespace ZORVA::RenderCore {
class LightShader;
} // namespace ZORVA::RenderCore

namespace ZORVA::Engine {

// The internal format and pixel format of one texture.
struct TextureFormat {
    gl::GLenum internalFormat;
    gl::GLenum format;
};

// Whether the driver can render into a 2D texture of this internal format.
bool isColorRenderable(gl::GLenum internalFormat);

// The format a G-buffer texture is made with: `wanted` when the driver renders into it,
// otherwise the four-channel format of the same type (three-channel float formats need not be
// colour-renderable), logged on "logger". A format without a four-channel stand-in is kept, and
// the framebuffer check then reports it.
TextureFormat renderableGBufferFormat(TextureFormat wanted, bool renderable);

class DeferredRenderTarget : public RenderTarget {
public:
    // Throws std::runtime_error "ZORVA::ENGINE::DeferredRenderTarget >> Deferred render target
    // creation failed." (and deletes what it made) when the framebuffer is incomplete; leaves
    // framebuffer 0 bound otherwise.
    DeferredRenderTarget(int width, int height, int samples);
    ~DeferredRenderTarget() override;

    void use() override;

    // Binds gPosition, gNormal, gAlbedoRoughness and gEmissionMetallic on the light shader's
    // units (0, 1, 2, 4) and sets its samplers on the current program (make it current first).
    // Leaves GL_TEXTURE4 active; unit 3 is not touched.
    void bindTextures(RenderCore::LightShader& shader) const;

    gl::GLuint gEmissionMetallic = 0;                              // attachment 3, RGBA16F
    gl::GLuint gPosition = 0;                                      // attachment 0, RGBA32F
    gl::GLenum positionAttachment = gl::GL_COLOR_ATTACHMENT0;
    gl::GLuint gNormal = 0;                                        // attachment 1, RGB16F (or RGBA16F)
    gl::GLuint gAlbedoRoughness = 0;                               // attachment 2, RGBA16F
    gl::GLuint gLinearDepth = 0;                                   // attachment 4, RG32F
    gl::GLenum linearDepthAttachment = gl::GL_COLOR_ATTACHMENT4;
    gl::GLuint depthStencilBuffer = 0;                             // GL_DEPTH24_STENCIL8

private:
    // A texture of the format (or its renderable stand-in) with linear filtering, attached.
    gl::GLuint createAttachment(gl::GLenum attachment, TextureFormat format, const std::string& name);
    void deleteNames();
};

} // namespace ZORVA::Engine
