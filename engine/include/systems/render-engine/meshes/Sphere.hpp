#pragma once
// Sphere: a UV sphere around the origin, uploaded at construction. Ring 0 is the pole at +Y,
// ring `rings` the pole at -Y; column 0 and column `segments` coincide in position and differ
// in texture coordinate. Used for the demo's particles and the render engine's light volumes.
// Triangles with area are wound counter-clockwise seen from outside; the degenerate pole
// triangles stay in the list, so there are 6 segments rings indices.

#include "systems/render-engine/meshes/Mesh.hpp"

namespace ZORVA::RenderCore {

class Sphere : public Mesh {
public:
    // Throws std::runtime_error for fewer than three segments, then for fewer than three rings.
    Sphere(float radius, unsigned segments, unsigned rings);

    float radius;
    unsigned segments; // columns around the vertical axis
    unsigned rings;    // bands from pole to pole

private:
    // Positions, normals and uvs, and the strip list of vertex pairs between adjacent rings.
    void generateVertices();
    // Replaces the strip list by a triangle list.
    void triangulateStrips();
};

} // namespace ZORVA::RenderCore
