/*
 * Imports the configured scenes into one DemoWorld and works out which entities and files came in
 * through instance nodes. It does so by comparing the entity registry and the model cache before
 * and after the imports, so the order of the steps in loadDemoWorld matters. The two lookups scan
 * the resulting entity list by name, and the pointers they return are owned by the world and the
 * registry.
 */
#include "DemoScene.hpp"

#include "DemoConfig.hpp"

#include "Entity.hpp"
#include "EntityManager.hpp"
#include "Resources.hpp"
#include "Runtime.hpp"
#include "components/ParentComponent.hpp"
#include "components/TagComponent.hpp"
#include "resource-loader/GLTFLoader.hpp"

#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include <algorithm>
#include <set>

namespace ZORVA::Testing::DemoData {

const std::vector<std::string> skyboxFaces = {
    "resources/textures/skybox/clouds1_east.bmp",  "resources/textures/skybox/clouds1_west.bmp",
    "resources/textures/skybox/clouds1_up.bmp",    "resources/textures/skybox/clouds1_down.bmp",
    "resources/textures/skybox/clouds1_north.bmp", "resources/textures/skybox/clouds1_south.bmp",
};

std::unique_ptr<DemoWorld> loadDemoWorld()
{
    auto world = std::make_unique<DemoWorld>();
    Engine::EntityManager& registry = Engine::Runtime::getEntityManager();
    // The model cache can already hold files from before this call, and those must not be reported
    // as instanced ones.
    std::set<std::string> parsedBefore;
    for (const auto& [path, model] : Engine::Resources::models) {
        parsedBefore.insert(path);
    }
    const std::vector<std::string> scenes =
        readScenePaths(Engine::Resources::loadConfig(configPath, false), configPath);
    for (const std::string& path : scenes) {
        // With 5 entities registered before an import and 8 after it, those at index 5 to 7 are
        // the instanced ones.
        const auto registeredBefore = static_cast<std::ptrdiff_t>(registry.entities.size());
        std::vector<std::shared_ptr<Engine::Entity>> scene = Engine::GLTFLoader::loadModel(&world->adapter, path);
        // Whatever got registered during the import is what the adapter instanced.
        world->instanced.insert(world->instanced.end(), registry.entities.begin() + registeredBefore, registry.entities.end());
        // Registered only after the slice above is taken, otherwise the scene's own entities would
        // count as instanced.
        registry.addEntities(scene);
        world->entities.insert(world->entities.end(), scene.begin(), scene.end());
    }
    // Appended behind all scene entities, so findByName prefers a scene node to an instanced one
    // of the same name.
    world->entities.insert(world->entities.end(), world->instanced.begin(), world->instanced.end());

    std::set<Engine::EntityID> instancedIds;
    for (const auto& entity : world->instanced) {
        instancedIds.insert(entity->id);
    }
    // An instanced file's roots hang from the scene node that named the file.
    std::vector<Engine::EntityID>& nodes = world->instanceNodes;
    // A parent outside the instanced set marks a root. A file with several roots would repeat its
    // node, hence the search before adding.
    for (const auto& entity : world->instanced) {
        const auto* parent = entity->findComponent<Engine::ParentComponent>();
        if (parent != nullptr && instancedIds.count(parent->parent) == 0
            && std::find(nodes.begin(), nodes.end(), parent->parent) == nodes.end()) {
            nodes.push_back(parent->parent);
        }
    }
    for (const auto& [path, model] : Engine::Resources::models) {
        // Paths are compared as text, so a scene counts as configured only under the spelling used
        // in the configuration.
        if (parsedBefore.count(path) == 0 && std::find(scenes.begin(), scenes.end(), path) == scenes.end()) {
            world->instancedFiles.push_back(path);
        }
    }
    return world;
}

Engine::Entity* findByName(const DemoWorld& world, const std::string& name)
{
    for (const auto& entity : world.entities) {
        // Every entity in the world needs a TagComponent, since its name is read without a check.
        if (entity->component<Engine::TagComponent>()->name == name) {
            return entity.get();
        }
    }
    return nullptr;
}

std::vector<Engine::Entity*> taggedWith(const DemoWorld& world, const std::string& tag)
{
    std::vector<Engine::Entity*> found;
    for (const auto& entity : world.entities) {
        // A name shorter than the tag compares as different, so "LIGHT" does not match "LIGHT::".
        if (entity->component<Engine::TagComponent>()->name.compare(0, tag.size(), tag) == 0) {
            found.push_back(entity.get());
        }
    }
    return found;
}

} // namespace ZORVA::Testing::DemoData
