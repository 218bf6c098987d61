/*
 * Checks how a camera turns its angle, clip distances and aspect into a projection matrix, and
 * what becomes of that matrix when the values cannot be projected. The window-size constructor
 * divides its angle by the aspect, while the other takes the vertical angle and the aspect
 * directly. Expected matrices come from GLM. The culling planes are separate state that a resize
 * does not fill in.
 */
#include "components/CameraComponent.hpp"
#include "Runtime.hpp"

#include "LogCapture.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>

using namespace ZORVA::Engine;

namespace {
    // 60 degrees rounded to float, as the debug camera passes it.
    const double sixtyDegrees = 1.0471975803375244;

    void expectMatrixNear(const glm::mat4& actual, const glm::mat4& expected)
    {
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                EXPECT_NEAR(actual[c][r], expected[c][r], 1e-5f) << "[" << c << "][" << r << "]";
            }
        }
    }

    bool finite(const glm::mat4& m)
    {
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                if (!std::isfinite(m[c][r])) {
                    return false;
                }
            }
        }
        return true;
    }
} // namespace

TEST(CameraComponent, DebugCameraDividesTheAngleByTheAspect)
{
    const CameraComponent camera(sixtyDegrees, 0.1, 10000.0, 1024, 768);
    // fovY is the given angle over the aspect: 1.0472 / (1024 / 768) = 0.7854, or 45 degrees.
    // Multiplying by the aspect again gives back the 60 degrees in fovX.
    EXPECT_DOUBLE_EQ(camera.fovY, 0.7853981852531433);
    EXPECT_DOUBLE_EQ(camera.fovX, 1.0471975803375244);
    EXPECT_DOUBLE_EQ(camera.aspect, 1024.0 / 768.0);
    EXPECT_FALSE(camera.active);
    expectMatrixNear(camera.getProjection(),
                     glm::mat4(glm::perspectiveFov(0.7853981852531433, 1024.0, 768.0, 0.1, 10000.0)));
}

TEST(CameraComponent, ResizeKeepsTheVerticalAngle)
{
    CameraComponent camera(sixtyDegrees, 0.1, 10000.0, 1024, 768);
    camera.resize(1920, 1080);
    EXPECT_DOUBLE_EQ(camera.fovY, 0.7853981852531433);
    // The horizontal angle follows from the kept vertical one: 0.7854 * 1920 / 1080 = 1.3963.
    EXPECT_DOUBLE_EQ(camera.fovX, 0.7853981852531433 * 1920.0 / 1080.0);
    expectMatrixNear(camera.getProjection(),
                     glm::mat4(glm::perspectiveFov(0.7853981852531433, 1920.0, 1080.0, 0.1, 10000.0)));
    for (const auto& plane : camera.frustum.planes) {
        EXPECT_EQ(plane.normal, glm::vec3(0.0f)) << "planes wait for the next update";
    }
}

TEST(CameraComponent, GltfCameraKeepsItsVerticalAngleAndAspect)
{
    const CameraComponent camera(0.66, 0.01, 250.0, 1.5);
    EXPECT_DOUBLE_EQ(camera.fovY, 0.66);
    EXPECT_DOUBLE_EQ(camera.fovX, 0.66 * 1.5);
    EXPECT_DOUBLE_EQ(camera.aspect, 1.5);
    expectMatrixNear(camera.getProjection(), glm::mat4(glm::perspective(0.66, 1.5, 0.01, 250.0)));
}

TEST(CameraComponent, PortraitWindowCullsWithTheProjectedWidth)
{
    // Taller than wide: aspect * fovY is narrower than what the projection shows.
    CameraComponent camera(1.5707963267948966, 0.1, 100.0, 0.5);
    camera.frustum.updatePlanes(glm::mat4(1.0f));
    // At distance 10 half the visible height is 10 * tan(45 degrees) = 10, so half the width is
    // 0.5 * 10 = 5 and x = 4.6 is visible. Half of fovX is 22.5 degrees and reaches only 4.14, so
    // planes built from fovX would cull the box.
    const glm::vec3 nearTheRightEdge(4.6f, 0.0f, -10.0f);
    const glm::vec4 clip = camera.getProjection() * glm::vec4(nearTheRightEdge, 1.0f);
    ASSERT_LT(clip.x / clip.w, 1.0f) << "the point is on screen";
    ASSERT_GT(4.6 / 10.0, std::tan(camera.fovX / 2.0)) << "and outside the aspect * fovY angle";
    const ZORVA::RenderCore::AABB box(
        std::vector<glm::vec3>{nearTheRightEdge - glm::vec3(0.01f), nearTheRightEdge + glm::vec3(0.01f)});
    EXPECT_TRUE(camera.frustum.intersects(box));
}

TEST(CameraComponent, UnprojectableValuesKeepThePreviousProjectionAndWarn)
{
    Runtime runtime;
    ZORVA::Testing::LogCapture logger("logger");
    CameraComponent camera(sixtyDegrees, 0.1, 100.0, 800, 600);
    const glm::mat4 previous = camera.getProjection();
    struct Size {
        int width;
        int height;
    };
    for (const Size size : {Size{0, 600}, Size{800, 0}, Size{-5, 600}}) {
        // Each rejected size logs one warning and leaves both projection and aspect alone, hence
        // three messages and still 800 / 600 below.
        camera.resize(size.width, size.height);
        EXPECT_EQ(camera.getProjection(), previous) << size.width << "x" << size.height;
    }
    EXPECT_EQ(logger.messages().size(), 3u);
    EXPECT_DOUBLE_EQ(camera.aspect, 800.0 / 600.0);

    // These cameras have no earlier projection to keep, so they hold the identity matrix. Each
    // adds one message to the three above.
    const CameraComponent noAspect(0.8, 0.1, 100.0, 0.0);
    const CameraComponent flat(0.8, 1.0, 1.0, 1.5);
    const CameraComponent noWindow(sixtyDegrees, 0.1, 100.0, 0, 0);
    for (const CameraComponent* bad : {&noAspect, &flat, &noWindow}) {
        EXPECT_TRUE(finite(bad->getProjection()));
        EXPECT_EQ(bad->getProjection(), glm::mat4(1.0f));
    }
    EXPECT_EQ(logger.messages().size(), 6u);
}

TEST(CameraComponent, CameraMadeWithoutAWindowSizeRecoversOnResize)
{
    Runtime runtime;
    CameraComponent camera(sixtyDegrees, 0.1, 100.0, 0, 0);
    // The angle given at construction has to survive the failed first projection, because resize
    // receives nothing but the window size.
    camera.resize(1024, 768);
    EXPECT_TRUE(finite(camera.getProjection()));
    EXPECT_NE(camera.getProjection(), glm::mat4(1.0f));
}
