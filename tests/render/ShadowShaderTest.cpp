/*
 * Draws a quad with the shadow shader into a 4 x 4 depth texture and reads texels back, once
 * placed by the model matrix and once by a matrix from a storage buffer. The fixture sets up the
 * depth-only framebuffer, the depth test and the camera block before the test, and releases them
 * while the context still exists.
 */
#include "systems/render-engine/materials/shaders/ShadowShader.hpp"

#include "GLContext.hpp"
#include "RenderHarness.hpp"
#include "TestDrawing.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

using namespace gl;
using namespace ZORVA::Engine;
using namespace ZORVA::RenderCore;
using namespace ZORVA::Testing;

namespace {

// A depth-only target like a shadow map, seen through an orthographic light from +Z.
class ShadowShaderTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        glCreateTextures(GL_TEXTURE_2D, 1, &depth);
        glTextureStorage2D(depth, 1, GL_DEPTH_COMPONENT24, 4, 4);
        glCreateFramebuffers(1, &framebuffer);
        glNamedFramebufferTexture(framebuffer, GL_DEPTH_ATTACHMENT, depth, 0);
        // With no colour attachment, the draw and read buffers are set to none, as a depth-only
        // framebuffer needs no colour output.
        glNamedFramebufferDrawBuffer(framebuffer, GL_NONE);
        glNamedFramebufferReadBuffer(framebuffer, GL_NONE);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, 4, 4);
        glClearDepth(1.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        blocks = std::make_unique<UniformBlocks>();
        // The depth range 0 to 10 is linear, so a surface at z = -5 gets depth 5 / 10 = 0.5.
        blocks->setCamera(glm::mat4(1.0f), glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 10.0f), glm::vec3(0.0f));
    }

    void TearDown() override
    {
        glDisable(GL_DEPTH_TEST);
        blocks.reset();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &depth);
        GLTest::TearDown();
    }

    float depthAt(int x, int y)
    {
        return ZORVA::Testing::readDepthTexel(depth, x, y);
    }

    GLuint depth = 0;
    GLuint framebuffer = 0;
    std::unique_ptr<UniformBlocks> blocks;
};

} // namespace

TEST_F(ShadowShaderTest, WritesTheDepthOfTheModelMatrixOrOfTheInstanceMatrix)
{
    ShadowShader shader;
    FullScreenQuad quad;
    shader.use();
    shader.setModelMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -5)));
    quad.draw();
    EXPECT_NEAR(depthAt(1, 1), 0.5f, 1e-5f);

    const glm::mat4 instance = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -2.5f));
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    glNamedBufferData(buffer, sizeof(instance), glm::value_ptr(instance), GL_STATIC_DRAW);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, buffer);
    glUniform1i(getUniformLocation(shader.program, "useInstancing"), 1);
    // The model matrix still says -5, so 0.25 can only come from the instance matrix: 2.5 / 10.
    // Being nearer than the stored 0.5, it passes the depth test without a clear.
    quad.draw();
    glUniform1i(getUniformLocation(shader.program, "useInstancing"), 0);
    EXPECT_NEAR(depthAt(2, 2), 0.25f, 1e-5f);
    glDeleteBuffers(1, &buffer);
}
