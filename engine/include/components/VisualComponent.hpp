#pragma once
// The drawable primitives of one imported scene node: entry i of meshes and of materials is one
// primitive, drawn by the render system with that mesh and material. The glTF importer adds the
// component empty and appends one pair per primitive of the node's mesh.

#include <memory>
#include <vector>

namespace ZORVA::RenderCore {
class Mesh;
class Material;
} // namespace ZORVA::RenderCore

namespace ZORVA::Engine {

class VisualComponent {
public:
    // Appends one primitive. Throws std::invalid_argument for a null mesh or material: every
    // pair is drawn as it stands.
    void addPrimitive(const std::shared_ptr<RenderCore::Mesh>& mesh,
                      const std::shared_ptr<RenderCore::Material>& material);

    // Index-aligned, always of one length.
    std::vector<std::shared_ptr<RenderCore::Mesh>> meshes;
    std::vector<std::shared_ptr<RenderCore::Material>> materials;
};

} // namespace ZORVA::Engine
