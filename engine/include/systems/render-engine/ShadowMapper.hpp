#pragma once
// ShadowMapper: what the render system asks of a shadow technique. Each frame it registers every
// drawn entity that has a bounding box as a possible caster, then runs the list render() builds
// before any other list. This base casts no shadows: it ignores casters and renders nothing.
// CascadedShadowMapper is the one the render system owns.

#include "systems/render-engine/AABB.hpp"
#include "systems/render-engine/RenderCommands.hpp"

#include <glm/glm.hpp>

#include <vector>

namespace ZORVA::RenderCore {

class Mesh;

class ShadowMapper {
public:
    virtual ~ShadowMapper();

    // A possible caster: its mesh (not owned), global matrix and world-space bounding box.
    virtual void addInstance(const Mesh* mesh, const glm::mat4& model, const AABB& box);
    // The shadow pass of this frame as a command list.
    virtual std::vector<Engine::RenderCommand> render();
};

} // namespace ZORVA::RenderCore
