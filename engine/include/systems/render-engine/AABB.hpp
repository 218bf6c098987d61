#pragma once
// An axis-aligned bounding box: minimum, maximum and the eight corners in the space the box
// was built in. transform() brings only the minimum and maximum under a matrix, so a mesh's
// box keeps model-space corners while the transform system moves its bounds to world space.

#include <glm/glm.hpp>

#include <vector>

namespace ZORVA::RenderCore {

class AABB {
public:
    // The empty box: min +infinity, max -infinity, no corners.
    AABB();
    explicit AABB(const std::vector<glm::vec3>& points);
    // The x, y and z of each point; w is ignored.
    explicit AABB(const std::vector<glm::vec4>& points);

    // min and max become the bounds of the corners under m (no division by w); the corners stay.
    void transform(const glm::mat4& m);

    // Grows the box over its corners and the points and rebuilds the corners. With neither
    // corners nor points the box stays empty rather than spanning infinities.
    void extend(const std::vector<glm::vec3>& points);

    bool isEmpty() const { return corners.empty(); }
    // No point lies inside: the empty box, or bounds reversed or NaN on some axis. Such a box
    // neither culls its entity nor makes it a shadow caster.
    bool enclosesNothing() const
    {
        return !(min.x <= max.x && min.y <= max.y && min.z <= max.z);
    }

    glm::vec3 min;
    glm::vec3 max;
    // Corner i = 4 z + 2 x + y, each of z, x, y 0 for the minimum and 1 for the maximum.
    std::vector<glm::vec3> corners;

private:
    void buildCorners();
};

} // namespace ZORVA::RenderCore
