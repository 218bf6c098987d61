/*
 * Checks the GL test context itself: its version and compute support, drawing into an offscreen
 * texture and reading it back, and the capture of driver errors.
 */
#include "GLContext.hpp"

#include <glbinding/gl/gl.h>

using namespace gl;
using namespace ZORVA::Testing;

class GLContextTest : public GLTest {};

TEST_F(GLContextTest, OffersOpenGL45CoreWithComputeShaders)
{
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Folds the version into one number, so 4.5 gives 45 and 4.6 gives 46.
    EXPECT_GE(major * 10 + minor, 45);
    GLint workGroups = 0;
    glGetIntegeri_v(GL_MAX_COMPUTE_WORK_GROUP_COUNT, 0, &workGroups);
    EXPECT_GT(workGroups, 0);
}

TEST_F(GLContextTest, ClearedFramebufferReadsBackItsColour)
{
    GLuint texture = 0;
    GLuint framebuffer = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA8, 4, 4);
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, 4, 4);
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    const std::vector<std::uint8_t> pixel = readPixelsRGBA8(2, 2, 1, 1);
    EXPECT_EQ(pixel[0], 255);
    // 0.5 * 255 is 127.5, so a driver may store either 127 or 128.
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_EQ(pixel[2], 0);
    EXPECT_EQ(readTextureRGBA8(texture, 0).size(), 4u * 4u * 4u);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
}

TEST_F(GLContextTest, DriverErrorsAreCaughtByTheDebugOutput)
{
    // Has to exist before the bad calls, as it collects the messages they cause for the check
    // below.
    ExpectGLErrors expect;
    glBindTexture(GL_TEXTURE_2D, 4242); // not a texture name
    glEnable(static_cast<GLenum>(0x1234));
    EXPECT_FALSE(expect.messages().empty());
}
