// Every engine program builds from its real GLSL files on this driver, every uniform that its
// class keeps or that a pass sets by name is live in the linked program, and a recompile from
// other files re-reads every location the class keeps.

#include "systems/render-engine/materials/shaders/BlendingShader.hpp"
#include "systems/render-engine/materials/shaders/DirectionalLightShader.hpp"
#include "systems/render-engine/materials/shaders/GlowShader.hpp"
#include "systems/render-engine/materials/shaders/HiZShader.hpp"
#include "systems/render-engine/materials/shaders/NullShader.hpp"
#include "systems/render-engine/materials/shaders/PBRShader.hpp"
#include "systems/render-engine/materials/shaders/PointLightShader.hpp"
#include "systems/render-engine/materials/shaders/ScreenSpaceReflectionsShader.hpp"
#include "systems/render-engine/materials/shaders/ShadowShader.hpp"
#include "systems/render-engine/materials/shaders/SkyboxShader.hpp"
#include "systems/render-engine/materials/shaders/SolidColorShader.hpp"
#include "systems/render-engine/materials/shaders/TextShader.hpp"
#include "systems/render-engine/materials/shaders/TextureDebugShader.hpp"

#include "CaseName.hpp"
#include "GLContext.hpp"
#include "GlmPrinters.hpp"
#include "RenderHarness.hpp"
#include "TemporaryDirectory.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace gl;
using namespace ZORVA::Engine;
using namespace ZORVA::RenderCore;
using namespace ZORVA::Testing;

namespace {

using KeptLocations = std::vector<std::pair<std::string, GLint>>;

// One row of the table that drives both parameterised tests: how to build a program and what its
// linked uniforms must look like.
struct ProgramCase {
    std::string name;
    std::function<std::unique_ptr<Shader>()> make;
    // Uniforms the class keeps or a pass sets by name: all must be live.
    std::vector<std::string> live;
    // Uniforms the class would look up but the program deliberately lacks.
    std::vector<std::string> absent;
    // Locations kept in fields, with the uniform each must be.
    std::function<KeptLocations(Shader&)> kept;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name when a
// test fails, where it would otherwise dump the struct's bytes.
void PrintTo(const ProgramCase& programCase, std::ostream* stream)
{
    *stream << programCase.name;
}

// A struct uniform has no location as a whole; its members are looked up one by one under their
// dotted names. Both light programs share this list.
const std::vector<std::string> lightMembers = {
    "light.lightPosition", "light.direction", "light.diffuse", "light.ambient",
    "light.specular", "light.attConstant", "light.attLinear", "light.attQuadratic",
    "light.coneAngle", "light.coneBlend", "light.directional"};

// The first list is taken by value, so it can be extended and returned without touching the
// caller's copy. Calls can be nested, as the directional light's case does.
std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Spells out the elements of a four-element uniform array: "shadowMap" becomes "shadowMap[0]" to
// "shadowMap[3]".
std::vector<std::string> indexed(const std::string& name)
{
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) {
        names.push_back(name + "[" + std::to_string(i) + "]");
    }
    return names;
}

// The four G-buffer samplers common to both light shaders. The callers append the locations that
// belong to their own class.
KeptLocations lightShaderLocations(LightShader& shader)
{
    KeptLocations kept = {{"gPosition", shader.gPositionLocation},
                          {"gNormal", shader.gNormalLocation},
                          {"gAlbedoRoughness", shader.gAlbedoRoughnessLocation},
                          {"gEmissionMetallic", shader.gEmissionMetallicLocation}};
    return kept;
}

KeptLocations modelOnly(Shader& shader)
{
    return {{"modelMatrix", shader.modelMatrixLocation}};
}

// Returns a function instead of a shader because the case table is built while tests are being
// registered, before a fixture has set up its GL context. Compiling has to wait until the test
// body calls make.
template <typename T>
std::function<std::unique_ptr<Shader>()> maker()
{
    return [] { return std::make_unique<T>(); };
}

std::vector<ProgramCase> programCases()
{
    const std::string root = "engine/resources/shaders/";
    return {
        {"PBRShader", maker<PBRShader>(),
         {"modelMatrix", "useInstancing", "material.albedo", "material.roughness", "material.metallic",
          "material.emission", "material.reflection", "albedoTexture", "useAlbedoTexture",
          "metallicRoughnessTexture", "useMetallicRoughnessTexture", "normalTexture", "useNormalTexture",
          "emissionTexture", "useEmissionTexture", "useWatermeshAnimation", "useSkyboxTexture",
          "skyboxTexture"},
         {},
         modelOnly},
        {"SkyboxShader", maker<SkyboxShader>(),
         {"modelMatrix", "backgroundColor", "useSkyboxTexture", "skyboxTexture", "brightness"}, {}, modelOnly},
        {"ShadowShader", maker<ShadowShader>(), {"modelMatrix", "useInstancing"}, {}, modelOnly},
        {"PointLightShader", maker<PointLightShader>(),
         joined({"modelMatrix", "gPosition", "gNormal", "gAlbedoRoughness", "gEmissionMetallic",
                 "debugLightVolumes"},
                lightMembers),
         // A point light has no shadow cascades.
         indexed("shadowMap"),
         [](Shader& shader) {
             // The downcast holds because this function is paired with maker<PointLightShader>()
             // in the same row. Pairing it with another class's maker would make it undefined
             // behaviour.
             auto& light = static_cast<PointLightShader&>(shader);
             KeptLocations kept = lightShaderLocations(light);
             kept.push_back({"modelMatrix", light.modelMatrixLocation});
             kept.push_back({"debugLightVolumes", light.debugLightVolumesLocation});
             return kept;
         }},
        {"DirectionalLightShader", maker<DirectionalLightShader>(),
         joined(joined(joined(joined({"gPosition", "gNormal", "gAlbedoRoughness", "gEmissionMetallic"},
                                     indexed("shadowMap")),
                              indexed("depthShadowProjection")),
                       indexed("cascadeEnd")),
                lightMembers),
         // The full-screen quad is drawn without a model matrix.
         {"modelMatrix"},
         [](Shader& shader) {
             auto& light = static_cast<DirectionalLightShader&>(shader);
             KeptLocations kept = lightShaderLocations(light);
             // Three kept arrays are read side by side, and each element is paired with its
             // indexed name, so two swapped elements would show up as a wrong location.
             for (std::size_t i = 0; i < 4; ++i) {
                 const std::string index = "[" + std::to_string(i) + "]";
                 kept.push_back({"shadowMap" + index, light.shadowMapLocations[i]});
                 kept.push_back({"depthShadowProjection" + index, light.depthShadowProjectionLocations[i]});
                 kept.push_back({"cascadeEnd" + index, light.cascadeEndLocations[i]});
             }
             return kept;
         }},
        {"NullShader", maker<NullShader>(), {"modelMatrix"}, {}, modelOnly},
        {"GlowShader", maker<GlowShader>(), {"modelMatrix", "emissionInput", "horizontal"}, {},
         [](Shader& shader) {
             auto& glow = static_cast<GlowShader&>(shader);
             return KeptLocations{{"modelMatrix", glow.modelMatrixLocation},
                                  {"emissionInput", glow.emissionInputLocation},
                                  {"horizontal", glow.horizontalLocation}};
         }},
        {"TextureDebugShader", maker<TextureDebugShader>(), {"modelMatrix", "isMultiSampled", "debugTexture"},
         {},
         [](Shader& shader) {
             auto& debug = static_cast<TextureDebugShader&>(shader);
             return KeptLocations{{"modelMatrix", debug.modelMatrixLocation},
                                  {"isMultiSampled", debug.isMultiSampledLocation},
                                  {"debugTexture", debug.debugTextureLocation}};
         }},
        {"SolidColorShader", maker<SolidColorShader>(), {"modelMatrix", "color"}, {},
         [](Shader& shader) {
             auto& solid = static_cast<SolidColorShader&>(shader);
             return KeptLocations{{"modelMatrix", solid.modelMatrixLocation}, {"color", solid.colorLocation}};
         }},
        {"ScreenSpaceReflectionsShader", maker<ScreenSpaceReflectionsShader>(),
         {"modelMatrix", "maxMipmapLevel", "gNormal", "gAlbedoRoughness", "gPosition", "imageInput",
          "gEmissionMetallic", "gLinearDepth", "gHiZ"},
         {},
         modelOnly},
        {"HiZShader", maker<HiZShader>(), {"modelMatrix", "first", "lastImage", "lastSize"}, {}, modelOnly},
        {"BlendingShader", maker<BlendingShader>(), {"modelMatrix", "image", "reflection"}, {}, modelOnly},
        {"TextShader", maker<TextShader>(), {"modelMatrix", "textColor"}, {}, modelOnly},
        {"MotionBlurShader",
         [root] {
             // The root path is captured by value, since this lambda runs long after
             // programCases() has returned and its local string is gone.
             return std::make_unique<Shader>(root + "post-processing/quad.vert",
                                             root + "post-processing/motion-blur.frag");
         },
         {"modelMatrix", "deltaTime", "previousViewMatrix", "previousProjectionMatrix"}, {}, modelOnly},
        {"ToneMappingShader",
         [root] {
             return std::make_unique<Shader>(root + "post-processing/quad.vert", root + "post-processing/hdr.frag");
         },
         {"modelMatrix", "deltaTime", "imageInput", "mipmapCount"}, {}, modelOnly},
    };
}

class EngineShaders : public GLTest, public ::testing::WithParamInterface<ProgramCase> {};

} // namespace

TEST_P(EngineShaders, BuildsFromItsFilesWithEveryUsedUniformLive)
{
    const ProgramCase& programCase = GetParam();
    std::unique_ptr<Shader> shader;
    // A throwing constructor leaves the pointer null, so the test has to stop here before the
    // lines below dereference it.
    ASSERT_NO_THROW(shader = programCase.make());
    EXPECT_EQ(glIsProgram(shader->program), GL_TRUE);

    for (const std::string& name : programCase.live) {
        // Location 0 is valid. A uniform that the linker dropped as unused gives -1, which is what
        // this check catches.
        EXPECT_GE(getUniformLocation(shader->program, name), 0) << name << " is not live";
    }
    for (const std::string& name : programCase.absent) {
        // A name turning up here would mean that the program has gained a uniform its case says it
        // lacks.
        EXPECT_EQ(getUniformLocation(shader->program, name), -1) << name;
    }
    for (const auto& [name, location] : programCase.kept(*shader)) {
        // Checked apart from the equality below, which would also hold if both sides were -1.
        EXPECT_GE(location, 0) << name;
        EXPECT_EQ(location, getUniformLocation(shader->program, name)) << name;
    }
}

TEST_P(EngineShaders, RecompileRereadsEveryKeptLocationFromTheNewProgram)
{
    const ProgramCase& programCase = GetParam();
    std::unique_ptr<Shader> shader = programCase.make();
    // The locations are copied out by value before the recompile changes the fields they came
    // from.
    const KeptLocations before = programCase.kept(*shader);

    // Files whose program has none of the class's own uniforms and "modelMatrix" elsewhere.
    TemporaryDirectory files;
    // Location 7 is fixed in the source, so the expected result is known: a kept modelMatrix must
    // become 7 and the class's other uniforms -1.
    shader->vertexPath = files.write("moved.vert", "#version 450 core\n"
                                                   "layout(location = 0) in vec3 position;\n"
                                                   "layout(location = 7) uniform mat4 modelMatrix;\n"
                                                   "void main() { gl_Position = modelMatrix * vec4(position, 1.0); }\n");
    shader->fragmentPath = files.write("moved.frag", "#version 450 core\n"
                                                     "out vec4 colour;\n"
                                                     "void main() { colour = vec4(1.0); }\n");
    const GLuint original = shader->program;
    shader->recompile();
    // If the program is still the old one, the new files were not taken up and the comparisons
    // below would say nothing about re-reading.
    ASSERT_NE(shader->program, original);

    const KeptLocations after = programCase.kept(*shader);
    for (const auto& [name, location] : after) {
        EXPECT_EQ(location, getUniformLocation(shader->program, name)) << name;
    }
    // Shows that the replacement files really moved something. Had the locations been the same in
    // both programs, stale fields would have passed the loop above.
    EXPECT_NE(after, before);
}

INSTANTIATE_TEST_SUITE_P(EveryEngineProgram, EngineShaders, ::testing::ValuesIn(programCases()), CaseName());

// The two programs without a class of their own: tone mapping and motion blur.

namespace {

const std::string quadVertex = "engine/resources/shaders/post-processing/quad.vert";

// A 4 x 4 lighting image and a luminance texture with three levels (the 2 x 2 level is the
// one above the 1 x 1 level, bound on image unit 1).
class ToneMappingProgram : public GLTest {
protected:
    // The base fixture comes first, because everything created after it needs a current GL
    // context.
    void SetUp() override
    {
        GLTest::SetUp();
        shader = std::make_unique<Shader>(quadVertex, "engine/resources/shaders/post-processing/hdr.frag");
        glCreateTextures(GL_TEXTURE_2D, 1, &luminance);
        // Three levels of a 4 x 4 texture are 4 x 4, 2 x 2 and 1 x 1. The storage starts with
        // undefined contents, so a test that relies on the starting values has to write them.
        glTextureStorage2D(luminance, 3, GL_RGBA16F, 4, 4);
        blocks = std::make_unique<UniformBlocks>();
        blocks->setScreen(4, 4);
        target = std::make_unique<TestFramebuffer>(4, 4, std::vector<GLenum>{GL_RGBA16F});
        quad = std::make_unique<FullScreenQuad>();
    }

    // Releases the GL objects before the base fixture is torn down, in the reverse of the order in
    // which SetUp made them.
    void TearDown() override
    {
        quad.reset();
        target.reset();
        blocks.reset();
        glDeleteTextures(1, &luminance);
        shader.reset();
        GLTest::TearDown();
    }

    // Level 0 of the luminance texture: r as given, g and b kept from the stored texels.
    void writeLogLuminance(const std::vector<float>& logLuminance)
    {
        std::vector<glm::vec4> texels(16);
        // Reads the texels back first because g and b carry the adaptation from one toneMap call
        // to the next. Overwriting them would turn a later frame into a first one.
        glGetTextureImage(luminance, 0, GL_RGBA, GL_FLOAT, sizeof(glm::vec4) * 16, texels.data());
        for (std::size_t i = 0; i < 16; ++i) {
            texels[i].r = logLuminance[i];
        }
        glTextureSubImage2D(luminance, 0, 0, 0, 4, 4, GL_RGBA, GL_FLOAT, texels.data());
        // The averages come from the lower levels, so they are rebuilt after level 0 has changed.
        // Otherwise the program would go on averaging the previous frame's luminance.
        glGenerateTextureMipmap(luminance);
    }

    // Draws one frame and returns the target's pixels. It also advances the adaptation kept in the
    // luminance texture, so the order of calls within a test matters.
    std::vector<glm::vec4> toneMap(const std::vector<glm::vec4>& radiance, float deltaTime, int mipmapCount = 2)
    {
        const GLuint image = createFloatTexture(4, 4, GL_RGBA16F, radiance);
        target->bind();
        shader->use();
        glBindTextureUnit(0, image);
        // Level 0 is bound for reading and writing since the program stores its adapted luminance
        // there, while level 1 on unit 1 is read only.
        glBindImageTexture(0, luminance, 0, GL_FALSE, 0, GL_READ_WRITE, GL_RGBA16F);
        glBindImageTexture(1, luminance, 1, GL_FALSE, 0, GL_READ_ONLY, GL_RGBA16F);
        glUniform1f(getUniformLocation(shader->program, "deltaTime"), deltaTime);
        glUniform1i(getUniformLocation(shader->program, "imageInput"), 0);
        glUniform1i(getUniformLocation(shader->program, "mipmapCount"), mipmapCount);
        shader->setModelMatrix(glm::mat4(1.0f));
        quad->draw();
        // Image writes made by a shader are not ordered against later reads by themselves. The
        // first bit covers reading back and updating the texture, the second the next frame's
        // image loads.
        glMemoryBarrier(GL_TEXTURE_UPDATE_BARRIER_BIT | GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);
        glDeleteTextures(1, &image);
        return target->pixels(0);
    }

    // Reads one texel of level 0: r is its own log luminance and g the adapted average.
    glm::vec4 luminanceTexel(int x, int y)
    {
        glm::vec4 value(0.0f);
        glGetTextureSubImage(luminance, 0, x, y, 0, 1, 1, 1, GL_RGBA, GL_FLOAT, sizeof(value), glm::value_ptr(value));
        return value;
    }

    std::unique_ptr<Shader> shader;
    GLuint luminance = 0;
    std::unique_ptr<UniformBlocks> blocks;
    std::unique_ptr<TestFramebuffer> target;
    std::unique_ptr<FullScreenQuad> quad;
};

} // namespace

TEST_F(ToneMappingProgram, FirstFrameAdoptsTheAverageAndLaterFramesAdaptTowardsTheNewOne)
{
    const float zeros[16] = {};
    // A GL_RED upload fills the components it lacks with 0 for green and blue and 1 for alpha, so
    // this clears the stored adaptation as well as r.
    glTextureSubImage2D(luminance, 0, 0, 0, 4, 4, GL_RED, GL_FLOAT, zeros);
    // Log2 luminance 1 on the left half and 3 on the right: average 2.
    std::vector<float> logLuminance(16);
    for (std::size_t i = 0; i < 16; ++i) {
        // Columns 0 and 1 get 1, columns 2 and 3 get 3, so the 2 x 2 level holds 1 and 3 side by
        // side and averages 2.
        logLuminance[i] = (i % 4) < 2 ? 1.0f : 3.0f;
    }
    writeLogLuminance(logLuminance);
    // With a frame time of 0 an adaptation over time would not move at all, so reaching the
    // average here shows that the first frame takes it over directly.
    const std::vector<glm::vec4> first = toneMap({glm::vec4(4, 2, 1, 1)}, 0.0f);

    // Column 3 lies in the brighter half: its own luminance of 3 must stay in r while g receives
    // the average of 2. Blue turning from 0 to 1 records that an adaptation is now stored.
    const glm::vec4 stored = luminanceTexel(3, 2);
    EXPECT_NEAR(stored.g, 2.0f, 1e-3f);
    EXPECT_EQ(stored.b, 1.0f);
    EXPECT_EQ(stored.r, 3.0f);
    // The average of 2 is a base-2 logarithm, so the luminance is 4 and the exposure 0.045. Red 4
    // becomes 0.18 and blue 1 becomes 0.045 before the filmic curve.
    const float exposure = 0.18f / 4.0f;
    EXPECT_NEAR(first[5].r, filmic(4 * exposure), 2e-3f);
    EXPECT_NEAR(first[5].b, filmic(1 * exposure), 2e-3f);
    EXPECT_EQ(first[5].a, 1.0f);

    // One second later the scene is brighter (average 4): the adaptation covers 1 - e^-1.5 of it.
    writeLogLuminance(std::vector<float>(16, 4.0f));
    const std::vector<glm::vec4> second = toneMap({glm::vec4(4, 2, 1, 1)}, 1.0f);
    // The factor 1 - e^-1.5 is about 0.777, so the average moves from 2 to about 3.554 rather than
    // all the way to 4.
    const float adapted = 2.0f + 2.0f * (1.0f - std::exp(-1.5f));
    EXPECT_NEAR(luminanceTexel(0, 0).g, adapted, 4e-3f);
    // The exposure follows the adapted value: 2^3.554 is about 11.7, so red 4 enters the curve at
    // about 0.061.
    EXPECT_NEAR(second[0].r, filmic(4 * 0.18f / std::exp2(adapted)), 2e-3f);
}

TEST_F(ToneMappingProgram, InfiniteAndNaNRadianceGiveFiniteOutput)
{
    writeLogLuminance(std::vector<float>(16, 0.0f));
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<glm::vec4> pixels = toneMap({glm::vec4(infinity, nan, -infinity, 1)}, 0.016f);
    // Positive infinity saturates to 1, while NaN and negative infinity end at 0. An exact
    // comparison is possible because these are the ends of the output range.
    EXPECT_EQ(pixels[0], glm::vec4(1, 0, 0, 1));
    // The stored adaptation stays finite too.
    EXPECT_TRUE(std::isfinite(luminanceTexel(0, 0).g));
}

TEST_F(ToneMappingProgram, WithoutAMipmapLevelThePixelsOwnLuminanceIsTheAverage)
{
    std::vector<float> logLuminance(16, 5.0f);
    // One texel differs from the rest, so a true average would be (15 * 5 - 1) / 16 = 4.625.
    // Finding -1 and 5 instead shows that the two pixels used their own values.
    logLuminance[0] = -1.0f;
    writeLogLuminance(logLuminance);
    toneMap({glm::vec4(1.0f)}, 0.0f, 0);
    EXPECT_NEAR(luminanceTexel(0, 0).g, -1.0f, 1e-3f);
    EXPECT_NEAR(luminanceTexel(1, 0).g, 5.0f, 1e-3f);
}

namespace {

// A 64 x 4 image, black but for a white column at x = 32, and a G-buffer position per pixel;
// the camera sees 90 degrees both ways (its pixels are wide).
class MotionBlurProgram : public GLTest {
protected:
    static constexpr int width = 64;
    static constexpr int height = 4;

    // Renders one blurred frame with the current camera at the origin. The tests vary the
    // positions, the frame time and last frame's view.
    std::vector<glm::vec4> blur(const std::vector<glm::vec4>& positions, float deltaTime,
                                const glm::mat4& previousView)
    {
        std::vector<glm::vec4> image(width * height, glm::vec4(0, 0, 0, 1));
        for (int y = 0; y < height; ++y) {
            image[static_cast<std::size_t>(y * width + 32)] = glm::vec4(1.0f);
        }
        const GLuint input = createFloatTexture(width, height, GL_RGBA16F, image);
        // Positions get 32-bit floats, twice the precision of the colour image, since the screen
        // motion is worked out from them.
        const GLuint position = createFloatTexture(width, height, GL_RGBA32F, positions);
        const glm::mat4 projection = glm::perspective(glm::radians(90.0f), 1.0f, 0.1f, 100.0f);
        UniformBlocks blocks;
        blocks.setScreen(width, height);
        blocks.setCamera(glm::mat4(1.0f), projection, glm::vec3(0.0f));
        TestFramebuffer target(width, height, {GL_RGBA16F});
        Shader shader(quadVertex, "engine/resources/shaders/post-processing/motion-blur.frag");
        shader.use();
        glUniform1f(getUniformLocation(shader.program, "deltaTime"), deltaTime);
        glUniformMatrix4fv(getUniformLocation(shader.program, "previousViewMatrix"), 1, GL_FALSE,
                           glm::value_ptr(previousView));
        // Last frame's projection equals the current one, so the motion comes from the view matrix
        // alone.
        glUniformMatrix4fv(getUniformLocation(shader.program, "previousProjectionMatrix"), 1, GL_FALSE,
                           glm::value_ptr(projection));
        glBindTextureUnit(0, input);
        glBindImageTexture(0, position, 0, GL_FALSE, 0, GL_READ_ONLY, GL_RGBA32F);
        shader.setModelMatrix(glm::mat4(1.0f));
        FullScreenQuad quad;
        quad.draw();
        glDeleteTextures(1, &input);
        glDeleteTextures(1, &position);
        return target.pixels(0);
    }

    // Every pixel's view ray: as surface points on the plane z = -2 (w 1) or as sky (w 0).
    static std::vector<glm::vec4> positions(bool sky)
    {
        const glm::mat4 inverseProjection = glm::inverse(glm::perspective(glm::radians(90.0f), 1.0f, 0.1f, 100.0f));
        std::vector<glm::vec4> result;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // The half moves the sample to the pixel's centre: column 32 of 64 lands at 32.5 /
                // 64 * 2 - 1 = 0.015625, just right of the middle.
                const glm::vec4 clip((static_cast<float>(x) + 0.5f) / width * 2 - 1,
                                     (static_cast<float>(y) + 0.5f) / height * 2 - 1, 1, 1);
                glm::vec4 view = inverseProjection * clip;
                // Dividing by -view.z scales the ray to z = -1. It also cancels the homogeneous w,
                // so no separate division is needed.
                const glm::vec3 ray = glm::vec3(view) / -view.z;
                // Doubling the ray puts the surface at z = -2. The sky stores a unit direction
                // instead, and its w of 0 makes translations drop out of a matrix product.
                result.push_back(sky ? glm::vec4(glm::normalize(ray), 0) : glm::vec4(ray * 2.0f, 1));
            }
        }
        return result;
    }
};

// Reads column x in row 2 of the 64-wide image. It is a free function, so it repeats the fixture's
// width as a literal.
glm::vec4 row(const std::vector<glm::vec4>& pixels, int x)
{
    return pixels[static_cast<std::size_t>(2 * 64 + x)];
}

} // namespace

TEST_F(MotionBlurProgram, CameraMovementSmearsSurfacesAlongTheirScreenMotion)
{
    // Last frame the camera stood 0.2 to the left: surfaces moved left on screen.
    const glm::mat4 previousView = glm::translate(glm::mat4(1.0f), glm::vec3(0.2f, 0, 0));
    const std::vector<glm::vec4> pixels = blur(positions(false), 1.0f / 60.0f, previousView);
    EXPECT_LT(row(pixels, 32).r, 0.9f);
    EXPECT_GT(row(pixels, 31).r + row(pixels, 33).r, 0.1f);
    // Column 20 is 12 pixels from the white one, well beyond the 3.2 pixels of motion, so it has
    // to stay exactly black.
    EXPECT_EQ(row(pixels, 20).r, 0.0f);
    EXPECT_EQ(row(pixels, 32).a, 1.0f);
}

TEST_F(MotionBlurProgram, FirstFrameWithoutFrameTimeLeavesTheImageSharp)
{
    // The same movement that smears the column in the test above, so the missing blur can come
    // only from the frame time of 0.
    const glm::mat4 previousView = glm::translate(glm::mat4(1.0f), glm::vec3(0.2f, 0, 0));
    const std::vector<glm::vec4> pixels = blur(positions(false), 0.0f, previousView);
    EXPECT_EQ(row(pixels, 32), glm::vec4(1.0f));
    EXPECT_EQ(row(pixels, 31), glm::vec4(0, 0, 0, 1));
}

TEST_F(MotionBlurProgram, SkyFollowsRotationButNotTranslation)
{
    const std::vector<glm::vec4> sky = positions(true);
    // A shift of 5 would move the surface of the other tests right across the picture, but a
    // direction with w = 0 is not affected by it.
    const std::vector<glm::vec4> moved = blur(sky, 1.0f / 60.0f, glm::translate(glm::mat4(1.0f), glm::vec3(5, 0, 0)));
    EXPECT_EQ(row(moved, 32), glm::vec4(1.0f));
    const std::vector<glm::vec4> turned =
        blur(sky, 1.0f / 60.0f, glm::rotate(glm::mat4(1.0f), glm::radians(3.0f), glm::vec3(0, 1, 0)));
    // Three degrees move the middle of the picture by tan(3°) * 32, about 1.7 pixels, enough to
    // mix black into the white column.
    EXPECT_LT(row(turned, 32).r, 0.9f);
}

TEST_F(MotionBlurProgram, PixelsWithoutPositionStaySharp)
{
    const std::vector<glm::vec4> pixels =
        blur(std::vector<glm::vec4>(64 * 4, glm::vec4(0.0f)), 1.0f / 60.0f,
             glm::translate(glm::mat4(1.0f), glm::vec3(0.2f, 0, 0)));
    EXPECT_EQ(row(pixels, 32), glm::vec4(1.0f));
}
