/*
 * Owns one framebuffer object and supplies the steps with which derived targets fill it. The base
 * constructor only generates the name; a derived constructor binds it, then creates and attaches
 * its images. The helpers keep no record of what they create, so the returned names are the
 * caller's to delete.
 */
#include "systems/render-engine/render-targets/RenderTarget.hpp"

#include "Logger.hpp"

#include <glbinding/gl/gl.h>

#include <stdexcept>

using namespace gl;

namespace ZORVA::Engine {

RenderTarget::RenderTarget()
    : RenderTarget(1024, 768, 0)
{
}

RenderTarget::RenderTarget(int width_, int height_, int samples_)
    : width(width_)
    , height(height_)
    , samples(samples_)
{
    glGenFramebuffers(1, &framebuffer);
}

RenderTarget::~RenderTarget()
{
    glDeleteFramebuffers(1, &framebuffer);
}

// Copies depth one to one over this target's width x height. GL demands GL_NEAREST for depth and
// the same depth format on both sides. The read and draw bindings stay on source and destination,
// so bind a target before drawing again.
void RenderTarget::blitDepth(GLuint destination)
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destination);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
}

void RenderTarget::blitDepth(RenderTarget& destination)
{
    blitDepth(destination.framebuffer);
}

// Allocates level 0 only, with undefined contents, and leaves the texture bound for the caller's
// parameter calls.
GLuint RenderTarget::createTexture(GLenum internalFormat, GLenum format, int width, int height, const std::string& name)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_FLOAT, nullptr);
    label(GL_TEXTURE, texture, name);
    return texture;
}

void RenderTarget::attach(GLenum attachment, GLuint texture)
{
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, 0);
}

GLuint RenderTarget::attachDepthStencilBuffer(int width, int height, const std::string& name)
{
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
    label(GL_RENDERBUFFER, renderbuffer, name);
    return renderbuffer;
}

// An object whose constructor throws never runs its own destructor, so release frees the derived
// class's names first; the base destructor still deletes the framebuffer. On success framebuffer 0
// is bound again.
void RenderTarget::requireComplete(const std::string& failureMessage, const std::function<void()>& release)
{
    try {
        requireCompleteFramebuffer(glCheckFramebufferStatus(GL_FRAMEBUFFER), failureMessage);
    } catch (...) {
        release();
        throw;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The object must have been bound once: glGen* only reserves a name, and GL cannot label an object
// that does not exist yet.
void RenderTarget::label(GLenum identifier, GLuint name, const std::string& text)
{
    glObjectLabel(identifier, name, static_cast<GLsizei>(text.size()), text.c_str());
}

void requireCompleteFramebuffer(GLenum status, const std::string& message)
{
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        return;
    }
    if (status == GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE) {
        if (const std::shared_ptr<spdlog::logger> console = findLogger("console")) {
            console->debug("broken sampling");
        }
    }
    throw std::runtime_error(message);
}

} // namespace ZORVA::Engine
