/*
 * Splits an affine matrix into scale, rotation and translation by orthogonalising its first three
 * columns in turn, in double precision. Shear is dropped, not reported. The outputs are written
 * only after all checks pass, so a false return leaves them untouched.
 */
#include "components/TransformComponent.hpp"

#include <cmath>

namespace ZORVA::Engine {

bool decomposeAffine(const glm::mat4& matrix, glm::vec3& scale, glm::quat& rotation, glm::vec3& translation)
{
    const double w = matrix[3][3];
    if (w == 0.0 || !std::isfinite(w)) {
        return false;
    }
    glm::dvec3 column[3];
    for (int i = 0; i < 3; ++i) {
        column[i] = glm::dvec3(matrix[i]) / w;
    }
    glm::dvec3 size;
    size.x = glm::length(column[0]);
    // Written as a negated comparison so that NaN fails too.
    if (!(size.x > 0.0) || !std::isfinite(size.x)) {
        return false;
    }
    column[0] /= size.x;
    column[1] -= glm::dot(column[0], column[1]) * column[0];
    size.y = glm::length(column[1]);
    column[2] -= glm::dot(column[0], column[2]) * column[0];
    // Relative tests: a column that lost (almost) all of its length is dependent on the others.
    const double originalY = glm::length(glm::dvec3(matrix[1]) / w);
    if (!(size.y > originalY * 1e-7) || !std::isfinite(size.y)) {
        return false;
    }
    column[1] /= size.y;
    column[2] -= glm::dot(column[1], column[2]) * column[1];
    size.z = glm::length(column[2]);
    const double originalZ = glm::length(glm::dvec3(matrix[2]) / w);
    if (!(size.z > originalZ * 1e-7) || !std::isfinite(size.z)) {
        return false;
    }
    column[2] /= size.z;
    // A quaternion cannot hold a reflection, so a mirrored basis has all axes and sizes negated,
    // which keeps their products. Scale (-1, 1, 1) comes out as (-1, -1, -1) with a half turn
    // about x.
    if (glm::dot(column[0], glm::cross(column[1], column[2])) < 0.0) {
        size = -size;
        for (auto& axis : column) {
            axis = -axis;
        }
    }
    const glm::dmat3 orthonormal(column[0], column[1], column[2]);
    scale = glm::vec3(size);
    rotation = glm::quat(glm::quat_cast(orthonormal));
    translation = glm::vec3(glm::dvec3(matrix[3]) / w);
    return true;
}

} // namespace ZORVA::Engine
