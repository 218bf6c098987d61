/*
 * Holds a camera's angles, aspect and depth range and derives the projection matrix and the
 * culling frustum from them. Both constructors and resize check the values first, and only usable
 * ones reach the matrix; the frustum is rebuilt right after it so that the two agree. The math
 * runs in double precision and is narrowed to float at the end.
 */
#include "components/CameraComponent.hpp"

#include "Logger.hpp"

#include <cmath>

namespace ZORVA::Engine {

namespace {
    // The right-handed, depth -1..1 projections, in double precision.
    glm::dmat4 perspectiveFov(double fovY, double width, double height, double zNear, double zFar)
    {
        const double h = std::cos(fovY / 2.0) / std::sin(fovY / 2.0);
        // A vertical angle of 90 degrees at 1600 x 900 gives h = 1 and w = 0.5625.
        const double w = h * height / width;
        glm::dmat4 m(0.0);
        m[0][0] = w;
        m[1][1] = h;
        m[2][2] = -(zFar + zNear) / (zFar - zNear);
        // Puts -z into the clip-space w, so the perspective division divides by the distance in
        // front of the camera.
        m[2][3] = -1.0;
        m[3][2] = -(2.0 * zFar * zNear) / (zFar - zNear);
        return m;
    }

    glm::dmat4 perspective(double yfov, double aspect, double zNear, double zFar)
    {
        const double t = std::tan(yfov / 2.0);
        glm::dmat4 m(0.0);
        m[0][0] = 1.0 / (t * aspect);
        m[1][1] = 1.0 / t;
        m[2][2] = -(zFar + zNear) / (zFar - zNear);
        m[2][3] = -1.0;
        m[3][2] = -(2.0 * zFar * zNear) / (zFar - zNear);
        return m;
    }

    // Values that give a finite projection.
    bool projectable(double fovY, double aspect, double zNear, double zFar)
    {
        // The finite checks come first because an infinite or NaN aspect can arise from a zero
        // height.
        return std::isfinite(fovY) && std::isfinite(aspect) && std::isfinite(zNear) && std::isfinite(zFar) &&
               fovY > 0.0 && aspect > 0.0 && zFar != zNear;
    }

    void warnUnprojectable(double fovY, double aspect, double zNear, double zFar)
    {
        ZORVA_LOG_WARN("logger",
                       "Camera needs a positive field of view and aspect and a far plane apart from the near plane "
                       "(fovY {}, aspect {}, near {}, far {}); keeping the previous projection.",
                       fovY, aspect, zNear, zFar);
    }
} // namespace

CameraComponent::CameraComponent(double fov, double near, double far, int width, int height)
    : fovX(fov)
    , zNear(near)
    , zFar(far)
{
    // Divided as doubles, so a zero height gives infinity or NaN instead of an integer division by
    // zero.
    const double newAspect = static_cast<double>(width) / static_cast<double>(height);
    // The sizes are tested too, since two negative ones would give a positive aspect.
    if (width <= 0 || height <= 0 || !projectable(fov / newAspect, newAspect, near, far)) {
        // Without a usable size the angle is kept as if the window were square, so that a later
        // resize to a real size gives a sane projection.
        fovY = fov;
        aspect = 1.0;
        warnUnprojectable(fov, newAspect, near, far);
        return;
    }
    aspect = newAspect;
    // Angles are divided here, not their tangents: fov 1.6 at aspect 2 gives fovY 0.8.
    fovY = fov / aspect;
    projection = glm::mat4(perspectiveFov(fovY, width, height, zNear, zFar));
    rebuildFrustum();
}

CameraComponent::CameraComponent(double yfov, double near, double far, double ratio)
    : fovY(yfov)
    , fovX(yfov * ratio)
    , aspect(ratio)
    , zNear(near)
    , zFar(far)
{
    if (!projectable(yfov, ratio, near, far)) {
        warnUnprojectable(yfov, ratio, near, far);
        return;
    }
    projection = glm::mat4(perspective(yfov, aspect, zNear, zFar));
    rebuildFrustum();
}

void CameraComponent::resize(int width, int height)
{
    const double newAspect = static_cast<double>(width) / static_cast<double>(height);
    if (width <= 0 || height <= 0 || !projectable(fovY, newAspect, zNear, zFar)) {
        warnUnprojectable(fovY, newAspect, zNear, zFar);
        // A refused size, such as 0 x 0, leaves angles, aspect, projection and frustum as they
        // were.
        return;
    }
    aspect = newAspect;
    // The vertical angle stays fixed on a resize and the horizontal one follows.
    fovX = aspect * fovY;
    projection = glm::mat4(perspectiveFov(fovY, width, height, zNear, zFar));
    rebuildFrustum();
}

glm::mat4 CameraComponent::getProjection() const
{
    return projection;
}

void CameraComponent::rebuildFrustum()
{
    // The matrix scales tangents, so its true horizontal angle differs from fovX: fovY 0.8 at
    // aspect 2 gives about 1.40, not 1.6. Culling needs the true one.
    const double projectedFovX = 2.0 * std::atan(aspect * std::tan(fovY / 2.0));
    frustum = RenderCore::Frustum(projectedFovX, fovY, zNear, zFar);
}

} // namespace ZORVA::Engine
