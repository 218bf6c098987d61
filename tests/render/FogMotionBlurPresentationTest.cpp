// The last steps of a frame on a real engine: fog near and far, on the sky and towards the sun,
// and the sky's fog up, level and down against the integral it stands for; motion blur passing a
// still camera through and keeping cuts and the first frame in bounds; and the presentation's
// sRGB picture and depth read back from the engine's own window.

#include "systems/render-engine/RenderEngine.hpp"

#include "CaseName.hpp"
#include "FrameLists.hpp"
#include "GlmPrinters.hpp"
#include "PostProcessingHarness.hpp"
#include "TestDrawing.hpp"

#include "systems/WindowSystem.hpp"
#include "systems/render-engine/lights/Light.hpp"
#include "systems/render-engine/meshes/Plane.hpp"

#include <SDL2/SDL_video.h>
#include <glbinding/gl/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <gmock/gmock.h>

#include <cmath>
#include <stdexcept>

using namespace gl;
using ZORVA::Engine::RenderEngine;
using ZORVA::Testing::GBufferPixel;
using ZORVA::Testing::readLevel;
using ZORVA::Testing::readTexel;

namespace {

// A 33 x 17 view from the origin (odd, so the work groups overhang both ways), one kind of pixel
// per band of columns: a surface 1 away, a surface 500 away, the sky straight up, the sky at the
// horizon, and nothing at all; the image before the fog is one dark colour.
class FogTest : public ZORVA::Testing::PostProcessingTest {
protected:
    static constexpr int width = 33;
    static constexpr int height = 17;
    enum Band { near, far, zenith, horizon, nothing };
    static constexpr int bandColumn[] = {3, 10, 17, 24, 30};
    const glm::vec4 input{0.2f, 0.1f, 0.05f, 1.0f};

    void SetUp() override
    {
        PostProcessingTest::SetUp();
        makeEngine(width, height);
        const glm::vec4 bandPosition[] = {{0.0f, 0.0f, -1.0f, 1.0f}, {0.0f, 0.0f, -500.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 0.0f},
                                          {0.0f, 0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
        std::vector<GBufferPixel> pixels(width * height);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            pixels[i].position = bandPosition[std::min<std::size_t>((i % width) / 7, 4)];
        }
        ZORVA::Testing::fillGBuffer(*engine->gBuffer, pixels);
        ZORVA::Testing::fillTexture(engine->hdrTarget->texture1, {input});
        ZORVA::Testing::fillTexture(engine->fogTarget->texture1, {glm::vec4(-1.0f)});
        sun.direction = glm::vec4(0.0f, -1.0f, 0.0f, 1.0f);
    }

    glm::vec4 fogged(Band band) const { return readTexel(engine->fogTarget->texture1, bandColumn[band], 8); }

    ZORVA::RenderCore::Light sun;
};

float distance(const glm::vec4& a, const glm::vec4& b)
{
    return glm::length(glm::vec3(a) - glm::vec3(b));
}

} // namespace

TEST_F(FogTest, NearSurfacesStayClearFarOnesAndTheHorizonVanishAndTheZenithIsHazy)
{
    const GLuint result = engine->applyFog(engine->hdrTarget->texture1, &sun);
    EXPECT_EQ(result, engine->fogTarget->texture1);
    ZORVA::Testing::finishImageWrites();

    // Every pixel was written, the overhanging work groups wrote nothing out of bounds.
    const std::vector<glm::vec4> image = readLevel(result);
    for (std::size_t i = 0; i < image.size(); ++i) {
        ASSERT_EQ(image[i].a, 1.0f) << "pixel " << i;
    }
    EXPECT_LT(distance(fogged(near), input), 0.02f);
    EXPECT_GT(distance(fogged(far), input), 0.5f);
    EXPECT_LT(distance(fogged(far), fogged(horizon)), 0.02f);
    EXPECT_GT(distance(fogged(zenith), input), 0.01f);
    EXPECT_LT(distance(fogged(zenith), input), 0.5f * distance(fogged(horizon), input));
    EXPECT_EQ(fogged(nothing), readTexel(engine->hdrTarget->texture1, bandColumn[nothing], 8));
}

TEST_F(FogTest, LookingTowardsTheLightTheFogTakesTheSunsWarmerHue)
{
    engine->applyFog(engine->hdrTarget->texture1, &sun);
    ZORVA::Testing::finishImageWrites();
    const glm::vec4 aside = fogged(horizon);
    // Now the light shines along +Z, at the camera from beyond the horizon these pixels show.
    sun.direction = glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
    engine->applyFog(engine->hdrTarget->texture1, &sun);
    ZORVA::Testing::finishImageWrites();
    const glm::vec4 towards = fogged(horizon);
    EXPECT_GT(towards.r / towards.b, aside.r / aside.b + 0.2f);
    EXPECT_GT(towards.r, aside.r);
}

TEST_F(FogTest, LightDirectionReachesTheProgramAndAMissingLightIsRefused)
{
    // Whatever the input, the result is the fog target's image.
    EXPECT_EQ(engine->applyFog(engine->lightingTarget->texture1, &sun), engine->fogTarget->texture1);
    glm::vec3 direction(0.0f);
    const GLuint program = engine->fogShader.program;
    glGetUniformfv(program, glGetUniformLocation(program, "lightDirection"), &direction.x);
    EXPECT_EQ(direction, glm::vec3(0.0f, -1.0f, 0.0f));
    EXPECT_THROW(engine->applyFog(engine->hdrTarget->texture1, nullptr), std::invalid_argument);
}

namespace {

// The sky in one direction of the vertical x-y plane from a camera at some height, every pixel
// alike. The light shines along +Z, across every such direction, so the fog keeps its own colour.
struct SkyFogCase {
    const char* name;
    double cameraHeight;
    double elevation;   // degrees above the horizon
    friend void PrintTo(const SkyFogCase& c, std::ostream* os) { *os << c.name; }
};

const SkyFogCase skyFogCases[] = {
    {"Level", 0.0, 0.0},
    {"TenDegreesUp", 0.0, 10.0},
    {"ThirtyDegreesUp", 0.0, 30.0},
    {"FortyFiveDegreesUp", 0.0, 45.0},
    {"SixtyDegreesUp", 0.0, 60.0},
    {"Zenith", 0.0, 90.0},
    {"ZenithFromFiveMetres", 5.0, 90.0},
    {"FiveDegreesDownFromAHundredMetres", 100.0, -5.0},
    {"TenDegreesDownFromTwoHundredMetres", 200.0, -10.0},
    {"ThirtyDegreesDownIntoTheGroundFog", 0.0, -30.0},
    // 600 m down to height 0: the height term and the descent's spread each pass e^80, and cancel.
    {"LongDescentFromSixHundredMetres", 600.0, -36.869897645844},
};

class SkyFogCases : public ZORVA::Testing::PostProcessingTest, public ::testing::WithParamInterface<SkyFogCase> {
protected:
    // The fog shader's model: density and falloff per metre, metres of fog before the sky.
    static constexpr double density = 0.01;
    static constexpr double falloff = 0.15;
    static constexpr double skyDistance = 1000.0;
    const glm::dvec3 fogColour{0.6, 0.68, 0.78};
    // Below the fog in red and green, above it in blue; under 1, where a half float is finer.
    const glm::vec4 input{0.05f, 0.3f, 0.95f, 1.0f};
};

} // namespace

TEST_P(SkyFogCases, SkyIsFoggedByTheHeightFogsIntegralAlongTheRay)
{
    const SkyFogCase& skyCase = GetParam();
    makeEngine(8, 8);
    const double elevation = glm::radians(skyCase.elevation);
    const glm::vec3 direction(std::cos(elevation), std::sin(elevation), 0.0f);
    GBufferPixel sky;
    sky.position = glm::vec4(direction, 0.0f);
    ZORVA::Testing::fillGBuffer(*engine->gBuffer, {sky});
    ZORVA::Testing::fillTexture(engine->hdrTarget->texture1, {input});
    const glm::vec3 camera(0.0f, static_cast<float>(skyCase.cameraHeight), 0.0f);
    setCamera(glm::translate(glm::mat4(1.0f), -camera), projection, camera);
    ZORVA::RenderCore::Light light;
    light.direction = glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);

    engine->applyFog(engine->hdrTarget->texture1, &light);
    ZORVA::Testing::finishImageWrites();

    // The integral of density * e^(-falloff * height) along skyDistance of the direction.
    const double rise = static_cast<double>(direction.y) / glm::length(glm::dvec3(direction));
    const double x = falloff * rise * skyDistance;
    const double spread = x == 0.0 ? 1.0 : -std::expm1(-x) / x;
    const double opticalDepth = density * std::exp(-falloff * skyCase.cameraHeight) * skyDistance * spread;
    const double amount = -std::expm1(-opticalDepth);
    // The input as the half-float image holds it.
    const glm::dvec3 stored(readTexel(engine->hdrTarget->texture1, 5, 3));
    const glm::dvec3 expected = glm::mix(stored, fogColour, amount);
    const glm::vec4 fogged = readTexel(engine->fogTarget->texture1, 5, 3);
    SCOPED_TRACE(::testing::Message() << "fog amount " << amount);
    // Below 1 the half-float target is off by less than 5e-4, even where it truncates.
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(fogged[c], expected[c], 1.0e-3) << "channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(SkyFog, SkyFogCases, ::testing::ValuesIn(skyFogCases), ZORVA::Testing::CaseName());

namespace {

// A 200 x 8 image, black but for a white column at x = 100, of a surface 2 in front of the
// camera in every pixel.
class MotionBlurTest : public ZORVA::Testing::PostProcessingTest {
protected:
    static constexpr int width = 200;
    static constexpr int height = 8;

    void SetUp() override
    {
        PostProcessingTest::SetUp();
        makeEngine(width, height);
        const glm::mat4 inverseProjection = glm::inverse(projection);
        std::vector<GBufferPixel> pixels;
        std::vector<glm::vec4> image;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const glm::vec4 clip((static_cast<float>(x) + 0.5f) / width * 2 - 1,
                                     (static_cast<float>(y) + 0.5f) / height * 2 - 1, 1, 1);
                const glm::vec4 view = inverseProjection * clip;
                GBufferPixel pixel;
                pixel.position = glm::vec4(glm::vec3(view) / -view.z * 2.0f, 1.0f);
                pixels.push_back(pixel);
                image.push_back(x == 100 ? glm::vec4(1.0f) : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
            }
        }
        ZORVA::Testing::fillGBuffer(*engine->gBuffer, pixels);
        ZORVA::Testing::fillTexture(engine->hdrTarget->texture1, image);
        inputImage = image;
    }

    std::vector<glm::vec4> inputImage;
};

struct BlurCase {
    const char* name;
    bool cameraMoved;   // last frame's view 0.2 to the left of this one
    bool identity;      // last frame's matrices the identity (first frame, or a cut)
    float deltaTime;
    bool passesThrough;
    friend void PrintTo(const BlurCase& c, std::ostream* os) { *os << c.name; }
};

class MotionBlurCases : public MotionBlurTest, public ::testing::WithParamInterface<BlurCase> {};

const BlurCase blurCases[] = {
    {"StillCamera", false, false, 1.0f / 60.0f, true},
    {"FirstFrame", false, true, 0.0f, true},
    {"ZeroFrameTimeWhileMoving", true, false, 0.0f, true},
    {"CameraCut", false, true, 1.0f / 60.0f, false},
    {"MovingCamera", true, false, 1.0f / 60.0f, false},
};

} // namespace

TEST_P(MotionBlurCases, StillOrUntimedFramesPassThroughAndEveryBlurStaysShortAndFinite)
{
    const BlurCase& blurCase = GetParam();
    glm::mat4 previousView(1.0f);
    glm::mat4 previousProjection = projection;
    if (blurCase.cameraMoved) {
        previousView = glm::translate(glm::mat4(1.0f), glm::vec3(0.2f, 0.0f, 0.0f));
    }
    if (blurCase.identity) {
        previousProjection = glm::mat4(1.0f);
    }
    const GLuint result = engine->applyMotionBlur(engine->hdrTarget->texture1, blurCase.deltaTime, previousView,
                                                  previousProjection);
    EXPECT_EQ(result, engine->motionBlurTarget->texture1);

    const std::vector<glm::vec4> image = readLevel(result);
    ASSERT_TRUE(ZORVA::Testing::allFinite(image));
    if (blurCase.passesThrough) {
        for (std::size_t i = 0; i < image.size(); ++i) {
            ASSERT_NEAR(image[i].r, inputImage[i].r, 1e-3f) << "pixel " << i;
        }
        return;
    }
    // The column is smeared, but never by more than 4 % of the picture (8 pixels) either way.
    const auto at = [&](int x) { return image[static_cast<std::size_t>(4 * width + x)].r; };
    EXPECT_LT(at(100), 0.9f);
    float spread = 0.0f;
    for (int x = 91; x <= 109; ++x) {
        spread += at(x);
    }
    EXPECT_GT(spread, 0.5f);
    for (int x = 0; x < width; ++x) {
        if (x < 90 || x > 110) {
            ASSERT_EQ(at(x), 0.0f) << "column " << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MotionBlur, MotionBlurCases, ::testing::ValuesIn(blurCases), ZORVA::Testing::CaseName());

TEST_F(MotionBlurTest, LeavesTheMotionBlurTargetBoundWithDepthOn)
{
    glDisable(GL_DEPTH_TEST);
    engine->applyMotionBlur(engine->hdrTarget->texture1, 0.016f, glm::mat4(1.0f), projection);
    EXPECT_EQ(static_cast<GLuint>(ZORVA::Testing::integerState(GL_FRAMEBUFFER_BINDING)), engine->motionBlurTarget->framebuffer);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
    EXPECT_EQ(ZORVA::Testing::integerState(GL_DEPTH_WRITEMASK), 1);
}

namespace {

// The engine's own shown 1024 x 768 window and an engine, of the window's size unless a fixture
// asks for another, whose G-buffer holds a quad 5 in front of the camera on the left half of the
// picture.
class PresentationTest : public ZORVA::Testing::EngineWindowTest {
protected:
    static constexpr int width = 1024;
    static constexpr int height = 768;

    void SetUp() override
    {
        EngineWindowTest::SetUp();
        showWindow();
        const glm::ivec2 size = engineSize();
        engine = std::make_unique<RenderEngine>(size.x, size.y);
        quad = std::make_unique<ZORVA::RenderCore::Plane>(20.0f, 20.0f);
        using namespace ZORVA::Engine;
        engine->execute(ZORVA::Testing::geometryList(
            *engine,
            CameraCommand{glm::mat4(1.0f), glm::perspective(glm::radians(90.0f), 4.0f / 3.0f, 0.1f, 100.0f),
                          glm::vec3(0.0f)},
            {DrawMaterialCommand{quad.get(), nullptr,
                                 glm::translate(glm::mat4(1.0f), glm::vec3(-10.0f, 0.0f, -5.0f))}}));
    }

    void TearDown() override
    {
        quad.reset();
        engine.reset();
        EngineWindowTest::TearDown();
    }

    virtual glm::ivec2 engineSize() const { return {width, height}; }

    // The depth of every pixel of a framebuffer's depth buffer (0: the window's back buffer) in
    // its lower left size.x x size.y pixels.
    static std::vector<float> depthOf(GLuint framebuffer, glm::ivec2 size = {width, height})
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        return ZORVA::Testing::readPixelsDepth(0, 0, size.x, size.y);
    }

    std::unique_ptr<RenderEngine> engine;
    std::unique_ptr<ZORVA::RenderCore::Plane> quad;
};

// The window larger than the engine's 640 x 480, as after a window manager's resize or a switch
// to full screen at another size, neither of which gives the engine a new resolution.
class SmallerResolutionPresentationTest : public PresentationTest {
protected:
    static constexpr int engineWidth = 640;
    static constexpr int engineHeight = 480;

    glm::ivec2 engineSize() const override { return {engineWidth, engineHeight}; }
};

} // namespace

TEST_F(PresentationTest, WindowShowsTheImageInSRGBAndKeepsTheScenesDepth)
{
    // Linear 0.5, 0.2 and 0.05 are 188, 124 and 63 in sRGB.
    ZORVA::Testing::fillTexture(engine->hdrTarget->texture1, {glm::vec4(0.5f, 0.2f, 0.05f, 1.0f)});
    engine->present(engine->hdrTarget->texture1);

    EXPECT_EQ(ZORVA::Testing::integerState(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
    EXPECT_EQ(ZORVA::Testing::integerState(GL_DEPTH_WRITEMASK), 1);
    EXPECT_EQ(glIsEnabled(GL_FRAMEBUFFER_SRGB), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    EXPECT_EQ(static_cast<GLuint>(ZORVA::Testing::integerState(GL_CURRENT_PROGRAM)), engine->textureDebugShader.program);

    // Before the swap: the window's depth is the G-buffer's, surface and empty pixels alike.
    const std::vector<float> windowDepth = depthOf(0);
    const std::vector<float> sceneDepth = depthOf(engine->gBuffer->framebuffer);
    EXPECT_LT(sceneDepth[static_cast<std::size_t>(384 * width + 200)], 1.0f);
    EXPECT_EQ(sceneDepth[static_cast<std::size_t>(384 * width + 800)], 1.0f);
    ASSERT_EQ(windowDepth.size(), sceneDepth.size());
    for (std::size_t i = 0; i < sceneDepth.size(); ++i) {
        // Both hold 24 bits; their conversions to float may differ in the last place.
        ASSERT_NEAR(windowDepth[i], sceneDepth[i], 2.0f / 16777215.0f) << "pixel " << i % width << ", " << i / width;
    }

    windowSystem().process(0);
    for (const glm::ivec2 pixel : {glm::ivec2(200, 384), glm::ivec2(800, 100), glm::ivec2(0, 0),
                                   glm::ivec2(width - 1, height - 1)}) {
        SCOPED_TRACE(::testing::PrintToString(pixel));
        const std::vector<std::uint8_t> shown = ZORVA::Testing::readPresentedPixelsRGBA8(window(), pixel.x, pixel.y, 1, 1);
        EXPECT_NEAR(shown[0], 188, 1);
        EXPECT_NEAR(shown[1], 124, 1);
        EXPECT_NEAR(shown[2], 63, 1);
    }
}

TEST_F(SmallerResolutionPresentationTest, WindowBeyondTheResolutionIsClearedToBlackAndTheRestShowsTheImageAndTheScenesDepth)
{
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(window(), &drawableWidth, &drawableHeight);
    ASSERT_EQ(glm::ivec2(drawableWidth, drawableHeight), glm::ivec2(width, height));
    // What an earlier frame left in the whole window.
    constexpr GLfloat magenta[] = {1.0f, 0.0f, 1.0f, 1.0f};
    constexpr GLfloat earlierDepth = 0.25f;
    glDepthMask(GL_TRUE);
    glClearNamedFramebufferfv(0, GL_COLOR, 0, magenta);
    glClearNamedFramebufferfv(0, GL_DEPTH, 0, &earlierDepth);
    const glm::vec4 clearColour(0.1f, 0.2f, 0.3f, 0.4f);
    glClearColor(clearColour.r, clearColour.g, clearColour.b, clearColour.a);
    ZORVA::Testing::fillTexture(engine->hdrTarget->texture1, {glm::vec4(0.5f, 0.2f, 0.05f, 1.0f)});

    engine->present(engine->hdrTarget->texture1);

    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);
    glm::vec4 clearColourAfter(0.0f);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, &clearColourAfter.x);
    EXPECT_EQ(clearColourAfter, clearColour);

    // Before the swap: the image (188, 124, 63 in sRGB) on the engine's rectangle, black beyond.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    const std::vector<std::uint8_t> picture = ZORVA::Testing::readPixelsRGBA8(0, 0, width, height);
    const auto expectedAt = [](int x, int y) {
        return x < engineWidth && y < engineHeight ? glm::ivec3(188, 124, 63) : glm::ivec3(0);
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* texel = &picture[4 * static_cast<std::size_t>(y * width + x)];
            const glm::ivec3 shown(texel[0], texel[1], texel[2]);
            ASSERT_TRUE(glm::all(glm::lessThanEqual(glm::abs(shown - expectedAt(x, y)), glm::ivec3(1))))
                << "pixel " << x << ", " << y << " shows " << ::testing::PrintToString(shown);
        }
    }
    // The window's depth on the engine's rectangle is the G-buffer's.
    const std::vector<float> windowDepth = depthOf(0, engineSize());
    const std::vector<float> sceneDepth = depthOf(engine->gBuffer->framebuffer, engineSize());
    EXPECT_LT(sceneDepth[static_cast<std::size_t>(240 * engineWidth + 100)], 1.0f);
    EXPECT_EQ(sceneDepth[static_cast<std::size_t>(240 * engineWidth + 500)], 1.0f);
    ASSERT_EQ(windowDepth.size(), sceneDepth.size());
    for (std::size_t i = 0; i < sceneDepth.size(); ++i) {
        ASSERT_NEAR(windowDepth[i], sceneDepth[i], 2.0f / 16777215.0f)
            << "pixel " << i % engineWidth << ", " << i / engineWidth;
    }

    // After the swap the window shows the same, on either side of each edge.
    windowSystem().process(0);
    for (const glm::ivec2 pixel : {glm::ivec2(engineWidth - 1, engineHeight - 1), glm::ivec2(engineWidth, 0),
                                   glm::ivec2(0, engineHeight), glm::ivec2(engineWidth, engineHeight),
                                   glm::ivec2(width - 1, height - 1)}) {
        SCOPED_TRACE(::testing::PrintToString(pixel));
        const std::vector<std::uint8_t> shown =
            ZORVA::Testing::readPresentedPixelsRGBA8(window(), pixel.x, pixel.y, 1, 1);
        const glm::ivec3 expected = expectedAt(pixel.x, pixel.y);
        EXPECT_NEAR(shown[0], expected.r, 1);
        EXPECT_NEAR(shown[1], expected.g, 1);
        EXPECT_NEAR(shown[2], expected.b, 1);
    }
}
