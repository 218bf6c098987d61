#pragma once

#include "systems/render-engine/AABB.hpp"

namespace ZORVA::Engine {

// One bounding box on an entity: model-space corners, world-space bounds (kept so by the
// transform system). A default component holds the empty box.
class AABBComponent {
public:
    RenderCore::AABB aabb;
};

} // namespace ZORVA::Engine
