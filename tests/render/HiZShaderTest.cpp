/*
 * Checks the shader that fills a min/max depth pyramid, one mip level per draw. A test calls
 * build() for the textures, framebuffer and current shader, binds its input to unit 12, sets the
 * uniforms that choose the first-level or the reduction path, then calls drawLevel() and reads
 * single texels back. The framebuffer and program that build() leaves bound are what the later
 * calls draw with.
 */
#include "systems/render-engine/materials/shaders/HiZShader.hpp"

#include "GLContext.hpp"
#include "GlmPrinters.hpp"
#include "RenderHarness.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/matrix_transform.hpp>

#include <memory>

using namespace gl;
using namespace ZORVA::RenderCore;
using namespace ZORVA::Testing;

namespace {

// A Hi-Z texture (RG32F, full mip chain) and a framebuffer that draws into one of its levels and
// into a reflection texture, like the Hi-Z target.
class HiZShaderTest : public GLTest {
protected:
    // Attachment 0 stays empty here because drawLevel() chooses its mip level; call that before
    // any drawing.
    void build(int width, int height, int levels)
    {
        glCreateTextures(GL_TEXTURE_2D, 1, &hiZ);
        glTextureStorage2D(hiZ, levels, GL_RG32F, width, height);
        glTextureParameteri(hiZ, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
        glTextureParameteri(hiZ, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glCreateTextures(GL_TEXTURE_2D, 1, &reflection);
        glTextureStorage2D(reflection, 1, GL_RGBA32F, width, height);
        glCreateFramebuffers(1, &framebuffer);
        glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT1, reflection, 0);
        const GLenum drawBuffers[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
        glNamedFramebufferDrawBuffers(framebuffer, 2, drawBuffers);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        blocks = std::make_unique<UniformBlocks>();
        blocks->setCamera(glm::mat4(1.0f), glm::perspective(glm::radians(60.0f), 1.0f, 1.0f, 100.0f), glm::vec3(0));
        shader = std::make_unique<HiZShader>();
        quad = std::make_unique<FullScreenQuad>();
        // glUniform calls write to the current program, so this must precede the one below and
        // those in the tests.
        shader->use();
        shader->setModelMatrix(glm::mat4(1.0f));
        glUniform1i(getUniformLocation(shader->program, "lastImage"), 12);
    }

    // The width and height must be those of the chosen level, since the viewport decides which
    // texels the quad covers.
    void drawLevel(int level, int width, int height)
    {
        glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, hiZ, level);
        glViewport(0, 0, width, height);
        quad->draw();
    }

    void TearDown() override
    {
        quad.reset();
        shader.reset();
        blocks.reset();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &hiZ);
        glDeleteTextures(1, &reflection);
        GLTest::TearDown();
    }

    glm::vec2 texel(int level, int x, int y)
    {
        glm::vec2 value(-1.0f);
        glGetTextureSubImage(hiZ, level, x, y, 0, 1, 1, 1, GL_RG, GL_FLOAT, sizeof(value), &value);
        return value;
    }

    // These stay 0 until build() runs, and the glDelete calls ignore 0, so TearDown() also works
    // for a test that stopped before it.
    GLuint hiZ = 0;
    GLuint reflection = 0;
    GLuint framebuffer = 0;
    std::unique_ptr<UniformBlocks> blocks;
    std::unique_ptr<HiZShader> shader;
    std::unique_ptr<FullScreenQuad> quad;
};

} // namespace

TEST_F(HiZShaderTest, FirstLevelHoldsTheLinearDepthTwiceAndRaisesPixelsWithoutDepthToFar)
{
    build(2, 2, 2);
    const GLuint linearDepth = createFloatTexture(
        2, 2, GL_RG32F, {glm::vec4(3, 1, 0, 0), glm::vec4(0, 0, 0, 0), glm::vec4(7.5f, 0, 0, 0), glm::vec4(100, 0, 0, 0)});
    glBindTextureUnit(12, linearDepth);
    glUniform1i(getUniformLocation(shader->program, "first"), 1);
    drawLevel(0, 2, 2);

    const glm::mat4 projection = glm::perspective(glm::radians(60.0f), 1.0f, 1.0f, 100.0f);
    // With near 1 and far 100 this is (-200/99) / (-2/99) = 100. It is computed from the matrix
    // because the comparison below is exact.
    const float far = projection[3][2] / (projection[2][2] + 1.0f);
    // The input here was (3, 1): only its first channel counts, and it fills both minimum and
    // maximum.
    EXPECT_EQ(texel(0, 0, 0), glm::vec2(3, 3));
    EXPECT_EQ(texel(0, 1, 0), glm::vec2(far, far));
    EXPECT_EQ(texel(0, 0, 1), glm::vec2(7.5f, 7.5f));
    EXPECT_EQ(texel(0, 1, 1), glm::vec2(100, 100));
    // The second draw buffer (the reflection texture) is written too, with zero.
    glm::vec4 written(-1.0f);
    glGetTextureSubImage(reflection, 0, 1, 1, 0, 1, 1, 1, GL_RGBA, GL_FLOAT, sizeof(written), &written);
    EXPECT_EQ(written, glm::vec4(0.0f));
    glDeleteTextures(1, &linearDepth);
}

TEST_F(HiZShaderTest, ReductionTakesMinimumAndMaximumAndTheLastTexelCoversAnOddRemainder)
{
    // Level 0 of 5 x 3 (min = max = the value) reduces to level 1 of 2 x 1: texel 0 covers
    // columns 0-1, texel 1 columns 2-4, both all three rows.
    build(5, 3, 2);
    std::vector<glm::vec2> level0;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const float value = 10.0f + static_cast<float>(x) + 5.0f * static_cast<float>(y);
            level0.push_back(glm::vec2(value, value));
        }
    }
    // The corner, 24 until now, is the one texel whose channels differ. It lies in the odd column
    // and odd row, so plain 2 x 2 blocks would miss it and give texel 1 the range 12 to 18.
    level0[2 * 5 + 4] = glm::vec2(1.0f, 90.0f);
    glTextureSubImage2D(hiZ, 0, 0, 0, 5, 3, GL_RG, GL_FLOAT, level0.data());
    glBindTextureUnit(12, hiZ);
    // Sampling is limited to level 0 while level 1 is the draw target; reading and writing the
    // same level would be a feedback loop with undefined results.
    glTextureParameteri(hiZ, GL_TEXTURE_BASE_LEVEL, 0);
    glTextureParameteri(hiZ, GL_TEXTURE_MAX_LEVEL, 0);
    glUniform1i(getUniformLocation(shader->program, "first"), 0);
    glUniform2i(getUniformLocation(shader->program, "lastSize"), 2, 1);
    drawLevel(1, 2, 1);
    glTextureParameteri(hiZ, GL_TEXTURE_MAX_LEVEL, 1);

    // The minimum 10 is at (0, 0) and the maximum at (1, 2), 10 + 1 + 5 * 2 = 21, which shows that
    // the third row is included.
    EXPECT_EQ(texel(1, 0, 0), glm::vec2(10, 21));
    EXPECT_EQ(texel(1, 1, 0), glm::vec2(1, 90));
}
