#include "DemoScene.hpp"

#include "Entity.hpp"
#include "EntityManager.hpp"
#include "Resources.hpp"
#include "Runtime.hpp"
#include "components/AnimationComponent.hpp"
#include "components/CameraComponent.hpp"
#include "components/ParentComponent.hpp"
#include "components/TagComponent.hpp"
#include "resource-loader/GLTFLoader.hpp"

#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace ZORVA::Testing::DemoData {

const std::vector<std::string> skyboxFaces = {
    "resources/textures/skybox/clouds1_east.bmp",  "resources/textures/skybox/clouds1_west.bmp",
    "resources/textures/skybox/clouds1_up.bmp",    "resources/textures/skybox/clouds1_down.bmp",
    "resources/textures/skybox/clouds1_north.bmp", "resources/textures/skybox/clouds1_south.bmp",
};

namespace {

    const std::string instanceTag = "INSTANCE::";
    const std::string cameraTag = "CAMERA::";
    const std::string lightTag = "LIGHT::";

    bool startsWith(const std::string& text, const std::string& prefix)
    {
        return text.compare(0, prefix.size(), prefix) == 0;
    }

    // The camera number as the demo reads it: white space, a sign and decimal digits; what
    // follows the digits does not count.
    std::optional<int> cameraNumber(const std::string& rest)
    {
        const char* begin = rest.c_str();
        char* end = nullptr;
        errno = 0;
        const long number = std::strtol(begin, &end, 10);
        if (end == begin || errno == ERANGE || number < INT_MIN || number > INT_MAX) {
            return std::nullopt;
        }
        return static_cast<int>(number);
    }

} // namespace

std::vector<std::string> configuredScenes()
{
    const nlohmann::json config = Engine::Resources::loadConfig(configPath, false);
    std::vector<std::string> paths;
    if (!config.is_object() || !config.contains("scenes") || !config["scenes"].is_array()) {
        return paths;
    }
    for (const auto& scene : config["scenes"]) {
        if (scene.is_object() && scene.contains("path") && scene["path"].is_string()) {
            paths.push_back(scene["path"].get<std::string>());
        }
    }
    return paths;
}

bool TagReader::processNode(std::shared_ptr<Engine::Entity> entity, std::shared_ptr<Engine::Entity>,
                            const tinygltf::Node& node, const tinygltf::Model&)
{
    const std::string& name = node.name;
    if (startsWith(name, instanceTag)) {
        instanceNodes.push_back(entity->id);
        if (!node.extras.IsObject() || !node.extras.Has("path") || !node.extras.Get("path").IsString()) {
            problems.push_back(name + " has no string \"path\" in its extras");
            return false;
        }
        const std::string path = node.extras.Get("path").Get<std::string>();
        instancePaths.push_back(path);
        std::vector<std::shared_ptr<Engine::Entity>> list = Engine::GLTFLoader::loadModel(path);
        for (const auto& imported : list) {
            if (!imported->hasComponent<Engine::ParentComponent>()) {
                imported->add<Engine::ParentComponent>(entity->id);
            }
        }
        instanced.insert(instanced.end(), list.begin(), list.end());
        Engine::Runtime::getEntityManager().addEntities(list);
    } else if (startsWith(name, cameraTag)) {
        const std::optional<int> number = cameraNumber(name.substr(cameraTag.size()));
        if (!number) {
            problems.push_back(name + " has no camera number");
            return false;
        }
        if (entity->hasComponent<Engine::CameraComponent>()) {
            cameras[*number].camera = entity->id;
        }
        if (entity->hasComponent<Engine::TransformAnimationComponent>()) {
            cameras[*number].animated = entity->id;
        }
    } else if (startsWith(name, lightTag)) {
        lightNodes.push_back(name);
    }
    return false;
}

std::unique_ptr<DemoWorld> loadDemoWorld()
{
    auto world = std::make_unique<DemoWorld>();
    for (const std::string& path : configuredScenes()) {
        std::vector<std::shared_ptr<Engine::Entity>> scene = Engine::GLTFLoader::loadModel(&world->tags, path);
        Engine::Runtime::getEntityManager().addEntities(scene);
        world->entities.insert(world->entities.end(), scene.begin(), scene.end());
    }
    world->entities.insert(world->entities.end(), world->tags.instanced.begin(), world->tags.instanced.end());
    return world;
}

Engine::Entity* findByName(const DemoWorld& world, const std::string& name)
{
    for (const auto& entity : world.entities) {
        if (entity->component<Engine::TagComponent>()->name == name) {
            return entity.get();
        }
    }
    return nullptr;
}

} // namespace ZORVA::Testing::DemoData
