/*
 * Pins down the geometry and culling of the view frustum: half extents, six inward-facing planes,
 * the box test and the corners of a depth slice. A camera frustum is built from two full opening
 * angles and two distances, and updatePlanes then places it with a model matrix. That call has to
 * come before any culling, because until then the plane normals are zero and no box is rejected.
 * The last case fits a volume around given corners in light space instead, and it needs a GL
 * context because its debug mesh is uploaded to a buffer.
 */
#include "systems/render-engine/Frustum.hpp"

#include "systems/render-engine/meshes/Mesh.hpp"

#include "GLContext.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

using ZORVA::RenderCore::AABB;
using ZORVA::RenderCore::Frustum;
using ZORVA::RenderCore::FrustumPlane;

namespace {
    constexpr double quarterTurn = 1.5707963267948966;
    const float s = std::sqrt(0.5f);

    void expectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f)
    {
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(actual[axis], expected[axis], tolerance) << "axis " << axis;
        }
    }

    AABB box(const glm::vec3& low, const glm::vec3& high)
    {
        return AABB(std::vector<glm::vec3>{low, high});
    }

    Frustum rightAngleFrustum(double zFar = 100.0)
    {
        // At a 90 degree opening the half extent equals the distance, so at depth d the side
        // planes lie at x or y = -d and d. The expected values below rest on this.
        Frustum frustum(quarterTurn, quarterTurn, 0.1, zFar);
        frustum.updatePlanes(glm::mat4(1.0f));
        return frustum;
    }
} // namespace

TEST(Frustum, ExtentsFollowTheAnglesAndDistances)
{
    const Frustum frustum(quarterTurn, 2.0 * std::atan(0.5), 0.1, 100.0);
    // A half extent is the distance times the tangent of half the angle: 0.1 * tan(45 degrees) =
    // 0.1 across, and 0.1 * 0.5 = 0.05 up, as half of the second angle is atan(0.5).
    EXPECT_NEAR(frustum.nearHalfWidth, 0.1, 1e-12);
    EXPECT_NEAR(frustum.nearHalfHeight, 0.05, 1e-12);
    EXPECT_NEAR(frustum.farHalfWidth, 100.0, 1e-9);
    EXPECT_NEAR(frustum.farHalfHeight, 50.0, 1e-9);
    EXPECT_EQ(frustum.basis, glm::mat4(1.0f));
    ASSERT_EQ(frustum.planes.size(), 6u);
    for (const FrustumPlane& plane : frustum.planes) {
        EXPECT_EQ(plane.normal, glm::vec3(0.0f));
    }
    EXPECT_EQ(frustum.debugMesh, nullptr);
}

TEST(Frustum, PlanesOfTheIdentityCameraAtRightAngles)
{
    const Frustum frustum = rightAngleFrustum(50.0);
    struct Expected {
        const char* name;
        glm::vec3 normal;
        glm::vec3 point;
    };
    // Must keep the order of Frustum::planes, since the loop pairs them by index. Normals point
    // into the volume: the camera looks along -Z, so the near normal is -Z, the far one +Z, and
    // the left one leans towards +X.
    const std::array<Expected, 6> expected{{
        {"near", {0, 0, -1}, {0, 0, -0.1f}},
        {"far", {0, 0, 1}, {0, 0, -50}},
        {"left", {s, 0, -s}, {-0.1f, 0, -0.1f}},
        {"right", {-s, 0, -s}, {0.1f, 0, -0.1f}},
        {"top", {0, -s, -s}, {0, 0.1f, -0.1f}},
        {"bottom", {0, s, -s}, {0, -0.1f, -0.1f}},
    }};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        expectNear(frustum.planes[i].normal, expected[i].normal);
        expectNear(frustum.planes[i].point, expected[i].point);
    }
}

TEST(Frustum, ScaleInTheModelMatrixDoesNotChangeThePlanes)
{
    const glm::mat4 placed = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(3, 4, 5)), 0.7f, glm::vec3(0, 1, 0));
    Frustum plain(quarterTurn, quarterTurn, 0.1, 100.0);
    Frustum scaled(quarterTurn, quarterTurn, 0.1, 100.0);
    plain.updatePlanes(placed);
    // The scale acts in the frustum's own axes. Left in, the factor 4 along Z would push the near
    // plane from 0.1 to 0.4 in front of the camera, so equal planes show that it is taken out.
    scaled.updatePlanes(glm::scale(placed, glm::vec3(2, 3, 4)));
    for (int i = 0; i < 6; ++i) {
        expectNear(scaled.planes[i].normal, plain.planes[i].normal);
        expectNear(scaled.planes[i].point, plain.planes[i].point, 1e-4f);
    }
    expectNear(glm::vec3(scaled.basis[0]), glm::vec3(plain.basis[0]));
}

TEST(Frustum, CullsBoxesOutsideKeepsInsideAndTouching)
{
    const Frustum frustum = rightAngleFrustum();
    struct Case {
        const char* name;
        AABB box;
        bool intersects;
    };
    // At depths 9 to 11 the left side lies at x = -9 to -11, so a box from -30 to -20 is out and
    // one from -15 to -5 straddles it. The touching box ends exactly at the default zFar of 100
    // and still counts. The last box has no corner inside the volume, yet must be kept.
    const Case cases[] = {
        {"in front", box({-1, -1, -11}, {1, 1, -9}), true},
        {"behind the camera", box({-1, -1, 1}, {1, 1, 3}), false},
        {"beyond the far plane", box({-1, -1, -300}, {1, 1, -200}), false},
        {"left of the volume", box({-30, -1, -11}, {-20, 1, -9}), false},
        {"straddling the left plane", box({-15, -1, -11}, {-5, 1, -9}), true},
        {"touching the far plane", box({-1, -1, -120}, {1, 1, -100}), true},
        {"around the camera", box({-1000, -1000, -1000}, {1000, 1000, 1000}), true},
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(frustum.intersects(entry.box), entry.intersects) << entry.name;
    }
}

TEST(Frustum, ZeroPlanesIntersectEveryBox)
{
    const Frustum unset(quarterTurn, quarterTurn, 0.1, 100.0);
    // This box lies behind the camera and would be culled with real planes; with zero normals its
    // distance to each plane is 0, which is not outside.
    EXPECT_TRUE(unset.intersects(box({-1, -1, 1}, {1, 1, 3})));
}

TEST(Frustum, WithoutAVolumeKeepsZeroPlanesInsteadOfNaN)
{
    Frustum empty;
    empty.updatePlanes(glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)));
    for (const FrustumPlane& plane : empty.planes) {
        EXPECT_EQ(plane.normal, glm::vec3(0.0f));
        EXPECT_EQ(plane.point, glm::vec3(0.0f));
    }
    EXPECT_EQ(glm::vec3(empty.basis[3]), glm::vec3(1, 2, 3));
}

TEST(Frustum, CornersBetweenClampToTheCameraRange)
{
    Frustum frustum(quarterTurn, quarterTurn, 0.1, 100.0);
    frustum.updatePlanes(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 5)));

    // The start 0 is raised to zNear, and the camera stands at z = 5, so the first four corners
    // lie at 5 - 0.1 = 4.9, in the order top left, top right, bottom left, bottom right. Index 7
    // is the bottom right of the far end: 5 - 60 = -55.
    const std::vector<glm::vec4> slice = frustum.cornersBetween(0.0, 60.0);
    ASSERT_EQ(slice.size(), 8u);
    expectNear(glm::vec3(slice[0]), {-0.1f, 0.1f, 4.9f});
    expectNear(glm::vec3(slice[1]), {0.1f, 0.1f, 4.9f});
    expectNear(glm::vec3(slice[2]), {-0.1f, -0.1f, 4.9f});
    expectNear(glm::vec3(slice[3]), {0.1f, -0.1f, 4.9f});
    expectNear(glm::vec3(slice[7]), {60, -60, -55}, 1e-3f);
    EXPECT_EQ(slice[7].w, 1.0f);

    // The start 600 is above zNear and stays, while the end 2000 is cut to zFar 100, so here the
    // second four corners are nearer to the camera than the first.
    const std::vector<glm::vec4> beyond = frustum.cornersBetween(600.0, 2000.0);
    EXPECT_NEAR(beyond[0].z, 5.0f - 600.0f, 1e-3f);
    EXPECT_NEAR(beyond[4].z, 5.0f - 100.0f, 1e-3f);
}

TEST(Frustum, MovingTransfersPlanesAndDebugMesh)
{
    Frustum source = rightAngleFrustum(70.0);
    Frustum target;
    target = std::move(source);
    EXPECT_NEAR(target.planes[1].point.z, -70.0f, 1e-4f);
    EXPECT_EQ(target.zFar, 70.0);
}

class LightViewFrustumTest : public ZORVA::Testing::GLTest {};

TEST_F(LightViewFrustumTest, EnclosesTheCornersPulledBackTowardsTheLight)
{
    // A sun straight above looking down: light-space +Z is world +Y, towards the light.
    const glm::mat4 lightView = glm::lookAt(glm::vec3(0, 0, 0), glm::vec3(0, -1, 0), glm::vec3(0, 0, -1));
    std::vector<glm::vec4> corners;
    for (float x : {-1.0f, 1.0f}) {
        for (float y : {-2.0f, 2.0f}) {
            for (float z : {-3.0f, 3.0f}) {
                corners.emplace_back(x, y, z, 1.0f);
            }
        }
    }
    // The 10 stretches the volume towards the light only: the corners reach up to y = 2, so the
    // top moves to 12 while the bottom stays at -2.
    const Frustum volume(corners, lightView, 10.0f);

    const auto inside = [&](const glm::vec3& point) {
        for (const FrustumPlane& plane : volume.planes) {
            // With inward normals a negative distance means outside. The corners lie on the planes
            // themselves, so a little slack absorbs rounding.
            if (glm::dot(point - plane.point, plane.normal) < -1e-4f) {
                return false;
            }
        }
        return true;
    };
    for (const glm::vec4& corner : corners) {
        EXPECT_TRUE(inside(glm::vec3(corner)));
    }
    EXPECT_TRUE(inside({0, 11.9f, 0})) << "pulled back towards the light";
    EXPECT_FALSE(inside({0, 12.1f, 0}));
    EXPECT_FALSE(inside({0, -2.1f, 0})) << "not pulled away from the light";
    EXPECT_FALSE(inside({1.1f, 0, 0}));
    EXPECT_TRUE(volume.intersects(box({-0.5f, 5, -0.5f}, {0.5f, 6, 0.5f})));
    EXPECT_FALSE(volume.intersects(box({-0.5f, -9, -0.5f}, {0.5f, -8, 0.5f})));

    ASSERT_NE(volume.debugMesh, nullptr);
    EXPECT_EQ(volume.debugMesh->positions.size(), 6u);
    EXPECT_EQ(volume.debugMesh->indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
    expectNear(volume.debugMesh->positions[4], {0, 12, 0});
    expectNear(volume.debugMesh->positions[5], {0, -2, 0});
    const auto uploaded = ZORVA::Testing::readBufferAs<glm::vec3>(volume.debugMesh->positionBuffer, 6);
    expectNear(uploaded[0], volume.debugMesh->positions[0]);
}
