// The scene camera sequence: flights on the shared timeline, the debug camera, pause and restart.

#include "Actions.hpp"
#include "CameraSelectionInputMapper.hpp"
#include "CameraSelectionSystem.hpp"
#include "DemoScenes.hpp"
#include "DemoStartUp.hpp"

#include "Entity.hpp"
#include "EntityManager.hpp"
#include "EventManager.hpp"
#include "Runtime.hpp"
#include "Signatures.hpp"
#include "SystemManager.hpp"
#include "components/AnimationComponent.hpp"
#include "components/CameraComponent.hpp"
#include "components/InputComponent.hpp"
#include "components/TransformComponent.hpp"
#include "systems/AnimationSystem.hpp"

#include "GlmPrinters.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace ZORVA::Engine;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Checks, frame by frame, which camera the sequence shows while the flights play on one shared
// timeline. A test fills the table with addCamera, then calls start, which builds the system under
// test from it; play then runs quarter-second frames and records what shown reads from the
// cameras' active flags. Events go out through emit between frames, and flightOf reaches into a
// flight to read or alter its state. DemoFilm runs the same two systems on the imported plaza
// scene in tenth-second steps and compares each switch with the flights' own durations.
class CameraSequence : public ::testing::Test {
protected:
    // Frames of a quarter second: flights end on whole and half seconds, so a switch falls on a frame.
    static constexpr std::int64_t frame = 250000;

    void SetUp() override
    {
        Runtime::getSystemManager().registerSystem<AnimationSystem>();
        // The render system's list of cameras, which the transform system registers in the demo.
        Runtime::getEntityManager().addSignature<CameraSignature>();
    }

    // A registered camera node with its own flight of the given length, which plays in a loop
    // as the start-up leaves it; returns its number's entry.
    CameraEntry addCamera(int number, float flight)
    {
        auto node = std::make_shared<Entity>();
        node->add<TransformComponent>();
        node->add<CameraComponent>(1.0, 0.1, 100.0, 1024, 768);
        // A NaN length means a camera without a flight: it gets no animation component and its
        // entry's animated id stays empty. NaN compares unequal even to itself, so the test has to
        // be isnan.
        if (!std::isnan(flight)) {
            node->add<TransformAnimationComponent>();
            node->component<TransformAnimationComponent>()->animations.push_back(playing(flight));
        }
        Runtime::getEntityManager().addEntity(node);
        // shown() turns ids back into numbers through this map; a camera that is missing here is
        // reported as "debug".
        names[node->id] = number;
        CameraEntry entry{node->id, std::nullopt};
        if (!std::isnan(flight)) {
            entry.animated = node->id;
        }
        // Entries have to be in the table before start(), which hands it to the system.
        table[number] = entry;
        return entry;
    }

    // A registered animated entity that is no camera, looping like the start-up leaves it.
    std::shared_ptr<Entity> addProp(float duration)
    {
        auto prop = std::make_shared<Entity>();
        prop->add<TransformComponent>();
        prop->add<TransformAnimationComponent>();
        prop->component<TransformAnimationComponent>()->animations.push_back(playing(duration));
        Runtime::getEntityManager().addEntity(prop);
        return prop;
    }

    static TransformAnimation playing(float duration)
    {
        TransformAnimation animation;
        animation.duration = duration;
        // Mode 1 loops and mode 0 plays once. Starting from 1 lets a test see that the sequence
        // itself changes its flights to 0.
        animation.playMode = 1;
        animation.playing = true;
        animation.translation = KeyFrameTrack<glm::vec3>({0.0f, duration}, {glm::vec3(0.0f), glm::vec3(1.0f)});
        return animation;
    }

    // Constructing the system already activates the first entry's camera and adds the debug
    // camera, so tests can check both before any frame has run.
    CameraSelectionSystem& start()
    {
        Runtime::getSystemManager().registerSystem<CameraSelectionSystem>(table);
        return *Runtime::getSystemManager().getSystem<CameraSelectionSystem>();
    }

    // One frame of the demo's order: animation first, the sequence last.
    void runFrame()
    {
        // The sequence must see the flight times of this same frame. In the opposite order each
        // switch would come a frame late: a 5 second flight would be shown for 20 frames instead
        // of 19.
        Runtime::getSystemManager().getSystem<AnimationSystem>()->process(frame);
        Runtime::getSystemManager().getSystem<CameraSelectionSystem>()->process(frame);
    }

    // The numbers of the active scene cameras and "debug" for the debug camera, e.g. "2".
    std::string shown() const
    {
        // Active cameras are joined with "+", so two at once give something like "1+2" and fail
        // the comparison instead of hiding behind the first one found.
        std::string active;
        for (Entity* camera : Runtime::getEntityManager().getEntities<CameraSignature>()->entities) {
            if (camera->component<CameraComponent>()->active) {
                const auto found = names.find(camera->id);
                active += (active.empty() ? "" : "+") + (found == names.end() ? std::string("debug") : std::to_string(found->second));
            }
        }
        return active.empty() ? "none" : active;
    }

    // What is shown after each of the next frames.
    std::vector<std::string> play(int frames)
    {
        std::vector<std::string> views;
        for (int i = 0; i < frames; ++i) {
            runFrame();
            views.push_back(shown());
        }
        return views;
    }

    static std::vector<std::string> repeat(const std::string& view, int times)
    {
        return std::vector<std::string>(static_cast<std::size_t>(times), view);
    }

    static std::vector<std::string> join(std::vector<std::vector<std::string>> parts)
    {
        std::vector<std::string> all;
        for (auto& part : parts) {
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }

    // The entry must have a flight, since its animated id is dereferenced unchecked. The result
    // refers to the live animation, so writing to it changes what the next frame sees.
    TransformAnimation& flightOf(const CameraEntry& entry) const
    {
        return Runtime::getEntityManager().getEntity(*entry.animated)->component<TransformAnimationComponent>()->animations[0];
    }

    // Handlers run within this call: the tests check the effect of an event right after it, with
    // no frame in between.
    template <typename E>
    static void emit()
    {
        Runtime::getEventManager().event<E>().emit();
    }

    Runtime runtime;
    CameraTable table;
    std::map<EntityID, int> names;
};

TEST_F(CameraSequence, StartSetsTheFlightsToPlayOnceShowsTheFirstCameraAndBuildsTheDebugCamera)
{
    const CameraEntry first = addCamera(1, 5.0f);
    addCamera(2, 12.0f);
    const std::shared_ptr<Entity> prop = addProp(1.0f);

    CameraSelectionSystem& sequence = start();

    EXPECT_EQ(flightOf(first).playMode, 0);
    EXPECT_TRUE(flightOf(first).playing);
    // Only flights named in the table are switched to play once; the prop is in no entry and keeps
    // its loop.
    EXPECT_EQ(prop->component<TransformAnimationComponent>()->animations[0].playMode, 1) << "other animations loop on";
    EXPECT_EQ(shown(), "1");
    EXPECT_EQ(sequence.currentKey, 1);
    EXPECT_EQ(sequence.currentCamera, first.camera);

    const Entity& debug = *sequence.debugCamera;
    ASSERT_NE(Runtime::getEntityManager().getEntity(debug.id), nullptr) << "registered";
    EXPECT_EQ(Runtime::getEntityManager().getEntities<CameraSignature>()->entities.back(), &debug) << "after the scenes";
    const auto* transform = debug.component<TransformComponent>();
    EXPECT_EQ(transform->position, glm::vec3(10.0f, 10.0f, 50.0f));
    EXPECT_NEAR(transform->rotation.x, -0.0112895f, 1e-6f);
    EXPECT_NEAR(transform->rotation.y, 0.2585727f, 1e-6f);
    EXPECT_NEAR(transform->rotation.z, 0.0421331f, 1e-6f);
    EXPECT_NEAR(transform->rotation.w, 0.9650065f, 1e-6f);
    const auto* lens = debug.component<CameraComponent>();
    EXPECT_FALSE(lens->active);
    EXPECT_DOUBLE_EQ(lens->fovX, 1.0471975803375244);
    EXPECT_DOUBLE_EQ(lens->aspect, 1024.0 / 768.0);
    EXPECT_DOUBLE_EQ(lens->zNear, 0.1);
    EXPECT_DOUBLE_EQ(lens->zFar, 10000.0);
    const auto& actions = debug.component<InputComponent>()->actionStates;
    // The count together with the seven lookups below rules out any further action on the debug
    // camera.
    EXPECT_EQ(actions.size(), 7u);
    for (const std::type_index action :
         {std::type_index(typeid(Actions::MoveForward)), std::type_index(typeid(Actions::MoveBackward)),
          std::type_index(typeid(Actions::MoveLeft)), std::type_index(typeid(Actions::MoveRight)),
          std::type_index(typeid(Actions::Sprint)), std::type_index(typeid(Actions::MouseMotion)),
          std::type_index(typeid(Actions::MouseGrab))}) {
        ASSERT_EQ(actions.count(action), 1u) << action.name();
        EXPECT_TRUE(actions.at(action).empty());
    }
    EXPECT_EQ(actions.count(typeid(Actions::SetFullscreen)), 0u);
}

TEST_F(CameraSequence, EachCameraIsShownUntilItsFlightEndsOnTheSharedTimelineThenNone)
{
    addCamera(1, 5.0f);
    addCamera(2, 12.0f);
    addCamera(3, 20.0f);
    start();

    // 4 frames a second; a flight ending at t is finished after the frame that reaches t.
    EXPECT_THAT(play(88), ElementsAreArray(join({repeat("1", 19), repeat("2", 28), repeat("3", 32), repeat("none", 9)})));
}

TEST_F(CameraSequence, CameraWhoseFlightEndedBeforeItsTurnIsShownForOneFrame)
{
    addCamera(1, 5.0f);
    addCamera(2, 3.0f);
    addCamera(3, 4.0f);
    start();

    // Flights 2 and 3 ended in frames 12 and 16, long before camera 1 gives way in frame 20. The
    // sequence moves at most one entry a frame, so each still gets one view: "2" in frame 20, "3"
    // in frame 21, then none.
    EXPECT_THAT(play(23), ElementsAreArray(join({repeat("1", 19), {"2", "3"}, repeat("none", 2)})));
}

TEST_F(CameraSequence, DebugCameraToggleHidesTheSequenceWhichGoesOnAndBackShowsTheCurrentCamera)
{
    addCamera(1, 1.0f);
    addCamera(2, 2.0f);
    addCamera(3, 3.0f);
    CameraSelectionSystem& sequence = start();
    play(4);
    ASSERT_EQ(shown(), "2");

    emit<CameraEvents::ToggleDebugCamera>();
    EXPECT_TRUE(sequence.debugCameraActive);
    EXPECT_EQ(shown(), "debug");
    EXPECT_THAT(play(4), ElementsAre("debug", "debug", "debug", "debug"));
    // Eight frames make 2 s, the end of flight 2, so the third entry is current although only the
    // debug camera was visible.
    EXPECT_EQ(sequence.currentKey, 3) << "the sequence moved on unseen";

    emit<CameraEvents::ToggleDebugCamera>();
    EXPECT_FALSE(sequence.debugCameraActive);
    EXPECT_EQ(shown(), "3");
}

TEST_F(CameraSequence, PauseStopsEveryAnimationAndTheSequenceUntilTheNextPause)
{
    const CameraEntry first = addCamera(1, 1.0f);
    addCamera(2, 5.0f);
    CameraSelectionSystem& sequence = start();
    play(2);

    emit<CameraEvents::PauseDemo>();
    EXPECT_TRUE(sequence.paused);
    // Eight frames are 2 s, well over the half second left of flight 1, so a flight that kept
    // running would have caused a switch here.
    EXPECT_THAT(play(8), ElementsAreArray(repeat("1", 8)));
    EXPECT_FLOAT_EQ(flightOf(first).time, 0.5f);

    emit<CameraEvents::PauseDemo>();
    EXPECT_FALSE(sequence.paused);
    // Flight 1 resumes at 0.5 s: the first frame brings it to 0.75 s, the second to 1 s, which
    // switches to camera 2.
    EXPECT_THAT(play(3), ElementsAre("1", "2", "2"));
}

TEST_F(CameraSequence, RestartWhilePausedPlaysEverythingFromZeroAndOnlyTheNextPauseClearsTheFlag)
{
    const CameraEntry first = addCamera(1, 1.0f);
    const CameraEntry second = addCamera(2, 5.0f);
    CameraSelectionSystem& sequence = start();
    play(6);
    // Moved off zero by hand so that the check below proves the restart resets the track's key and
    // not just the time.
    flightOf(first).translation.currentKey = 1;
    emit<CameraEvents::PauseDemo>();

    emit<CameraEvents::RestartDemo>();
    EXPECT_TRUE(sequence.paused);
    EXPECT_EQ(sequence.currentKey, 1);
    for (const CameraEntry& entry : {first, second}) {
        EXPECT_TRUE(flightOf(entry).playing);
        EXPECT_EQ(flightOf(entry).time, 0.0f);
        EXPECT_EQ(flightOf(entry).translation.currentKey, 0u);
        EXPECT_EQ(flightOf(entry).playMode, 0) << "play modes stay";
    }
    // No flag changes: camera 2 stays shown while flight 1 replays, then the sequence moves on to it.
    EXPECT_THAT(play(5), ElementsAre("2", "2", "2", "2", "2"));
    EXPECT_EQ(sequence.currentKey, 2);

    // The flag was still set from before the restart, so this pause event clears it and leaves the
    // flights running. It takes a second one to stop them.
    emit<CameraEvents::PauseDemo>();
    EXPECT_FALSE(sequence.paused);
    EXPECT_TRUE(flightOf(second).playing);
    emit<CameraEvents::PauseDemo>();
    EXPECT_FALSE(flightOf(second).playing);
}

TEST_F(CameraSequence, RestartAfterTheFilmMakesTheFirstEntryCurrentWithoutActivatingIt)
{
    addCamera(1, 1.0f);
    addCamera(2, 2.0f);
    start();
    // Ten frames are 2.5 s, past the end of the last flight at 2 s.
    play(10);
    ASSERT_EQ(shown(), "none");

    emit<CameraEvents::RestartDemo>();
    EXPECT_EQ(shown(), "none") << "the render system falls back to its first camera";
    // The first flight ends again: the sequence activates the second camera.
    EXPECT_THAT(play(5), ElementsAre("none", "none", "none", "2", "2"));
}

TEST_F(CameraSequence, EmptyTableSwitchesOnlyTheDebugCameraAndRestartsOnlyTheAnimations)
{
    const std::shared_ptr<Entity> prop = addProp(2.0f);
    CameraSelectionSystem& sequence = start();

    EXPECT_THAT(play(2), ElementsAre("none", "none"));
    EXPECT_FALSE(sequence.currentCamera.has_value());
    emit<CameraEvents::ToggleDebugCamera>();
    EXPECT_EQ(shown(), "debug");
    emit<CameraEvents::RestartDemo>();
    // Two frames had brought the prop to 0.5 s, so zero can only come from the restart, which
    // works without any table entry.
    EXPECT_EQ(prop->component<TransformAnimationComponent>()->animations[0].time, 0.0f);
    EXPECT_EQ(shown(), "debug");
    emit<CameraEvents::ToggleDebugCamera>();
    EXPECT_EQ(shown(), "none");
}

TEST_F(CameraSequence, CameraWithoutFlightIsActivatedAtStartAndPassedInTheFirstFrame)
{
    addCamera(3, std::numeric_limits<float>::quiet_NaN());
    start();

    EXPECT_EQ(shown(), "3");
    // With no flight to wait for, the entry counts as finished at once, and no other follows it.
    EXPECT_THAT(play(2), ElementsAre("none", "none"));
}

TEST_F(CameraSequence, EntriesThatNameNothingAreSkippedAndATimeThatIsNotANumberNeverEnds)
{
    // Neither id belongs to a registered entity, whereas entry 3 below holds no ids at all. Both
    // kinds must be passed over without a camera being activated.
    table[1] = CameraEntry{EntityID{999}, EntityID{998}};
    const CameraEntry second = addCamera(2, 1.0f);
    table[3] = CameraEntry{};
    const CameraEntry fourth = addCamera(4, 1.0f);
    CameraSelectionSystem& sequence = start();

    EXPECT_EQ(shown(), "none");
    EXPECT_THAT(play(1), ElementsAre("2"));
    // A comparison with NaN is false, so the time never counts as having reached the end, and
    // camera 2 stays although its flight is stopped.
    flightOf(second).time = std::numeric_limits<float>::quiet_NaN();
    flightOf(second).playing = false;
    EXPECT_THAT(play(3), ElementsAre("2", "2", "2"));
    flightOf(second).time = 1.0f;
    // Time 1 equals the duration, so flight 2 is over. The next frame lands on the empty entry 3
    // and shows nothing; the one after reaches camera 4, whose own flight has already run out.
    EXPECT_THAT(play(2), ElementsAre("none", "4"));
    EXPECT_EQ(sequence.currentCamera, fourth.camera);
}

TEST_F(CameraSequence, CameraOfEntityIdZeroTakesPartLikeAnyOther)
{
    // The first entity of this process.
    const CameraEntry first = addCamera(1, 1.0f);
    // Zero is a valid id, so absence has to be told by the optional and not by the value. The
    // assertion holds only if no entity was created earlier in the process.
    ASSERT_EQ(first.camera, std::optional<EntityID>(0));
    addCamera(2, 2.0f);
    start();

    EXPECT_EQ(shown(), "1");
    EXPECT_EQ(flightOf(first).playMode, 0);
    EXPECT_THAT(play(5), ElementsAre("1", "1", "1", "2", "2"));
}

// The demo's plaza as the start-up leaves it: every animation looping and playing, then the
// sequence built from the tags the import collected.
class DemoFilm : public DemoSceneTest {};

TEST_F(DemoFilm, PlazaCamerasTakeTurnsAsTheirFlightsEndThenNoSceneCameraIsShown)
{
    SystemManager& systems = Runtime::getSystemManager();
    systems.registerSystem<AnimationSystem>();
    EntityManager& entities = Runtime::getEntityManager();
    entities.addSignature<CameraSignature>();
    entities.addEntities(import("resources/scenes/plaza.gltf"));
    // Has to come before the sequence is built, which then sets the camera flights to play once;
    // done afterwards, it would make them loop again.
    playAllAnimationsInALoop();
    systems.registerSystem<CameraSelectionSystem>(adapter.cameras);
    const CameraSelectionSystem& sequence = *systems.getSystem<CameraSelectionSystem>();
    ASSERT_EQ(sequence.cameras.size(), 3u);

    // Each camera's flight end, and who is shown from which frame on.
    std::vector<float> ends;
    for (const auto& [number, entry] : sequence.cameras) {
        ends.push_back(entities.getEntity(*entry.animated)->component<TransformAnimationComponent>()->animations[0].duration);
    }
    const auto activeNumber = [&]() {
        std::string active = "none";
        // Reads the flags of the scene cameras only and joins several with "+", so an overlap
        // between two cameras would appear as an extra entry in shownInTurn.
        for (const auto& [number, entry] : sequence.cameras) {
            if (entities.getEntity(*entry.camera)->component<CameraComponent>()->active) {
                active = active == "none" ? std::to_string(number) : active + "+" + std::to_string(number);
            }
        }
        return active;
    };
    ASSERT_EQ(activeNumber(), "1");
    std::vector<std::string> shownInTurn = {"1"};
    std::vector<float> switchedAt;
    constexpr std::int64_t step = 100000;
    float time = 0.0f;
    // One second beyond the last flight leaves room to see the final switch to "none".
    while (time < ends.back() + 1.0f) {
        systems.getSystem<AnimationSystem>()->process(step);
        systems.getSystem<CameraSelectionSystem>()->process(step);
        time += 0.1f;
        if (activeNumber() != shownInTurn.back()) {
            shownInTurn.push_back(activeNumber());
            switchedAt.push_back(time);
        }
    }

    EXPECT_THAT(shownInTurn, ElementsAre("1", "2", "3", "none"));
    ASSERT_EQ(switchedAt.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // In the first frame whose time has reached the flight's end.
        EXPECT_GE(switchedAt[i], ends[i] - 1e-3f) << "camera " << i + 1;
        // A switch may lag the flight's end by up to one 0.1 s step, and the extra 0.001 s absorbs
        // rounding in the summed float time. For an end at 5 s, anything from 4.999 up to but not
        // including 5.101 passes.
        EXPECT_LT(switchedAt[i], ends[i] + 0.1f + 1e-3f) << "camera " << i + 1;
    }
    EXPECT_FALSE(sequence.debugCamera->component<CameraComponent>()->active);
}
