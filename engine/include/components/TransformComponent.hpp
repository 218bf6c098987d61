#pragma once
// Where an entity is: the local position, rotation and scale its creators and the frame's
// movers write, and the world values and matrices the transform system derives from them.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace ZORVA::Engine {

class TransformComponent {
public:
    glm::vec3 position{0.0f};                                   // local translation
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};                 // local rotation (w, x, y, z): identity
    glm::vec3 scale{1.0f};                                      // local scale per axis
    glm::vec3 worldPosition{0.0f};
    glm::quat worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 worldScale{1.0f};
    glm::mat4 localMatrix{1.0f};                                // translate * rotate * scale
    glm::mat4 parentMatrix{1.0f};                               // the parent's global matrix
    glm::mat4 globalMatrix{1.0f};                               // parentMatrix * localMatrix
};

// The scale, rotation and translation whose product translate * rotate * scale is the affine
// matrix, by Gram-Schmidt on its columns (the transform system's world fields, the importer's
// node matrices). Unlike glm::decompose it has no absolute determinant threshold, so chains of
// small scales (a file in centimetres) still decompose; only a singular or non-finite matrix
// is refused (false). A mirroring matrix gives a negative scale. A shear is not detected: the
// result is the matrix with its columns made orthogonal.
bool decomposeAffine(const glm::mat4& matrix, glm::vec3& scale, glm::quat& rotation, glm::vec3& translation);

} // namespace ZORVA::Engine
