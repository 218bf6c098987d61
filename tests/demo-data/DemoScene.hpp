#pragma once
// The demo's data loaded the way the demo loads it, for the tests of that data: the scene list of
// resources/config.json, each scene imported through GLTFLoader::loadModel with a reader of its
// node-name tags ("CAMERA::n", "INSTANCE::", "LIGHT::"), each "INSTANCE::" node's file imported
// under that node, and every entity registered. The demo's own adapter builds more (its point
// lights, its camera sequence); this one only records what the tags say, so that the tests can
// check the data against the rules the demo reads it by. Paths are relative to the repository
// root, where the tests run. Needs a current OpenGL context and a Runtime.

#include "EntityID.hpp"
#include "resource-loader/ModelLoaderAdapter.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZORVA::Engine {
class Entity;
} // namespace ZORVA::Engine

namespace ZORVA::Testing::DemoData {

inline const std::string configPath = "resources/config.json";

// The six skybox faces the demo loads, in cube-map order +X, -X, +Y, -Y, +Z, -Z.
extern const std::vector<std::string> skyboxFaces;

// The "path" of every element of the configuration's "scenes" (elements without a string path
// are left out; the configuration test checks that there are none).
std::vector<std::string> configuredScenes();

// What the tags of one camera number name. Entity ids start at 0, so "not named" is empty.
struct CameraTag {
    std::optional<Engine::EntityID> camera;   // the tagged node with a CameraComponent
    std::optional<Engine::EntityID> animated; // the tagged node with a TransformAnimationComponent
};

class TagReader : public Engine::ModelLoaderAdapter {
public:
    // Reads the node's tag; an "INSTANCE::" node's file is imported and registered at once, its
    // roots parented to the node (as the demo does). Leaves every node in the import.
    bool processNode(std::shared_ptr<Engine::Entity> entity, std::shared_ptr<Engine::Entity> parent,
                     const tinygltf::Node& node, const tinygltf::Model& model) override;

    std::map<int, CameraTag> cameras;                         // by number, ascending
    std::vector<std::string> instancePaths;                   // "path" of each "INSTANCE::" node
    std::vector<Engine::EntityID> instanceNodes;              // the "INSTANCE::" nodes
    std::vector<std::shared_ptr<Engine::Entity>> instanced;   // entities of the instanced files
    std::vector<std::string> lightNodes;                      // names of the "LIGHT::" nodes
    std::vector<std::string> problems;                        // tags the demo could not use
};

// Every configured scene imported with one TagReader and registered, instances included.
struct DemoWorld {
    TagReader tags;
    std::vector<std::shared_ptr<Engine::Entity>> entities; // all of them, instanced ones included
};
std::unique_ptr<DemoWorld> loadDemoWorld();

// The entity whose node is named name (the first of that name); null when there is none.
Engine::Entity* findByName(const DemoWorld& world, const std::string& name);

} // namespace ZORVA::Testing::DemoData
