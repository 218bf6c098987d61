#pragma once
// BulletDebugDrawerMesh: a line mesh (positions and indices only) that the physics debug drawer
// refills every simulation step: clear, addLine for each segment, upload. Drawn as GL_LINES.
// Clearing keeps the vectors' capacity and upload re-specifies the same two buffers.

#include "systems/render-engine/meshes/Mesh.hpp"

namespace ZORVA::Engine {

class BulletDebugDrawerMesh : public RenderCore::Mesh {
public:
    BulletDebugDrawerMesh() = default;

    // Appends both points and, with n the new number of positions, the indices n - 2 and n - 1.
    void addLine(const glm::vec3& from, const glm::vec3& to);
    // Uploads positions and indices; other attributes stay disabled.
    void upload();
    // Empties positions and indices; the buffers keep their contents until the next upload.
    void clear();
};

} // namespace ZORVA::Engine
