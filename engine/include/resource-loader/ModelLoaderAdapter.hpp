#pragma once
// The application's hook into the glTF importer (GLTFLoader::loadModel): it sees every imported
// node once all of the node's components are built, before the node joins the result and before
// its children are imported, and may leave the node and its whole subtree out. The caller owns
// the adapter and passes a raw pointer (or null for none).

#include <tiny_gltf.h>

#include <memory>

namespace ZORVA::Engine {

class Entity;

class ModelLoaderAdapter {
public:
    virtual ~ModelLoaderAdapter() = default;

    // entity is the node's new entity, parent the parent node's (empty for a scene root).
    // Returning true drops the entity and the node's subtree from the import; the children are
    // then never built and never shown to the adapter.
    virtual bool processNode(std::shared_ptr<Entity> entity, std::shared_ptr<Entity> parent,
                             const tinygltf::Node& node, const tinygltf::Model& model) = 0;
};

} // namespace ZORVA::Engine
