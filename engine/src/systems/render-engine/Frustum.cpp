/*
 * Builds the six planes that bound a view or light volume and tests boxes against them. Each plane
 * is a point plus a normal facing into the volume, so a box can be dropped as soon as it lies
 * wholly behind one plane. A camera frustum is made from angles and distances and gets its planes
 * from updatePlanes, which must run again when the model matrix changes. A light volume gets them
 * at once from fitLightVolume, on construction and on refit. cornersBetween depends on the basis
 * stored by the last updatePlanes call.
 */
#include "systems/render-engine/Frustum.hpp"

#include "systems/render-engine/meshes/Mesh.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

namespace ZORVA::RenderCore {

namespace {
    // The values index planes, so PlaneCount has to stay last: it gives the vector its six
    // entries.
    enum PlaneIndex { Near = 0, Far, Left, Right, Top, Bottom, PlaneCount };

    std::vector<FrustumPlane> zeroPlanes()
    {
        // A plane with a zero normal gives a dot product of 0 in intersects and so rejects
        // nothing.
        return std::vector<FrustumPlane>(PlaneCount);
    }

    // Plane geometry is worked out in double and narrowed to float only here, at the end.
    FrustumPlane plane(const glm::dvec3& normal, const glm::dvec3& point)
    {
        return {glm::vec3(normal), glm::vec3(point)};
    }
} // namespace

Frustum::Frustum()
    : planes(zeroPlanes())
{
}

// Half sizes are tan(angle / 2) * distance: an angle of 90 degrees and a near distance of 0.1 give
// 0.1. The position is not known yet, so the planes wait for updatePlanes.
Frustum::Frustum(double fovXRadians, double fovYRadians, double near, double far)
    : fovY(fovYRadians)
    , fovX(fovXRadians)
    , zFar(far)
    , zNear(near)
    , planes(zeroPlanes())
    , nearHalfHeight(std::tan(fovYRadians / 2.0) * near)
    , nearHalfWidth(std::tan(fovXRadians / 2.0) * near)
    , farHalfWidth(std::tan(fovXRadians / 2.0) * far)
    , farHalfHeight(std::tan(fovYRadians / 2.0) * far)
{
}

Frustum::Frustum(std::vector<glm::vec4> corners, const glm::mat4& lightView, float depthPullBack)
    : planes(zeroPlanes())
{
    fitLightVolume(corners.data(), corners.size(), lightView, depthPullBack);
}

void Frustum::refit(const std::array<glm::vec4, 8>& corners, const glm::mat4& lightView, float depthPullBack)
{
    fitLightVolume(corners.data(), corners.size(), lightView, depthPullBack);
}

// Fits a box aligned to the light's axes around the corners, then expresses its six faces in world
// space. It needs at least one corner: with none, low and high keep their infinities and the
// centre becomes NaN.
void Frustum::fitLightVolume(const glm::vec4* corners, std::size_t count, const glm::mat4& lightView,
                             float depthPullBack)
{
    const glm::mat4 inverse = glm::inverse(lightView);
    // The w of 0 keeps the light's translation out of the axes; normalizing removes any scale in
    // the view matrix.
    const glm::vec3 ax = glm::normalize(glm::vec3(inverse * glm::vec4(1, 0, 0, 0)));
    const glm::vec3 ay = glm::normalize(glm::vec3(inverse * glm::vec4(0, 1, 0, 0)));
    const glm::vec3 az = glm::normalize(glm::vec3(inverse * glm::vec4(0, 0, 1, 0)));

    const float infinity = std::numeric_limits<float>::infinity();
    glm::vec3 low(infinity);
    glm::vec3 high(-infinity);
    for (std::size_t i = 0; i < count; ++i) {
        const glm::vec3 p(lightView * corners[i]);
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    // Any point on a face would define the same plane; the face centres also make the debug lines
    // cross in the middle of the box.
    const glm::vec3 centre = (low + high) * 0.5f;
    const auto toWorld = [&inverse](float x, float y, float z) { return glm::vec3(inverse * glm::vec4(x, y, z, 1.0f)); };
    const glm::vec3 pL = toWorld(low.x, centre.y, centre.z);
    const glm::vec3 pR = toWorld(high.x, centre.y, centre.z);
    const glm::vec3 pB = toWorld(centre.x, low.y, centre.z);
    const glm::vec3 pT = toWorld(centre.x, high.y, centre.z);
    // The light looks along its -Z: maxZ is the side nearest the light.
    const glm::vec3 pN = toWorld(centre.x, centre.y, high.z + depthPullBack);
    const glm::vec3 pF = toWorld(centre.x, centre.y, low.z);

    planes[Near] = {-az, pN};
    planes[Far] = {az, pF};
    planes[Left] = {ax, pL};
    planes[Right] = {-ax, pR};
    planes[Top] = {-ay, pT};
    planes[Bottom] = {ay, pB};

    // An existing mesh with six positions is rewritten in place, so a repeated refit does not
    // create a new mesh each time.
    if (debugMesh == nullptr || debugMesh->positions.size() != 6) {
        debugMesh = std::make_unique<Mesh>(std::vector<std::pair<glm::vec3, glm::vec3>>{{pL, pR}, {pB, pT}, {pN, pF}});
        return;
    }
    // Same order as the pairs above, since each two consecutive positions form one line.
    const glm::vec3 ends[] = {pL, pR, pB, pT, pN, pF};
    debugMesh->rewritePositions(ends, std::size(ends));
}

Frustum::~Frustum() = default;
Frustum::Frustum(Frustum&& other) noexcept = default;
Frustum& Frustum::operator=(Frustum&& other) noexcept = default;

void Frustum::updatePlanes(const glm::mat4& model)
{
    basis = model;
    for (int column = 0; column < 3; ++column) {
        // Removes the model's scale so that distances along the axes stay in world units; a
        // zero-length column would divide by zero.
        basis[column] /= glm::length(model[column]);
    }

    const bool hasVolume = std::isfinite(nearHalfWidth) && std::isfinite(nearHalfHeight) && nearHalfWidth > 0.0 &&
                           nearHalfHeight > 0.0;
    // Without a positive near size the edge directions below would have no usable length, so the
    // basis is updated but the planes keep their values.
    if (!hasVolume) {
        return;
    }

    const glm::dvec3 right(glm::normalize(glm::vec3(basis[0])));
    const glm::dvec3 up(glm::normalize(glm::vec3(basis[1])));
    const glm::dvec3 back(glm::normalize(glm::vec3(basis[2])));
    const glm::dvec3 position{glm::vec3(basis[3])};
    const glm::dvec3 nearCentre = position - zNear * back;

    planes[Near] = plane(-back, nearCentre);
    planes[Far] = plane(back, position - zFar * back);

    const glm::dvec3 leftEdge = nearCentre - nearHalfWidth * right;
    // The operand order turns the normal inward. With right = +X, up = +Y, back = +Z, near
    // distance 1 and half width 1, the edge direction is (-0.71, 0, -0.71) and the cross product
    // (0.71, 0, -0.71): to the right and forward. The other three sides order their operands for
    // the same reason.
    planes[Left] = plane(glm::cross(glm::normalize(leftEdge - position), up), leftEdge);
    const glm::dvec3 rightEdge = nearCentre + nearHalfWidth * right;
    planes[Right] = plane(glm::cross(up, glm::normalize(rightEdge - position)), rightEdge);
    const glm::dvec3 topEdge = nearCentre + nearHalfHeight * up;
    planes[Top] = plane(glm::cross(glm::normalize(topEdge - position), right), topEdge);
    const glm::dvec3 bottomEdge = nearCentre - nearHalfHeight * up;
    planes[Bottom] = plane(glm::cross(right, glm::normalize(bottomEdge - position)), bottomEdge);
}

bool Frustum::intersects(const AABB& box) const
{
    for (const FrustumPlane& p : planes) {
        // Picks the box corner farthest along the normal; if even that one is behind the plane,
        // the whole box is. For normal (1, 0, 0) at x = -5, a box from -8 to -6 gives -1 and is
        // rejected, one from -6 to -4 gives 1 and passes. Touching counts as inside, and a box
        // outside near an edge may still pass.
        const glm::vec3 positive(p.normal.x > 0.0f ? box.max.x : box.min.x, p.normal.y > 0.0f ? box.max.y : box.min.y,
                                 p.normal.z > 0.0f ? box.max.z : box.min.z);
        if (glm::dot(positive - p.point, p.normal) < 0.0f) {
            return false;
        }
    }
    return true;
}

std::vector<glm::vec4> Frustum::cornersBetween(double nearDepth, double farDepth) const
{
    std::array<glm::vec4, 8> corners;
    cornersBetween(nearDepth, farDepth, corners);
    return std::vector<glm::vec4>(corners.begin(), corners.end());
}

// Writes the four near corners, then the four far ones, each as top left, top right, bottom left,
// bottom right. The depths are first limited to zNear and zFar.
void Frustum::cornersBetween(double nearDepth, double farDepth, std::array<glm::vec4, 8>& corners) const
{
    const double n = std::max(nearDepth, zNear);
    const double f = std::min(farDepth, zFar);
    const double tx = std::tan(fovX / 2.0);
    const double ty = std::tan(fovY / 2.0);
    std::size_t i = 0;
    for (const double d : {n, f}) {
        for (const glm::dvec2 sign : {glm::dvec2(-1, 1), glm::dvec2(1, 1), glm::dvec2(-1, -1), glm::dvec2(1, -1)}) {
            // The camera looks along -Z, hence -d. With fovX at 90 degrees the tangent is 1, so
            // depth 2 gives x = -2 or 2 and z = -2 before basis moves the corner to the world.
            const glm::vec4 cameraSpace(static_cast<float>(sign.x * tx * d), static_cast<float>(sign.y * ty * d),
                                        static_cast<float>(-d), 1.0f);
            corners[i++] = basis * cameraSpace;
        }
    }
}

} // namespace ZORVA::RenderCore
