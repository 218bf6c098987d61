// Every engine program builds from its real GLSL files on this driver, and every uniform that its
// class keeps or that a pass sets by name is live in the linked program.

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

#include "GLContext.hpp"

#include <glbinding/gl/gl.h>

#include <functional>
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

void PrintTo(const ProgramCase& programCase, std::ostream* stream)
{
    *stream << programCase.name;
}

const std::vector<std::string> lightMembers = {
    "light.lightPosition", "light.direction", "light.diffuse", "light.ambient",
    "light.specular", "light.attConstant", "light.attLinear", "light.attQuadratic",
    "light.coneAngle", "light.coneBlend", "light.directional"};

std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::vector<std::string> indexed(const std::string& name)
{
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) {
        names.push_back(name + "[" + std::to_string(i) + "]");
    }
    return names;
}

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
    ASSERT_NO_THROW(shader = programCase.make());
    EXPECT_EQ(glIsProgram(shader->program), GL_TRUE);

    for (const std::string& name : programCase.live) {
        EXPECT_GE(getUniformLocation(shader->program, name), 0) << name << " is not live";
    }
    for (const std::string& name : programCase.absent) {
        EXPECT_EQ(getUniformLocation(shader->program, name), -1) << name;
    }
    for (const auto& [name, location] : programCase.kept(*shader)) {
        EXPECT_GE(location, 0) << name;
        EXPECT_EQ(location, getUniformLocation(shader->program, name)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEngineProgram, EngineShaders, ::testing::ValuesIn(programCases()),
                         [](const ::testing::TestParamInfo<ProgramCase>& parameter) { return parameter.param.name; });
