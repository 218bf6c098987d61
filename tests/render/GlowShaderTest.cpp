/*
 * Checks a one-axis blur shader on the GPU, its setters by reading uniforms and bindings back, its
 * output by drawing a full-screen quad into a float target. The image tests go through blur(),
 * which lights a single texel, so the pixels it returns are the blur kernel itself scaled by that
 * texel. They are compared with weights kept on the CPU.
 */
#include "systems/render-engine/materials/shaders/GlowShader.hpp"

#include "GLContext.hpp"
#include "GlmPrinters.hpp"
#include "RenderHarness.hpp"

#include <glbinding/gl/gl.h>

#include <cmath>
#include <limits>

using namespace gl;
using namespace ZORVA::Engine;
using namespace ZORVA::Testing;

namespace {

// Weights by distance from the centre, 0 to 4. The first counts once and the others twice:
// 0.227027 + 2 * 0.3864862 is about 1.
const float weights[5] = {0.227027f, 0.1945946f, 0.1216216f, 0.054054f, 0.016216f};

// Blurs a 9 x 9 image that is black but for the centre texel, into a target of the same size.
class GlowShaderTest : public GLTest {
protected:
    std::vector<glm::vec4> blur(bool horizontal, const glm::vec4& centre)
    {
        std::vector<glm::vec4> texels(81, glm::vec4(0.0f));
        // Column 4 of row 4 has four texels on each side, exactly the reach of the kernel, so no
        // light is lost over the edge.
        texels[4 * 9 + 4] = centre;
        const GLuint source = createFloatTexture(9, 9, GL_RGBA32F, texels);
        UniformBlocks blocks;
        blocks.setScreen(9, 9);
        TestFramebuffer target(9, 9, {GL_RGBA32F});
        target.clear(glm::vec4(0.0f));
        GlowShader shader;
        shader.use();
        shader.setModelMatrix(glm::mat4(1.0f));
        shader.setHorizontal(horizontal);
        shader.setEmissionInput(source);
        FullScreenQuad quad;
        quad.draw();
        glDeleteTextures(1, &source);
        return target.pixels(0);
    }
};

} // namespace

TEST_F(GlowShaderTest, SettersSetTheDirectionAndBindTheInputOnUnitFour)
{
    GlowShader shader;
    shader.use();
    const GLuint texture = createFloatTexture(1, 1, GL_RGBA16F, {glm::vec4(1.0f)});
    shader.setEmissionInput(texture);
    shader.setHorizontal(true);

    GLint value = -1;
    glGetUniformiv(shader.program, shader.emissionInputLocation, &value);
    EXPECT_EQ(value, 4);
    glGetUniformiv(shader.program, shader.horizontalLocation, &value);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(activeTextureUnit(), GL_TEXTURE4);
    EXPECT_EQ(boundTexture2D(), texture);

    // A uniform starts at 0, so false is tried after true; on its own it would pass with a setter
    // that does nothing.
    shader.setHorizontal(false);
    glGetUniformiv(shader.program, shader.horizontalLocation, &value);
    EXPECT_EQ(value, 0);
    glDeleteTextures(1, &texture);
}

TEST_F(GlowShaderTest, BlursAlongOneAxisOnlyAndKeepsTheTotal)
{
    const glm::vec4 centre(1, 2, 3, 4);
    for (const bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal);
        const std::vector<glm::vec4> pixels = blur(horizontal, centre);
        glm::vec4 total(0.0f);
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 9; ++x) {
                const glm::vec4 pixel = pixels[static_cast<std::size_t>(y * 9 + x)];
                total += pixel;
                const int along = horizontal ? x - 4 : y - 4;
                const int across = horizontal ? y - 4 : x - 4;
                // For the horizontal blur, pixel (6, 4) has along 2 and across 0, so red is
                // 0.1216216 and alpha four times that.
                const float expected = (across == 0 && std::abs(along) < 5) ? weights[std::abs(along)] : 0.0f;
                EXPECT_NEAR(pixel.r, expected, 1e-5f) << x << "," << y;
                EXPECT_NEAR(pixel.a, 4.0f * expected, 1e-5f) << x << "," << y;
            }
        }
        // The blur neither brightens nor darkens: the unset "brightness" keeps its value 1.
        EXPECT_NEAR(total.g, 2.0f, 1e-4f);
    }
}

TEST_F(GlowShaderTest, InfiniteAndNaNInputsStayFinite)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<glm::vec4> pixels = blur(true, glm::vec4(infinity, nan, 1, 1));
    const glm::vec4 centre = pixels[4 * 9 + 4];
    // Infinity counts as 16384 before weighting, giving about 3719.6 here, and NaN counts as 0.
    EXPECT_NEAR(centre.r, 16384.0f * weights[0], 0.01f);
    EXPECT_EQ(centre.g, 0.0f);
    for (const glm::vec4& pixel : pixels) {
        EXPECT_TRUE(std::isfinite(pixel.r) && std::isfinite(pixel.g));
    }
}
