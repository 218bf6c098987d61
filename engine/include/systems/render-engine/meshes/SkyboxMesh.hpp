#pragma once
// SkyboxMesh: the skybox's cube of eight positions (no other attribute), uploaded at
// construction. Its 42 indices are the six faces wound counter-clockwise seen from inside,
// then the +Z face once more wound counter-clockwise seen from outside; the skybox draws all.

#include "systems/render-engine/meshes/Mesh.hpp"

namespace ZORVA::RenderCore {

class SkyboxMesh : public Mesh {
public:
    SkyboxMesh(float width, float height, float depth);
};

} // namespace ZORVA::RenderCore
