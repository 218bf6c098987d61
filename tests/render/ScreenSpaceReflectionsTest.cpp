// The screen-space reflections on a real engine: the Hi-Z chain against a CPU reduction at the
// sizes in use, level 0 surviving the reflection draw, a scene without reflective surfaces passing
// through, a mirror floor reflecting a bright block, and the state the pass leaves.

#include "systems/render-engine/RenderEngine.hpp"

#include "CaseName.hpp"
#include "FrameLists.hpp"
#include "GlmPrinters.hpp"
#include "PostProcessingHarness.hpp"
#include "TestDrawing.hpp"

#include "systems/render-engine/materials/PBRMaterial.hpp"
#include "systems/render-engine/meshes/Plane.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdint>

using namespace gl;
using ZORVA::Engine::RenderEngine;
using ZORVA::Testing::GBufferPixel;
using ZORVA::Testing::readLevel;
using ZORVA::Testing::textureLevelSize;
using ZORVA::Testing::textureParameter;
using ::testing::ElementsAre;

namespace {

// One level of a (minimum, maximum) chain.
struct DepthLevel {
    glm::ivec2 size;
    std::vector<glm::vec2> texels;
    glm::vec2 at(int x, int y) const { return texels[static_cast<std::size_t>(y * size.x + x)]; }
};

DepthLevel readDepthLevel(GLuint texture, int level)
{
    DepthLevel result{textureLevelSize(texture, level), {}};
    for (const glm::vec4& texel : readLevel(texture, level)) {
        result.texels.emplace_back(texel.r, texel.g);
    }
    return result;
}

// The next level of the chain: each texel the minimum and maximum of the 2 x 2 texels below it;
// where the level below has an odd size, its last texel covers the last three.
DepthLevel reduce(const DepthLevel& below)
{
    DepthLevel level{glm::max(below.size / 2, glm::ivec2(1)), {}};
    for (int y = 0; y < level.size.y; ++y) {
        for (int x = 0; x < level.size.x; ++x) {
            const int lastX = (below.size.x % 2 == 1 && x == level.size.x - 1) ? 2 : 1;
            const int lastY = (below.size.y % 2 == 1 && y == level.size.y - 1) ? 2 : 1;
            glm::vec2 range(3.4e38f, 0.0f);
            for (int dy = 0; dy <= lastY; ++dy) {
                for (int dx = 0; dx <= lastX; ++dx) {
                    const glm::ivec2 source = glm::min(glm::ivec2(2 * x + dx, 2 * y + dy), below.size - 1);
                    const glm::vec2 texel = below.at(source.x, source.y);
                    range = glm::vec2(std::min(range.x, texel.x), std::max(range.y, texel.y));
                }
            }
            level.texels.push_back(range);
        }
    }
    return level;
}

struct HiZCase {
    const char* name;
    glm::ivec2 size;
    // Levels 1 and up.
    std::vector<glm::ivec2> levels;
    friend void PrintTo(const HiZCase& c, std::ostream* os) { *os << c.name; }
};

const HiZCase hiZCases[] = {
    {"XGA",
     {1024, 768},
     {{512, 384}, {256, 192}, {128, 96}, {64, 48}, {32, 24}, {16, 12}, {8, 6}, {4, 3}, {2, 1}, {1, 1}}},
    {"FullHD",
     {1920, 1080},
     {{960, 540}, {480, 270}, {240, 135}, {120, 67}, {60, 33}, {30, 16}, {15, 8}, {7, 4}, {3, 2}, {1, 1}}},
    {"OddSize", {37, 23}, {{18, 11}, {9, 5}, {4, 2}, {2, 1}, {1, 1}}},
};

class ScreenSpaceReflectionsTest : public ZORVA::Testing::PostProcessingTest {};

class HiZChainAtSize : public ScreenSpaceReflectionsTest, public ::testing::WithParamInterface<HiZCase> {};

} // namespace

TEST_P(HiZChainAtSize, EveryLevelIsTheMinimumAndMaximumOfTheLevelBelowAndLevelZeroSurvives)
{
    const HiZCase& hiZCase = GetParam();
    const glm::ivec2 size = hiZCase.size;
    makeEngine(size.x, size.y);
    // Depths between 0.5 and 90 from a fixed pseudo-random sequence; every seventh pixel holds
    // none (a pixel nothing drew), which the chain raises to the camera's far distance.
    std::vector<glm::vec4> depths(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y));
    std::uint32_t state = 12345u;
    for (std::size_t i = 0; i < depths.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const float depth = 0.5f + 89.5f * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
        depths[i] = glm::vec4(i % 7 == 3 ? 0.0f : depth, 0.0f, 0.0f, 0.0f);
    }
    ZORVA::Testing::fillTexture(engine->gBuffer->gLinearDepth, depths);

    engine->applyScreenSpaceReflections();

    const GLuint hiZ = engine->hiZTarget->hiZTexture;
    DepthLevel level = readDepthLevel(hiZ, 0);
    ASSERT_EQ(level.size, size);
    for (std::size_t i = 0; i < depths.size(); ++i) {
        const float expected = depths[i].r == 0.0f ? 100.0f : depths[i].r;
        ASSERT_NEAR(level.texels[i].x, expected, 1e-3f) << "level 0, texel " << i;
        ASSERT_EQ(level.texels[i].x, level.texels[i].y) << "level 0, texel " << i;
    }
    const int top = static_cast<int>(hiZCase.levels.size());
    EXPECT_EQ(RenderEngine::topMipLevel(size.x, size.y), top);
    for (int i = 1; i <= top; ++i) {
        SCOPED_TRACE(i);
        const DepthLevel expected = reduce(level);
        level = readDepthLevel(hiZ, i);
        ASSERT_EQ(level.size, hiZCase.levels[static_cast<std::size_t>(i - 1)]);
        ASSERT_EQ(expected.size, level.size);
        EXPECT_EQ(expected.texels, level.texels);
    }
    // The 1 x 1 level spans the whole picture: the nearest depth and the far distance.
    float nearest = 100.0f;
    for (const glm::vec4& depth : depths) {
        nearest = depth.r > 0.0f ? std::min(nearest, depth.r) : nearest;
    }
    EXPECT_EQ(level.at(0, 0).x, nearest);
    EXPECT_NEAR(level.at(0, 0).y, 100.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(ScreenSpaceReflections, HiZChainAtSize, ::testing::ValuesIn(hiZCases),
                         ZORVA::Testing::CaseName());

namespace {

// A 48 x 32 view of glossy surfaces: the lower half a floor facing up, the upper half a wall
// facing the camera, over an image with a colour gradient.
std::vector<GBufferPixel> glossyScene(int width, int height, float reflection)
{
    std::vector<GBufferPixel> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            GBufferPixel& pixel = pixels[static_cast<std::size_t>(y * width + x)];
            const float sx = (static_cast<float>(x) + 0.5f) / static_cast<float>(width) * 2.0f - 1.0f;
            const bool floor = y < height / 2;
            pixel.position = floor ? glm::vec4(sx * 4.0f, -1.0f, -4.0f + sx, 1.0f) : glm::vec4(sx * 6.0f, 1.0f, -6.0f, 1.0f);
            pixel.normal = floor ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(0.0f, 0.0f, 1.0f);
            pixel.albedo = glm::vec3(0.8f);
            pixel.roughness = 0.0f;
            pixel.metallic = 1.0f;
            pixel.linearDepth = -pixel.position.z;
            pixel.reflection = reflection;
        }
    }
    return pixels;
}

std::vector<glm::vec4> gradient(int width, int height)
{
    std::vector<glm::vec4> texels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            texels.emplace_back(static_cast<float>(x) / static_cast<float>(width), static_cast<float>(y) / static_cast<float>(height),
                                0.5f, 1.0f);
        }
    }
    return texels;
}

} // namespace

TEST_F(ScreenSpaceReflectionsTest, SceneWithoutReflectiveSurfacesPassesThroughUnchanged)
{
    makeEngine(48, 32);
    ZORVA::Testing::fillGBuffer(*engine->gBuffer, glossyScene(48, 32, 0.0f));
    const std::vector<glm::vec4> image = gradient(48, 32);
    ZORVA::Testing::fillTexture(engine->hdrTarget->texture1, image);

    engine->applyScreenSpaceReflections();

    const std::vector<glm::vec4> result = readLevel(engine->reflectionTarget->texture1);
    ASSERT_EQ(result.size(), image.size());
    for (std::size_t i = 0; i < image.size(); ++i) {
        ASSERT_NEAR(result[i].r, image[i].r, 1e-3f) << "pixel " << i;
        ASSERT_NEAR(result[i].g, image[i].g, 1e-3f) << "pixel " << i;
        ASSERT_EQ(result[i].b, image[i].b) << "pixel " << i;
        ASSERT_EQ(result[i].a, 1.0f) << "pixel " << i;
    }
}

namespace {

// A 64 x 48 scene drawn by the engine's geometry pass: a mirror floor (reflection 1, roughness 0)
// at y = 0 and, standing on it 6 in front of the camera, a 2 x 2 block; the camera stands 1 above
// the floor at the origin looking down -Z and slightly down. The tone-mapped image is bright on
// the block and dark everywhere else.
class MirrorFloorTest : public ScreenSpaceReflectionsTest {
protected:
    static constexpr int width = 64;
    static constexpr int height = 48;

    void SetUp() override
    {
        ScreenSpaceReflectionsTest::SetUp();
        makeEngine(width, height);
        floor = std::make_unique<ZORVA::RenderCore::Plane>(40.0f, 40.0f);
        block = std::make_unique<ZORVA::RenderCore::Plane>(2.0f, 2.0f);
        mirror = std::make_unique<ZORVA::RenderCore::PBRMaterial>(glm::vec3(0.9f), 0.0f, 0.0f);
        mirror->reflection = 1.0f;
        matte = std::make_unique<ZORVA::RenderCore::PBRMaterial>(glm::vec3(0.5f), 0.0f, 1.0f);
        const glm::vec3 eye(0.0f, 1.0f, 0.0f);
        view = glm::lookAt(eye, glm::vec3(0.0f, 0.6f, -6.0f), glm::vec3(0.0f, 1.0f, 0.0f));

        using namespace ZORVA::Engine;
        engine->execute(ZORVA::Testing::geometryList(
            *engine, CameraCommand{view, projection, eye},
            {DrawMaterialCommand{floor.get(), mirror.get(),
                                 glm::rotate(glm::mat4(1.0f), glm::radians(-90.0f), glm::vec3(1.0f, 0.0f, 0.0f))},
             DrawMaterialCommand{block.get(), matte.get(),
                                 glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 1.0f, -6.0f))}}));

        positions = readLevel(engine->gBuffer->gPosition);
        std::vector<glm::vec4> image;
        for (const glm::vec4& position : positions) {
            image.push_back(onBlock(position) ? glm::vec4(1.0f) : glm::vec4(0.05f, 0.05f, 0.05f, 1.0f));
        }
        ZORVA::Testing::fillTexture(engine->hdrTarget->texture1, image);
    }

    void TearDown() override
    {
        floor.reset();
        block.reset();
        mirror.reset();
        matte.reset();
        ScreenSpaceReflectionsTest::TearDown();
    }

    static bool onBlock(const glm::vec4& position) { return position.w == 1.0f && std::abs(position.z + 6.0f) < 1e-3f; }
    static bool onFloor(const glm::vec4& position) { return position.w == 1.0f && std::abs(position.y) < 1e-3f; }

    // Where the floor point's mirror ray meets the block's plane, whether it meets the block.
    static bool mirrorsBlock(const glm::vec4& position)
    {
        const float t = (-6.0f - position.z) / position.z;
        const glm::vec3 hit = glm::vec3(position) + t * glm::vec3(position.x, 1.0f, position.z);
        return t > 0.0f && std::abs(hit.x) < 0.8f && hit.y > 0.2f && hit.y < 1.8f;
    }

    std::unique_ptr<ZORVA::RenderCore::Plane> floor;
    std::unique_ptr<ZORVA::RenderCore::Plane> block;
    std::unique_ptr<ZORVA::RenderCore::PBRMaterial> mirror;
    std::unique_ptr<ZORVA::RenderCore::PBRMaterial> matte;
    glm::mat4 view{1.0f};
    std::vector<glm::vec4> positions;
};

} // namespace

TEST_F(MirrorFloorTest, FloorUnderTheBrightBlockReflectsItAndTheRestOfTheFloorStaysDark)
{
    engine->applyScreenSpaceReflections();
    const std::vector<glm::vec4> before = readLevel(engine->hdrTarget->texture1);
    const std::vector<glm::vec4> after = readLevel(engine->reflectionTarget->texture1);

    int mirroring = 0;
    float brightening = 0.0f;
    int elsewhere = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (!onFloor(positions[i])) {
            continue;
        }
        const int x = static_cast<int>(i % width);
        if (mirrorsBlock(positions[i]) && x > 8 && x < width - 8) {
            ++mirroring;
            brightening += after[i].r - before[i].r;
        } else if (x < 6 || x >= width - 6) {
            // Beyond the reach of the reflection blur.
            ++elsewhere;
            EXPECT_NEAR(after[i].r, before[i].r, 0.01f) << "floor pixel " << i << " at the side of the picture";
        }
    }
    ASSERT_GT(mirroring, 20);
    ASSERT_GT(elsewhere, 20);
    EXPECT_GT(brightening / static_cast<float>(mirroring), 0.3f);
    // The block itself is not a mirror.
    const std::size_t blockCentre = static_cast<std::size_t>(height * 3 / 5 * width + width / 2);
    ASSERT_TRUE(onBlock(positions[blockCentre]));
    EXPECT_NEAR(after[blockCentre].r, 1.0f, 0.02f);
}

TEST_F(ScreenSpaceReflectionsTest, LeavesTheReflectionTargetBoundAndEveryTargetAndTextureAsPromised)
{
    makeEngine(48, 32);
    ZORVA::Testing::fillGBuffer(*engine->gBuffer, glossyScene(48, 32, 1.0f));
    ZORVA::Testing::fillTexture(engine->hdrTarget->texture1, gradient(48, 32));
    glEnable(GL_BLEND);
    engine->applyScreenSpaceReflections();

    EXPECT_EQ(static_cast<GLuint>(ZORVA::Testing::integerState(GL_FRAMEBUFFER_BINDING)), engine->reflectionTarget->framebuffer);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
    EXPECT_EQ(ZORVA::Testing::integerState(GL_DEPTH_WRITEMASK), 0);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    EXPECT_THAT(ZORVA::Testing::viewportState(), ElementsAre(0, 0, 48, 32));
    EXPECT_EQ(ZORVA::Testing::screenBlockSize(*engine), glm::ivec2(48, 32));
    EXPECT_THAT(ZORVA::Testing::framebufferDrawBuffers(engine->reflectionBlurTarget->framebuffer),
                ElementsAre(GL_COLOR_ATTACHMENT0));

    // The Hi-Z target: the full level range, level 0 on attachment 0, both draw buffers again.
    const ZORVA::Engine::HiZRenderTarget& hiZ = *engine->hiZTarget;
    EXPECT_EQ(textureParameter(hiZ.hiZTexture, GL_TEXTURE_BASE_LEVEL), 0);
    EXPECT_EQ(textureParameter(hiZ.hiZTexture, GL_TEXTURE_MAX_LEVEL), 5);
    EXPECT_EQ(ZORVA::Testing::framebufferAttachment(hiZ.framebuffer, GL_COLOR_ATTACHMENT0), hiZ.hiZTexture);
    GLint level = -1;
    glGetNamedFramebufferAttachmentParameteriv(hiZ.framebuffer, GL_COLOR_ATTACHMENT0,
                                               GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL, &level);
    EXPECT_EQ(level, 0);
    EXPECT_THAT(ZORVA::Testing::framebufferDrawBuffers(hiZ.framebuffer),
                ElementsAre(GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1));
    // The linear depth keeps level 0 as its base.
    EXPECT_EQ(textureParameter(engine->gBuffer->gLinearDepth, GL_TEXTURE_BASE_LEVEL), 0);
    EXPECT_EQ(textureParameter(engine->gBuffer->gLinearDepth, GL_TEXTURE_MAX_LEVEL), 5);
}
