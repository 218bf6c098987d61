#pragma once
// The demo's hook into the glTF importer: it gives scene nodes a role by the beginning of their
// names. "INSTANCE::" imports the glTF file named in the node's "extras" under the node,
// "CAMERA::<n>" enters the node in the camera table as camera n of the sequence, "LIGHT::" makes
// the node a point light of a fixed colour, "TRIGGER::" is reserved and only warns. Every node
// stays in the import. The start-up owns the adapter, passes it to every scene import and hands
// the camera table to the CameraSelectionSystem once the last scene is in.

#include "EntityID.hpp"
#include "resource-loader/ModelLoaderAdapter.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ZORVA::Engine {
class Entity;
} // namespace ZORVA::Engine

// One camera of the sequence. The two fields name the same entity for an animated camera node,
// or an animated node and the camera node below it when both carry the same number. Entity ids
// start at 0, so a field that was never set is empty rather than 0.
struct CameraEntry {
    std::optional<ZORVA::Engine::EntityID> camera;   // the node entity with the CameraComponent
    std::optional<ZORVA::Engine::EntityID> animated; // the node entity with the TransformAnimationComponent
};

// Camera number -> entry; ascending numbers are the order of the sequence.
using CameraTable = std::map<int, CameraEntry>;

class SceneLoaderAdapter : public ZORVA::Engine::ModelLoaderAdapter {
public:
    // Calls the handler of the first tag the node's name begins with (case matters); always false.
    bool processNode(std::shared_ptr<ZORVA::Engine::Entity> entity, std::shared_ptr<ZORVA::Engine::Entity> parent,
                     const tinygltf::Node& node, const tinygltf::Model& model) override;

    // Grows while scenes are imported; a later node with the same number overwrites the field it sets.
    CameraTable cameras;

    const std::string instanceTag = "INSTANCE::";
    const std::string cameraTag = "CAMERA::";
    const std::string lightTag = "LIGHT::";
    const std::string triggerTag = "TRIGGER::";

private:
    // Imports the file of the node's "extras" "path" without this adapter, hangs its scene roots
    // from the node and registers all its entities at once.
    void handleInstance(const std::shared_ptr<ZORVA::Engine::Entity>& entity, const tinygltf::Node& node);
    // Enters the node's camera and animation under the number after the tag. A name whose rest
    // does not start with a decimal int (after white space and a sign) is skipped with a warning.
    void handleCamera(const std::shared_ptr<ZORVA::Engine::Entity>& entity, const tinygltf::Node& node);
    // A point light at the node, colour (50, 50, 50), in place of any light the node brought.
    void handleLight(const std::shared_ptr<ZORVA::Engine::Entity>& entity);
    void handleTrigger(const std::shared_ptr<ZORVA::Engine::Entity>& entity,
                       const std::shared_ptr<ZORVA::Engine::Entity>& parent, const tinygltf::Node& node);
};
