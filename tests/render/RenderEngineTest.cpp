// The render engine on a real context: what construction and resize build (targets, luminance
// texture, buffers, state), what destruction deletes, and the skybox step of the frame.

#include "systems/render-engine/RenderEngine.hpp"

#include "Resources.hpp"
#include "Runtime.hpp"
#include "systems/render-engine/Skybox.hpp"
#include "systems/render-engine/materials/shaders/PBRShader.hpp"
#include "systems/render-engine/meshes/Plane.hpp"

#include "CaseName.hpp"
#include "FrameLists.hpp"
#include "GLContext.hpp"
#include "GlmPrinters.hpp"
#include "TestDrawing.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <gmock/gmock.h>

using namespace gl;
using ZORVA::Engine::PostProcessingTarget;
using ZORVA::Engine::RenderCommand;
using ZORVA::Engine::RenderEngine;
using ZORVA::Testing::bufferParameter;
using ZORVA::Testing::framebufferAttachment;
using ZORVA::Testing::framebufferDrawBuffers;
using ZORVA::Testing::indexedBinding;
using ZORVA::Testing::integerState;
using ZORVA::Testing::readTexel;
using ZORVA::Testing::textureLevelSize;
using ::testing::ElementsAre;

namespace {

// Mirrors the uniform buffer byte for byte: four fields of 4 bytes, 16 in all, with no padding.
// Order and types have to match what the engine uploads, because the buffer is read straight into
// this struct.
struct ScreenBlock {
    std::int32_t width;
    std::int32_t height;
    std::int32_t samples;
    float exposureScale;
};

// Reads the values back from the buffer object, so the tests see what shaders get and not the
// engine's own fields.
ScreenBlock readScreenBlock(GLuint buffer)
{
    return ZORVA::Testing::readBufferAs<ScreenBlock>(buffer, 1)[0];
}

// The size and sample count every target of the engine should have at width x height.
void expectTargetsAt(const RenderEngine& engine, int width, int height)
{
    const glm::ivec2 full(width, height);
    // Halves round down but never below 1: 65 x 49 gives 32 x 24, and 1 x 9 gives 1 x 4 instead of
    // 0 x 4.
    const glm::ivec2 half = glm::max(glm::ivec2(width / 2, height / 2), glm::ivec2(1));
    // The pointers are borrowed from the engine and hold only while its targets are not rebuilt,
    // so the table is made anew on each call.
    const struct {
        const char* name;
        const PostProcessingTarget* target;
        glm::ivec2 size;
    } postProcessing[] = {
        {"glow", engine.glowTarget.get(), half},         {"reflection blur", engine.reflectionBlurTarget.get(), half},
        {"reflection", engine.reflectionTarget.get(), full}, {"lighting", engine.lightingTarget.get(), full},
        {"motion blur", engine.motionBlurTarget.get(), full}, {"fog", engine.fogTarget.get(), full},
        {"hdr", engine.hdrTarget.get(), full},
    };
    for (const auto& expected : postProcessing) {
        SCOPED_TRACE(expected.name);
        // Stops this helper before the null pointer is used. It returns from the helper only, and
        // the calling test goes on.
        ASSERT_NE(expected.target, nullptr);
        EXPECT_EQ(glm::ivec2(expected.target->width, expected.target->height), expected.size);
        EXPECT_EQ(expected.target->samples, engine.samples);
        // The target's width and height fields were compared above. These two lines ask OpenGL for
        // the real texture sizes, which could differ if only the fields were updated.
        EXPECT_EQ(textureLevelSize(expected.target->texture0), expected.size);
        EXPECT_EQ(textureLevelSize(expected.target->texture1), expected.size);
    }
    EXPECT_EQ(glm::ivec2(engine.gBuffer->width, engine.gBuffer->height), full);
    EXPECT_EQ(engine.gBuffer->samples, engine.samples);
    EXPECT_EQ(textureLevelSize(engine.gBuffer->gPosition), full);
    EXPECT_EQ(glm::ivec2(engine.hiZTarget->hiZWidth, engine.hiZTarget->hiZHeight), full);
    EXPECT_EQ(textureLevelSize(engine.hiZTarget->hiZTexture), full);
    EXPECT_EQ(textureLevelSize(engine.luminanceTexture->id), full);
}

// The luminance texture as the first frame's tone mapping needs it: RGBA16F with its whole chain
// (levels 0 to the 1 x 1 level) allocated, in range and zero.
void expectLuminanceChainCleared(const RenderEngine& engine, int width, int height)
{
    const GLuint luminance = engine.luminanceTexture->id;
    EXPECT_EQ(ZORVA::Testing::textureInternalFormat(luminance), static_cast<GLint>(GL_RGBA16F));
    // The level at which the larger side has shrunk to 1. For 65 x 49 the widths run 65, 32, 16,
    // 8, 4, 2, 1, so the top level is 6.
    const int topLevel = RenderEngine::topMipLevel(width, height);
    EXPECT_EQ(ZORVA::Testing::textureParameter(luminance, GL_TEXTURE_BASE_LEVEL), 0);
    EXPECT_EQ(ZORVA::Testing::textureParameter(luminance, GL_TEXTURE_MAX_LEVEL), topLevel);
    EXPECT_EQ(textureLevelSize(luminance, topLevel), glm::ivec2(1, 1));
    for (int level = 0; level <= topLevel; ++level) {
        SCOPED_TRACE(level);
        // Each level halves the size by shifting, and the shorter side stays at 1 once it gets
        // there. At 65 x 49, level 5 is 2 x 1, and level 6 would be 1 x 0 without the max.
        EXPECT_EQ(textureLevelSize(luminance, level), glm::max(glm::ivec2(width, height) >> level, glm::ivec2(1)));
        const std::vector<float> values = ZORVA::Testing::readTextureFloat(luminance, level, GL_RGBA, 4);
        // Compares the number of zeros with the number of values, so a failure prints two counts
        // and not thousands of floats. A NaN is not counted as zero and fails the check as well.
        EXPECT_EQ(std::count(values.begin(), values.end(), 0.0f), static_cast<long>(values.size()));
    }
}

// Does not build an engine itself: each test calls make with the size it needs. TearDown then
// drops the engine before the base fixture is torn down, and the reset does nothing if a test has
// already destroyed it.
class RenderEngineTest : public ZORVA::Testing::CachedResourcesTest {
protected:
    void TearDown() override
    {
        engine.reset();
        CachedResourcesTest::TearDown();
    }

    // A second call would build the new engine before the assignment destroys the old one.
    void make(int width, int height) { engine = std::make_unique<RenderEngine>(width, height); }

    ZORVA::Engine::Runtime runtime;
    std::unique_ptr<RenderEngine> engine;
};

} // namespace

TEST_F(RenderEngineTest, ConstructionBuildsEveryTargetAtTheSizeAndHalfSize)
{
    // Both sides are odd, so the half-size targets show that the division rounds down: 32 x 24.
    make(65, 49);
    EXPECT_EQ(engine->width, 65);
    EXPECT_EQ(engine->height, 49);
    EXPECT_EQ(engine->samples, 1);
    expectTargetsAt(*engine, 65, 49);
    // A written-out number, so one half size is checked without the helper's own formula.
    EXPECT_EQ(engine->glowTarget->width, 32);

    expectLuminanceChainCleared(*engine, 65, 49);

    // A new engine starts with culling and depth testing on. Code that draws without them has to
    // switch them off itself.
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_TRUE);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_CUBE_MAP_SEAMLESS), GL_TRUE);
}

TEST_F(RenderEngineTest, ConstructionStartsWithTheDocumentedValues)
{
    make(16, 16);
    EXPECT_FALSE(engine->wireframe);
    EXPECT_FALSE(engine->debugLightVolumes);
    EXPECT_EQ(engine->skybox, nullptr);
    EXPECT_EQ(engine->currentShader, nullptr);
    EXPECT_EQ(engine->maxInstances, 100000u);
    EXPECT_EQ(engine->instanceBinding, 0u);
    EXPECT_EQ(engine->exposureScale, 1.0f);
    EXPECT_EQ(engine->defaultMaterial.albedo, glm::vec3(0.9f));
    EXPECT_EQ(engine->defaultMaterial.metallic, 0.0f);
    EXPECT_EQ(engine->defaultMaterial.roughness, 0.5f);
    // Compares the pointers: the default material must share the cached shader and not hold a
    // second copy of it.
    EXPECT_EQ(engine->defaultMaterial.shader, ZORVA::Engine::Resources::loadShader<ZORVA::Engine::PBRShader>());
    EXPECT_EQ(engine->lightVolume.radius, 1.0f);
    EXPECT_EQ(engine->lightVolume.segments, 16u);
    EXPECT_EQ(engine->lightVolume.rings, 8u);
    EXPECT_EQ(engine->quad.indices.size(), 6u);
    // The first corner is the top left of clip space. The six indices make the two triangles of
    // one quad.
    EXPECT_EQ(engine->quad.positions.front(), glm::vec3(-1.0f, 1.0f, 0.0f));
}

TEST_F(RenderEngineTest, BuffersHaveTheBlockSizesAndTheScreenBlockIsBoundAndFilled)
{
    make(65, 49);
    // The sizes follow from the contents: four 4-byte values make 16, three matrices and a padded
    // vec3 make 3 * 64 + 16 = 208, and 100000 instance matrices of 64 bytes make 6400000.
    const struct {
        GLuint buffer;
        GLint64 size;
    } buffers[] = {{engine->screenBuffer, 16}, {engine->cameraBuffer, 208}, {engine->instanceBuffer, 6400000}};
    for (const auto& expected : buffers) {
        SCOPED_TRACE(expected.size);
        EXPECT_EQ(bufferParameter(expected.buffer, GL_BUFFER_SIZE), expected.size);
        EXPECT_EQ(bufferParameter(expected.buffer, GL_BUFFER_USAGE), static_cast<GLint64>(GL_STATIC_DRAW));
    }
    // The screen block sits at uniform binding 0 as soon as the engine exists, without any command
    // having run.
    EXPECT_EQ(indexedBinding(GL_UNIFORM_BUFFER_BINDING, 0), engine->screenBuffer);
    const ScreenBlock block = readScreenBlock(engine->screenBuffer);
    EXPECT_EQ(block.width, 65);
    EXPECT_EQ(block.height, 49);
    EXPECT_EQ(block.samples, 1);
    EXPECT_EQ(block.exposureScale, 1.0f);
}

namespace {

// The half size is written out for each case, so the two blur targets are also checked against
// numbers that do not come from the formula in expectTargetsAt.
struct ResizeCase {
    const char* name;
    glm::ivec2 size;
    glm::ivec2 half;
    friend void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.name; }
};

class RenderEngineResize : public RenderEngineTest, public ::testing::WithParamInterface<ResizeCase> {
};

const ResizeCase resizeCases[] = {
    {"HD", {1280, 720}, {640, 360}},
    {"OddSize", {1025, 769}, {512, 384}},
    // A zero-sized blur target could not be made.
    {"OnePixelWide", {1, 9}, {1, 4}},
};

} // namespace

TEST_P(RenderEngineResize, RebuildsEveryTargetAndTheScreenBlockAtTheNewSize)
{
    make(16, 16);
    // The names are noted before the resize, because afterwards the engine's members refer to the
    // new objects.
    const GLuint oldGBuffer = engine->gBuffer->framebuffer;
    const GLuint oldLuminance = engine->luminanceTexture->id;
    const GLuint hdrProgram = engine->hdrShader.program;
    const glm::ivec2 size = GetParam().size;

    // The last argument is the sample count, kept at 1 here so that only the size changes.
    engine->resize(size.x, size.y, 1);
    EXPECT_EQ(glm::ivec2(engine->width, engine->height), size);
    expectTargetsAt(*engine, size.x, size.y);
    EXPECT_EQ(glm::ivec2(engine->glowTarget->width, engine->glowTarget->height), GetParam().half);
    EXPECT_EQ(glm::ivec2(engine->reflectionBlurTarget->width, engine->reflectionBlurTarget->height),
              GetParam().half);
    EXPECT_EQ(glIsFramebuffer(oldGBuffer), GL_FALSE);
    EXPECT_EQ(glIsTexture(oldLuminance), GL_FALSE);
    expectLuminanceChainCleared(*engine, size.x, size.y);
    // Shaders do not depend on the size, so the resize must keep the same program and not build it
    // again.
    EXPECT_EQ(engine->hdrShader.program, hdrProgram);

    const ScreenBlock block = readScreenBlock(engine->screenBuffer);
    EXPECT_EQ(glm::ivec2(block.width, block.height), size);
    EXPECT_EQ(block.samples, 1);
    EXPECT_EQ(block.exposureScale, 1.0f);
    // The resize also sets the viewport, with no ResetViewportCommand needed.
    EXPECT_THAT(ZORVA::Testing::viewportState(), ElementsAre(0, 0, size.x, size.y));
}

INSTANTIATE_TEST_SUITE_P(RenderEngine, RenderEngineResize, ::testing::ValuesIn(resizeCases),
                         ZORVA::Testing::CaseName());

TEST_F(RenderEngineTest, SampleCountReachesEveryTargetAndTheScreenBlock)
{
    make(16, 16);
    engine->setSamples(4);
    // Checked before the helper runs, because expectTargetsAt compares the targets with
    // engine.samples and not with 4.
    EXPECT_EQ(engine->samples, 4);
    expectTargetsAt(*engine, 16, 16);
    EXPECT_EQ(readScreenBlock(engine->screenBuffer).samples, 4);
}

TEST_F(RenderEngineTest, DestructionDeletesTheBuffersTargetsAndTextures)
{
    make(16, 16);
    // The names are copied out first, since the engine's members cannot be read once it is
    // destroyed.
    const GLuint buffers[] = {engine->screenBuffer, engine->cameraBuffer, engine->instanceBuffer};
    const GLuint framebuffers[] = {engine->gBuffer->framebuffer, engine->lightingTarget->framebuffer,
                                   engine->hiZTarget->framebuffer};
    const GLuint luminance = engine->luminanceTexture->id;
    // The point light shader is a member of the engine, so its program has to go with it, unlike
    // the cached PBR shader that is reached through Resources.
    const GLuint program = engine->pointLightShader.program;
    engine.reset();
    for (GLuint buffer : buffers) {
        EXPECT_EQ(glIsBuffer(buffer), GL_FALSE) << "buffer " << buffer;
    }
    for (GLuint framebuffer : framebuffers) {
        EXPECT_EQ(glIsFramebuffer(framebuffer), GL_FALSE) << "framebuffer " << framebuffer;
    }
    EXPECT_EQ(glIsTexture(luminance), GL_FALSE);
    EXPECT_EQ(glIsProgram(program), GL_FALSE);
}

namespace {

// A 16 x 12 engine drawing one frame's geometry and the start of its light list: a 20 x 20 quad
// at z = -5 whose right edge is x = 0, seen from the origin down -Z, so columns 0 to 7 show the
// surface at distance 5 and columns 8 to 15 the sky.
class RenderSkyboxTest : public RenderEngineTest {
protected:
    void SetUp() override
    {
        RenderEngineTest::SetUp();
        make(16, 12);
        quad = std::make_unique<ZORVA::RenderCore::Plane>(20.0f, 20.0f);
        // The aspect matches the 16 x 12 target. At 90 degrees the view at distance 5 reaches 5
        // units up and down and about 6.7 to each side, so the 20 x 20 quad fills the whole left
        // half. The far distance of 100 is the depth expected for the sky.
        projection = glm::perspective(glm::radians(90.0f), 16.0f / 12.0f, 0.1f, 100.0f);
    }

    void TearDown() override
    {
        // Dropped before the base class destroys the engine.
        quad.reset();
        RenderEngineTest::TearDown();
    }

    void drawSceneAndLightListStart()
    {
        using namespace ZORVA::Engine;
        // Moving the quad by -10 puts its x range at -20 to 0, so its right edge falls exactly
        // between columns 7 and 8.
        const glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(-10.0f, 0.0f, -5.0f));
        engine->execute(ZORVA::Testing::geometryList(*engine, CameraCommand{glm::mat4(1.0f), projection, glm::vec3(0.0f)},
                                                     {DrawMaterialCommand{quad.get(), nullptr, model}}));
        // The light list comes second, as it builds on the G-buffer written by the first one. It
        // is given only the bind of the lighting target and no lights, so the surface pixels of
        // the lighting image stay 0.
        engine->execute(ZORVA::Testing::lightList(*engine, {BindTargetCommand{engine->lightingTarget.get()}}));
    }

    std::unique_ptr<ZORVA::RenderCore::Plane> quad;
    glm::mat4 projection{1.0f};
};

} // namespace

TEST_F(RenderSkyboxTest, SkyFillsThePixelsWithoutSurfaceInTheLightingImageAndTheGBuffer)
{
    // The engine gets a pointer to this local, which must live until renderSkybox has returned.
    const ZORVA::RenderCore::Skybox sky(glm::vec3(0.3f));
    engine->setSkybox(&sky);
    drawSceneAndLightListStart();
    engine->renderSkybox();

    const GLuint lighting = engine->lightingTarget->texture1;
    // Column 12 is sky and column 3 is surface. The sky colour 0.3 reaches the lighting image
    // multiplied by 1000, hence 300.
    EXPECT_NEAR(readTexel(lighting, 12, 6).r, 300.0f, 0.2f);
    EXPECT_EQ(readTexel(lighting, 12, 6).a, 1.0f);
    EXPECT_EQ(readTexel(lighting, 3, 6), glm::vec4(0.0f));

    // Sky: the view direction with w 0 and the far distance; surface: untouched.
    const glm::vec4 skyPosition = readTexel(engine->gBuffer->gPosition, 12, 6);
    EXPECT_NEAR(glm::length(glm::vec3(skyPosition)), 1.0f, 1e-4f);
    // Column 12 lies right of the centre, so the view direction must point towards positive x.
    EXPECT_GT(skyPosition.x, 0.0f);
    EXPECT_EQ(skyPosition.w, 0.0f);
    EXPECT_NEAR(readTexel(engine->gBuffer->gLinearDepth, 12, 6).r, 100.0f, 0.1f);
    const glm::vec4 surface = readTexel(engine->gBuffer->gPosition, 3, 6);
    EXPECT_NEAR(surface.z, -5.0f, 1e-4f);
    EXPECT_EQ(surface.w, 1.0f);
    // Linear depth is measured along the view axis and not along the ray. The ray through this
    // pixel hits the quad about 3.75 to the left, so its length would be roughly 6.3 instead of 5.
    EXPECT_NEAR(readTexel(engine->gBuffer->gLinearDepth, 3, 6).r, 5.0f, 1e-3f);
}

TEST_F(RenderSkyboxTest, GBufferGetsItsAttachmentsBackAndTheLightingTargetLetsThemGo)
{
    const ZORVA::RenderCore::Skybox sky(glm::vec3(0.3f));
    engine->setSkybox(&sky);
    drawSceneAndLightListStart();
    engine->renderSkybox();

    const ZORVA::Engine::DeferredRenderTarget& gBuffer = *engine->gBuffer;
    // renderSkybox ends with the G-buffer bound and not the lighting target, so a pass that
    // follows has to bind its own target.
    EXPECT_EQ(static_cast<GLuint>(integerState(GL_FRAMEBUFFER_BINDING)), gBuffer.framebuffer);
    // The position and linear depth textures are the two that the sky step also writes to. They
    // have to be back on the G-buffer's attachments 0 and 4, or the next geometry pass would not
    // reach them.
    EXPECT_EQ(framebufferAttachment(gBuffer.framebuffer, GL_COLOR_ATTACHMENT0), gBuffer.gPosition);
    EXPECT_EQ(framebufferAttachment(gBuffer.framebuffer, GL_COLOR_ATTACHMENT4), gBuffer.gLinearDepth);

    const PostProcessingTarget& lighting = *engine->lightingTarget;
    EXPECT_EQ(framebufferAttachment(lighting.framebuffer, GL_COLOR_ATTACHMENT0), lighting.texture0);
    EXPECT_EQ(framebufferAttachment(lighting.framebuffer, GL_COLOR_ATTACHMENT1), lighting.texture1);
    // The next frame's light passes sample these two with the lighting target bound.
    EXPECT_EQ(framebufferAttachment(lighting.framebuffer, GL_COLOR_ATTACHMENT2), 0u);
    // 0 means nothing is attached. Sampling a texture that is attached to the bound framebuffer
    // gives undefined results in OpenGL, so both extra attachments must be gone.
    EXPECT_EQ(framebufferAttachment(lighting.framebuffer, GL_COLOR_ATTACHMENT3), 0u);
    // Drawing is back to texture1 alone. Draw buffers that still named the removed attachments
    // would not match what the light passes write.
    EXPECT_THAT(framebufferDrawBuffers(lighting.framebuffer),
                ElementsAre(GL_COLOR_ATTACHMENT1));
    EXPECT_EQ(glCheckNamedFramebufferStatus(lighting.framebuffer, GL_FRAMEBUFFER), GL_FRAMEBUFFER_COMPLETE);
}

TEST_F(RenderSkyboxTest, WithoutASkyboxNothingChanges)
{
    drawSceneAndLightListStart();
    engine->renderSkybox();
    // The light list's binding is still in place, whereas a drawn sky would have left the G-buffer
    // bound. This shows that the step returns without touching any state checked here.
    EXPECT_EQ(static_cast<GLuint>(integerState(GL_FRAMEBUFFER_BINDING)), engine->lightingTarget->framebuffer);
    EXPECT_EQ(readTexel(engine->lightingTarget->texture1, 12, 6), glm::vec4(0.0f));
    // The sky pixel keeps the cleared position, with no view direction written.
    EXPECT_EQ(readTexel(engine->gBuffer->gPosition, 12, 6), glm::vec4(0.0f));
}
