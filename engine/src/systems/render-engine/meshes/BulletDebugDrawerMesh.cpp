/*
 * Collects line segments as pairs of points with matching indices. Adding and clearing touch the
 * CPU arrays only, so the GPU keeps the old lines until upload().
 */
#include "systems/render-engine/meshes/BulletDebugDrawerMesh.hpp"

namespace ZORVA::Engine {

void BulletDebugDrawerMesh::addLine(const glm::vec3& from, const glm::vec3& to)
{
    positions.push_back(from);
    positions.push_back(to);
    const auto n = static_cast<std::uint32_t>(positions.size());
    indices.push_back(n - 2);
    indices.push_back(n - 1);
}

void BulletDebugDrawerMesh::upload()
{
    uploadPositionsAndIndices();
}

void BulletDebugDrawerMesh::clear()
{
    positions.clear();
    indices.clear();
}

} // namespace ZORVA::Engine
