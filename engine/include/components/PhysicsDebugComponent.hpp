#pragma once
// The physics debug lines of one colour, built by the BulletDebugDrawer on an entity of its own;
// the render system draws these entities (its DebugDrawSignature) while its debug switch is on.

#include "systems/render-engine/meshes/BulletDebugDrawerMesh.hpp"

#include <glm/glm.hpp>

namespace ZORVA::Engine {

struct PhysicsDebugComponent {
    glm::vec3 color{1.0f, 0.0f, 0.0f};  // the line colour
    BulletDebugDrawerMesh mesh;          // the segments of this colour, drawn as GL_LINES
};

} // namespace ZORVA::Engine
