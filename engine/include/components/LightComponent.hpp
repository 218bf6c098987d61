#pragma once
// One light on an entity with the identity of its class: the render system draws PointLight and
// SpotLight through light volumes and every other class (DirectionalLight, a plain Light) as a
// full-screen light. The sun is chosen by Light::directional, not by the type.

#include "systems/render-engine/lights/Light.hpp"

#include <memory>
#include <typeindex>
#include <typeinfo>
#include <utility>

namespace ZORVA::Engine {

class LightComponent {
public:
    std::type_index type = std::type_index(typeid(RenderCore::Light)); // class of the light
    std::shared_ptr<RenderCore::Light> light = std::make_shared<RenderCore::Light>();
};

// A component holding a new L built from the arguments, typed as L.
template <typename L, typename... Args>
std::shared_ptr<LightComponent> createLightComponent(Args&&... arguments)
{
    auto component = std::make_shared<LightComponent>();
    component->type = std::type_index(typeid(L));
    component->light = std::make_shared<L>(std::forward<Args>(arguments)...);
    return component;
}

} // namespace ZORVA::Engine
