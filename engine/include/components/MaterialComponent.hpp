#pragma once
// One shared material on an entity: the render system draws the entity's MeshComponent with it,
// or with the render engine's default material when the entity has none. A default component
// holds null.

#include <glm/glm.hpp>

#include <memory>

namespace ZORVA::RenderCore {
class Material;
} // namespace ZORVA::RenderCore

namespace ZORVA::Engine {

class MaterialComponent {
public:
    std::shared_ptr<RenderCore::Material> material;
};

// A component holding a new PBRMaterial of these values (its own, not a cached one). Needs the
// OpenGL context: the material shares the PBR program.
std::shared_ptr<MaterialComponent> createMaterialComponent(const glm::vec3& albedo, float metallic, float roughness);

} // namespace ZORVA::Engine
