#pragma once
// Plane: a width x height quad in the z = 0 plane facing +Z, uploaded at construction, with
// uvs (0, 0) at the bottom-left corner. Plane(2, 2) is the render engine's full-screen quad.

#include "systems/render-engine/meshes/Mesh.hpp"

namespace ZORVA::RenderCore {

class Plane : public Mesh {
public:
    Plane(float width, float height);

    float width;
    float height;
};

} // namespace ZORVA::RenderCore
