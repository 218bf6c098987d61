/*
 * Builds an origin-centred box from eight shared corners, its six faces wound to be seen from
 * inside.
 */
#include "systems/render-engine/meshes/SkyboxMesh.hpp"

namespace ZORVA::RenderCore {

SkyboxMesh::SkyboxMesh(float width, float height, float depth)
{
    const float x = width / 2.0f;
    const float y = height / 2.0f;
    const float z = depth / 2.0f;
    positions = {{-x, -y, z},  {x, -y, z},  {x, y, z},  {-x, y, z},
                 {-x, -y, -z}, {x, -y, -z}, {x, y, -z}, {-x, y, -z}};
    // Counter-clockwise from inside; the last row repeats +Z with the opposite winding, making 14
    // triangles in all.
    indices = {
        1, 0, 3, 2, 1, 3, // +Z
        0, 4, 7, 3, 0, 7, // -X
        5, 1, 2, 6, 5, 2, // +X
        5, 4, 0, 1, 5, 0, // -Y
        2, 3, 7, 6, 2, 7, // +Y
        6, 7, 4, 4, 5, 6, // -Z
        0, 1, 2, 0, 2, 3, // +Z, seen from outside
    };
    uploadBuffers();
}

} // namespace ZORVA::RenderCore
