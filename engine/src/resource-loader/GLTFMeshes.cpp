// Meshes of the nodes: one cached mesh and material per primitive, and the model-space box.

#include "resource-loader/GLTFLoader.hpp"

#include "Entity.hpp"
#include "GLTFImport.hpp"
#include "Logger.hpp"
#include "Resources.hpp"
#include "components/AABBComponent.hpp"
#include "components/VisualComponent.hpp"
#include "systems/render-engine/materials/PBRMaterial.hpp"
#include "systems/render-engine/meshes/Mesh.hpp"

#include <memory>
#include <string>

namespace ZORVA::Engine::GLTFLoader {

namespace {

    // The key holds no file path, so primitives without a usable material ask for the same cache
    // entry whichever file they come from.
    const std::string defaultMaterialKey = "ZORVA::ENGINE::DEFAULT_VISUAL_COMPONENT_MATERIAL";

    // Whether every accessor the mesh reads of the primitive exists; logs the first that does not.
    bool primitiveAccessorsExist(const Import& import, int meshIndex, std::size_t primitiveIndex,
                                 const tinygltf::Primitive& primitive)
    {
        const auto missing = [&](const std::string& what, int accessor) {
            ZORVA_LOG_ERROR("logger", "{}: primitive {} of mesh {} reads {} from accessor {}, which does not exist (the file has {} accessors); the primitive is not imported.",
                            import.path, primitiveIndex, meshIndex, what, accessor, import.model.accessors.size());
        };
        // A negative index means the primitive has no index list, which is valid; only an index
        // past the end of the accessors is an error.
        if (primitive.indices >= 0 && !exists(primitive.indices, import.model.accessors)) {
            missing("its indices", primitive.indices);
            return false;
        }
        // An absent attribute is fine, but one that is present must name an accessor, so here -1
        // fails as well. A further attribute read by the mesh needs its name in this list, or its
        // index goes unchecked.
        for (const char* name : {"POSITION", "NORMAL", "TEXCOORD_0", "TANGENT"}) {
            const auto attribute = primitive.attributes.find(name);
            if (attribute != primitive.attributes.end() && !exists(attribute->second, import.model.accessors)) {
                missing(name, attribute->second);
                return false;
            }
        }
        return true;
    }

    // Falls back to the default material instead of dropping the primitive. With 3 materials, 2 is
    // loaded, -1 takes the default silently, and 3 takes it after an error is logged.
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
        // glTF names are optional and need not be unique: the index tells two materials apart.
        return Resources::loadMaterial<RenderCore::PBRMaterial>(
            prefix + "::material::" + material.name + "::" + std::to_string(primitive.material), material, import.model,
            import.path);
    }

} // namespace

// Builds one drawn mesh and material per usable primitive and grows a single box around the
// positions of them all. A node without a mesh, or with a bad mesh index, gets neither component.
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
    // Both components are added before the primitives are looked at, so the entity carries them
    // even when every primitive is left out.
    entity.add(visual);
    entity.add(box);
    const tinygltf::Mesh& mesh = import.model.meshes[static_cast<std::size_t>(node.mesh)];
    // The position i goes into the cache key because the primitives of one mesh share its name and
    // index. Under the prefix "a.gltf->Root", primitive 0 of mesh 2 named "Box" gets
    // "a.gltf->Root::mesh::0::Box::2".
    for (std::size_t i = 0; i < mesh.primitives.size(); ++i) {
        const tinygltf::Primitive& primitive = mesh.primitives[i];
        // Checked before loading, since loadMesh is handed the primitive with its raw accessor
        // indices. A bad primitive costs only itself; the loop goes on with the next.
        if (!primitiveAccessorsExist(import, node.mesh, i, primitive)) {
            continue;
        }
        // As for materials, the mesh's index tells two meshes of one name apart.
        const std::shared_ptr<RenderCore::Mesh> drawn = Resources::loadMesh<RenderCore::Mesh>(
            prefix + "::mesh::" + std::to_string(i) + "::" + mesh.name + "::" + std::to_string(node.mesh), primitive,
            import.model);
        // A primitive without positions leaves the box as it was: empty when no primitive has any.
        box->aabb.extend(drawn->positions);
        visual->addPrimitive(drawn, primitiveMaterial(import, prefix, node.mesh, i, primitive));
    }
}

} // namespace ZORVA::Engine::GLTFLoader
