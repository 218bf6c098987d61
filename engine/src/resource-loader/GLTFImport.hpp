#pragma once
// The importer's own parts, shared by its sources and by nothing else: the context of one
// import (GLTFLoader.cpp builds it and walks the nodes), and the steps that build one node's
// components: meshes (GLTFMeshes.cpp), animations (GLTFAnimations.cpp), cameras
// (GLTFCameras.cpp) and lights (GLTFLights.cpp). The accessor readers (GLTFAccessors.cpp) use
// only the index check.

#include "resource-loader/GLTFLoader.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace ZORVA::Engine::GLTFLoader {

// Whether index names an element of list (glTF writes -1 for "none").
template <typename T>
bool exists(int index, const std::vector<T>& list)
{
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

// "<what> <index>", with the item's name in quotes when it has one: how messages name a
// node, camera, ... of the file.
std::string describeItem(const std::string& what, int index, const std::string& name);

std::string describeNode(int index, const tinygltf::Node& node);

// Whether the index that node gives into a list of count items (its "mesh", "camera", ...)
// lies inside it; logs it with the path when not.
bool nodeReferenceExists(const std::string& path, int index, const tinygltf::Node& node, const char* what,
                         int reference, std::size_t count);

struct ChannelReference {
    std::size_t animation = 0;
    std::size_t channel = 0;
};

// Per node, the usable channels that target it, in animation and channel order; channels
// with bad indices or key times that are not floats are logged with the path and left out.
std::vector<std::vector<ChannelReference>> channelsByNode(const std::string& path, const tinygltf::Model& model);

// Which of a perspective camera's optional values the file itself sets to 0: tinygltf reads an
// absent "aspectRatio" or "zfar" as 0 as well and keeps no trace of which it was.
struct ExplicitZeros {
    bool aspectRatio = false;
    bool zfar = false;
};

// Per camera of the model, its explicit zeros, read from the JSON of the file at path. Empty,
// without reading the file, when no perspective camera has a 0 there; empty too when the file
// can no longer be read or parsed (each 0 then counts as absent).
std::vector<ExplicitZeros> explicitCameraZeros(const std::string& path, const tinygltf::Model& model);

// One import of one file: what every node step reads, gathered once so that no step scans
// the whole file per node.
struct Import {
    Import(const std::string& filePath, const tinygltf::Model& parsed, ModelLoaderAdapter* hook);

    const std::string& path;
    const tinygltf::Model& model;
    ModelLoaderAdapter* adapter;
    // Nodes listed as children of a skin joint.
    std::vector<bool> hangsFromJoint;
    // Per node, the usable channels that target it (channelsByNode).
    std::vector<std::vector<ChannelReference>> channels;
    // Per camera, the values the file gives as 0 (explicitCameraZeros); empty when none does.
    std::vector<ExplicitZeros> cameraZeros;
    // Per node, whether it lies on the path from the current scene root to the node being built.
    std::vector<bool> onPath;
    // Per node, whether the walk has reached it (through the scene or a parent) in this import.
    std::vector<bool> listed;
};

// The steps of one node, in the order the node walk calls them.
void importMesh(const Import& import, Entity& entity, const std::string& prefix, int index, const tinygltf::Node& node);
void importAnimations(const Import& import, Entity& entity, int index);
void importCamera(const Import& import, Entity& entity, int index, const tinygltf::Node& node);
// worldRotation: the node's rotation in the scene, which a directional light shines along.
void importLight(const Import& import, Entity& entity, int index, const tinygltf::Node& node,
                 const glm::quat& worldRotation);

} // namespace ZORVA::Engine::GLTFLoader
