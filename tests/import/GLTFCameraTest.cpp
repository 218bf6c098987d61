// Cameras of the imported nodes.

#include "SceneImport.hpp"

#include "components/CameraComponent.hpp"

#include <SDL2/SDL_video.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace Loader = ZORVA::Engine::GLTFLoader;
using namespace ZORVA::Testing::Import;
using nlohmann::json;
using ZORVA::Engine::CameraComponent;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(SceneImport, PerspectiveCameraTakesTheFileValues)
{
    // None of the planes or the angle equals a value that the importer falls back to (near plane
    // 0.1, far plane 10000, field of view about 0.785), so a default put in place of a file value
    // would fail the checks below.
    document.append("cameras", {{"type", "perspective"},
                                {"perspective", {{"aspectRatio", 1.5}, {"yfov", 0.7}, {"zfar", 100}, {"znear", 0.01}}}});
    document.addNode({{"camera", 0}}, true);

    const Entities entities = Loader::loadModel(write());

    ASSERT_EQ(entities.size(), 1u);
    const CameraComponent* camera = entities[0]->component<CameraComponent>();
    // The arguments are field of view, near plane, far plane and aspect, in that order. The
    // expected matrix comes from the same constructor as the imported one, so the two can be
    // compared exactly, without a tolerance.
    const CameraComponent expected(0.7, 0.01, 100.0, 1.5);
    EXPECT_DOUBLE_EQ(camera->fovY, 0.7);
    EXPECT_DOUBLE_EQ(camera->aspect, 1.5);
    EXPECT_DOUBLE_EQ(camera->zNear, 0.01);
    EXPECT_DOUBLE_EQ(camera->zFar, 100.0);
    EXPECT_EQ(camera->projection, expected.projection);
    // Importing a camera does not select it for rendering: it arrives inactive.
    EXPECT_FALSE(camera->active);
}

TEST_F(SceneImport, CameraWithoutAspectOrFarPlaneUsesTheWindowAndAFiniteFarPlane)
{
    // The window supplies the aspect ratio when the file has none, here 200 / 100 = 2. The size
    // must be set before the model is loaded, because the projection is built during the import.
    SDL_SetWindowSize(glContext->window(), 200, 100);
    document.append("cameras", {{"type", "perspective"}, {"perspective", {{"yfov", 0.8}, {"znear", 0.1}}}});
    document.addNode({{"camera", 0}}, true);
    const std::string path = write();

    const Entities entities = Loader::loadModel(path);

    ASSERT_EQ(entities.size(), 1u);
    const CameraComponent* camera = entities[0]->component<CameraComponent>();
    EXPECT_DOUBLE_EQ(camera->aspect, 2.0);
    EXPECT_DOUBLE_EQ(camera->zFar, Loader::missingFarPlane);
    EXPECT_EQ(camera->projection, CameraComponent(0.8, 0.1, Loader::missingFarPlane, 2.0).projection);
    // Two infinities compare equal, so the matrix comparison above could pass on an unusable
    // projection. Each element is therefore tested on its own.
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            EXPECT_TRUE(std::isfinite(camera->projection[column][row]));
        }
    }
    // glTF lets a file omit both values, so filling them in is no reason for a warning.
    EXPECT_THAT(log.texts(), IsEmpty());

    // From the model cache, where an absent value reads 0 as well.
    const Entities again = Loader::loadModel(path);
    ASSERT_EQ(again.size(), 1u);
    // The pointer still refers to the component of the first import, so that list of entities has
    // to stay alive until this comparison.
    EXPECT_EQ(again[0]->component<CameraComponent>()->projection, camera->projection);
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(SceneImport, ZeroThatTheFileWritesWarnsOnlyForItsOwnCamera)
{
    SDL_SetWindowSize(glContext->window(), 200, 100);
    // Both cameras end up with the same aspect and far plane. They differ only in that the second
    // one writes its zeros, while the first leaves the properties out, and only a written zero
    // breaks the format's rules.
    document.append("cameras",
                    {{"name", "Loose"}, {"type", "perspective"}, {"perspective", {{"yfov", 0.8}, {"znear", 0.1}}}});
    document.append("cameras", {{"name", "Zeroed"},
                                {"type", "perspective"},
                                {"perspective", {{"yfov", 0.8}, {"znear", 0.1}, {"zfar", 0}, {"aspectRatio", 0}}}});
    document.addNode({{"name", "A"}, {"camera", 0}}, true);
    document.addNode({{"name", "B"}, {"camera", 1}}, true);
    const std::string path = write();

    const Entities entities = Loader::loadModel(path);

    ASSERT_EQ(entities.size(), 2u);
    for (const auto& entity : entities) {
        const CameraComponent* camera = entity->component<CameraComponent>();
        EXPECT_DOUBLE_EQ(camera->aspect, 2.0);
        EXPECT_DOUBLE_EQ(camera->zFar, Loader::missingFarPlane);
    }
    // The message names the camera by its index and name, so index 1 shows that camera 0 stayed
    // silent. The matcher also fixes the order: the aspect ratio is reported before the far plane,
    // although the document lists them the other way round.
    const std::string zeroed = path + ": camera 1 (\"Zeroed\") has a ";
    EXPECT_THAT(log.texts(), ElementsAre(zeroed + "\"aspectRatio\" of 0, which glTF does not allow; 2 is used instead.",
                                         zeroed + "\"zfar\" of 0, which glTF does not allow; 10000 is used instead."));
}

TEST_F(SceneImport, CachedImportOfARemovedFileStillGivesTheDefaults)
{
    SDL_SetWindowSize(glContext->window(), 200, 100);
    document.append("cameras",
                    {{"type", "perspective"}, {"perspective", {{"yfov", 0.8}, {"znear", 0.1}, {"zfar", 0}}}});
    document.addNode({{"camera", 0}}, true);
    const std::string path = write();
    // This load puts the model into the cache and has to come before the file is removed. The
    // returned entities are dropped at once; the later load depends on the cache alone.
    ASSERT_EQ(Loader::loadModel(path).size(), 1u);
    ASSERT_EQ(log.texts().size(), 1u) << "the written 0 warns while the file is there";
    std::filesystem::remove(path);
    // The warning of the first load is still captured here. Without clearing it, the check for an
    // empty log at the end could not pass.
    log.clear();

    // Whether the 0 was written can no longer be read: it counts as absent.
    const Entities entities = Loader::loadModel(path);

    ASSERT_EQ(entities.size(), 1u);
    EXPECT_DOUBLE_EQ(entities[0]->component<CameraComponent>()->zFar, Loader::missingFarPlane);
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(SceneImport, OrthographicCameraIsRefusedAndTheNodeStays)
{
    document.append("cameras", {{"type", "orthographic"}, {"orthographic", {{"xmag", 1}, {"ymag", 1}, {"znear", 0.1}, {"zfar", 10}}}});
    document.addNode({{"name", "Ortho"}, {"camera", 0}}, true);

    const Entities entities = Loader::loadModel(write());

    ASSERT_EQ(entities.size(), 1u);
    // Only the camera component is left out. The node still becomes an entity, so its transform
    // and any children keep their place.
    EXPECT_FALSE(entities[0]->hasComponent<CameraComponent>());
    EXPECT_THAT(log.texts(), ElementsAre("Orthographic cameras are currently not supported."));
    // An unsupported camera is logged as an error, whereas a forbidden value that can be replaced
    // is logged as a warning.
    EXPECT_EQ(log.messages()[0].level, spdlog::level::err);
}


TEST_F(SceneImport, CameraValuesThatGLTFForbidsWarnAndTakeTheDefaults)
{
    // Each case breaks one rule and keeps the other three values valid, so exactly one warning is
    // expected. The numbers after the message are what the camera must hold once the bad value has
    // been replaced.
    struct Case {
        const char* name;
        json perspective;
        const char* message; // after "<path>: camera 0 (\"Cam\") has a "
        double yfov;
        double zNear;
        double zFar;
        double aspect;
    };
    // This must agree with the window size set before the loop, since it stands for the aspect
    // ratio that replaces a forbidden one.
    const double window = 200.0 / 100.0;
    // The far plane is judged against the near plane: 0.5 with a near plane of 0.5 is already
    // refused, and it is the far plane that gets replaced while the near plane stays. An angle of
    // 3.5 radians is refused because it exceeds a half turn, about 3.1416.
    const std::vector<Case> cases = {
        {"znear 0", {{"yfov", 0.7}, {"znear", 0}, {"zfar", 100}, {"aspectRatio", 1.5}},
         "\"znear\" of 0, which glTF does not allow; 0.1 is used instead.", 0.7, Loader::defaultNearPlane, 100, 1.5},
        {"negative znear", {{"yfov", 0.7}, {"znear", -1}, {"zfar", 100}, {"aspectRatio", 1.5}},
         "\"znear\" of -1, which glTF does not allow; 0.1 is used instead.", 0.7, Loader::defaultNearPlane, 100, 1.5},
        {"zfar at znear", {{"yfov", 0.7}, {"znear", 0.5}, {"zfar", 0.5}, {"aspectRatio", 1.5}},
         "\"zfar\" of 0.5, which glTF does not allow; 10000 is used instead.", 0.7, 0.5, Loader::missingFarPlane, 1.5},
        {"zfar below znear", {{"yfov", 0.7}, {"znear", 1}, {"zfar", 0.25}, {"aspectRatio", 1.5}},
         "\"zfar\" of 0.25, which glTF does not allow; 10000 is used instead.", 0.7, 1, Loader::missingFarPlane, 1.5},
        {"negative aspect", {{"yfov", 0.7}, {"znear", 0.1}, {"zfar", 100}, {"aspectRatio", -1.5}},
         "\"aspectRatio\" of -1.5, which glTF does not allow; 2 is used instead.", 0.7, 0.1, 100, window},
        {"yfov 0", {{"yfov", 0}, {"znear", 0.1}, {"zfar", 100}, {"aspectRatio", 1.5}},
         "\"yfov\" of 0, which glTF does not allow; 0.7853981633974483 is used instead.", Loader::defaultFieldOfView, 0.1, 100, 1.5},
        {"yfov of a half turn", {{"yfov", 3.5}, {"znear", 0.1}, {"zfar", 100}, {"aspectRatio", 1.5}},
         "\"yfov\" of 3.5, which glTF does not allow; 0.7853981633974483 is used instead.", Loader::defaultFieldOfView, 0.1, 100, 1.5},
        // tinygltf reads an absent aspect ratio and far plane as 0 too.
        {"aspectRatio 0", {{"yfov", 0.7}, {"znear", 0.1}, {"zfar", 100}, {"aspectRatio", 0}},
         "\"aspectRatio\" of 0, which glTF does not allow; 2 is used instead.", 0.7, 0.1, 100, window},
        {"zfar 0", {{"yfov", 0.7}, {"znear", 0.1}, {"zfar", 0}, {"aspectRatio", 1.5}},
         "\"zfar\" of 0, which glTF does not allow; 10000 is used instead.", 0.7, 0.1, Loader::missingFarPlane, 1.5},
    };
    SDL_SetWindowSize(glContext->window(), 200, 100);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Every case starts from an empty document. Otherwise the new camera would be appended
        // behind the earlier ones, and index 0 would still mean the camera of the first case.
        document = ZORVA::Testing::GLTFDocument();
        document.append("cameras", {{"name", "Cam"}, {"type", "perspective"}, {"perspective", test.perspective}});
        document.addNode({{"name", "Eye"}, {"camera", 0}}, true);
        // The model cache is keyed by path, so each case passes its own name for the file. With a
        // shared path, a later case would be given the model of an earlier one.
        const std::string path = write(test.name);
        log.clear();

        const Entities entities = Loader::loadModel(path);

        ASSERT_EQ(entities.size(), 1u);
        const CameraComponent* camera = entities[0]->component<CameraComponent>();
        EXPECT_DOUBLE_EQ(camera->fovY, test.yfov);
        EXPECT_DOUBLE_EQ(camera->zNear, test.zNear);
        EXPECT_DOUBLE_EQ(camera->zFar, test.zFar);
        EXPECT_DOUBLE_EQ(camera->aspect, test.aspect);
        // Depths between the planes stay apart in clip depth.
        const glm::vec4 nearer = camera->projection * glm::vec4(0, 0, -(test.zNear * 2.0), 1);
        const glm::vec4 farther = camera->projection * glm::vec4(0, 0, -(test.zNear * 4.0), 1);
        EXPECT_LT(nearer.z / nearer.w, farther.z / farther.w);
        const std::string warning = path + ": camera 0 (\"Cam\") has a " + test.message;
        EXPECT_THAT(log.texts(), ElementsAre(warning));
        EXPECT_EQ(log.messages().at(0).level, spdlog::level::warn);

        // The cache keeps the parsed model, not the file's JSON; the warning comes again.
        ASSERT_EQ(ZORVA::Engine::Resources::models.count(path), 1u);
        log.clear();
        const Entities again = Loader::loadModel(path);
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(again[0]->component<CameraComponent>()->projection, camera->projection);
        EXPECT_THAT(log.texts(), ElementsAre(warning));
    }
}
