// The glow on a real engine: an emissive block's glow spreads around it onto the tone-mapped
// image, the emission keeps its metallic channel, and the pass leaves the state it promises.

#include "systems/render-engine/RenderEngine.hpp"

#include "GlmPrinters.hpp"
#include "PostProcessingHarness.hpp"
#include "TestDrawing.hpp"

#include <glbinding/gl/gl.h>

#include <gmock/gmock.h>


using namespace gl;
using ZORVA::Testing::GBufferPixel;
using ZORVA::Testing::readTexel;
using ::testing::ElementsAre;

namespace {

constexpr int width = 64;
constexpr int height = 48;

// An 8 x 8 emissive block in the middle (columns and rows 28 to 35 and 20 to 27) over a
// non-emissive surface, each with its own metallic value, and a dim, evenly lit image.
class GlowTest : public ZORVA::Testing::PostProcessingTest {
protected:
    static bool inBlock(int x, int y) { return x >= 28 && x <= 35 && y >= 20 && y <= 27; }

    void SetUp() override
    {
        PostProcessingTest::SetUp();
        makeEngine(width, height);
        std::vector<GBufferPixel> pixels(width * height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                GBufferPixel& pixel = pixels[static_cast<std::size_t>(y * width + x)];
                pixel.position = glm::vec4(0.0f, 0.0f, -5.0f, 1.0f);
                pixel.normal = glm::vec3(0.0f, 0.0f, 1.0f);
                pixel.linearDepth = 5.0f;
                pixel.emission = inBlock(x, y) ? glm::vec3(8.0f, 4.0f, 2.0f) : glm::vec3(0.0f);
                pixel.metallic = inBlock(x, y) ? 0.625f : 0.25f;
            }
        }
        ZORVA::Testing::fillGBuffer(*engine->gBuffer, pixels);
        ZORVA::Testing::fillTexture(engine->lightingTarget->texture1, {glm::vec4(0.05f, 0.05f, 0.05f, 1.0f)});
    }

    glm::vec4 image(int x, int y) const { return readTexel(engine->hdrTarget->texture1, x, y); }
};

} // namespace

TEST_F(GlowTest, EmissiveBlockGlowsOntoItsSurroundingsAndKeepsItsMetallicValue)
{
    const glm::vec4 marker(0.25f, 0.5f, 0.75f, 1.0f);
    ZORVA::Testing::fillTexture(engine->hdrTarget->texture0, {marker});
    engine->applyHDR(0.0f);
    ZORVA::Testing::finishImageWrites();

    // The glow source: light where the block emits, none elsewhere; metallic untouched.
    const glm::vec4 source = readTexel(engine->gBuffer->gEmissionMetallic, 31, 23);
    EXPECT_GT(source.r, 0.5f);
    EXPECT_GT(source.r, source.b);
    EXPECT_EQ(source.a, 0.625f);
    EXPECT_EQ(readTexel(engine->gBuffer->gEmissionMetallic, 5, 5), glm::vec4(0.0f, 0.0f, 0.0f, 0.25f));

    const std::vector<glm::vec4> toneMapped = ZORVA::Testing::readLevel(engine->hdrTarget->texture1);
    const auto before = [&](int x, int y) { return toneMapped[static_cast<std::size_t>(y * width + x)]; };
    engine->applyGlow();

    // Around the block, on all four sides, the image is brighter by the blurred glow.
    const struct {
        const char* side;
        int x;
        int y;
    } around[] = {{"left", 25, 23}, {"right", 38, 24}, {"below", 31, 17}, {"above", 32, 30}};
    for (const auto& pixel : around) {
        SCOPED_TRACE(pixel.side);
        EXPECT_GT(image(pixel.x, pixel.y).r, before(pixel.x, pixel.y).r + 0.05f);
    }
    EXPECT_NEAR(image(25, 23).r, image(38, 23).r, 0.02f);
    EXPECT_GT(image(31, 23).r, image(25, 23).r);
    // Far from it nothing is added.
    EXPECT_NEAR(image(2, 2).r, before(2, 2).r, 1e-3f);
    EXPECT_NEAR(image(61, 45).g, before(61, 45).g, 1e-3f);
    // The glow goes into the image only.
    EXPECT_EQ(readTexel(engine->hdrTarget->texture0, 31, 23), marker);
    EXPECT_EQ(readTexel(engine->gBuffer->gEmissionMetallic, 31, 23).a, 0.625f);
}

TEST_F(GlowTest, LeavesTheHdrTargetBoundAtFullSizeWithBlendingOffAndTheGlowTargetOnAttachmentZero)
{
    engine->applyHDR(0.0f);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    engine->applyGlow();

    EXPECT_EQ(static_cast<GLuint>(ZORVA::Testing::integerState(GL_FRAMEBUFFER_BINDING)), engine->hdrTarget->framebuffer);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    EXPECT_THAT(ZORVA::Testing::viewportState(), ElementsAre(0, 0, width, height));
    EXPECT_EQ(engine->width, width);
    EXPECT_EQ(engine->height, height);
    EXPECT_EQ(ZORVA::Testing::screenBlockSize(*engine), glm::ivec2(width, height));
    EXPECT_THAT(ZORVA::Testing::framebufferDrawBuffers(engine->glowTarget->framebuffer),
                ElementsAre(GL_COLOR_ATTACHMENT0));
    EXPECT_THAT(ZORVA::Testing::framebufferDrawBuffers(engine->hdrTarget->framebuffer),
                ElementsAre(GL_COLOR_ATTACHMENT1));
}
