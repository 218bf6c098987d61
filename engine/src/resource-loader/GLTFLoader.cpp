#include "resource-loader/GLTFLoader.hpp"

#include "Entity.hpp"
#include "Logger.hpp"
#include "Resources.hpp"
#include "components/AABBComponent.hpp"
#include "components/CameraComponent.hpp"
#include "components/LightComponent.hpp"
#include "components/ParentComponent.hpp"
#include "components/TagComponent.hpp"
#include "components/TransformComponent.hpp"
#include "components/VisualComponent.hpp"
#include "resource-loader/ModelLoaderAdapter.hpp"
#include "systems/render-engine/materials/PBRMaterial.hpp"
#include "systems/render-engine/meshes/Mesh.hpp"
#include "systems/render-engine/lights/DirectionalLight.hpp"
#include "systems/render-engine/lights/PointLight.hpp"
#include "systems/render-engine/lights/SpotLight.hpp"

#include <SDL2/SDL_video.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <type_traits>
#include <utility>

namespace ZORVA::Engine::GLTFLoader {

namespace {

    // Bytes of one element of the accessor; 0 for a component type or type glTF does not define.
    std::size_t elementSizeOf(const tinygltf::Accessor& accessor)
    {
        const std::int32_t componentSize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(accessor.componentType));
        const std::int32_t components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor.type));
        if (componentSize <= 0 || components <= 0) {
            return 0;
        }
        return static_cast<std::size_t>(componentSize) * static_cast<std::size_t>(components);
    }

    // Sparse indices may only be unsigned integers.
    std::size_t sparseIndexSize(int componentType)
    {
        switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return 1;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
            return 4;
        default:
            return 0;
        }
    }

    std::string describe(int index, const tinygltf::Accessor& accessor)
    {
        std::string label = std::to_string(index);
        if (!accessor.name.empty()) {
            label += " (\"" + accessor.name + "\")";
        }
        return label;
    }

    // Whether [offset, offset + length) lies within size bytes; no sum can overflow.
    bool inside(std::size_t offset, std::size_t length, std::size_t size)
    {
        return offset <= size && length <= size - offset;
    }

    // The bytes spanned by count elements of elementSize placed stride apart; false when the
    // span does not fit in a size_t (a hostile count or stride).
    bool span(std::size_t count, std::size_t stride, std::size_t elementSize, std::size_t& bytes)
    {
        bytes = 0;
        if (count == 0) {
            return true;
        }
        const std::size_t largest = std::numeric_limits<std::size_t>::max();
        if (count - 1 > (largest - elementSize) / stride) {
            return false;
        }
        bytes = (count - 1) * stride + elementSize;
        return true;
    }

    // Whether index names an element of list (glTF writes -1 for "none").
    template <typename T>
    bool exists(int index, const std::vector<T>& list)
    {
        return index >= 0 && static_cast<std::size_t>(index) < list.size();
    }

    struct ByteRange {
        const unsigned char* data = nullptr;
        std::size_t size = 0;
    };

    // The bytes of a buffer view, once the view and its buffer exist and the view lies inside
    // the buffer; logs the first violation otherwise.
    bool viewBytes(const tinygltf::Model& model, int viewIndex, const std::string& accessor, ByteRange& range)
    {
        if (!exists(viewIndex, model.bufferViews)) {
            ZORVA_LOG_ERROR("logger", "Accessor {} names buffer view {}, which does not exist (the model has {}).",
                            accessor, viewIndex, model.bufferViews.size());
            return false;
        }
        const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(viewIndex)];
        if (!exists(view.buffer, model.buffers)) {
            ZORVA_LOG_ERROR("logger", "Accessor {}: buffer view {} names buffer {}, which does not exist (the model has {}).",
                            accessor, viewIndex, view.buffer, model.buffers.size());
            return false;
        }
        const tinygltf::Buffer& buffer = model.buffers[static_cast<std::size_t>(view.buffer)];
        if (!inside(view.byteOffset, view.byteLength, buffer.data.size())) {
            ZORVA_LOG_ERROR("logger", "Accessor {}: buffer view {} ({} bytes from byte {}) lies outside buffer {} of {} bytes.",
                            accessor, viewIndex, view.byteLength, view.byteOffset, view.buffer, buffer.data.size());
            return false;
        }
        range.data = buffer.data.data() + view.byteOffset;
        range.size = view.byteLength;
        return true;
    }

    // Overwrites the elements that the accessor's sparse storage names. The dense range has been
    // checked already, so count times elementSize cannot overflow.
    template <typename T>
    bool applySparse(const tinygltf::Model& model, const tinygltf::Accessor& accessor, const std::string& label,
                     std::size_t elementSize, std::vector<T>& result)
    {
        const auto& sparse = accessor.sparse;
        if (sparse.count <= 0 || static_cast<std::size_t>(sparse.count) > accessor.count) {
            ZORVA_LOG_ERROR("logger", "Accessor {} has a sparse count of {} for {} elements.", label, sparse.count,
                            accessor.count);
            return false;
        }
        const std::size_t count = static_cast<std::size_t>(sparse.count);
        const std::size_t indexSize = sparseIndexSize(sparse.indices.componentType);
        if (indexSize == 0) {
            ZORVA_LOG_ERROR("logger", "Accessor {} has sparse indices of component type {}, which is not an unsigned integer.",
                            label, sparse.indices.componentType);
            return false;
        }
        ByteRange indices;
        ByteRange values;
        if (!viewBytes(model, sparse.indices.bufferView, label, indices)
            || !viewBytes(model, sparse.values.bufferView, label, values)) {
            return false;
        }
        if (sparse.indices.byteOffset < 0 || sparse.values.byteOffset < 0
            || !inside(static_cast<std::size_t>(sparse.indices.byteOffset), count * indexSize, indices.size)
            || !inside(static_cast<std::size_t>(sparse.values.byteOffset), count * elementSize, values.size)) {
            ZORVA_LOG_ERROR("logger", "Accessor {} reads its {} sparse indices or values outside their buffer views.",
                            label, count);
            return false;
        }
        const unsigned char* indexData = indices.data + sparse.indices.byteOffset;
        const unsigned char* valueData = values.data + sparse.values.byteOffset;
        for (std::size_t k = 0; k < count; ++k) {
            std::uint32_t index = 0;
            std::memcpy(&index, indexData + k * indexSize, indexSize);
            if (index >= accessor.count) {
                ZORVA_LOG_ERROR("logger", "Accessor {} has the sparse index {}, outside its {} elements.", label, index,
                                accessor.count);
                return false;
            }
            std::memcpy(reinterpret_cast<unsigned char*>(result.data() + index), valueData + k * elementSize, elementSize);
        }
        return true;
    }

} // namespace

template <typename T>
std::vector<T> readAccessorData(int accessorIndex, const tinygltf::Model& model)
{
    static_assert(std::is_trivially_copyable_v<T>, "accessor values are copied byte by byte");

    if (!exists(accessorIndex, model.accessors)) {
        ZORVA_LOG_ERROR("logger", "Accessor {} does not exist (the model has {}).", accessorIndex, model.accessors.size());
        return {};
    }
    const tinygltf::Accessor& accessor = model.accessors[static_cast<std::size_t>(accessorIndex)];
    const std::string label = describe(accessorIndex, accessor);

    // glTF fills such an accessor with zeros or from an extension (Draco): zeros would be a
    // silently wrong mesh.
    if (accessor.bufferView < 0) {
        ZORVA_LOG_ERROR("logger", "Accessor {} has no buffer view; accessors without one are not supported.", label);
        return {};
    }
    ByteRange view;
    if (!viewBytes(model, accessor.bufferView, label, view)) {
        return {};
    }

    const std::size_t elementSize = elementSizeOf(accessor);
    const std::size_t byteStride = model.bufferViews[static_cast<std::size_t>(accessor.bufferView)].byteStride;
    if (elementSize != 0 && byteStride != 0 && byteStride < elementSize) {
        ZORVA_LOG_WARN("logger", "Stride in GLTF data is currently not supported!");
        return {};
    }
    // An element of unknown type still takes a byte, which bounds its count.
    const std::size_t boundsElement = std::max<std::size_t>(elementSize, 1);
    const std::size_t stride = byteStride != 0 ? byteStride : boundsElement;
    std::size_t bytes = 0;
    if (!span(accessor.count, stride, boundsElement, bytes) || !inside(accessor.byteOffset, bytes, view.size)) {
        ZORVA_LOG_ERROR("logger", "Accessor {} reads {} elements, {} bytes apart, from byte {} of buffer view {}, which holds {} bytes.",
                        label, accessor.count, stride, accessor.byteOffset, accessor.bufferView, view.size);
        return {};
    }

    const auto zeros = [&accessor]() {
        std::vector<T> values(accessor.count);
        if (!values.empty()) {
            std::memset(static_cast<void*>(values.data()), 0, values.size() * sizeof(T));
        }
        return values;
    };
    if (elementSize == 0) {
        ZORVA_LOG_ERROR("logger", "Accessor {} has the unknown component type {} or type {}.", label,
                        accessor.componentType, accessor.type);
        return zeros();
    }
    if (elementSize > sizeof(T)) {
        ZORVA_LOG_ERROR("logger", "This conversion is not supported! (source size: {}, target size: {})", elementSize,
                        sizeof(T));
        return zeros();
    }

    std::vector<T> result = zeros();
    if (result.empty()) {
        return result;
    }
    const unsigned char* source = view.data + accessor.byteOffset;
    if (elementSize == sizeof(T) && stride == elementSize) {
        std::memcpy(static_cast<void*>(result.data()), source, result.size() * sizeof(T));
    } else {
        for (std::size_t i = 0; i < result.size(); ++i) {
            std::memcpy(reinterpret_cast<unsigned char*>(result.data() + i), source + i * stride, elementSize);
        }
    }

    if (accessor.sparse.isSparse && !applySparse(model, accessor, label, elementSize, result)) {
        return {};
    }
    return result;
}

template std::vector<std::uint32_t> readAccessorData<std::uint32_t>(int, const tinygltf::Model&);
template std::vector<float> readAccessorData<float>(int, const tinygltf::Model&);
template std::vector<glm::vec2> readAccessorData<glm::vec2>(int, const tinygltf::Model&);
template std::vector<glm::vec3> readAccessorData<glm::vec3>(int, const tinygltf::Model&);
template std::vector<glm::vec4> readAccessorData<glm::vec4>(int, const tinygltf::Model&);
template std::vector<glm::quat> readAccessorData<glm::quat>(int, const tinygltf::Model&);

// The scene importer.

namespace {

    using EntityList = std::vector<std::shared_ptr<Entity>>;

    const std::string lightsPunctual = "KHR_lights_punctual";
    const std::string lightsLegacy = "KHR_lights";
    const std::string pathWeights = "weights";

    // Files whose import is running. An adapter that imports a nested file naming one of them
    // (a file that instances itself) would otherwise import for ever.
    std::set<std::string> importsInProgress;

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

    std::string describeNode(int index, const tinygltf::Node& node)
    {
        std::string label = "node " + std::to_string(index);
        if (!node.name.empty()) {
            label += " (\"" + node.name + "\")";
        }
        return label;
    }

    // Whether the index that node gives into a list of count items (its "mesh", "camera", ...)
    // lies inside it; logs it when not.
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

    struct ChannelReference {
        std::size_t animation = 0;
        std::size_t channel = 0;
    };

    // One import of one file: what every node step reads, gathered once so that no step scans
    // the whole file per node.
    struct Import {
        Import(const std::string& filePath, const tinygltf::Model& parsed, ModelLoaderAdapter* hook);

        const std::string& path;
        const tinygltf::Model& model;
        ModelLoaderAdapter* adapter;
        // Nodes listed as children of a skin joint.
        std::vector<bool> hangsFromJoint;
        // Per node, the usable channels that target it, in animation and channel order.
        std::vector<std::vector<ChannelReference>> channels;
        // Per node, whether it lies on the path from the current scene root to the node being built.
        std::vector<bool> onPath;
    };

    bool isFloatAccessor(const tinygltf::Accessor& accessor)
    {
        return accessor.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT;
    }

    Import::Import(const std::string& filePath, const tinygltf::Model& parsed, ModelLoaderAdapter* hook)
        : path(filePath)
        , model(parsed)
        , adapter(hook)
        , hangsFromJoint(parsed.nodes.size(), false)
        , channels(parsed.nodes.size())
        , onPath(parsed.nodes.size(), false)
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

        for (std::size_t a = 0; a < model.animations.size(); ++a) {
            const tinygltf::Animation& animation = model.animations[a];
            for (std::size_t c = 0; c < animation.channels.size(); ++c) {
                const tinygltf::AnimationChannel& channel = animation.channels[c];
                if (!exists(channel.target_node, nodes)) {
                    ZORVA_LOG_ERROR("logger", "{}: channel {} of animation {} targets node {}, which does not exist (the file has {} nodes).",
                                    path, c, a, channel.target_node, nodes.size());
                    continue;
                }
                if (!exists(channel.sampler, animation.samplers)) {
                    ZORVA_LOG_ERROR("logger", "{}: channel {} of animation {} uses sampler {}, which does not exist (the animation has {} samplers).",
                                    path, c, a, channel.sampler, animation.samplers.size());
                    continue;
                }
                const bool keyed = channel.target_path == PATH_TRANSLATION || channel.target_path == PATH_ROTATION
                                   || channel.target_path == PATH_SCALE;
                if (keyed) {
                    const tinygltf::AnimationSampler& sampler = animation.samplers[static_cast<std::size_t>(channel.sampler)];
                    if (!exists(sampler.input, model.accessors) || !exists(sampler.output, model.accessors)) {
                        ZORVA_LOG_ERROR("logger", "{}: sampler {} of animation {} reads accessors {} and {}, of which the file has {}.",
                                        path, channel.sampler, a, sampler.input, sampler.output, model.accessors.size());
                        continue;
                    }
                    // Normalised integer keys would be copied as raw bytes into floats.
                    if (!isFloatAccessor(model.accessors[static_cast<std::size_t>(sampler.input)])
                        || !isFloatAccessor(model.accessors[static_cast<std::size_t>(sampler.output)])) {
                        ZORVA_LOG_ERROR("logger", "{}: sampler {} of animation {} has keyframes that are not floats, which are not supported.",
                                        path, channel.sampler, a);
                        continue;
                    }
                }
                channels[static_cast<std::size_t>(channel.target_node)].push_back({a, c});
            }
        }
    }

    // The aspect of the window whose context is current (glTF's "the viewport's aspect"), else
    // that of the engine's initial window.
    double windowAspect()
    {
        int width = 0;
        int height = 0;
        if (SDL_Window* window = SDL_GL_GetCurrentWindow()) {
            SDL_GetWindowSize(window, &width, &height);
        }
        if (width <= 0 || height <= 0) {
            return 1024.0 / 768.0;
        }
        return static_cast<double>(width) / static_cast<double>(height);
    }

    // Values of the light extension: an absent member, element or number reads as 0 or "".
    const tinygltf::Value& member(const tinygltf::Value& object, const std::string& key)
    {
        static const tinygltf::Value absent;
        return object.IsObject() && object.Has(key) ? object.Get(key) : absent;
    }

    const tinygltf::Value& element(const tinygltf::Value& array, std::size_t index)
    {
        static const tinygltf::Value absent;
        return index < array.ArrayLen() ? array.Get(static_cast<int>(index)) : absent;
    }

    double numberOf(const tinygltf::Value& value)
    {
        return value.IsNumber() ? value.GetNumberAsDouble() : 0.0;
    }

    std::string textOf(const tinygltf::Value& value)
    {
        return value.IsString() ? value.Get<std::string>() : std::string();
    }

    const std::string defaultMaterialKey = "ZORVA::ENGINE::DEFAULT_VISUAL_COMPONENT_MATERIAL";

    // Whether every accessor the mesh reads of the primitive exists; logs the first that does not.
    bool primitiveAccessorsExist(const Import& import, int meshIndex, std::size_t primitiveIndex,
                                 const tinygltf::Primitive& primitive)
    {
        const auto missing = [&](const std::string& what, int accessor) {
            ZORVA_LOG_ERROR("logger", "{}: primitive {} of mesh {} reads {} from accessor {}, which does not exist (the file has {} accessors); the primitive is not imported.",
                            import.path, primitiveIndex, meshIndex, what, accessor, import.model.accessors.size());
        };
        if (primitive.indices >= 0 && !exists(primitive.indices, import.model.accessors)) {
            missing("its indices", primitive.indices);
            return false;
        }
        for (const char* name : {"POSITION", "NORMAL", "TEXCOORD_0", "TANGENT"}) {
            const auto attribute = primitive.attributes.find(name);
            if (attribute != primitive.attributes.end() && !exists(attribute->second, import.model.accessors)) {
                missing(name, attribute->second);
                return false;
            }
        }
        return true;
    }

    std::shared_ptr<RenderCore::PBRMaterial> primitiveMaterial(const Import& import, const std::string& prefix, int meshIndex,
                                                               std::size_t primitiveIndex, const tinygltf::Primitive& primitive)
    {
        if (primitive.material >= 0 && !exists(primitive.material, import.model.materials)) {
            ZORVA_LOG_ERROR("logger", "{}: primitive {} of mesh {} names material {}, which does not exist (the file has {} materials); it is drawn with the default material.",
                            import.path, primitiveIndex, meshIndex, primitive.material, import.model.materials.size());
        }
        if (!exists(primitive.material, import.model.materials)) {
            return Resources::loadMaterial<RenderCore::PBRMaterial>(defaultMaterialKey);
        }
        const tinygltf::Material& material = import.model.materials[static_cast<std::size_t>(primitive.material)];
        return Resources::loadMaterial<RenderCore::PBRMaterial>(prefix + "::material::" + material.name, material,
                                                                import.model, import.path);
    }

    void importMesh(const Import& import, Entity& entity, const std::string& prefix, int index, const tinygltf::Node& node)
    {
        if (node.mesh < 0) {
            return;
        }
        if (!nodeReferenceExists(import.path, index, node, "mesh", node.mesh, import.model.meshes.size())) {
            return;
        }
        auto visual = std::make_shared<VisualComponent>();
        auto box = std::make_shared<AABBComponent>();
        entity.add(visual);
        entity.add(box);
        const tinygltf::Mesh& mesh = import.model.meshes[static_cast<std::size_t>(node.mesh)];
        for (std::size_t i = 0; i < mesh.primitives.size(); ++i) {
            const tinygltf::Primitive& primitive = mesh.primitives[i];
            if (!primitiveAccessorsExist(import, node.mesh, i, primitive)) {
                continue;
            }
            const std::shared_ptr<RenderCore::Mesh> drawn = Resources::loadMesh<RenderCore::Mesh>(
                prefix + "::mesh::" + std::to_string(i) + "::" + mesh.name, primitive, import.model);
            // A primitive without positions leaves the box as it was: empty when no primitive has any.
            box->aabb.extend(drawn->positions);
            visual->addPrimitive(drawn, primitiveMaterial(import, prefix, node.mesh, i, primitive));
        }
    }

    // Returns the local rotation the node ends with.
    glm::quat importTransform(const Import& import, Entity& entity, int index, const tinygltf::Node& node)
    {
        auto transform = std::make_shared<TransformComponent>();
        const auto wrongSize = [&](const char* property, std::size_t size, std::size_t expected) {
            ZORVA_LOG_ERROR("logger", "{}: {} has a {} of {} numbers instead of {}; it is not read.", import.path,
                            describeNode(index, node), property, size, expected);
        };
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

    void importAnimations(const Import& import, Entity& entity, int index)
    {
        const std::vector<ChannelReference>& references = import.channels[static_cast<std::size_t>(index)];
        if (references.empty()) {
            return;
        }
        auto component = std::make_shared<TransformAnimationComponent>();
        std::size_t current = std::numeric_limits<std::size_t>::max();
        for (const ChannelReference& reference : references) {
            const tinygltf::Animation& animation = import.model.animations[reference.animation];
            if (reference.animation != current) {
                current = reference.animation;
                TransformAnimation record;
                record.name = animation.name;
                record.duration = 0.0f;
                component->animations.push_back(std::move(record));
            }
            const tinygltf::AnimationChannel& channel = animation.channels[reference.channel];
            const tinygltf::AnimationSampler& sampler = animation.samplers[static_cast<std::size_t>(channel.sampler)];
            importChannel(component->animations.back(), sampler.input, sampler.output, channel.target_path,
                          sampler.interpolation, import.model);
        }
        entity.add(component);
    }

    void importCamera(const Import& import, Entity& entity, int index, const tinygltf::Node& node)
    {
        if (node.camera < 0) {
            return;
        }
        if (!nodeReferenceExists(import.path, index, node, "camera", node.camera, import.model.cameras.size())) {
            return;
        }
        const tinygltf::Camera& camera = import.model.cameras[static_cast<std::size_t>(node.camera)];
        if (camera.type == "orthographic") {
            ZORVA_LOG_ERROR("logger", "Orthographic cameras are currently not supported.");
            return;
        }
        const tinygltf::PerspectiveCamera& perspective = camera.perspective;
        // tinygltf gives 0 for both when the file leaves them out.
        const double aspect = perspective.aspectRatio == 0.0 ? windowAspect() : perspective.aspectRatio;
        const double zFar = perspective.zfar == 0.0 ? missingFarPlane : perspective.zfar;
        entity.add<CameraComponent>(perspective.yfov, perspective.znear, zFar, aspect);
    }

    void importLight(const Import& import, Entity& entity, int index, const tinygltf::Node& node,
                     const glm::quat& worldRotation)
    {
        const std::string& extension = node.extensions.count(lightsPunctual) != 0 ? lightsPunctual : lightsLegacy;
        const auto nodeExtension = node.extensions.find(extension);
        const auto modelExtension = import.model.extensions.find(extension);
        if (nodeExtension == node.extensions.end() || modelExtension == import.model.extensions.end()) {
            return;
        }
        const tinygltf::Value& lights = member(modelExtension->second, "lights");
        const double requested = numberOf(member(nodeExtension->second, "light"));
        if (!(requested >= 0.0 && requested < static_cast<double>(lights.ArrayLen())) || std::floor(requested) != requested) {
            ZORVA_LOG_ERROR("logger", "{}: {} names light {}, which does not exist (the file has {} lights).", import.path,
                            describeNode(index, node), requested, lights.ArrayLen());
            return;
        }
        const tinygltf::Value& light = element(lights, static_cast<std::size_t>(requested));

        const std::string type = textOf(member(light, "type"));
        std::shared_ptr<LightComponent> component;
        if (type == "point") {
            component = createLightComponent<RenderCore::PointLight>(glm::vec3(0.0f), glm::vec3(10.0f));
        } else if (type == "spot") {
            component = createLightComponent<RenderCore::SpotLight>();
            const tinygltf::Value& spot = member(light, "spot");
            const double outer = numberOf(member(spot, "outerConeAngle"));
            const double inner = numberOf(member(spot, "innerConeAngle"));
            component->light->coneAngle = static_cast<float>(outer * 57.29577951308232 * 2.0);
            component->light->coneBlend = static_cast<float>((outer - inner) / std::max(outer, 0.0001));
        } else if (type == "directional") {
            component = createLightComponent<RenderCore::DirectionalLight>();
            // glTF lights shine along their node's -Z.
            component->light->direction = glm::vec4(worldRotation * glm::vec3(0.0f, 0.0f, -1.0f), 1.0f);
        } else {
            ZORVA_LOG_WARN("logger", "{}: {} has a light of type \"{}\", which is none of point, spot and directional; it is not imported.",
                           import.path, describeNode(index, node), type);
            return;
        }

        const tinygltf::Value& colour = member(light, "color");
        const glm::vec3 rgb(static_cast<float>(numberOf(element(colour, 0))), static_cast<float>(numberOf(element(colour, 1))),
                            static_cast<float>(numberOf(element(colour, 2))));
        const float k = static_cast<float>(numberOf(member(light, "intensity"))) * 683.002f;
        component->light->diffuse = glm::vec4(rgb.r * k, rgb.g * k, rgb.b * k, 0.0f);

        if (type != "directional") {
            component->light->diffuse /= 3.1415927f;
            const float r = static_cast<const RenderCore::PointLight&>(*component->light).getRange(glm::vec3(100.0f));
            auto box = std::make_shared<AABBComponent>();
            box->aabb = RenderCore::AABB(std::vector<glm::vec3>{{r, 0.0f, 0.0f}, {-r, 0.0f, 0.0f}, {0.0f, r, 0.0f},
                                                                {0.0f, -r, 0.0f}, {0.0f, 0.0f, r}, {0.0f, 0.0f, -r}});
            entity.add(box);
        }
        entity.add(component);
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
            std::shared_ptr<Entity> parent;
            std::string prefix;
            glm::quat parentRotation;
            std::size_t depth;
        };
        const auto& nodes = import.model.nodes;
        EntityList result;
        std::vector<int> path;
        std::vector<Pending> pending;
        pending.push_back({index, parent, prefix, parentRotation, 0});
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
                pending.push_back({*child, entity, childPrefix, worldRotation, item.depth + 1});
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
    if (importsInProgress.count(path) != 0) {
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
        const ImportInProgress running(path);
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

Interpolations selectInterpolation(const std::string& interpolation)
{
    if (interpolation == INTERPOLATION_LINEAR) {
        return {interpolateLinear<glm::vec3>, interpolateLinear<glm::quat>};
    }
    if (interpolation == INTERPOLATION_CUBICSPLINE) {
        return {interpolateCubicSpline<glm::vec3>, interpolateCubicSpline<glm::quat>};
    }
    return {interpolateStep<glm::vec3>, interpolateStep<glm::quat>};
}

namespace {
    // Drops keys that do not suit the sampler's interpolation, then raises the duration.
    template <typename T>
    void finishTrack(KeyFrameTrack<T>& track, bool cubicSpline, float lastTime, bool hasTimes, float& duration)
    {
        if (!track.keyFrames.empty() && track.holdsCubicSplineKeys() != cubicSpline) {
            ZORVA_LOG_ERROR("logger", "broken animation input!");
            track.keyFrames.clear();
        }
        if (hasTimes) {
            duration = std::max(duration, lastTime);
        }
    }

    template <typename T>
    KeyFrameTrack<T> readTrack(int input, int output, const typename KeyFrameTrack<T>::Interpolation& interpolation,
                               bool cubicSpline, float& duration, const tinygltf::Model& model)
    {
        std::vector<float> times = readAccessorData<float>(input, model);
        const bool hasTimes = !times.empty();
        const float lastTime = hasTimes ? times.back() : 0.0f;
        KeyFrameTrack<T> track(std::move(times), readAccessorData<T>(output, model));
        track.interpolation = interpolation;
        finishTrack(track, cubicSpline, lastTime, hasTimes, duration);
        return track;
    }
} // namespace

void importChannel(TransformAnimation& animation, int input, int output, const std::string& path,
                   const std::string& interpolation, const tinygltf::Model& model)
{
    const Interpolations functions = selectInterpolation(interpolation);
    const bool cubicSpline = interpolation == INTERPOLATION_CUBICSPLINE;
    if (path == PATH_TRANSLATION) {
        animation.translation = readTrack<glm::vec3>(input, output, functions.vector, cubicSpline, animation.duration, model);
    } else if (path == PATH_SCALE) {
        animation.scale = readTrack<glm::vec3>(input, output, functions.vector, cubicSpline, animation.duration, model);
    } else if (path == PATH_ROTATION) {
        animation.rotation = readTrack<glm::quat>(input, output, functions.quaternion, cubicSpline, animation.duration, model);
    } else if (path == pathWeights) {
        ZORVA_LOG_WARN("logger", "Vertex skinning is currently not implemented");
    }
}

} // namespace ZORVA::Engine::GLTFLoader
