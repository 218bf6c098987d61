/*
 * Creates a depth-only framebuffer whose depth texture is sampled with a built-in comparison. The
 * constructor configures the texture, attaches it and checks the result; a failure is logged, not
 * thrown. use() binds the framebuffer for the depth pass.
 */
#include "systems/render-engine/render-targets/ShadowMap.hpp"

#include "Logger.hpp"

#include <glbinding/gl/gl.h>

using namespace gl;

namespace ZORVA::RenderCore {

ShadowMap::ShadowMap(int width_, int height_)
    : RenderTarget(width_, height_, 0)
{
    glGenTextures(1, &depthTexture);
    glBindTexture(GL_TEXTURE_2D, depthTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // A shadow sampler's lookup now returns the result of comparing a reference depth with the
    // stored one, not the depth itself.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    // Lookups outside the map read depth 1.0, the farthest value, so a reference of 0.8 passes the
    // default GL_LEQUAL comparison there.
    const float border[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    label(GL_TEXTURE, depthTexture, "Shadow map depth");

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    label(GL_FRAMEBUFFER, framebuffer, "Shadow map");
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture, 0);
    // There is no colour attachment, so colour drawing and reading are switched off; older GL
    // versions would otherwise call the framebuffer incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);

    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // Written without the source-location prefix: the text names the class itself.
        if (const std::shared_ptr<spdlog::logger> logger = Engine::findLogger("logger")) {
            logger->error("ZORVA::ENGINE::ShadowMap >> Shadow map creation failed! (Status {})",
                          static_cast<unsigned int>(status));
        }
    }
}

ShadowMap::~ShadowMap()
{
    glDeleteTextures(1, &depthTexture);
}

void ShadowMap::use()
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

} // namespace ZORVA::RenderCore
