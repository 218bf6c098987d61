#include "Resources.hpp"

#include "Logger.hpp"
#include "systems/render-engine/materials/Material.hpp"
#include "systems/render-engine/materials/shaders/ComputeShader.hpp"
#include "systems/render-engine/materials/shaders/Shader.hpp"
#include "systems/render-engine/meshes/Mesh.hpp"
#include "systems/render-engine/textures/GLTFTexture.hpp"
#include "systems/render-engine/textures/SkyboxTexture.hpp"

#include <nlohmann/json.hpp>
#include <stb_image.h>
#include <tiny_gltf.h>

#include <fstream>
#include <stdexcept>

namespace ZORVA::Engine {

std::map<std::string, nlohmann::json> Resources::configs;
std::map<std::type_index, std::shared_ptr<RenderCore::Shader>> Resources::shaders;
std::map<std::string, std::shared_ptr<ComputeShader>> Resources::computeShaders;
std::map<std::string, std::shared_ptr<RenderCore::Texture>> Resources::textures;
std::map<Resources::TypedName, std::shared_ptr<RenderCore::Material>> Resources::materials;
std::map<Resources::TypedName, std::shared_ptr<RenderCore::Mesh>> Resources::meshes;
std::map<std::string, tinygltf::Model> Resources::models;

namespace {

    struct ImageFree {
        void operator()(unsigned char* pixels) const { stbi_image_free(pixels); }
    };
    using DecodedImage = std::unique_ptr<unsigned char, ImageFree>;

    // The cached texture under key as a T, or null when there is none; a texture of another
    // kind under the key is a naming clash of the callers.
    template <typename T>
    std::shared_ptr<T> cachedTexture(const std::string& key)
    {
        const auto found = Resources::textures.find(key);
        if (found == Resources::textures.end()) {
            return nullptr;
        }
        std::shared_ptr<T> texture = std::dynamic_pointer_cast<T>(found->second);
        if (!texture) {
            throw std::logic_error("The texture cache holds a texture of another kind under \"" + key + "\".");
        }
        return texture;
    }

} // namespace

nlohmann::json Resources::loadConfig(const std::string& path, bool reload)
{
    const auto found = configs.find(path);
    if (found != configs.end() && !reload) {
        return found->second;
    }
    // A missing file reads as an empty stream, which the parser reports like any broken file.
    std::ifstream file(path);
    nlohmann::json value;
    try {
        file >> value;
    } catch (const nlohmann::json::exception&) {
        // The parser fills the value in place, so it keeps the document read up to the error.
        ZORVA_LOG_ERROR("logger", "Could not load config file! ({})", path);
    }
    nlohmann::json& stored = configs[path];
    stored = std::move(value);
    return stored;
}

std::shared_ptr<ComputeShader> Resources::loadComputeShader(const std::string& path)
{
    return loadOrBuild<ComputeShader>(computeShaders, path, path);
}

std::shared_ptr<RenderCore::SkyboxTexture> Resources::loadSkyboxTexture(const std::string& name,
                                                                        std::vector<std::string> facePaths)
{
    if (std::shared_ptr<RenderCore::SkyboxTexture> cached = cachedTexture<RenderCore::SkyboxTexture>(name)) {
        return cached;
    }
    std::vector<DecodedImage> pixels;
    std::vector<RenderCore::SkyboxFace> faces;
    for (const std::string& path : facePaths) {
        RenderCore::SkyboxFace face;
        face.data = stbi_load(path.c_str(), &face.width, &face.height, &face.nrChannels, 0);
        if (face.data == nullptr) {
            ZORVA_LOG_ERROR("logger", "Resources::Skybox texture failed to load at path: {}", path);
            // An empty face (no channels) keeps every later face on its own side of the cube.
            face = RenderCore::SkyboxFace{};
        } else {
            pixels.emplace_back(face.data);
        }
        faces.push_back(face);
    }
    auto texture = std::make_shared<RenderCore::SkyboxTexture>(faces);
    textures.emplace(name, texture);
    return texture;
}

std::string Resources::gltfImageKey(const std::string& modelPath, int imageIndex, bool sRGB)
{
    return modelPath + "::image::" + std::to_string(imageIndex) + (sRGB ? "::sRGB" : "::linear");
}

std::shared_ptr<RenderCore::GLTFTexture> Resources::loadGLTFTexture(const tinygltf::Texture& texture,
                                                                    const tinygltf::Model& model, bool sRGB,
                                                                    const std::string& modelPath)
{
    if (texture.source < 0 || static_cast<std::size_t>(texture.source) >= model.images.size()) {
        ZORVA_LOG_ERROR("logger", "Texture \"{}\" of {} names image {}, which the model does not have; it gives no texture.",
                        texture.name, modelPath, texture.source);
        return nullptr;
    }
    const std::string key = gltfImageKey(modelPath, texture.source, sRGB);
    std::shared_ptr<RenderCore::GLTFTexture> made = cachedTexture<RenderCore::GLTFTexture>(key);
    if (!made) {
        made = std::make_shared<RenderCore::GLTFTexture>(model.images[static_cast<std::size_t>(texture.source)], sRGB);
        textures.emplace(key, made);
    }
    // An image that could not be read or decoded stays cached, so that it is reported once,
    // but gives no texture: a material must not sample a texture without an image.
    return made->uploaded() ? made : nullptr;
}

void Resources::freeResources()
{
    shaders.clear();
    computeShaders.clear();
    textures.clear();
    materials.clear();
    meshes.clear();
    models.clear();
}

} // namespace ZORVA::Engine
