#pragma once
// PBRMaterial: the metallic-roughness material of all scene geometry, drawn by the one shared
// PBRShader program (from Resources::loadShader). Values: albedo, metallic, roughness, emission
// and a reflection value; optional albedo and emission textures (sRGB colour) and
// metallic-roughness and normal textures (linear data). Built from three values (the demo, the
// render engine's default material, the material cache's default) or from a glTF material
// (the glTF importer, through Resources::loadMaterial). Its fields are public: a change is sent
// by the next use().

#include "systems/render-engine/materials/Material.hpp"

#include <glbinding/gl/types.h>

#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace tinygltf {
class Model;
struct Material;
struct Parameter;
} // namespace tinygltf

namespace ZORVA::RenderCore {

class Texture;

// The texture unit of one texture kind and the locations of its sampler and of the int flag
// that tells the program whether the texture is there.
struct TextureSlot {
    int unit = 0;
    gl::GLint samplerLocation = -1;
    gl::GLint flagLocation = -1;
};

class PBRMaterial : public Material {
public:
    // The material cache's default: albedo (0.8, 0.8, 0.8), metallic 0, roughness 0.5.
    PBRMaterial();
    // Note the order: metallic before roughness.
    PBRMaterial(const glm::vec3& albedo, float metallic, float roughness);
    // A glTF material of model. modelPath is the model's identity for the texture cache: the
    // glTF file's path as the importer was given it (the same for every material of one file).
    // Missing keys give the glTF defaults (albedo 1, metallic 1, roughness 1, no emission, no
    // textures, reflection 0 unless the "extras" hold an integer "prop"). Colour arrays of
    // fewer than three numbers give the key's default; texture indices outside the model's
    // list are logged and give no texture.
    PBRMaterial(const tinygltf::Material& material, const tinygltf::Model& model, const std::string& modelPath);

    // Sends the values, flags and samplers to the current program and binds the present
    // textures on units 1 to 4; leaves unit 0 active. A slot without texture sets only its flag.
    void use() override;

    glm::vec3 albedo{0.8f};        // "material.albedo"
    float roughness = 0.5f;        // "material.roughness"
    float metallic = 0.0f;         // "material.metallic"
    float reflection = 0.0f;       // "material.reflection"
    glm::vec3 emission{0.0f};      // "material.emission"
    std::shared_ptr<Texture> albedoTexture;            // sRGB, sampler "albedoTexture"
    std::shared_ptr<Texture> metallicRoughnessTexture; // linear, sampler "metallicRoughnessTexture"
    std::shared_ptr<Texture> normalTexture;            // linear, sampler "normalTexture"
    std::shared_ptr<Texture> emissionTexture;          // sRGB, sampler "emissionTexture"

    gl::GLint albedoLocation = -1;
    gl::GLint roughnessLocation = -1;
    gl::GLint metallicLocation = -1;
    gl::GLint emissionLocation = -1;
    gl::GLint reflectionLocation = -1;
    gl::GLint useWatermeshAnimationLocation = -1;

    TextureSlot albedoSlot{1};            // "albedoTexture", "useAlbedoTexture"
    TextureSlot metallicRoughnessSlot{2}; // "metallicRoughnessTexture", "useMetallicRoughnessTexture"
    TextureSlot normalSlot{3};            // "normalTexture", "useNormalTexture"
    TextureSlot emissionSlot{4};          // "emissionTexture", "useEmissionTexture"

    // While false, use() treats that texture kind as absent.
    inline static bool normalTexturesEnabled = true;
    inline static bool emissionTexturesEnabled = true;

private:
    void readLocations();
    void readGLTF(const tinygltf::Material& material, const tinygltf::Model& model, const std::string& modelPath);
    static void bindSlot(const TextureSlot& slot, Texture* texture, bool enabled);
};

} // namespace ZORVA::RenderCore
