#pragma once

#include "systems/render-engine/meshes/Mesh.hpp"

#include <memory>

namespace ZORVA::Engine {

// One shared mesh on an entity; the render system's geometry signature selects it. A default
// component holds a new, empty mesh (so it needs the OpenGL context).
class MeshComponent {
public:
    std::shared_ptr<RenderCore::Mesh> mesh = std::make_shared<RenderCore::Mesh>();
};

} // namespace ZORVA::Engine
