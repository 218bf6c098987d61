#pragma once
// Six world-space planes of a camera's view volume (or of one shadow cascade's light-aligned
// culling box), normals pointing inwards, in the order near, far, left, right, top, bottom.
// The transform system refreshes a camera's planes every frame from its global matrix; the
// render system culls with intersects(), the shadow mapper slices the volume with cornersBetween().

#include "systems/render-engine/AABB.hpp"

#include <glm/glm.hpp>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace ZORVA::RenderCore {

class Mesh;

struct FrustumPlane {
    glm::vec3 normal{0.0f}; // unit length, into the volume
    glm::vec3 point{0.0f};  // a point on the plane
};

class Frustum {
public:
    // No debug mesh, six zero planes (which intersect every box).
    Frustum();
    Frustum(double fovX, double fovY, double zNear, double zFar);
    // The culling volume of one shadow cascade: the light-space box around the corners, pulled
    // depthPullBack towards the light. Builds a line mesh of its three axes (needs a GL context).
    Frustum(std::vector<glm::vec4> corners, const glm::mat4& lightView, float depthPullBack);
    ~Frustum();
    Frustum(Frustum&& other) noexcept;
    Frustum& operator=(Frustum&& other) noexcept;
    Frustum(const Frustum&) = delete;
    Frustum& operator=(const Frustum&) = delete;

    // Rebuilds the basis and the planes from a camera's model matrix. A frustum without a volume
    // (zero or non-finite extents at the near plane) keeps its zero planes.
    void updatePlanes(const glm::mat4& model);
    // Refits a culling volume of the constructor above to new corners in place: the planes and
    // the debug mesh (its positions rewritten) are reused, so the shadow mapper's per-frame fit
    // allocates nothing. Needs the GL context.
    void refit(const std::array<glm::vec4, 8>& corners, const glm::mat4& lightView, float depthPullBack);

    // False when the box lies entirely outside one plane; touching counts as inside.
    bool intersects(const AABB& box) const;
    // The eight world-space corners of the slice between two view depths, clamped to
    // [zNear, zFar]: near corners (-x +y, +x +y, -x -y, +x -y), then the far ones.
    std::vector<glm::vec4> cornersBetween(double nearDepth, double farDepth) const;
    // The same into an array, without allocating.
    void cornersBetween(double nearDepth, double farDepth, std::array<glm::vec4, 8>& corners) const;

    std::unique_ptr<Mesh> debugMesh;                    // light-view volumes only
    double fovY = 0.0;
    double fovX = 0.0;
    double zFar = 0.0;
    double zNear = 0.0;
    glm::mat4 basis{1.0f};                              // model matrix with unit axes
    std::vector<FrustumPlane> planes;                   // six, zero until updatePlanes
    double nearHalfHeight = 0.0;
    double nearHalfWidth = 0.0;
    double farHalfWidth = 0.0;
    double farHalfHeight = 0.0;

private:
    void fitLightVolume(const glm::vec4* corners, std::size_t count, const glm::mat4& lightView, float depthPullBack);
};

} // namespace ZORVA::RenderCore
