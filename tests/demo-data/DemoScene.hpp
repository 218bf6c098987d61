#pragma once
// The demo's data loaded the way the demo loads it, for the tests of that data: the scene list of
// resources/config.json as the start-up reads it, each scene imported through
// GLTFLoader::loadModel with the demo's own SceneLoaderAdapter (which imports and registers the
// file of each "INSTANCE::" node, fills the camera table from the "CAMERA::" nodes and makes the
// "LIGHT::" nodes point lights), and every entity registered. What the tags gave is read from
// what the adapter produced, so the data is checked against the code that uses it; its warnings
// reach the "console" logger. Paths are relative to the repository root, where the tests run.
// Needs a current OpenGL context and a Runtime.

#include "SceneLoaderAdapter.hpp"

#include "EntityID.hpp"

#include <memory>
#include <string>
#include <vector>

namespace ZORVA::Engine {
class Entity;
} // namespace ZORVA::Engine

namespace ZORVA::Testing::DemoData {

inline const std::string configPath = "resources/config.json";

// The six skybox faces the demo loads, in cube-map order +X, -X, +Y, -Y, +Z, -Z.
extern const std::vector<std::string> skyboxFaces;

// Every configured scene imported with one adapter and registered, instances included.
struct DemoWorld {
    SceneLoaderAdapter adapter;
    std::vector<std::shared_ptr<Engine::Entity>> entities;  // all of them, instanced ones included
    std::vector<std::shared_ptr<Engine::Entity>> instanced; // registered by the adapter during the imports
    std::vector<Engine::EntityID> instanceNodes;            // the scene nodes that instanced roots hang from
    std::vector<std::string> instancedFiles;                // files parsed beyond the configured scenes
};
std::unique_ptr<DemoWorld> loadDemoWorld();

// The entity whose node is named name (the first of that name); null when there is none.
Engine::Entity* findByName(const DemoWorld& world, const std::string& name);

// The entities whose node names begin with tag (one of the adapter's tags), in import order.
std::vector<Engine::Entity*> taggedWith(const DemoWorld& world, const std::string& tag);

} // namespace ZORVA::Testing::DemoData
