/*
 * Computes axis-aligned bounds from points and stores the box's eight corners, from which
 * transform and extend work later. The bounds start inverted, min at +infinity and max at
 * -infinity, so the first point sets both.
 */
#include "systems/render-engine/AABB.hpp"

#include <limits>

namespace ZORVA::RenderCore {

namespace {
    constexpr float infinity = std::numeric_limits<float>::infinity();

    // Strict comparisons: a NaN coordinate never replaces a bound.
    void include(glm::vec3& low, glm::vec3& high, const glm::vec3& point)
    {
        for (int axis = 0; axis < 3; ++axis) {
            if (point[axis] < low[axis]) {
                low[axis] = point[axis];
            }
            if (point[axis] > high[axis]) {
                high[axis] = point[axis];
            }
        }
    }
} // namespace

AABB::AABB()
    : min(infinity)
    , max(-infinity)
{
}

AABB::AABB(const std::vector<glm::vec3>& points)
    : AABB()
{
    for (const glm::vec3& point : points) {
        include(min, max, point);
    }
    buildCorners();
}

AABB::AABB(const std::vector<glm::vec4>& points)
    : AABB()
{
    for (const glm::vec4& point : points) {
        include(min, max, glm::vec3(point));
    }
    buildCorners();
}

void AABB::transform(const glm::mat4& m)
{
    // Refits the bounds around the moved corners, which themselves stay as built: each call starts
    // from the untransformed box. A square from -1 to 1 turned by 45 degrees gets bounds of about
    // ±1.414.
    min = glm::vec3(infinity);
    max = glm::vec3(-infinity);
    for (const glm::vec3& corner : corners) {
        include(min, max, glm::vec3(m * glm::vec4(corner, 1.0f)));
    }
}

void AABB::extend(const std::vector<glm::vec3>& points)
{
    if (corners.empty() && points.empty()) {
        return;
    }
    // Restarts from the stored corners, so the result encloses the box as last built plus the new
    // points, without an earlier transform.
    min = glm::vec3(infinity);
    max = glm::vec3(-infinity);
    for (const glm::vec3& corner : corners) {
        include(min, max, corner);
    }
    for (const glm::vec3& point : points) {
        include(min, max, point);
    }
    buildCorners();
}

void AABB::buildCorners()
{
    corners.clear();
    corners.reserve(8);
    for (int z = 0; z < 2; ++z) {
        for (int x = 0; x < 2; ++x) {
            for (int y = 0; y < 2; ++y) {
                corners.emplace_back(x ? max.x : min.x, y ? max.y : min.y, z ? max.z : min.z);
            }
        }
    }
}

} // namespace ZORVA::RenderCore
