/*
 * A shadow mapper that ignores the instances it is given and returns an empty command list from
 * render.
 */
#include "systems/render-engine/ShadowMapper.hpp"

namespace ZORVA::RenderCore {

ShadowMapper::~ShadowMapper() = default;

void ShadowMapper::addInstance(const Mesh* mesh, const glm::mat4& model, const AABB& box)
{
    (void)mesh;
    (void)model;
    (void)box;
}

std::vector<Engine::RenderCommand> ShadowMapper::render()
{
    return {};
}

} // namespace ZORVA::RenderCore
