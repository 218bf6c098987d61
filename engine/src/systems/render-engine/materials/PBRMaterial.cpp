/*
 * Holds the factors and textures of a physically based material, reads them from glTF data and
 * uploads them as uniforms. The constructors all pass through the one taking albedo, metallic and
 * roughness, which loads the shader and then looks up its uniform locations; the glTF constructor
 * afterwards replaces the defaults through readGLTF. The small readers turn a missing or unusable
 * entry into a fallback, so a flawed material still loads. use writes to the current program, so
 * the material's shader has to be made current first, as RenderEngine::prepareMaterial does.
 */
#include "systems/render-engine/materials/PBRMaterial.hpp"

#include "Logger.hpp"
#include "Resources.hpp"
#include "systems/render-engine/materials/shaders/PBRShader.hpp"
#include "systems/render-engine/textures/GLTFTexture.hpp"

#include <glbinding/gl/gl.h>
#include <glm/gtc/type_ptr.hpp>
#include <tiny_gltf.h>

#include <cmath>
#include <optional>

using namespace gl;

namespace ZORVA::RenderCore {

namespace {

    // The parameter under key, or null when the map lacks it.
    const tinygltf::Parameter* find(const tinygltf::ParameterMap& parameters, const std::string& key)
    {
        const auto found = parameters.find(key);
        // The pointer refers into parameters and must not outlive that map.
        return found == parameters.end() ? nullptr : &found->second;
    }

    // The first three numbers of an array parameter; none when the key is missing or holds
    // fewer than three.
    std::optional<glm::vec3> readColour(const tinygltf::ParameterMap& parameters, const std::string& key)
    {
        const tinygltf::Parameter* parameter = find(parameters, key);
        if (parameter == nullptr || parameter->number_array.size() < 3) {
            return std::nullopt;
        }
        const std::vector<double>& numbers = parameter->number_array;
        // A fourth number, such as the alpha of a base colour, is ignored.
        return glm::vec3(static_cast<float>(numbers[0]), static_cast<float>(numbers[1]), static_cast<float>(numbers[2]));
    }

    float readFactor(const tinygltf::ParameterMap& parameters, const std::string& key, float missing)
    {
        const tinygltf::Parameter* parameter = find(parameters, key);
        // A key that exists but holds no number counts as missing too.
        return parameter != nullptr && parameter->has_number_value ? static_cast<float>(parameter->number_value) : missing;
    }

    // The integer "prop" of an "extras" object; a fractional number is truncated, anything else
    // gives 0.
    float readReflection(const tinygltf::Value& extras)
    {
        if (!extras.IsObject() || !extras.Has("prop")) {
            return 0.0f;
        }
        const tinygltf::Value& prop = extras.Get("prop");
        if (prop.IsInt()) {
            return static_cast<float>(prop.GetNumberAsInt());
        }
        // Truncation goes toward zero, so 1.9 gives 1 and -1.9 gives -1; infinities and NaN fall
        // through to 0.
        if (prop.IsReal() && std::isfinite(prop.GetNumberAsDouble())) {
            return static_cast<float>(std::trunc(prop.GetNumberAsDouble()));
        }
        return 0.0f;
    }

    // The texture a texture-info parameter names: none when the key is missing or has no
    // "index"; an index that is no whole number within the model's textures is logged.
    std::shared_ptr<Texture> readTexture(const tinygltf::ParameterMap& parameters, const std::string& key,
                                         const tinygltf::Material& material, const tinygltf::Model& model,
                                         const std::string& modelPath, bool sRGB)
    {
        const tinygltf::Parameter* parameter = find(parameters, key);
        if (parameter == nullptr) {
            return nullptr;
        }
        const auto index = parameter->json_double_value.find("index");
        if (index == parameter->json_double_value.end()) {
            return nullptr;
        }
        // Compared as a double: a huge index must not be converted to int first.
        const double value = index->second;
        // The range test is negated as a whole so that NaN, which fails every comparison, is
        // rejected as well. With three textures, 2 is accepted while 3, -1 and 1.5 are logged and
        // dropped.
        if (!(value >= 0.0 && value < static_cast<double>(model.textures.size())) || value != std::floor(value)) {
            ZORVA_LOG_ERROR("logger", "Material \"{}\" of {}: \"{}\" names texture {}, which the model does not have; it has no texture there.",
                            material.name, modelPath, key, value);
            return nullptr;
        }
        // The checks above make this cast exact: the value is whole and below the number of
        // textures.
        return Engine::Resources::loadGLTFTexture(model.textures[static_cast<std::size_t>(value)], model, sRGB,
                                                  modelPath);
    }

} // namespace

PBRMaterial::PBRMaterial()
    : PBRMaterial(glm::vec3(0.8f), 0.0f, 0.5f)
{
}

// The factors are stored as given, without limiting them to a range.
PBRMaterial::PBRMaterial(const glm::vec3& albedo, float metallic, float roughness)
    : albedo(albedo)
    , roughness(roughness)
    , metallic(metallic)
{
    shader = Engine::Resources::loadShader<Engine::PBRShader>();
    readLocations();
}

PBRMaterial::PBRMaterial(const tinygltf::Material& material, const tinygltf::Model& model, const std::string& modelPath)
    : PBRMaterial(glm::vec3(0.8f), 0.0f, 0.5f)
{
    // The shader and locations are already in place from the delegated constructor; this step
    // changes only factors and textures.
    readGLTF(material, model, modelPath);
}

// Locations belong to the program they were read from: this must run after shader is set, and
// again if shader is ever replaced.
void PBRMaterial::readLocations()
{
    const GLuint program = shader->program;
    albedoLocation = getUniformLocation(program, "material.albedo");
    roughnessLocation = getUniformLocation(program, "material.roughness");
    metallicLocation = getUniformLocation(program, "material.metallic");
    emissionLocation = getUniformLocation(program, "material.emission");
    reflectionLocation = getUniformLocation(program, "material.reflection");
    // Each slot pairs a sampler with a flag that tells the shader whether to sample it; bindSlot
    // relies on both.
    albedoSlot.samplerLocation = getUniformLocation(program, "albedoTexture");
    albedoSlot.flagLocation = getUniformLocation(program, "useAlbedoTexture");
    metallicRoughnessSlot.samplerLocation = getUniformLocation(program, "metallicRoughnessTexture");
    metallicRoughnessSlot.flagLocation = getUniformLocation(program, "useMetallicRoughnessTexture");
    normalSlot.samplerLocation = getUniformLocation(program, "normalTexture");
    normalSlot.flagLocation = getUniformLocation(program, "useNormalTexture");
    emissionSlot.samplerLocation = getUniformLocation(program, "emissionTexture");
    emissionSlot.flagLocation = getUniformLocation(program, "useEmissionTexture");
    useWatermeshAnimationLocation = getUniformLocation(program, "useWatermeshAnimation");
}

void PBRMaterial::readGLTF(const tinygltf::Material& material, const tinygltf::Model& model, const std::string& modelPath)
{
    // "values" holds the members of "pbrMetallicRoughness", "additionalValues" the material's own.
    const tinygltf::ParameterMap& pbr = material.values;
    const tinygltf::ParameterMap& own = material.additionalValues;
    // A missing factor becomes 1, the glTF default, and not the 0.8 set by the constructor. The
    // same goes for metallic and roughness below, which replace 0.0 and 0.5.
    albedo = readColour(pbr, "baseColorFactor").value_or(glm::vec3(1.0f));
    // The last argument marks sRGB data: true for the base colour and emissive images, which hold
    // colours, false for the metallic-roughness and normal maps, whose numbers must be read
    // unconverted.
    albedoTexture = readTexture(pbr, "baseColorTexture", material, model, modelPath, true);
    metallic = readFactor(pbr, "metallicFactor", 1.0f);
    roughness = readFactor(pbr, "roughnessFactor", 1.0f);
    reflection = readReflection(material.extras);
    metallicRoughnessTexture = readTexture(pbr, "metallicRoughnessTexture", material, model, modelPath, false);
    // Unlike albedo, a missing emissive factor keeps the value the member already has.
    emission = readColour(own, "emissiveFactor").value_or(emission);
    emissionTexture = readTexture(own, "emissiveTexture", material, model, modelPath, true);
    normalTexture = readTexture(own, "normalTexture", material, model, modelPath, false);
}

void PBRMaterial::bindSlot(const TextureSlot& slot, Texture* texture, bool enabled)
{
    if (texture != nullptr && enabled) {
        glUniform1i(slot.flagLocation, 1);
        glUniform1i(slot.samplerLocation, slot.unit);
        texture->use(slot.unit);
    } else {
        // Uniforms persist in the program, so the flag must be cleared explicitly; otherwise a 1
        // from a material drawn earlier with this program would make the shader sample a texture
        // this one lacks.
        glUniform1i(slot.flagLocation, 0);
    }
}

void PBRMaterial::use()
{
    glUniform3fv(albedoLocation, 1, glm::value_ptr(albedo));
    glUniform1f(roughnessLocation, roughness);
    glUniform1f(metallicLocation, metallic);
    glUniform3fv(emissionLocation, 1, glm::value_ptr(emission));
    glUniform1f(reflectionLocation, reflection);
    // Written on each use so that an animation flag set earlier on the same program does not carry
    // over to this material.
    glUniform1i(useWatermeshAnimationLocation, 0);
    bindSlot(albedoSlot, albedoTexture.get(), true);
    // Emission and normal textures can be switched off without being released; albedo and
    // metallic-roughness textures have no such switch and are bound whenever present.
    bindSlot(emissionSlot, emissionTexture.get(), emissionTexturesEnabled);
    bindSlot(metallicRoughnessSlot, metallicRoughnessTexture.get(), true);
    bindSlot(normalSlot, normalTexture.get(), normalTexturesEnabled);
    // The slots use several texture units; later code that binds without choosing a unit then
    // works on unit 0.
    glActiveTexture(GL_TEXTURE0);
}

} // namespace ZORVA::RenderCore
