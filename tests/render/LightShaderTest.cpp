// LightShader::setLight and the light model that both light programs evaluate from it.

#include "systems/render-engine/lights/DirectionalLight.hpp"
#include "systems/render-engine/lights/PointLight.hpp"
#include "systems/render-engine/materials/shaders/DirectionalLightShader.hpp"
#include "systems/render-engine/materials/shaders/PointLightShader.hpp"

#include "GLContext.hpp"
#include "GlmPrinters.hpp"
#include "RenderHarness.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

using namespace gl;
using namespace ZORVA::Engine;
using namespace ZORVA::RenderCore;
using namespace ZORVA::Testing;

namespace {

constexpr float pi = 3.14159265f;

// The -1 fill stays in place when the query writes nothing, and none of the expected vectors is -1
// in all four components, so a failed read can't pass for a correct value.
glm::vec4 uniformVec4(GLuint program, const std::string& name)
{
    glm::vec4 value(-1.0f);
    glGetUniformfv(program, getUniformLocation(program, name), glm::value_ptr(value));
    return value;
}

float uniformFloat(GLuint program, const std::string& name)
{
    float value = -1.0f;
    glGetUniformfv(program, getUniformLocation(program, name), &value);
    return value;
}

// The start value -1 differs from both 0 and 1, the two values expected of the directional flag.
int uniformInt(GLuint program, const std::string& name)
{
    GLint value = -1;
    glGetUniformiv(program, getUniformLocation(program, name), &value);
    return value;
}

// Looks at all four components, because the bounds in the brightness test cover red alone and
// would miss an infinity or NaN in green, blue or alpha.
bool isFinite(const glm::vec4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// Three pixels in a row: a white rough surface at the origin facing +Z, no surface, and the same
// surface facing -Z. The camera sits at (0, 0, 5); its matrices are identity, so the light-volume
// vertex shader puts the quad over the whole target.
class LightShaders : public GLTest {
protected:
    // The base class goes first, since the objects made afterwards issue GL calls and need its
    // context.
    void SetUp() override
    {
        GLTest::SetUp();
        GBufferPixel facing;
        facing.position = glm::vec4(0, 0, 0, 1);
        facing.normal = glm::vec3(0, 0, 1);
        facing.albedo = glm::vec3(1.0f);
        facing.roughness = 1.0f;
        GBufferPixel away = facing;
        away.normal = glm::vec3(0, 0, -1);
        // The order of the list fixes the indices that the tests read from shade(): 0 faces the
        // camera, 1 has no surface, 2 faces away.
        gBuffer = std::make_unique<TestGBuffer>(3, 1, std::vector<GBufferPixel>{facing, GBufferPixel{}, away});
        blocks = std::make_unique<UniformBlocks>();
        blocks->setScreen(3, 1);
        blocks->setCamera(glm::mat4(1.0f), glm::mat4(1.0f), glm::vec3(0, 0, 5));
        quad = std::make_unique<FullScreenQuad>();
    }

    // Releases in the reverse order of creation and ahead of the base class teardown, so the GL
    // objects go while the context still exists.
    void TearDown() override
    {
        quad.reset();
        blocks.reset();
        gBuffer.reset();
        GLTest::TearDown();
    }

    // Draws one light over the three G-buffer pixels and returns the first colour attachment. The
    // shader is made current before its matrix and light are set, and both must be set before the
    // draw.
    std::vector<glm::vec4> shade(LightShader& shader, const Light& light)
    {
        TestFramebuffer target(3, 1, {GL_RGBA16F});
        // 7 is a value no test expects, so a pixel that the pass leaves unwritten can't be
        // mistaken for one shaded to zero.
        target.clear(glm::vec4(7.0f));
        gBuffer->bindForLights();
        shader.use();
        shader.setModelMatrix(glm::mat4(1.0f));
        shader.setLight(light);
        quad->draw();
        return target.pixels(0);
    }

    std::unique_ptr<TestGBuffer> gBuffer;
    std::unique_ptr<UniformBlocks> blocks;
    std::unique_ptr<FullScreenQuad> quad;
};

// Holds a factory instead of a shader because the table below is initialised before any test runs,
// when there is no GL context to compile a program in.
struct LightProgram {
    std::string name;
    std::function<std::unique_ptr<LightShader>()> make;
};

const LightProgram lightPrograms[] = {
    {"point", [] { return std::make_unique<PointLightShader>(); }},
    {"directional", [] { return std::make_unique<DirectionalLightShader>(); }},
};

} // namespace

TEST_F(LightShaders, SetLightSetsEveryMemberAndTheDirectionalFlagAsZeroOrOne)
{
    // Every vector differs from the others, so diffuse, specular and ambient arriving in each
    // other's uniform would show. The position is assigned separately because this constructor
    // doesn't store its position argument.
    Light light(glm::vec3(0), glm::vec3(1, 2, 3), glm::vec3(4, 5, 6), glm::vec3(7, 8, 9), 0.5f, 0.25f, 0.125f,
                45.0f, 0.3f, glm::vec3(0, -1, 0), false);
    light.position = glm::vec4(10, 11, 12, 1);
    // 2 is truthy but not 1, so the check below proves that the flag is normalised and not copied
    // as it stands.
    light.directional = 2;
    for (const LightProgram& lightProgram : lightPrograms) {
        SCOPED_TRACE(lightProgram.name);
        const std::unique_ptr<LightShader> shader = lightProgram.make();
        const GLuint program = shader->program;
        shader->use();
        shader->setLight(light);

        EXPECT_EQ(uniformVec4(program, "light.lightPosition"), glm::vec4(10, 11, 12, 1));
        EXPECT_EQ(uniformVec4(program, "light.direction"), glm::vec4(0, -1, 0, 1));
        EXPECT_EQ(uniformVec4(program, "light.diffuse"), glm::vec4(1, 2, 3, 1));
        EXPECT_EQ(uniformVec4(program, "light.ambient"), glm::vec4(7, 8, 9, 1));
        EXPECT_EQ(uniformVec4(program, "light.specular"), glm::vec4(4, 5, 6, 1));
        // Exact comparison is fine for the scalars: the same float goes in and comes back with no
        // arithmetic between.
        EXPECT_EQ(uniformFloat(program, "light.attConstant"), 0.5f);
        EXPECT_EQ(uniformFloat(program, "light.attLinear"), 0.25f);
        EXPECT_EQ(uniformFloat(program, "light.attQuadratic"), 0.125f);
        EXPECT_EQ(uniformFloat(program, "light.coneAngle"), 45.0f);
        EXPECT_EQ(uniformFloat(program, "light.coneBlend"), 0.3f);
        EXPECT_EQ(uniformInt(program, "light.directional"), 1);

        // A second call on the same program has to overwrite the 1 from the first, so a light
        // without the flag can follow one that has it.
        light.directional = 0;
        shader->setLight(light);
        EXPECT_EQ(uniformInt(program, "light.directional"), 0);
        // The light is shared by both rounds of the loop, so the second program needs the 2 back.
        light.directional = 2;
    }
}

TEST_F(LightShaders, PixelsWithoutASurfaceReceiveExactlyZero)
{
    DirectionalLight sun;
    sun.direction = glm::vec4(0, 0, -1, 1);
    sun.diffuse = glm::vec4(6000, 6000, 6000, 1);
    // The fourth component is 200 too, so light leaking into alpha would also break the comparison
    // with an all-zero vector.
    sun.ambient = glm::vec4(200, 200, 200, 200);
    PointLight lamp(glm::vec3(0), glm::vec3(50));
    lamp.position = glm::vec4(0, 0, 1, 1);
    for (const LightProgram& lightProgram : lightPrograms) {
        SCOPED_TRACE(lightProgram.name);
        const std::unique_ptr<LightShader> shader = lightProgram.make();
        // The casts give both pointers one type, which the braced list needs for its element type
        // to be deduced.
        for (const Light* light : {static_cast<const Light*>(&sun), static_cast<const Light*>(&lamp)}) {
            EXPECT_EQ(shade(*shader, *light)[1], glm::vec4(0.0f));
        }
    }
}

TEST_F(LightShaders, PositionedLightLitsTheFacingSurfaceAndGivesTheOtherItsAmbientOnly)
{
    // Both programs shade a light without the directional flag as a light at its position (the
    // directional pass also draws plain lights).
    PointLight lamp(glm::vec3(0), glm::vec3(50));
    lamp.position = glm::vec4(0, 0, 1, 1);
    // The lamp is 1 unit from the surface, so the constant, linear and quadratic terms simply add
    // up: 1 / 3.5 = 0.286.
    const float attenuation = 1.0f / (1.0f + 0.7f + 1.8f);
    // The range is sqrt(50 / 3) = 4.08, the number LightTest expects from PointLight::getRange for
    // the same colour.
    const float range = std::sqrt(50.0f / 3.0f);
    const float ratio = 1.0f / range;
    // Fades the light out towards its range: the ratio is 0.245, its fourth power 0.0036, and the
    // window 0.9964 squared = 0.993. At a ratio of 1 it would be 0.
    const float window = std::pow(1.0f - std::pow(ratio, 4.0f), 2.0f);
    // The white surface reflects ambient light divided by pi: 15.9 * 0.286 * 0.993 = 4.51. The
    // facing pixel must then lie between about 8.6 and 13.5.
    const float ambientOnly = 50.0f / pi * attenuation * window;
    for (const LightProgram& lightProgram : lightPrograms) {
        SCOPED_TRACE(lightProgram.name);
        const std::unique_ptr<LightShader> shader = lightProgram.make();
        const std::vector<glm::vec4> pixels = shade(*shader, lamp);
        EXPECT_NEAR(pixels[2].r, ambientOnly, ambientOnly * 0.01f);
        EXPECT_EQ(pixels[2].r, pixels[2].b);
        // Lambert from straight above adds about as much again, the highlight a little more.
        EXPECT_GT(pixels[0].r, 1.9f * ambientOnly);
        EXPECT_LT(pixels[0].r, 3.0f * ambientOnly);
    }
}

TEST_F(LightShaders, DirectionalLightIgnoresDistanceAndShinesAgainstItsDirection)
{
    DirectionalLight sun;
    sun.direction = glm::vec4(0, 0, -1, 1);
    sun.diffuse = glm::vec4(100, 100, 100, 1);
    sun.ambient = glm::vec4(10, 10, 10, 1);
    // At 1000 units any distance falloff would leave next to nothing, so the bounds below hold
    // only if the position takes no part.
    sun.position = glm::vec4(1000, 0, 0, 1);
    for (const LightProgram& lightProgram : lightPrograms) {
        SCOPED_TRACE(lightProgram.name);
        const std::unique_ptr<LightShader> shader = lightProgram.make();
        const std::vector<glm::vec4> pixels = shade(*shader, sun);
        // The surface facing away gets ambient only, 10 / pi = 3.18. Reading the direction with
        // the wrong sign would hand it the diffuse part, ten times as strong.
        EXPECT_NEAR(pixels[2].g, 10.0f / pi, 0.01f);
        EXPECT_GT(pixels[0].g, 100.0f / pi * 0.9f);
    }
}

TEST_F(LightShaders, VeryBrightLightsStayFiniteAndLimited)
{
    DirectionalLight sun;
    sun.direction = glm::vec4(0, 0, -1, 1);
    // 1e30 is far above 65504, the largest value the RGBA16F target can hold, so without a limit
    // in the shader the pixels would read back as infinity.
    sun.diffuse = glm::vec4(1e30f, 1e30f, 1e30f, 1);
    sun.ambient = glm::vec4(1e30f);
    PointLight lamp(glm::vec3(0), glm::vec3(1e30f));
    lamp.position = glm::vec4(0, 0, 1, 1);
    for (const LightProgram& lightProgram : lightPrograms) {
        SCOPED_TRACE(lightProgram.name);
        const std::unique_ptr<LightShader> shader = lightProgram.make();
        for (const Light* light : {static_cast<const Light*>(&sun), static_cast<const Light*>(&lamp)}) {
            for (const glm::vec4& pixel : shade(*shader, *light)) {
                EXPECT_TRUE(isFinite(pixel));
                EXPECT_LE(pixel.r, 16384.0f);
                // Zero is allowed because shade() also returns the pixel without a surface.
                EXPECT_GE(pixel.r, 0.0f);
            }
        }
    }
}
