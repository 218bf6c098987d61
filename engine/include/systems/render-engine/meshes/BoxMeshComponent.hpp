#pragma once
// Boxes built into a MeshComponent's mesh, quad by quad: an engine operation for applications
// (createBoxMeshComponent); the engine and the demo build their shapes from the primitive mesh
// classes instead. addQuad and addBox only fill the vectors; uploadMeshComponent uploads them.
// Every function throws std::invalid_argument for a component without a mesh.

#include "components/MeshComponent.hpp"

#include <glm/glm.hpp>

#include <memory>

namespace ZORVA::Engine {

// Appends the quad p0 p1 p2 p3 (p0 top-left of the texture, p1 bottom-left, p2 top-right,
// p3 bottom-right) as the triangles p0 p1 p3 and p3 p2 p0, with the normal at every corner and
// the unnormalised +u direction as tangents.
void addQuad(MeshComponent& component, glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, glm::vec3 normal);

// Appends a box of the given sizes centred at the origin: 24 vertices, 36 indices, faces +Z,
// -Z, +X, -X, +Y, -Y in this order, wound counter-clockwise seen from outside.
void addBox(MeshComponent& component, float width, float height, float depth);

// A new component with its own mesh holding one uploaded box.
std::shared_ptr<MeshComponent> createBoxMeshComponent(float width, float height, float depth);

// Uploads the component's mesh (Mesh::uploadBuffers).
void uploadMeshComponent(MeshComponent& component);

} // namespace ZORVA::Engine
