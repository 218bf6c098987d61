#pragma once
// Resources: the engine's caches of loaded data, static members only, never instantiated. Each
// loader builds its object on the first request for a key and returns that same shared object
// on every later request; the first request decides what a key holds. Shared this way:
// configuration files (by path), shader programs (by class), compute programs (by path),
// textures (skyboxes by name, glTF images by model, image and colour space), materials and
// meshes (by class and name), and the parsed glTF models the importer keeps (by path).
//
// Nothing is evicted while the program runs. The Runtime's shut-down calls freeResources after
// the entities are released and before the window system closes the OpenGL context, so every
// cached GPU object is deleted while the context exists. Every loader needs that context
// current (configuration files excepted); one thread only.
//
// Callers of loadConfig include <nlohmann/json.hpp> to read the value; callers of the glTF
// loaders and of models include <tiny_gltf.h>.

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace tinygltf {
class Model;
struct Texture;
} // namespace tinygltf

namespace ZORVA::RenderCore {
class Shader;
class Texture;
class SkyboxTexture;
class GLTFTexture;
class Material;
class Mesh;
} // namespace ZORVA::RenderCore

namespace ZORVA::Engine {

class ComputeShader;

class Resources {
public:
    Resources() = delete;

    // The JSON value of the file at path, as a copy of the cached one. A cached path is not read
    // again unless reload is set. A file that is missing, unreadable, empty or not valid JSON
    // (a number out of range included) logs "Could not load config file! (<path>)" on
    // "logger" and yields what was read up to the error: null when nothing was, otherwise the
    // document cut off there. That value is cached like a good one.
    static nlohmann::json loadConfig(const std::string& path, bool reload);

    // The shared program of shader class T, built on the first request. A program that does
    // not build throws std::runtime_error and nothing is cached.
    template <typename T>
    static std::shared_ptr<RenderCore::Shader> loadShader();

    // The shared compute program of the GLSL file at path; exceptions as loadShader.
    static std::shared_ptr<ComputeShader> loadComputeShader(const std::string& path);

    // The cube map cached under name, or one made from the six face images (+X, -X, +Y, -Y,
    // +Z, -Z) on the first request. A face that does not decode logs "Resources::Skybox texture
    // failed to load at path: <path>" and stays empty; the others keep their own sides. Throws
    // std::logic_error when name already holds a texture of another kind.
    static std::shared_ptr<RenderCore::SkyboxTexture> loadSkyboxTexture(const std::string& name,
                                                                        std::vector<std::string> facePaths);

    // The 2D texture of a glTF texture's image. modelPath names the model the texture comes
    // from (the importer passes the file path); images are cached by model path, image index
    // and colour space, so images of different models never share a texture and one image
    // asked for as sRGB colour and as linear data gives two textures. A texture without an
    // image, or with an image index outside the model's list, is logged and yields null; so
    // does (logged once, by GLTFTexture) an image that was not uploaded because it could not be
    // read or decoded, so a material leaves that slot empty.
    static std::shared_ptr<RenderCore::GLTFTexture> loadGLTFTexture(const tinygltf::Texture& texture,
                                                                    const tinygltf::Model& model, bool sRGB,
                                                                    const std::string& modelPath);

    // The material of class T cached under name, or a new T(arguments...) on the first
    // request; later arguments are not used. Constructor exceptions pass and cache nothing.
    template <typename T, typename... Arguments>
    static std::shared_ptr<T> loadMaterial(const std::string& name, Arguments&&... arguments);

    // The mesh of class T cached under name, as loadMaterial.
    template <typename T, typename... Arguments>
    static std::shared_ptr<T> loadMesh(const std::string& name, Arguments&&... arguments);

    // Empties, in this order, shaders, compute shaders, textures, materials, meshes and models;
    // configurations stay. An object goes when its last holder lets go, so a program cleared
    // first lives on until the materials that share it are cleared.
    static void freeResources();

    using TypedName = std::pair<std::type_index, std::string>;

    static std::map<std::string, nlohmann::json> configs;
    static std::map<std::type_index, std::shared_ptr<RenderCore::Shader>> shaders;
    static std::map<std::string, std::shared_ptr<ComputeShader>> computeShaders;
    // Skybox names, and "<model path>::image::<index>::sRGB" or "...::linear" for glTF images.
    static std::map<std::string, std::shared_ptr<RenderCore::Texture>> textures;
    static std::map<TypedName, std::shared_ptr<RenderCore::Material>> materials;
    static std::map<TypedName, std::shared_ptr<RenderCore::Mesh>> meshes;
    // Filled and read by the glTF importer.
    static std::map<std::string, tinygltf::Model> models;

private:
    // The textures key of image imageIndex of the model at modelPath in one colour space.
    static std::string gltfImageKey(const std::string& modelPath, int imageIndex, bool sRGB);

    // The shape every object loader shares: the object cached under key, or a new
    // T(arguments...) stored there. Constructor exceptions pass and cache nothing.
    template <typename T, typename Key, typename Base, typename... Arguments>
    static std::shared_ptr<T> loadOrBuild(std::map<Key, std::shared_ptr<Base>>& cache, Key key, Arguments&&... arguments);
};

template <typename T, typename Key, typename Base, typename... Arguments>
std::shared_ptr<T> Resources::loadOrBuild(std::map<Key, std::shared_ptr<Base>>& cache, Key key, Arguments&&... arguments)
{
    const auto found = cache.find(key);
    if (found != cache.end()) {
        // Every key names T (its type, or a path only T is built from), so the stored object was made as a T.
        return std::static_pointer_cast<T>(found->second);
    }
    std::shared_ptr<T> made = std::make_shared<T>(std::forward<Arguments>(arguments)...);
    cache.emplace(std::move(key), made);
    return made;
}

template <typename T>
std::shared_ptr<RenderCore::Shader> Resources::loadShader()
{
    return loadOrBuild<T>(shaders, std::type_index(typeid(T)));
}

template <typename T, typename... Arguments>
std::shared_ptr<T> Resources::loadMaterial(const std::string& name, Arguments&&... arguments)
{
    return loadOrBuild<T>(materials, TypedName(typeid(T), name), std::forward<Arguments>(arguments)...);
}

template <typename T, typename... Arguments>
std::shared_ptr<T> Resources::loadMesh(const std::string& name, Arguments&&... arguments)
{
    return loadOrBuild<T>(meshes, TypedName(typeid(T), name), std::forward<Arguments>(arguments)...);
}

} // namespace ZORVA::Engine
