/*
 * Generates box geometry into a component's mesh, one quad per face, and uploads it. The add
 * functions change just the CPU arrays, so uploadMeshComponent() has to follow before the GPU sees
 * the result.
 */
#include "systems/render-engine/meshes/BoxMeshComponent.hpp"

#include <stdexcept>

namespace ZORVA::Engine {

namespace {

    RenderCore::Mesh& meshOf(MeshComponent& component)
    {
        if (!component.mesh) {
            throw std::invalid_argument("MeshComponent holds no mesh.");
        }
        return *component.mesh;
    }

} // namespace

// Expects p0 top left, p1 bottom left, p2 top right and p3 bottom right, seen from the side the
// normal points to; both triangles then wind counter-clockwise.
void addQuad(MeshComponent& component, glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, glm::vec3 normal)
{
    RenderCore::Mesh& mesh = meshOf(component);
    // Taken before the positions grow, so it is the index of p0. With 4 vertices present the
    // indices are 4, 5, 7, 7, 6, 4.
    const auto n = static_cast<std::uint32_t>(mesh.positions.size());
    mesh.indices.insert(mesh.indices.end(), {n, n + 1, n + 3, n + 3, n + 2, n});
    mesh.positions.insert(mesh.positions.end(), {p0, p1, p2, p3});
    mesh.normals.insert(mesh.normals.end(), {normal, normal, normal, normal});
    mesh.uvs.insert(mesh.uvs.end(), {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}});
    // Tangents follow increasing u and are not normalized: their length is that of the quad's
    // edge.
    mesh.tangents.insert(mesh.tangents.end(), {p3 - p1, p3 - p1, p2 - p0, p2 - p0});
}

// Centres the box on the origin. Faces share no vertices, so each corner keeps its face's normal:
// 24 vertices and 36 indices.
void addBox(MeshComponent& component, float width, float height, float depth)
{
    const float x = width / 2.0f;
    const float y = height / 2.0f;
    const float z = depth / 2.0f;
    addQuad(component, {-x, y, z}, {-x, -y, z}, {x, y, z}, {x, -y, z}, {0, 0, 1});
    addQuad(component, {x, y, -z}, {x, -y, -z}, {-x, y, -z}, {-x, -y, -z}, {0, 0, -1});
    addQuad(component, {x, y, z}, {x, -y, z}, {x, y, -z}, {x, -y, -z}, {1, 0, 0});
    addQuad(component, {-x, y, -z}, {-x, -y, -z}, {-x, y, z}, {-x, -y, z}, {-1, 0, 0});
    addQuad(component, {-x, y, -z}, {-x, y, z}, {x, y, -z}, {x, y, z}, {0, 1, 0});
    addQuad(component, {-x, -y, z}, {-x, -y, -z}, {x, -y, z}, {x, -y, -z}, {0, -1, 0});
}

std::shared_ptr<MeshComponent> createBoxMeshComponent(float width, float height, float depth)
{
    auto component = std::make_shared<MeshComponent>();
    addBox(*component, width, height, depth);
    uploadMeshComponent(*component);
    return component;
}

void uploadMeshComponent(MeshComponent& component)
{
    meshOf(component).uploadBuffers();
}

} // namespace ZORVA::Engine
