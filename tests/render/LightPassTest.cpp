// The deferred light passes run by a real engine over a G-buffer that its own geometry commands
// drew, inside a light list like the render system's: which pixels a point light's volume
// selects (the stencil) and shades, how lights add up, what the directional pass binds, and the
// shadow of a caster. The driver's debug output fails a test on any OpenGL error.

#include "systems/render-engine/RenderEngine.hpp"

#include "Runtime.hpp"
#include "components/CameraComponent.hpp"
#include "systems/render-engine/CascadedShadowMapper.hpp"
#include "systems/render-engine/lights/DirectionalLight.hpp"
#include "systems/render-engine/lights/PointLight.hpp"
#include "systems/render-engine/meshes/Plane.hpp"

#include "CaseName.hpp"
#include "GLContext.hpp"
#include "FrameLists.hpp"
#include "GlmPrinters.hpp"
#include "TestDrawing.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gmock/gmock.h>

#include <cmath>
#include <stdexcept>

using namespace gl;
using namespace ZORVA::Engine;
using ZORVA::RenderCore::Cascade;
using ZORVA::RenderCore::PointLight;
using ZORVA::Testing::integerState;
using ZORVA::Testing::readTexel;

namespace {

constexpr int size = 32;
constexpr float pi = 3.14159265f;

glm::mat4 volume(const glm::vec3& centre, float radius)
{
    return glm::scale(glm::translate(glm::mat4(1.0f), centre), glm::vec3(radius));
}

// A 32 x 32 engine whose camera sits at the origin looking down -Z with a 90 degree field of view,
// over a G-buffer of one wall of the default material (albedo 0.9) facing it at wallDistance.
class LightPassTest : public ZORVA::Testing::CachedResourcesTest {
protected:
    void SetUp() override
    {
        CachedResourcesTest::SetUp();
        engine = std::make_unique<RenderEngine>(size, size);
        wall = std::make_unique<ZORVA::RenderCore::Plane>(200.0f, 200.0f);
    }

    void TearDown() override
    {
        wall.reset();
        engine.reset();
        CachedResourcesTest::TearDown();
    }

    void drawWall(float wallDistance = 5.0f)
    {
        const glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -wallDistance));
        engine->execute(ZORVA::Testing::geometryList(
            *engine, CameraCommand{glm::mat4(1.0f), camera.getProjection(), glm::vec3(0.0f)},
            {DrawMaterialCommand{wall.get(), nullptr, model}}));
    }

    // The render system's light list around the given light commands; `before` runs between its
    // set-up and the lights.
    void runLights(std::vector<RenderCommand> lights, const std::vector<RenderCommand>& before = {})
    {
        lights.insert(lights.begin(), before.begin(), before.end());
        engine->execute(ZORVA::Testing::lightList(*engine, lights));
    }

    glm::vec4 lit(int x, int y) const { return readTexel(engine->lightingTarget->texture1, x, y); }

    // The lighting target's stencil, rows bottom to top.
    std::vector<std::uint8_t> stencil() const
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, engine->lightingTarget->framebuffer);
        return ZORVA::Testing::readPixelsStencil(0, 0, size, size);
    }

    std::uint8_t stencilAt(int x, int y) const { return stencil()[static_cast<std::size_t>(y * size + x)]; }

    ZORVA::Engine::Runtime runtime;
    CameraComponent camera{pi / 2.0, 0.1, 100.0, size, size};
    std::unique_ptr<RenderEngine> engine;
    std::unique_ptr<ZORVA::RenderCore::Plane> wall;
};

// A bright point light 2 units in front of the wall's centre (range 10).
PointLight brightLight(const glm::vec3& position = glm::vec3(0.0f, 0.0f, -3.0f), float intensity = 300.0f)
{
    PointLight light(glm::vec3(0.0f), glm::vec3(intensity));
    light.position = glm::vec4(position, 1.0f);
    return light;
}

struct VolumeCase {
    const char* name;
    glm::vec3 centre;
    float radius;
    bool centreShaded; // pixel (16, 16), the wall at (0, 0, -5)
    bool cornerShaded; // pixel (1, 1), the wall near (-4.7, -4.7, -5)
    friend void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.name; }
};

class PointLightVolumeTest : public LightPassTest, public ::testing::WithParamInterface<VolumeCase> {
};

const VolumeCase volumeCases[] = {
    {"InFrontOfTheSurface", {0.0f, 0.0f, -2.0f}, 1.0f, false, false},
    {"BehindTheSurface", {0.0f, 0.0f, -9.0f}, 2.0f, false, false},
    {"AroundTheSurface", {0.0f, 0.0f, -5.0f}, 2.0f, true, false},
    // The camera just outside, the near plane cutting the volume: its front faces are clipped.
    {"StraddlingTheNearPlane", {0.0f, 0.0f, -3.0f}, 2.95f, true, false},
    {"AroundTheCamera", {0.0f, 0.0f, 0.0f}, 12.0f, true, true},
};

} // namespace

TEST_P(PointLightVolumeTest, StencilSelectsExactlyTheSurfaceInsideTheVolumeAndOnlyThatIsLit)
{
    drawWall();
    const PointLight light = brightLight();
    runLights({PointLightCommand{&light, volume(GetParam().centre, GetParam().radius)}});

    const struct {
        int x;
        int y;
        bool shaded;
    } pixels[] = {{16, 16, GetParam().centreShaded}, {1, 1, GetParam().cornerShaded}};
    for (const auto& pixel : pixels) {
        SCOPED_TRACE(::testing::Message() << "pixel " << pixel.x << ", " << pixel.y);
        if (pixel.shaded) {
            EXPECT_NE(stencilAt(pixel.x, pixel.y), 0);
            EXPECT_GT(lit(pixel.x, pixel.y).r, 0.0f);
        } else {
            EXPECT_EQ(stencilAt(pixel.x, pixel.y), 0);
            EXPECT_EQ(lit(pixel.x, pixel.y), glm::vec4(0.0f));
        }
    }
    if (!GetParam().centreShaded && !GetParam().cornerShaded) {
        const std::vector<std::uint8_t> values = stencil();
        EXPECT_EQ(std::count(values.begin(), values.end(), 0), size * size);
    }
}

INSTANTIATE_TEST_SUITE_P(LightPass, PointLightVolumeTest, ::testing::ValuesIn(volumeCases),
                         ZORVA::Testing::CaseName());

TEST_F(LightPassTest, CameraInsideTheVolumeShadesEachPixelOnce)
{
    drawWall();
    const PointLight light = brightLight();
    runLights({PointLightCommand{&light, volume(glm::vec3(0.0f, 0.0f, -5.0f), 2.0f)}});
    const glm::vec4 outside = lit(16, 16);
    runLights({PointLightCommand{&light, volume(glm::vec3(0.0f), 12.0f)}});
    EXPECT_GT(outside.r, 1.0f);
    EXPECT_EQ(lit(16, 16), outside);
}

TEST_F(LightPassTest, StencilPassLeavesTheLightingImageAsItWas)
{
    drawWall();
    const glm::vec4 fill(0.25f, 0.5f, 0.75f, 1.0f);
    const std::vector<RenderCommand> fillImage = {ClearColorCommand{fill}, ClearCommand{true, false, false, false}};
    const PointLight light = brightLight();
    // A volume that meets no surface: its stencil pass alone runs over the image.
    runLights({PointLightCommand{&light, volume(glm::vec3(0.0f, 0.0f, -2.0f), 1.0f)}}, fillImage);
    const std::vector<float> image = ZORVA::Testing::readTextureFloat(engine->lightingTarget->texture1, 0, GL_RGBA, 4);
    for (std::size_t i = 0; i < image.size(); i += 4) {
        ASSERT_EQ(glm::make_vec4(&image[i]), fill) << "texel " << i / 4;
    }

    // One that meets the wall in the middle adds light there only.
    runLights({PointLightCommand{&light, volume(glm::vec3(0.0f, 0.0f, -5.0f), 2.0f)}}, fillImage);
    EXPECT_EQ(lit(1, 1), fill);
    EXPECT_GT(lit(16, 16).r, fill.r + 1.0f);
}

TEST_F(LightPassTest, TwoPointLightsAddUpAndTheSecondStartsFromAClearedStencil)
{
    drawWall();
    const PointLight left = brightLight(glm::vec3(-1.0f, 0.0f, -4.0f), 300.0f);
    const PointLight right = brightLight(glm::vec3(1.0f, 0.0f, -4.0f), 150.0f);
    // The left light's volume (its range, as the render system scales it) holds the whole wall in
    // view, the right one's only its middle.
    const PointLightCommand leftCommand{&left, volume(glm::vec3(left.position), left.getRange(glm::vec3(100.0f)))};
    const PointLightCommand rightCommand{&right, volume(glm::vec3(1.0f, 0.0f, -5.0f), 1.5f)};
    const int pixels[][2] = {{16, 16}, {18, 15}};

    runLights({leftCommand});
    std::vector<glm::vec4> leftAlone;
    for (const auto& pixel : pixels) {
        leftAlone.push_back(lit(pixel[0], pixel[1]));
    }
    const glm::vec4 leftCorner = lit(1, 1);
    runLights({rightCommand});
    std::vector<glm::vec4> sum = leftAlone;
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_GT(lit(pixels[i][0], pixels[i][1]).r, 1.0f);
        sum[i] += lit(pixels[i][0], pixels[i][1]);
    }

    runLights({leftCommand, rightCommand});
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(lit(pixels[i][0], pixels[i][1]).r, sum[i].r, sum[i].r * 2e-3f);
    }
    EXPECT_EQ(lit(1, 1), leftCorner);

    // A second volume in front of the wall covers the middle of the picture but holds no
    // surface: had the first light's stencil survived, it would shade there.
    runLights({leftCommand, PointLightCommand{&right, volume(glm::vec3(0.0f, 0.0f, -3.0f), 1.0f)}});
    EXPECT_EQ(lit(16, 16), leftAlone[0]);
    EXPECT_EQ(lit(18, 15), leftAlone[1]);
}

TEST_F(LightPassTest, PointLightDrawsTwiceAndLeavesDepthTestCullingAndNoStencil)
{
    drawWall();
    const PointLight light = brightLight();
    const std::vector<RenderCommand> cullingOff = {StateCommand{StateCommand::faceCulling, false}};
    glEnable(GL_STENCIL_TEST);
    ZORVA::Testing::PrimitiveCounter counter;
    runLights({PointLightCommand{&light, volume(glm::vec3(0.0f, 0.0f, -5.0f), 2.0f)}}, cullingOff);
    EXPECT_EQ(counter.stop(), static_cast<GLuint>(2 * engine->lightVolume.indices.size() / 3));

    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_TRUE);
    EXPECT_EQ(integerState(GL_CULL_FACE_MODE), static_cast<GLint>(GL_BACK));
    EXPECT_EQ(glIsEnabled(GL_STENCIL_TEST), GL_FALSE);
    EXPECT_EQ(static_cast<GLuint>(integerState(GL_CURRENT_PROGRAM)), engine->pointLightShader.program);
    GLint debugVolumes = -1;
    glGetUniformiv(engine->pointLightShader.program, engine->pointLightShader.debugLightVolumesLocation, &debugVolumes);
    EXPECT_EQ(debugVolumes, 0);
}

TEST_F(LightPassTest, DebugLightVolumesTintTheShadedPixels)
{
    drawWall();
    const PointLight light = brightLight();
    const PointLightCommand command{&light, volume(glm::vec3(0.0f, 0.0f, -5.0f), 2.0f)};
    runLights({command});
    const glm::vec4 plain = lit(16, 16);

    engine->debugLightVolumes = true;
    runLights({command});
    GLint debugVolumes = -1;
    glGetUniformiv(engine->pointLightShader.program, engine->pointLightShader.debugLightVolumesLocation, &debugVolumes);
    EXPECT_EQ(debugVolumes, 1);
    EXPECT_GT(lit(16, 16).r, plain.r);
    EXPECT_EQ(lit(1, 1), glm::vec4(0.0f));
}

namespace {

float uniformFloat(GLuint program, GLint location)
{
    float value = 0.0f;
    glGetUniformfv(program, location, &value);
    return value;
}

// The light list with a sun whose cascades a shadow mapper fitted to the test's camera.
class DirectionalLightPassTest : public LightPassTest {
protected:
    void SetUp() override
    {
        LightPassTest::SetUp();
        mapper = std::make_unique<ZORVA::RenderCore::CascadedShadowMapper>();
        caster = std::make_unique<ZORVA::RenderCore::Plane>(20.0f, 20.0f);
        camera.frustum.updatePlanes(glm::mat4(1.0f));
        // Roughly the way the camera looks, onto the wall's face; tilted so that the light's view
        // is no identity.
        sun.direction = glm::vec4(glm::normalize(glm::vec3(0.3f, -0.2f, -1.0f)), 1.0f);
        mapper->update(&camera, &sun);
    }

    void TearDown() override
    {
        caster.reset();
        mapper.reset();
        LightPassTest::TearDown();
    }

    DirectionalLightCommand sunCommand() const { return {&sun, mapper->cascades, camera.getProjection()}; }

    std::unique_ptr<ZORVA::RenderCore::CascadedShadowMapper> mapper;
    std::unique_ptr<ZORVA::RenderCore::Plane> caster;
    ZORVA::RenderCore::DirectionalLight sun;
};

} // namespace

TEST_F(DirectionalLightPassTest, SamplesTheCascadesOnUnitsFiveToEightUpToTheirEnds)
{
    engine->execute(mapper->render());
    drawWall();
    ZORVA::Testing::PrimitiveCounter counter;
    runLights({sunCommand()});
    EXPECT_EQ(counter.stop(), 2u);

    const DirectionalLightShader& shader = engine->directionalLightShader;
    const glm::mat4 projection = camera.getProjection();
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Cascade& cascade = mapper->cascades[i];
        GLint sampler = -1;
        glGetUniformiv(shader.program, shader.shadowMapLocations[i], &sampler);
        EXPECT_EQ(sampler, static_cast<GLint>(5 + i));
        GLint bound = 0;
        glGetIntegeri_v(GL_TEXTURE_BINDING_2D, static_cast<GLuint>(5 + i), &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), cascade.shadowMap->depthTexture);
        glm::mat4 lightSpace(0.0f);
        glGetUniformfv(shader.program, shader.depthShadowProjectionLocations[i], glm::value_ptr(lightSpace));
        EXPECT_EQ(lightSpace, cascade.projection * cascade.view);
        const glm::vec4 end = projection * glm::vec4(0.0f, 0.0f, -cascade.zFar, 1.0f);
        EXPECT_FLOAT_EQ(uniformFloat(shader.program, shader.cascadeEndLocations[i]), end.z / end.w);
    }
    const glm::vec4 firstEnd = projection * glm::vec4(0.0f, 0.0f, -60.0f, 1.0f);
    EXPECT_FLOAT_EQ(uniformFloat(shader.program, shader.cascadeEndLocations[0]), firstEnd.z / firstEnd.w);

    // Face culling as the list left it; the depth test back on, the stencil test off.
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_TRUE);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
    EXPECT_EQ(glIsEnabled(GL_STENCIL_TEST), GL_FALSE);
    EXPECT_EQ(static_cast<GLuint>(integerState(GL_CURRENT_PROGRAM)), shader.program);
    EXPECT_GT(lit(16, 16).r, 0.0f);
}

TEST_F(DirectionalLightPassTest, PixelInTheCastersShadowGetsOnlyTheAmbient)
{
    // The caster covers x in [-20, 0] half way to the wall; it casts but is not in the G-buffer.
    const glm::vec3 centre(-10.0f, 0.0f, -10.0f);
    mapper->addInstance(caster.get(), glm::translate(glm::mat4(1.0f), centre),
                        ZORVA::RenderCore::AABB(std::vector<glm::vec3>{centre - glm::vec3(10, 10, 0),
                                                                       centre + glm::vec3(10, 10, 0)}));
    engine->execute(mapper->render());
    drawWall(20.0f);
    runLights({sunCommand()});

    // The shadow falls on x in [-17, 3], y in [-12, 8]; columns 8 and 24 of row 16 see the wall
    // at x = -9.4 and x = 10.6.
    const glm::vec4 shadowed = lit(8, 16);
    const glm::vec4 litPixel = lit(24, 16);
    const float ambientOnly = 0.2f * 0.9f / pi;
    EXPECT_NEAR(shadowed.r, ambientOnly, 1e-3f);
    EXPECT_GT(litPixel.r, 4.0f * shadowed.r);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(DirectionalLightPassTest, MoreThanFourCascadesOrACascadeWithoutAMapIsRefused)
{
    drawWall();
    DirectionalLightCommand tooMany = sunCommand();
    tooMany.cascades.push_back(tooMany.cascades.back());
    EXPECT_THROW(engine->execute({tooMany}), std::invalid_argument);

    DirectionalLightCommand withoutMap = sunCommand();
    withoutMap.cascades[2].shadowMap = nullptr;
    EXPECT_THROW(engine->execute({withoutMap}), std::invalid_argument);
    EXPECT_EQ(integerState(GL_DEBUG_GROUP_STACK_DEPTH), 1);
}
