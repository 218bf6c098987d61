// Cameras of the imported nodes.

#include "SceneImport.hpp"

#include "components/CameraComponent.hpp"

#include <SDL2/SDL_video.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace Loader = ZORVA::Engine::GLTFLoader;
using namespace ZORVA::Testing::Import;
using nlohmann::json;
using ZORVA::Engine::CameraComponent;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(SceneImport, PerspectiveCameraTakesTheFileValues)
{
    document.append("cameras", {{"type", "perspective"},
                                {"perspective", {{"aspectRatio", 1.5}, {"yfov", 0.7}, {"zfar", 100}, {"znear", 0.01}}}});
    document.addNode({{"camera", 0}}, true);

    const Entities entities = Loader::loadModel(write());

    ASSERT_EQ(entities.size(), 1u);
    const CameraComponent* camera = entities[0]->component<CameraComponent>();
    const CameraComponent expected(0.7, 0.01, 100.0, 1.5);
    EXPECT_DOUBLE_EQ(camera->fovY, 0.7);
    EXPECT_DOUBLE_EQ(camera->aspect, 1.5);
    EXPECT_DOUBLE_EQ(camera->zNear, 0.01);
    EXPECT_DOUBLE_EQ(camera->zFar, 100.0);
    EXPECT_EQ(camera->projection, expected.projection);
    EXPECT_FALSE(camera->active);
}

TEST_F(SceneImport, CameraWithoutAspectOrFarPlaneUsesTheWindowAndAFiniteFarPlane)
{
    SDL_SetWindowSize(glContext->window(), 200, 100);
    document.append("cameras", {{"type", "perspective"}, {"perspective", {{"yfov", 0.8}, {"znear", 0.1}}}});
    document.addNode({{"camera", 0}}, true);

    const Entities entities = Loader::loadModel(write());

    ASSERT_EQ(entities.size(), 1u);
    const CameraComponent* camera = entities[0]->component<CameraComponent>();
    EXPECT_DOUBLE_EQ(camera->aspect, 2.0);
    EXPECT_DOUBLE_EQ(camera->zFar, Loader::missingFarPlane);
    EXPECT_EQ(camera->projection, CameraComponent(0.8, 0.1, Loader::missingFarPlane, 2.0).projection);
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            EXPECT_TRUE(std::isfinite(camera->projection[column][row]));
        }
    }
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(SceneImport, OrthographicCameraIsRefusedAndTheNodeStays)
{
    document.append("cameras", {{"type", "orthographic"}, {"orthographic", {{"xmag", 1}, {"ymag", 1}, {"znear", 0.1}, {"zfar", 10}}}});
    document.addNode({{"name", "Ortho"}, {"camera", 0}}, true);

    const Entities entities = Loader::loadModel(write());

    ASSERT_EQ(entities.size(), 1u);
    EXPECT_FALSE(entities[0]->hasComponent<CameraComponent>());
    EXPECT_THAT(log.texts(), ElementsAre("Orthographic cameras are currently not supported."));
    EXPECT_EQ(log.messages()[0].level, spdlog::level::err);
}

