// The tone mapping with automatic exposure on a real engine: the luminance chain and the work
// groups at the sizes in use, the adapted exposure over frames, the glow source it leaves in
// the G-buffer, non-finite lighting, and the state the pass leaves.

#include "systems/render-engine/RenderEngine.hpp"

#include "CaseName.hpp"
#include "GlmPrinters.hpp"
#include "PostProcessingHarness.hpp"
#include "TestDrawing.hpp"

#include <glbinding/gl/gl.h>

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

using namespace gl;
using ZORVA::Engine::RenderEngine;
using ZORVA::Testing::filmic;
using ZORVA::Testing::readLevel;
using ZORVA::Testing::readTexel;
using ZORVA::Testing::textureLevelSize;
using ZORVA::Testing::textureParameter;
using ZORVA::Testing::uniformInt;

namespace {

// Rec. 709 luminance, as the luminance pass weighs the channels.
float luminanceOf(const glm::vec3& colour)
{
    // A weighted sum in linear light; the three weights add up to 1, so a grey of value v has
    // luminance v. The radiance (0.5, 1.0, 0.25) used below gives 0.1063 + 0.7152 + 0.0181 =
    // 0.8396.
    return glm::dot(colour, glm::vec3(0.2126f, 0.7152f, 0.0722f));
}

class ToneMappingTest : public ZORVA::Testing::PostProcessingTest {
protected:
    // The tone-mapped value of one channel of a constant image of that luminance, once adapted.
    static float adaptedOutput(float channel, float luminance) { return filmic(channel * 0.18f / luminance); }

    // A one-element list makes a constant image, so the average luminance is known in advance.
    // This is the input of applyHDR and has to be filled before the pass runs; toneMapped reads
    // the result back.
    void lightWith(const glm::vec4& radiance) { ZORVA::Testing::fillTexture(engine->lightingTarget->texture1, {radiance}); }
    glm::vec4 toneMapped(int x, int y) const { return readTexel(engine->hdrTarget->texture1, x, y); }
};

struct SizeCase {
    const char* name;
    glm::ivec2 size;
    int topLevel;
    glm::ivec3 groups;
    // googletest finds this by argument-dependent lookup and prints the case name in failure
    // messages instead of the bytes of the struct.
    friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
};

// Inherits the helpers of the fixture and adds the parameter, so the sized cases and the plain
// TEST_F cases build their engines the same way.
class ToneMappingAtSize : public ToneMappingTest, public ::testing::WithParamInterface<SizeCase> {};

// The expected groups are side / 16 + 1 in integer division: 37 x 23 gives 2 + 1 by 1 + 1, and
// 1080 gives 67 + 1. The top level follows the larger side, rounded down to a power of two: 1025
// still gives 10.
const SizeCase sizeCases[] = {
    {"XGA", {1024, 768}, 10, {65, 49, 1}},
    {"FullHD", {1920, 1080}, 10, {121, 68, 1}},
    {"OddSize", {1025, 769}, 10, {65, 49, 1}},
    {"SmallOddSize", {37, 23}, 5, {3, 2, 1}},
    {"OnePixel", {1, 1}, 0, {1, 1, 1}},
};

} // namespace

TEST(RenderEngineSizes, TopMipLevelIsTheExactBinaryLogarithmOfTheLargerSide)
{
    // The sizes sit on both sides of the steps: 1023 gives 9 while 1024 gives 10, and 3 gives 1,
    // not 2. A portrait size shows that the height counts when it is the larger side.
    const struct {
        glm::ivec2 size;
        int topLevel;
    } cases[] = {{{1024, 768}, 10}, {{1920, 1080}, 10}, {{2560, 1440}, 11}, {{1024, 1024}, 10}, {{768, 1024}, 10},
                 {{1023, 1}, 9},    {{2, 1}, 1},         {{3, 3}, 1},         {{1, 1}, 0}};
    for (const auto& expected : cases) {
        SCOPED_TRACE(::testing::PrintToString(expected.size));
        EXPECT_EQ(RenderEngine::topMipLevel(expected.size.x, expected.size.y), expected.topLevel);
    }
}

TEST(RenderEngineSizes, WorkGroupsCoverTheImageInSixteenBySixteenTiles)
{
    // An exact multiple of 16 gets one group more than it needs: 1024 / 16 is 64, yet 65 are
    // expected, the same as for 1025. Below 16 pixels the division gives 0 and the extra group
    // does the work.
    EXPECT_EQ(RenderEngine::workGroups(1024, 768), glm::ivec3(65, 49, 1));
    EXPECT_EQ(RenderEngine::workGroups(1920, 1080), glm::ivec3(121, 68, 1));
    EXPECT_EQ(RenderEngine::workGroups(1025, 769), glm::ivec3(65, 49, 1));
    EXPECT_EQ(RenderEngine::workGroups(15, 1), glm::ivec3(1, 1, 1));
}

TEST_P(ToneMappingAtSize, ConstantImageGivesItsLuminanceAtEveryLevelAndEveryEdgePixel)
{
    const SizeCase& size = GetParam();
    makeEngine(size.size.x, size.size.y);
    EXPECT_EQ(RenderEngine::topMipLevel(size.size.x, size.size.y), size.topLevel);
    EXPECT_EQ(RenderEngine::workGroups(size.size.x, size.size.y), size.groups);
    const glm::vec4 radiance(0.5f, 1.0f, 0.25f, 1.0f);
    lightWith(radiance);
    // Values above 1 and a metallic value unlike the other channels, so that a channel mix-up or
    // an exposed emission would show in the glow checks.
    const glm::vec4 emission(2.0f, 1.0f, 0.5f, 0.75f);
    ZORVA::Testing::fillTexture(engine->gBuffer->gEmissionMetallic, {emission});

    engine->applyHDR(0.016f);
    // Has to stand between the pass and the readbacks, since OpenGL does not order shader image
    // stores before later reads by itself.
    ZORVA::Testing::finishImageWrites();

    // The chain reaches 1 x 1 at the top level, which the tone mapping made the last one.
    const GLuint luminance = engine->luminanceTexture->id;
    EXPECT_EQ(textureParameter(luminance, GL_TEXTURE_MAX_LEVEL), size.topLevel);
    EXPECT_EQ(textureLevelSize(luminance, size.topLevel), glm::ivec2(1, 1));
    // The chain stores base-2 logarithms, here log2(0.8396), about -0.252. Averaging a constant
    // image must return the same value at the 1 x 1 level, apart from rounding, hence the slightly
    // wider tolerance there.
    const float logLuminance = std::log2(luminanceOf(radiance));
    const glm::vec4 average = readTexel(luminance, 0, 0, size.topLevel);
    EXPECT_NEAR(average.r, logLuminance, 2e-3f);

    // Edge pixels show that the work groups cover the whole image, odd sizes included.
    const glm::ivec2 last = size.size - 1;
    for (const glm::ivec2 pixel : {glm::ivec2(0, 0), last, glm::ivec2(last.x, 0), glm::ivec2(0, last.y)}) {
        SCOPED_TRACE(::testing::PrintToString(pixel));
        const glm::vec4 stored = readTexel(luminance, pixel.x, pixel.y);
        EXPECT_NEAR(stored.r, logLuminance, 1e-3f);
        EXPECT_NEAR(stored.g, logLuminance, 1e-3f);
        EXPECT_EQ(stored.b, 1.0f);
        const glm::vec4 output = toneMapped(pixel.x, pixel.y);
        // This is the engine's first frame, so the exposure is already adapted: green enters the
        // curve as 1.0 * 0.18 / 0.8396, about 0.214.
        EXPECT_NEAR(output.r, adaptedOutput(radiance.r, luminanceOf(radiance)), 2e-3f);
        EXPECT_NEAR(output.g, adaptedOutput(radiance.g, luminanceOf(radiance)), 2e-3f);
        EXPECT_NEAR(output.b, adaptedOutput(radiance.b, luminanceOf(radiance)), 2e-3f);
        EXPECT_EQ(output.a, 1.0f);
        // The glow source: the emission under the same curve, not exposed; metallic kept.
        const glm::vec4 glow = readTexel(engine->gBuffer->gEmissionMetallic, pixel.x, pixel.y);
        EXPECT_NEAR(glow.r, filmic(emission.r), 2e-3f);
        EXPECT_NEAR(glow.b, filmic(emission.b), 2e-3f);
        EXPECT_EQ(glow.a, emission.a);
    }
}

INSTANTIATE_TEST_SUITE_P(ToneMapping, ToneMappingAtSize, ::testing::ValuesIn(sizeCases), ZORVA::Testing::CaseName());

// Emission is display-referred: the demo's particles (emission 0..1) glow under a sun of 6000.
TEST_F(ToneMappingTest, EmissionGivesTheSameGlowSourceInADarkAndInASunlitScene)
{
    makeEngine(16, 16);
    const glm::vec4 emission(0.0f, 1.0f, 1.0f, 0.0f);
    std::vector<glm::vec4> glowSources;
    for (const float radiance : {0.05f, 6000.0f}) {
        SCOPED_TRACE(radiance);
        lightWith(glm::vec4(glm::vec3(radiance), 1.0f));
        ZORVA::Testing::fillTexture(engine->gBuffer->gEmissionMetallic, {emission});
        // Long enough for the exposure to adapt, so the tone-mapped image has no highlight.
        for (int frame = 0; frame < 3; ++frame) {
            // The pass replaces the emission by its tone-mapped value in the same texture. Without
            // a refill before each frame the curve would be applied to its own output and the glow
            // would drift from frame to frame.
            ZORVA::Testing::fillTexture(engine->gBuffer->gEmissionMetallic, {emission});
            engine->applyHDR(10.0f);
        }
        ZORVA::Testing::finishImageWrites();
        glowSources.push_back(readTexel(engine->gBuffer->gEmissionMetallic, 8, 8));
        // A lower bound as well as the comparison below, because two equally black glow sources
        // would also match. Zero emission has to stay exactly zero.
        EXPECT_GT(glowSources.back().g, 0.7f);
        EXPECT_EQ(glowSources.back().r, 0.0f);
    }
    EXPECT_NEAR(glowSources[0].g, glowSources[1].g, 2e-3f);
}

TEST_F(ToneMappingTest, ExposureConvergesToTheSameOutputForInputsAHundredTimesApart)
{
    const glm::vec4 dim(0.4f, 0.3f, 0.2f, 1.0f);
    // Alpha stays 1. The factor 100 cancels in the exposure: green gives 0.3 * 0.18 / 0.314 when
    // dim and 30 * 0.18 / 31.4 when bright, both about 0.172, so both scenes must settle on the
    // same output.
    const glm::vec4 bright = dim * glm::vec4(100.0f, 100.0f, 100.0f, 1.0f);
    const struct {
        const char* name;
        glm::vec4 first;
        glm::vec4 then;
    } cases[] = {{"brighter", dim, bright}, {"darker", bright, dim}};
    for (const auto& scene : cases) {
        SCOPED_TRACE(scene.name);
        // A new engine for each direction, since the immediate adoption of the average applies to
        // a first frame and not to one that follows another scene.
        makeEngine(32, 24);
        lightWith(scene.first);
        // The first frame adopts its average at once.
        engine->applyHDR(0.0f);
        const glm::vec4 settled = toneMapped(7, 5);
        EXPECT_NEAR(settled.g, adaptedOutput(dim.g, luminanceOf(dim)), 2e-3f);

        lightWith(scene.then);
        engine->applyHDR(0.016f);
        const float justAfter = toneMapped(7, 5).g;
        EXPECT_GT(std::abs(justAfter - settled.g), 0.1f) << "the eye needs time to adapt";
        // Ten seconds in half-second steps, enough to close the gap in both directions to within
        // the tolerance.
        for (int frame = 0; frame < 20; ++frame) {
            engine->applyHDR(0.5f);
        }
        const glm::vec4 adapted = toneMapped(7, 5);
        EXPECT_NEAR(adapted.r, settled.r, 3e-3f);
        EXPECT_NEAR(adapted.g, settled.g, 3e-3f);
        EXPECT_NEAR(adapted.b, settled.b, 3e-3f);
    }
}

TEST_F(ToneMappingTest, NonFiniteAndOverflowingLightingNeverReachesTheLuminanceChainOrTheImage)
{
    makeEngine(16, 16);
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One bad texel of each kind among ordinary grey ones. In row order, index 40 is x 8 in row 2
    // and 120 is x 8 in row 7, so the pixel (8, 8) checked at the end, index 136, is an ordinary
    // one.
    std::vector<glm::vec4> lighting(16 * 16, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    lighting[3] = glm::vec4(infinity, 1.0f, 1.0f, 1.0f);
    lighting[40] = glm::vec4(nan, nan, nan, 1.0f);
    lighting[77] = glm::vec4(-infinity, 0.0f, 0.0f, 1.0f);
    lighting[120] = glm::vec4(1.0e30f); // beyond half-float range: infinity once stored
    ZORVA::Testing::fillTexture(engine->lightingTarget->texture1, lighting);

    // Over several frames, so that a poisoned average would carry on through the adaptation.
    for (float deltaTime : {0.0f, 0.016f, 0.016f}) {
        engine->applyHDR(deltaTime);
    }
    ZORVA::Testing::finishImageWrites();
    // The levels are checked one by one, as a single NaN in level 0 would spread through averaging
    // to the 1 x 1 level and from there to the exposure of the whole image.
    for (int level = 0; level <= RenderEngine::topMipLevel(16, 16); ++level) {
        EXPECT_TRUE(ZORVA::Testing::allFinite(readLevel(engine->luminanceTexture->id, level))) << "level " << level;
    }
    EXPECT_TRUE(ZORVA::Testing::allFinite(readLevel(engine->hdrTarget->texture1)));
    EXPECT_TRUE(ZORVA::Testing::allFinite(readLevel(engine->gBuffer->gEmissionMetallic)));
    // Ordinary pixels keep a visible, finite exposure.
    EXPECT_GT(toneMapped(8, 8).r, 0.01f);
}

TEST_F(ToneMappingTest, LeavesTheHdrTargetBoundWithDepthOnAndTheLevelUniformsSet)
{
    makeEngine(40, 30);
    // Both depth states are switched off first, so the checks below pass only if applyHDR turns
    // them on itself.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    lightWith(glm::vec4(1.0f));
    engine->applyHDR(0.25f);

    EXPECT_EQ(static_cast<GLuint>(ZORVA::Testing::integerState(GL_FRAMEBUFFER_BINDING)), engine->hdrTarget->framebuffer);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
    EXPECT_EQ(ZORVA::Testing::integerState(GL_DEPTH_WRITEMASK), 1);
    const GLuint program = engine->hdrShader.program;
    // Despite its name the uniform holds the index of the top level: 40 x 30 has six levels,
    // numbered 0 to 5.
    EXPECT_EQ(uniformInt(program, "mipmapCount"), 5);
    EXPECT_EQ(uniformInt(program, "imageInput"), 0);
    float deltaTime = 0.0f;
    glGetUniformfv(program, glGetUniformLocation(program, "deltaTime"), &deltaTime);
    // 0.25 is exact in binary, so the uniform can be compared without a tolerance.
    EXPECT_EQ(deltaTime, 0.25f);
}
