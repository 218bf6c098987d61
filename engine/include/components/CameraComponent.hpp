#pragma once
// Makes an entity a camera: its projection and view-volume planes. Where the camera is comes
// from the entity's TransformComponent; the transform system refreshes the frustum every frame.
// The camera looks along -Z of its model matrix; angles are radians.

#include "systems/render-engine/Frustum.hpp"

#include <glm/glm.hpp>

namespace ZORVA::Engine {

class CameraComponent {
public:
    // fov is the horizontal field of view; fovY = fov / aspect (a division of angles).
    CameraComponent(double fov, double zNear, double zFar, int width, int height);
    // A glTF perspective camera: vertical field of view and aspect as the file gives them.
    CameraComponent(double yfov, double zNear, double zFar, double aspect);

    // Keeps fovY, zNear and zFar. A zero or negative size keeps the previous projection and warns.
    void resize(int width, int height);
    glm::mat4 getProjection() const;

    RenderCore::Frustum frustum;
    bool active = false;
    double fovY = 0.0;
    double fovX = 0.0;
    double aspect = 0.0;
    double zNear = 0.0;
    double zFar = 0.0;
    glm::mat4 projection{1.0f};

private:
    // The frustum culls with the projection's own horizontal angle, which fovX (aspect * fovY)
    // underestimates whenever the window is taller than wide.
    void rebuildFrustum();
};

} // namespace ZORVA::Engine
