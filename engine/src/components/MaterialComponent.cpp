/*
 * Builds a material component around a new PBRMaterial on each call, so components made here start
 * out with a material of their own.
 */
#include "components/MaterialComponent.hpp"

#include "systems/render-engine/materials/PBRMaterial.hpp"

namespace ZORVA::Engine {

std::shared_ptr<MaterialComponent> createMaterialComponent(const glm::vec3& albedo, float metallic, float roughness)
{
    auto component = std::make_shared<MaterialComponent>();
    component->material = std::make_shared<RenderCore::PBRMaterial>(albedo, metallic, roughness);
    return component;
}

} // namespace ZORVA::Engine
