/*
 * Builds a width by height rectangle centred on the origin in the z = 0 plane, with v rising from
 * bottom to top.
 */
#include "systems/render-engine/meshes/Plane.hpp"

namespace ZORVA::RenderCore {

Plane::Plane(float width_, float height_)
    : width(width_)
    , height(height_)
{
    const float x = width / 2.0f;
    const float y = height / 2.0f;
    positions = {{-x, y, 0.0f}, {-x, -y, 0.0f}, {x, -y, 0.0f}, {x, y, 0.0f}};
    // Both triangles run counter-clockwise seen from +Z, matching the normals.
    indices = {0, 1, 2, 0, 2, 3};
    normals.assign(4, glm::vec3(0.0f, 0.0f, 1.0f));
    uvs = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    resizeTangents();
    uploadBuffers();
}

} // namespace ZORVA::RenderCore
