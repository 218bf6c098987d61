#pragma once
// A point light with a cone (set by the importer); the render system writes its direction from
// the entity's rotation every frame and draws it with the point-light volume.

#include "systems/render-engine/lights/PointLight.hpp"

namespace ZORVA::RenderCore {

class SpotLight : public PointLight {
public:
    SpotLight() = default;
};

} // namespace ZORVA::RenderCore
