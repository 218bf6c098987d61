// The import of one file: parsing and the model cache, the guard against a file that imports
// itself, the walk over the default scene's nodes and each node's tag, parent and transform.
// The other components of a node come from GLTFMeshes, GLTFAnimations, GLTFCameras and
// GLTFLights; the accessor readers are in GLTFAccessors.

#include "resource-loader/GLTFLoader.hpp"

#include "Entity.hpp"
#include "GLTFImport.hpp"
#include "Logger.hpp"
#include "Resources.hpp"
#include "components/ParentComponent.hpp"
#include "components/TagComponent.hpp"
#include "components/TransformComponent.hpp"
#include "resource-loader/ModelLoaderAdapter.hpp"

#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ZORVA::Engine::GLTFLoader {

std::string describeItem(const std::string& what, int index, const std::string& name)
{
    std::string label = what + " " + std::to_string(index);
    if (!name.empty()) {
        label += " (\"" + name + "\")";
    }
    return label;
}

std::string describeNode(int index, const tinygltf::Node& node)
{
    return describeItem("node", index, node.name);
}

bool nodeReferenceExists(const std::string& path, int index, const tinygltf::Node& node, const char* what,
                         int reference, std::size_t count)
{
    if (reference >= 0 && static_cast<std::size_t>(reference) < count) {
        return true;
    }
    ZORVA_LOG_ERROR("logger", "{}: {} names {} {}, which does not exist (the file has {} of them).", path,
                    describeNode(index, node), what, reference, count);
    return false;
}

Import::Import(const std::string& filePath, const tinygltf::Model& parsed, ModelLoaderAdapter* hook)
    : path(filePath)
    , model(parsed)
    , adapter(hook)
    , hangsFromJoint(parsed.nodes.size(), false)
    , onPath(parsed.nodes.size(), false)
    , listed(parsed.nodes.size(), false)
{
    const auto& nodes = model.nodes;
    for (std::size_t s = 0; s < model.skins.size(); ++s) {
        for (const int joint : model.skins[s].joints) {
            if (!exists(joint, nodes)) {
                ZORVA_LOG_ERROR("logger", "{}: skin {} names joint {}, which does not exist (the file has {} nodes).",
                                path, s, joint, nodes.size());
                continue;
            }
            for (const int child : nodes[static_cast<std::size_t>(joint)].children) {
                if (exists(child, nodes)) {
                    hangsFromJoint[static_cast<std::size_t>(child)] = true;
                }
            }
        }
    }
    channels = channelsByNode(path, model);
    cameraZeros = explicitCameraZeros(path, model);
}

namespace {

    using EntityList = std::vector<std::shared_ptr<Entity>>;

    // Files whose import is running, by canonical path. An adapter that imports a nested file
    // naming one of them (a file that instances itself) would otherwise import for ever, also
    // when each level spells the path anew ("a.gltf" naming "./a.gltf").
    std::set<std::string> importsInProgress;

    // The path with symbolic links, "." and ".." resolved; the path as given when the file
    // system cannot tell.
    std::string canonicalPath(const std::string& path)
    {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(path, error);
        if (error) {
            return path;
        }
        const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
        return error ? absolute.lexically_normal().string() : canonical.string();
    }

    class ImportInProgress {
    public:
        explicit ImportInProgress(const std::string& path)
            : entry(importsInProgress.insert(path).first)
        {
        }
        ~ImportInProgress() { importsInProgress.erase(entry); }
        ImportInProgress(const ImportInProgress&) = delete;
        ImportInProgress& operator=(const ImportInProgress&) = delete;

    private:
        std::set<std::string>::iterator entry;
    };

    // The translation, rotation and scale of a node's column-major "matrix"; false when the
    // matrix is not their product: a shear (what the decomposition drops does not rebuild it),
    // a projection (its last row is not 0, 0, 0, 1), a zero scale or a number beyond float's range.
    bool decomposeNodeMatrix(const std::vector<double>& values, glm::vec3& translation, glm::quat& rotation,
                             glm::vec3& scale)
    {
        glm::mat4 matrix(1.0f);
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 4; ++row) {
                const double value = values[static_cast<std::size_t>(column * 4 + row)];
                // Beyond float's range the conversion itself would be undefined.
                if (!(std::abs(value) <= static_cast<double>(std::numeric_limits<float>::max()))) {
                    return false;
                }
                matrix[column][row] = static_cast<float>(value);
            }
        }
        if (glm::row(matrix, 3) != glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)) {
            return false;
        }
        if (!decomposeAffine(matrix, scale, rotation, translation)) {
            return false;
        }
        // Exporters round their matrices: columns within a thousandth of their length (about
        // 0.06 degrees) of the rebuilt ones are taken as rotated and scaled, not sheared.
        const glm::mat3 rebuilt = glm::mat3_cast(rotation) * glm::mat3(glm::scale(glm::mat4(1.0f), scale));
        for (int column = 0; column < 3; ++column) {
            const glm::vec3 original(matrix[column]);
            if (glm::length(rebuilt[column] - original) > 1e-3f * glm::length(original)) {
                return false;
            }
        }
        return true;
    }

    // Returns the local rotation the node ends with.
    glm::quat importTransform(const Import& import, Entity& entity, int index, const tinygltf::Node& node)
    {
        auto transform = std::make_shared<TransformComponent>();
        const auto wrongSize = [&](const char* property, std::size_t size, std::size_t expected) {
            ZORVA_LOG_ERROR("logger", "{}: {} has a {} of {} numbers instead of {}; it is not read.", import.path,
                            describeNode(index, node), property, size, expected);
        };
        // tinygltf reads translation, rotation and scale only for a node without a matrix.
        if (node.matrix.size() == 16) {
            if (!decomposeNodeMatrix(node.matrix, transform->position, transform->rotation, transform->scale)) {
                transform = std::make_shared<TransformComponent>();
                ZORVA_LOG_WARN("logger", "{}: {} has a matrix that is no translation, rotation and scale (it shears or projects, scales to zero or holds a number beyond float's range); it gets the identity transform.",
                               import.path, describeNode(index, node));
            }
        } else if (!node.matrix.empty()) {
            wrongSize("matrix", node.matrix.size(), 16);
        }
        if (node.translation.size() == 3) {
            transform->position = glm::vec3(static_cast<float>(node.translation[0]), static_cast<float>(node.translation[1]),
                                            static_cast<float>(node.translation[2]));
        } else if (!node.translation.empty()) {
            wrongSize("translation", node.translation.size(), 3);
        }
        if (node.scale.size() == 3) {
            transform->scale = glm::vec3(static_cast<float>(node.scale[0]), static_cast<float>(node.scale[1]),
                                         static_cast<float>(node.scale[2]));
        } else if (!node.scale.empty()) {
            wrongSize("scale", node.scale.size(), 3);
        }
        if (node.rotation.size() == 4) {
            // glTF stores x, y, z, w; glm's constructor takes w first.
            transform->rotation = glm::quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                                            static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2]));
        } else if (!node.rotation.empty()) {
            wrongSize("rotation", node.rotation.size(), 4);
        }
        // A skinned mesh is placed by its joints, which are not applied: it keeps the identity.
        if (node.mesh >= 0 && import.hangsFromJoint[static_cast<std::size_t>(index)]) {
            transform = std::make_shared<TransformComponent>();
        }
        entity.add(transform);
        return transform->rotation;
    }

    // The entity of one node with all of its components; worldRotation receives the node's
    // rotation in the scene.
    std::shared_ptr<Entity> buildEntity(const Import& import, const std::string& prefix, int index,
                                        const std::shared_ptr<Entity>& parent, const glm::quat& parentRotation,
                                        glm::quat& worldRotation)
    {
        const tinygltf::Node& node = import.model.nodes[static_cast<std::size_t>(index)];
        auto entity = std::make_shared<Entity>();
        entity->add<TagComponent>(node.name);
        if (parent) {
            entity->add<ParentComponent>(parent->id);
        }
        importMesh(import, *entity, prefix, index, node);
        worldRotation = parentRotation * importTransform(import, *entity, index, node);
        importAnimations(import, *entity, index);
        importCamera(import, *entity, index, node);
        importLight(import, *entity, index, node, worldRotation);
        return entity;
    }

    // The entities of the subtree under node index, parents before children, depth first.
    // Walked with an explicit stack so that a deep hierarchy cannot exhaust the call stack.
    EntityList importNode(Import& import, const std::string& prefix, int index, const std::shared_ptr<Entity>& parent,
                          const glm::quat& parentRotation)
    {
        struct Pending {
            int index;
            int parentIndex; // -1 for a scene root
            std::shared_ptr<Entity> parent;
            std::string prefix;
            glm::quat parentRotation;
            std::size_t depth;
        };
        const auto& nodes = import.model.nodes;
        EntityList result;
        std::vector<int> path;
        std::vector<Pending> pending;
        pending.push_back({index, -1, parent, prefix, parentRotation, 0});
        while (!pending.empty()) {
            Pending item = std::move(pending.back());
            pending.pop_back();
            while (path.size() > item.depth) {
                import.onPath[static_cast<std::size_t>(path.back())] = false;
                path.pop_back();
            }
            const tinygltf::Node& node = nodes[static_cast<std::size_t>(item.index)];
            if (import.onPath[static_cast<std::size_t>(item.index)]) {
                ZORVA_LOG_ERROR("logger", "{}: {} is its own ancestor; the repeat is not imported.", import.path,
                                describeNode(item.index, node));
                continue;
            }
            // Every further listing would import the node's subtree again, once per path: a
            // few kilobytes of shared children can make millions of entities.
            if (import.listed[static_cast<std::size_t>(item.index)]) {
                const std::string where = item.parentIndex < 0
                                              ? "in scene " + std::to_string(import.model.defaultScene)
                                              : "as a child of " + describeNode(item.parentIndex,
                                                                                nodes[static_cast<std::size_t>(item.parentIndex)]);
                ZORVA_LOG_ERROR("logger", "{}: {} is listed again, {}; a node has one parent, so only its first listing is imported.",
                                import.path, describeNode(item.index, node), where);
                continue;
            }
            import.listed[static_cast<std::size_t>(item.index)] = true;

            glm::quat worldRotation(1.0f, 0.0f, 0.0f, 0.0f);
            std::shared_ptr<Entity> entity =
                buildEntity(import, item.prefix, item.index, item.parent, item.parentRotation, worldRotation);
            if (import.adapter != nullptr && import.adapter->processNode(entity, item.parent, node, import.model)) {
                continue;
            }
            result.push_back(entity);
            path.push_back(item.index);
            import.onPath[static_cast<std::size_t>(item.index)] = true;

            const std::string childPrefix = item.prefix + "->" + node.name;
            std::vector<int> children;
            children.reserve(node.children.size());
            for (const int child : node.children) {
                if (exists(child, nodes)) {
                    children.push_back(child);
                } else {
                    ZORVA_LOG_ERROR("logger", "{}: {} lists child {}, which does not exist (the file has {} nodes).",
                                    import.path, describeNode(item.index, node), child, nodes.size());
                }
            }
            for (auto child = children.rbegin(); child != children.rend(); ++child) {
                pending.push_back({*child, item.index, entity, childPrefix, worldRotation, item.depth + 1});
            }
        }
        for (const int onPath : path) {
            import.onPath[static_cast<std::size_t>(onPath)] = false;
        }
        return result;
    }

    EntityList importScene(Import& import)
    {
        EntityList result;
        const tinygltf::Model& model = import.model;
        if (!exists(model.defaultScene, model.scenes)) {
            return result;
        }
        const glm::quat identity(1.0f, 0.0f, 0.0f, 0.0f);
        const tinygltf::Scene& scene = model.scenes[static_cast<std::size_t>(model.defaultScene)];
        for (const int root : scene.nodes) {
            if (!exists(root, model.nodes)) {
                ZORVA_LOG_ERROR("logger", "{}: scene {} lists node {}, which does not exist (the file has {} nodes).",
                                import.path, model.defaultScene, root, model.nodes.size());
                continue;
            }
            EntityList subtree = importNode(import, import.path, root, nullptr, identity);
            result.insert(result.end(), std::make_move_iterator(subtree.begin()), std::make_move_iterator(subtree.end()));
        }
        return result;
    }

    // tinygltf ends its texts with a line break.
    std::string trimmed(std::string text)
    {
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
            text.pop_back();
        }
        return text;
    }

    bool parseFile(const std::string& path, tinygltf::Model& model)
    {
        tinygltf::TinyGLTF loader;
        std::string error;
        std::string warning;
        // Every section glTF requires (asset version, "scenes", "nodes", "accessors", "buffers",
        // "bufferViews") must be present.
        const bool loaded = loader.LoadASCIIFromFile(&model, &error, &warning, path, tinygltf::REQUIRE_ALL);
        if (!warning.empty()) {
            ZORVA_LOG_WARN("logger", "Warning during loading of ASCII model {} ({})", path, trimmed(warning));
        }
        if (!loaded) {
            ZORVA_LOG_ERROR("logger", "Could not load ASCII model {} ({})", path, trimmed(error));
        }
        return loaded;
    }

} // namespace

std::vector<std::shared_ptr<Entity>> loadModel(ModelLoaderAdapter* adapter, const std::string& path)
{
    const std::string file = canonicalPath(path);
    if (importsInProgress.count(file) != 0) {
        ZORVA_LOG_ERROR("logger", "Model {} is being imported already; a file that contains itself is not imported again.",
                        path);
        return {};
    }
    // A cached model is read in place: nothing replaces it while it is imported.
    tinygltf::Model parsed;
    const tinygltf::Model* model = nullptr;
    const auto cached = Resources::models.find(path);
    if (cached != Resources::models.end()) {
        model = &cached->second;
    } else if (parseFile(path, parsed)) {
        model = &parsed;
    } else {
        return {};
    }

    EntityList result;
    {
        const ImportInProgress running(file);
        Import import(path, *model, adapter);
        result = importScene(import);
    }
    if (model == &parsed) {
        // The textures hold the pixels now.
        for (tinygltf::Image& image : parsed.images) {
            std::vector<unsigned char>().swap(image.image);
        }
        Resources::models.insert_or_assign(path, std::move(parsed));
    }
    return result;
}

std::vector<std::shared_ptr<Entity>> loadModel(const std::string& path)
{
    return loadModel(nullptr, path);
}

} // namespace ZORVA::Engine::GLTFLoader
