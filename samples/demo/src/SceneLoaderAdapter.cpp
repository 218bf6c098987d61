/*
 * Gives glTF nodes a role by the prefix of their name. processNode picks the handler, which
 * completes the node's entity, records its id in the camera table or brings in another model. The
 * table accumulates over calls, so cameras from several nodes and scenes form one numbered
 * sequence.
 */
#include "SceneLoaderAdapter.hpp"

#include "Entity.hpp"
#include "EntityManager.hpp"
#include "Logger.hpp"
#include "Runtime.hpp"
#include "components/AnimationComponent.hpp"
#include "components/CameraComponent.hpp"
#include "components/LightComponent.hpp"
#include "components/ParentComponent.hpp"
#include "resource-loader/GLTFLoader.hpp"
#include "systems/render-engine/lights/PointLight.hpp"

#include <stdexcept>
#include <vector>

using namespace ZORVA::Engine;

namespace {
    // compare clips its range to the text's length, so a text shorter than the prefix is simply
    // unequal.
    bool startsWith(const std::string& text, const std::string& prefix)
    {
        return text.compare(0, prefix.size(), prefix) == 0;
    }
} // namespace

bool SceneLoaderAdapter::processNode(std::shared_ptr<Entity> entity, std::shared_ptr<Entity> parent,
                                     const tinygltf::Node& node, const tinygltf::Model& model)
{
    (void)model;
    // The first matching tag wins; a name without a tag leaves the entity as it is.
    if (startsWith(node.name, instanceTag)) {
        handleInstance(entity, node);
    } else if (startsWith(node.name, cameraTag)) {
        handleCamera(entity, node);
    } else if (startsWith(node.name, lightTag)) {
        handleLight(entity);
    } else if (startsWith(node.name, triggerTag)) {
        handleTrigger(entity, parent, node);
    }
    return false;
}

void SceneLoaderAdapter::handleInstance(const std::shared_ptr<Entity>& entity, const tinygltf::Node& node)
{
    // A node without extras fails the first test and is skipped with the same warning.
    if (!node.extras.IsObject() || !node.extras.Has("path")) {
        ZORVA_LOG_WARN("console", "INSTANCE tag without property 'path' will be ignored.");
        return;
    }
    // A "path" that is no string reads as "", which the loader refuses with its own message.
    const std::string path = node.extras.Get("path").Get<std::string>();
    // The adapter is not passed on, so tags inside the instanced file do not reach processNode.
    std::vector<std::shared_ptr<Entity>> instanced = GLTFLoader::loadModel(path);
    for (const auto& imported : instanced) {
        // Only the model's roots are attached to the instancing node; entities that already have a
        // parent keep it, which preserves the model's own hierarchy.
        if (!imported->hasComponent<ParentComponent>()) {
            imported->add<ParentComponent>(entity->id);
        }
    }
    // Before the instancing node itself, which its scene's import registers afterwards.
    Runtime::getEntityManager().addEntities(std::move(instanced));
}

void SceneLoaderAdapter::handleCamera(const std::shared_ptr<Entity>& entity, const tinygltf::Node& node)
{
    int number = 0;
    try {
        // stoi stops at the first character that is not part of the number, so "07_plaza" after
        // the tag gives 7.
        number = std::stoi(node.name.substr(cameraTag.size()));
    } catch (const std::logic_error&) {
        // std::invalid_argument (no digits) or std::out_of_range (beyond int).
        ZORVA_LOG_WARN("console", "CAMERA tag without a number in the int range will be ignored: '{}'.", node.name);
        return;
    }
    // operator[] creates the entry on first use, so two nodes with the same number can supply the
    // camera and the animation separately. If both supply the same field, the later one wins; a
    // node with neither component adds no entry.
    if (entity->hasComponent<CameraComponent>()) {
        cameras[number].camera = entity->id;
    }
    if (entity->hasComponent<TransformAnimationComponent>()) {
        cameras[number].animated = entity->id;
    }
}

void SceneLoaderAdapter::handleLight(const std::shared_ptr<Entity>& entity)
{
    // Placed by the render system from the entity's transform every frame.
    entity->add(createLightComponent<ZORVA::RenderCore::PointLight>(glm::vec3(0.0f), glm::vec3(50.0f)));
}

void SceneLoaderAdapter::handleTrigger(const std::shared_ptr<Entity>& entity, const std::shared_ptr<Entity>& parent,
                                       const tinygltf::Node& node)
{
    (void)entity;
    (void)parent;
    // tinygltf leaves mesh at -1 for a node without one.
    if (node.mesh < 0) {
        ZORVA_LOG_WARN("console", "Trigger volume contains no mesh!");
    } else {
        ZORVA_LOG_WARN("console", "Trigger handling not implemented!");
    }
}
