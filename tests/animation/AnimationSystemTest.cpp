/*
 * Plays animations through the AnimationSystem and compares the transform they write with poses
 * worked out by hand. The fixture registers the system and builds entities; each process call then
 * takes a frame length in microseconds, writes the pose for the time reached so far and moves the
 * time on afterwards, so a first frame shows time 0. Time, play flag and a key cursor per track
 * live in the animation inside the component, where the tests pause, restart or inspect it. The
 * cases with broken key times call evaluateTrack directly instead.
 */
#include "systems/AnimationSystem.hpp"

#include "CaseName.hpp"
#include "EntityManager.hpp"
#include "Runtime.hpp"
#include "SystemManager.hpp"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace Engine = ZORVA::Engine;
using Engine::CubicSplineValue;
using Engine::KeyFrame;
using Engine::KeyFrameTrack;
using Engine::TransformAnimation;
using Engine::TransformAnimationComponent;
using Engine::TransformComponent;

namespace {
    // Unit length, as glm::angleAxis needs for a unit quaternion.
    const glm::vec3 zAxis(0.0f, 0.0f, 1.0f);

    glm::quat aboutZ(float degrees) { return glm::angleAxis(glm::radians(degrees), zAxis); }

    // The angle in degrees of a rotation about +Z, read from the stored z and w.
    float degreesAboutZ(const glm::quat& q) { return glm::degrees(2.0f * std::atan2(q.z, q.w)); }

    // One animation whose three tracks follow one curve v(time) through the given keys:
    // translation (v, 0, 0), rotation v degrees about +Z, scale 1 + v on every axis.
    TransformAnimation linearAnimation(const std::vector<float>& times, const std::vector<float>& values)
    {
        std::vector<glm::vec3> translations;
        std::vector<glm::quat> rotations;
        std::vector<glm::vec3> scales;
        // A value of 10 becomes translation (10, 0, 0), a turn of 10 degrees and scale 11, so
        // expectCurve can check all three tracks against one number.
        for (const float v : values) {
            translations.emplace_back(v, 0.0f, 0.0f);
            rotations.push_back(aboutZ(v));
            scales.emplace_back(1.0f + v);
        }
        TransformAnimation animation;
        animation.translation = KeyFrameTrack<glm::vec3>(times, translations);
        animation.rotation = KeyFrameTrack<glm::quat>(times, rotations);
        animation.scale = KeyFrameTrack<glm::vec3>(times, scales);
        // Tracks step until a rule is assigned; without these lines the poses between two keys
        // would not blend.
        animation.translation.interpolation = Engine::interpolateLinear<glm::vec3>;
        animation.rotation.interpolation = Engine::interpolateLinear<glm::quat>;
        animation.scale.interpolation = Engine::interpolateLinear<glm::vec3>;
        // A new animation is stopped, and the system would pass over it.
        animation.playing = true;
        return animation;
    }

    void expectNear(const glm::vec3& actual, const glm::vec3& expected, const std::string& what)
    {
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(actual[axis], expected[axis], 1e-4f) << what << " component " << axis;
        }
    }

    void expectSameRotation(const glm::quat& actual, const glm::quat& expected, const std::string& what)
    {
        // q and -q are the same rotation and have a dot product of -1, hence the absolute value.
        // For unit quaternions it is 1 only when the rotations agree.
        EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5f) << what;
    }

    // Reverses linearAnimation: v = 5 expects x = 5, a turn of 5 degrees and scale 6. It looks
    // only at the x of translation and scale, and the angle gets a wider tolerance because it is
    // measured in degrees.
    void expectCurve(const TransformComponent& transform, float v, const std::string& what)
    {
        EXPECT_NEAR(transform.position.x, v, 1e-4f) << what << ": translation";
        EXPECT_NEAR(degreesAboutZ(transform.rotation), v, 1e-3f) << what << ": rotation";
        EXPECT_NEAR(transform.scale.x, 1.0f + v, 1e-4f) << what << ": scale";
    }
} // namespace

// A runtime with the animation system registered, and registered entities to animate.
template <typename Base>
class AnimationFixture : public Base {
protected:
    // GoogleTest constructs the fixture, and with it the runtime member, before SetUp, so the
    // system manager can be used here. Registration has to come before the lookup.
    void SetUp() override
    {
        Engine::Runtime::getSystemManager().registerSystem<Engine::AnimationSystem>();
        system = Engine::Runtime::getSystemManager().getSystem<Engine::AnimationSystem>();
    }

    // A registered entity with a default transform and the given animations.
    static std::shared_ptr<Engine::Entity> animated(std::vector<TransformAnimation> animations)
    {
        auto entity = std::make_shared<Engine::Entity>();
        entity->add<TransformComponent>();
        auto component = std::make_shared<TransformAnimationComponent>();
        // These are the entity's own animations. Changing the local animation a test started from
        // has no effect any more, so later access goes through animationOf.
        component->animations = std::move(animations);
        entity->add(component);
        Engine::Runtime::getEntityManager().addEntity(entity);
        return entity;
    }

    // Gives the live component, so a reference taken once shows the new pose after every frame.
    static TransformComponent& transformOf(const std::shared_ptr<Engine::Entity>& entity)
    {
        return *entity->component<TransformComponent>();
    }

    // Throws std::out_of_range for an index the entity does not have, which GoogleTest reports as
    // a failure of the test.
    static TransformAnimation& animationOf(const std::shared_ptr<Engine::Entity>& entity, std::size_t index = 0)
    {
        return entity->component<TransformAnimationComponent>()->animations.at(index);
    }

    // A new one for each test, so entities and systems of one test do not reach the next.
    Engine::Runtime runtime;
    // Null until SetUp has run; the fixture does not own the system.
    Engine::AnimationSystem* system = nullptr;
};

// Bears the same name as the system under test, which is why the system itself is written as
// Engine::AnimationSystem throughout.
class AnimationSystem : public AnimationFixture<::testing::Test> {};

// A curve through key times and values, how it is played, and the curve value expected after each
// frame.
struct PlaybackCase {
    const char* name;
    // Printed in place of the bytes of the case.
    friend void PrintTo(const PlaybackCase& c, std::ostream* os) { *os << c.name; }
    std::vector<float> times;
    std::vector<float> values;
    bool playing;
    // 0 plays once, 1 loops.
    std::int32_t playMode;
    // In seconds, like the key times, and independent of the last key.
    float duration;
    // Length of every frame; 500000 is half a second.
    std::int64_t frameMicroseconds;
    std::vector<float> shown;  // the curve value on every track after each frame
    // The animation's time after the last frame, already moved past the time that frame showed.
    float finalTime;
};

// The same fixture on top of the parameterised test base, which is the reason for the Base
// template argument.
class AnimationPlayback : public AnimationFixture<::testing::TestWithParam<PlaybackCase>> {};

TEST_P(AnimationPlayback, EveryTrackShowsTheExpectedPoseEachFrame)
{
    const PlaybackCase& c = GetParam();
    TransformAnimation animation = linearAnimation(c.times, c.values);
    animation.playing = c.playing;
    animation.playMode = c.playMode;
    animation.duration = c.duration;
    auto entity = animated({animation});
    TransformComponent& transform = transformOf(entity);
    // This start pose is the curve at v = -7: x = -7, -7 degrees and scale 1 - 7 = -6. No key has
    // that value, so a transform left alone can be told from an animated one, and the paused case
    // can expect -7.
    transform.position = glm::vec3(-7.0f, 0.0f, 0.0f);
    transform.rotation = aboutZ(-7.0f);
    transform.scale = glm::vec3(-6.0f);

    for (std::size_t frame = 0; frame < c.shown.size(); ++frame) {
        // Shows the time before this step: with 0.5 s frames the calls evaluate 0, 0.5, 1 and 1.5
        // s and leave the time at 2.
        system->process(c.frameMicroseconds);
        expectCurve(transform, c.shown[frame], "frame " + std::to_string(frame));
    }
    const TransformAnimation& played = animationOf(entity);
    EXPECT_FLOAT_EQ(played.time, c.finalTime);
    // The flag must not change in any case; a play-once animation still counts as playing after
    // its duration.
    EXPECT_EQ(played.playing, c.playing);
}

const float infinity = std::numeric_limits<float>::infinity();

// The loop case traced: 0.75 s frames bring the time to 0.75, 1.5 and 2.25. The last one reaches
// the duration of 2 and becomes 0, not 0.25, so the overshoot is dropped. Two more frames end at
// 1.5.
INSTANTIATE_TEST_SUITE_P(AnimationSystem, AnimationPlayback,
    ::testing::Values(
        // dt = 0: the first keys show and the time stays 0.
        PlaybackCase{"FirstFrameShowsTheFirstKeys", {0, 1, 2}, {0, 10, 20}, true, 0, 2.0f, 0, {0, 0}, 0.0f},
        // Evaluated at 0, 0.5, 1 and 1.5 s.
        PlaybackCase{"SteadyFramesWalkThroughTheKeys", {0, 1, 2}, {0, 10, 20}, true, 0, 2.0f, 500000, {0, 5, 10, 15}, 2.0f},
        // Evaluated at 0, 1, 2, 3 and 4 s: the end pose holds and the time runs on.
        PlaybackCase{"PlayOnceHoldsTheLastKeysPastItsDuration", {0, 1, 2}, {0, 10, 20}, true, 0, 2.0f, 1000000,
                     {0, 10, 20, 20, 20}, 5.0f},
        // Evaluated at 0, 0.75 and 1.5 s; the time 2.25 reaches the duration and returns to 0.
        PlaybackCase{"LoopReturnsToTheFirstKeysAtItsDuration", {0, 1, 2}, {0, 10, 20}, true, 1, 2.0f, 750000,
                     {0, 7.5f, 15, 0, 7.5f}, 1.5f},
        // Keys from 1 s: evaluated at 0, 0.5, 1, 1.5 and 2 s.
        PlaybackCase{"FirstKeyHoldsUntilTimePassesIt", {1, 2}, {5, 15}, true, 0, 2.0f, 500000, {5, 5, 5, 10, 15}, 2.5f},
        // A single key holds on every frame.
        PlaybackCase{"SingleKeyHoldsForever", {0.5f}, {3}, true, 0, infinity, 400000, {3, 3, 3}, 1.2f},
        // Not playing: the transform keeps its own pose and the time does not move.
        PlaybackCase{"PausedChangesNothing", {0, 1, 2}, {0, 10, 20}, false, 1, 2.0f, 500000, {-7, -7, -7}, 0.0f}),
    ZORVA::Testing::CaseName());

TEST_F(AnimationSystem, PauseKeepsTimeAndCursorsAndResumeGoesOn)
{
    auto entity = animated({linearAnimation({0, 1, 2}, {0, 10, 20})});
    TransformAnimation& animation = animationOf(entity);
    system->process(500000);
    system->process(500000);
    system->process(500000);
    expectCurve(transformOf(entity), 10, "before the pause");

    animation.playing = false;
    // Taken from the animation instead of written as a number, since only its staying the same
    // matters here.
    const std::size_t cursor = animation.translation.currentKey;
    for (int frame = 0; frame < 3; ++frame) {
        system->process(500000);
    }
    expectCurve(transformOf(entity), 10, "paused");
    EXPECT_FLOAT_EQ(animation.time, 1.5f);
    EXPECT_EQ(animation.translation.currentKey, cursor);

    // Clearing and setting the flag is all a pause takes: the next frame evaluates the kept time
    // of 1.5 s and shows 15.
    animation.playing = true;
    system->process(500000);
    expectCurve(transformOf(entity), 15, "resumed");
}

TEST_F(AnimationSystem, RestartingTimeAndCursorsShowsTheFirstKeysAgain)
{
    auto entity = animated({linearAnimation({0, 1, 2}, {0, 10, 20})});
    // Five frames evaluate 0 to 2 s, so the cursors stand at the end of the tracks before the
    // restart.
    for (int frame = 0; frame < 5; ++frame) {
        system->process(500000);
    }
    expectCurve(transformOf(entity), 20, "at the end");

    TransformAnimation& animation = animationOf(entity);
    // Time and all three cursors go back together. Evaluation does not search backwards for the
    // key: the EqualTimes case below starts at cursor 2 and shows key 2 even at 0.5 s.
    animation.time = 0.0f;
    animation.translation.currentKey = 0;
    animation.rotation.currentKey = 0;
    animation.scale.currentKey = 0;
    system->process(500000);
    expectCurve(transformOf(entity), 0, "restarted");
    system->process(500000);
    expectCurve(transformOf(entity), 5, "after the restart");
}

// An interpolation rule with the pose it must give halfway between two keys. The name is more than
// a label, as the test picks the rule by it.
struct RuleCase {
    const char* name;
    friend void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }
    // Chooses the layout of the key values: three per time with tangents, or one.
    bool cubicSplineKeys;
    glm::vec3 halfwayTranslation;
    float halfwayDegrees;  // about the asymmetric axis
    glm::vec3 halfwayScale;
};

class AnimationRules : public AnimationFixture<::testing::TestWithParam<RuleCase>> {};

// Keys at 0 s and 1 s, evaluated at 0, 0.5, 1, 1.5, 2, 2.5 and 3 s by a play-once animation of
// duration 2 s: the first keys, the rule's halfway pose, then the last keys from 1 s on.
TEST_P(AnimationRules, TranslationRotationAndScaleFollowTheRule)
{
    const RuleCase& c = GetParam();
    // Compared with "Linear" and "CubicSpline" below, so renaming a case there changes what it
    // tests.
    const std::string rule = c.name;

    const glm::vec3 axis = glm::normalize(glm::vec3(1.0f, 2.0f, 3.0f));
    // The glm constructor takes w first, so this is the identity.
    const glm::quat firstRotation(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::quat lastRotation = glm::angleAxis(glm::radians(90.0f), axis);
    const glm::vec3 firstTranslation(0.0f), lastTranslation(2.0f, 4.0f, 6.0f);
    // Different factors per axis, so that a swapped or shared component shows.
    const glm::vec3 firstScale(1.0f), lastScale(3.0f, 5.0f, 7.0f);

    TransformAnimation animation;
    if (c.cubicSplineKeys) {
        // Only the first translation key has a non-zero (out-)tangent: it bends the halfway pose.
        const glm::vec3 zero(0.0f);
        const glm::quat zeroQuat(0.0f, 0.0f, 0.0f, 0.0f);
        // Three values per key: in-tangent, vertex, out-tangent. The 4 is the out-tangent of the
        // first key and adds 0.125 * 4 = 0.5 to the halfway x, which gives 1.5 instead of 1.
        animation.translation = KeyFrameTrack<glm::vec3>(
            {0, 1}, {zero, firstTranslation, glm::vec3(4.0f, 0.0f, 0.0f), zero, lastTranslation, zero});
        animation.rotation = KeyFrameTrack<glm::quat>({0, 1}, {zeroQuat, firstRotation, zeroQuat, zeroQuat, lastRotation, zeroQuat});
        animation.scale = KeyFrameTrack<glm::vec3>({0, 1}, {zero, firstScale, zero, zero, lastScale, zero});
    } else {
        animation.translation = KeyFrameTrack<glm::vec3>({0, 1}, {firstTranslation, lastTranslation});
        animation.rotation = KeyFrameTrack<glm::quat>({0, 1}, {firstRotation, lastRotation});
        animation.scale = KeyFrameTrack<glm::vec3>({0, 1}, {firstScale, lastScale});
    }
    // The step case matches neither branch and so covers the rule a track has from the start.
    if (rule == "Linear") {
        animation.translation.interpolation = Engine::interpolateLinear<glm::vec3>;
        animation.rotation.interpolation = Engine::interpolateLinear<glm::quat>;
        animation.scale.interpolation = Engine::interpolateLinear<glm::vec3>;
    } else if (rule == "CubicSpline") {
        animation.translation.interpolation = Engine::interpolateCubicSpline<glm::vec3>;
        animation.rotation.interpolation = Engine::interpolateCubicSpline<glm::quat>;
        animation.scale.interpolation = Engine::interpolateCubicSpline<glm::vec3>;
    }
    animation.playing = true;
    // Longer than the last key at 1 s, so the end pose is checked between the last key and the
    // duration as well as past it.
    animation.duration = 2.0f;

    auto entity = animated({animation});
    const TransformComponent& transform = transformOf(entity);

    system->process(500000);
    expectNear(transform.position, firstTranslation, rule + " first translation");
    expectSameRotation(transform.rotation, firstRotation, rule + " first rotation");
    expectNear(transform.scale, firstScale, rule + " first scale");

    system->process(500000);
    expectNear(transform.position, c.halfwayTranslation, rule + " halfway translation");
    expectNear(transform.scale, c.halfwayScale, rule + " halfway scale");
    // The stored x, y, z, w of the rotation about the asymmetric axis: a component that lands
    // in the wrong slot gives another rotation.
    const float half = glm::radians(c.halfwayDegrees) / 2.0f;
    // Read in memory order from x, as in the expected array.
    const float* stored = &transform.rotation.x;
    const float expected[4] = {axis.x * std::sin(half), axis.y * std::sin(half), axis.z * std::sin(half), std::cos(half)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(stored[i], expected[i], 1e-5f) << rule << " halfway rotation, stored component " << i;
    }

    // These frames evaluate 1, 1.5, 2, 2.5 and 3 s: at the last key, up to the duration and beyond
    // it.
    for (int frame = 0; frame < 5; ++frame) {
        system->process(500000);
        expectNear(transform.position, lastTranslation, rule + " last translation");
        expectSameRotation(transform.rotation, lastRotation, rule + " last rotation");
        expectNear(transform.scale, lastScale, rule + " last scale");
    }
    // Seven frames of 0.5 s; the time of a play-once animation is not clamped to its duration of
    // 2.
    EXPECT_FLOAT_EQ(animationOf(entity).time, 3.5f);
}

// Step still shows the first key at 0.5 s, hence 0 degrees and scale 1. The cubic spline has zero
// rotation tangents, so its normalised average is 45 degrees, the same as linear.
INSTANTIATE_TEST_SUITE_P(AnimationSystem, AnimationRules,
    ::testing::Values(RuleCase{"Step", false, glm::vec3(0.0f), 0.0f, glm::vec3(1.0f)},
                      RuleCase{"Linear", false, glm::vec3(1.0f, 2.0f, 3.0f), 45.0f, glm::vec3(2.0f, 3.0f, 4.0f)},
                      // Hermite at t = 0.5: (p0 + p1) / 2 + 0.125 * out-tangent of the first key.
                      RuleCase{"CubicSpline", true, glm::vec3(1.5f, 2.0f, 3.0f), 45.0f, glm::vec3(2.0f, 3.0f, 4.0f)}),
    ZORVA::Testing::CaseName());

TEST_F(AnimationSystem, CubicSplineTrackLeftOnTheStepRulePlaysItsVertices)
{
    TransformAnimation animation;
    // The vertices are 1 and 2 and every tangent is 9, so a 9 in the transform would mean that a
    // tangent was taken for the value.
    animation.translation = KeyFrameTrack<glm::vec3>(
        {0, 1}, {glm::vec3(9.0f), glm::vec3(1.0f), glm::vec3(9.0f), glm::vec3(9.0f), glm::vec3(2.0f), glm::vec3(9.0f)});
    animation.playing = true;
    auto entity = animated({animation});

    system->process(500000);
    expectNear(transformOf(entity).position, glm::vec3(1.0f), "first key");
    system->process(500000);
    expectNear(transformOf(entity).position, glm::vec3(1.0f), "step holds the first key");
    // Evaluates exactly 1 s, where the last key takes over.
    system->process(500000);
    expectNear(transformOf(entity).position, glm::vec3(2.0f), "last key");
}

TEST_F(AnimationSystem, TheLaterOfTwoPlayingAnimationsWinsASharedTarget)
{
    // Both write the translation. At 0.5 s this one gives (5, 0, 0), so y and z tell which
    // animation was applied last.
    TransformAnimation turning = linearAnimation({0, 1}, {0, 10});
    TransformAnimation moving;
    // One key and no rotation or scale keys, so those two targets stay with the first animation.
    moving.translation = KeyFrameTrack<glm::vec3>({0}, {glm::vec3(5.0f, 6.0f, 7.0f)});
    moving.playing = true;
    auto entity = animated({turning, moving});

    system->process(500000);
    system->process(500000);
    expectNear(transformOf(entity).position, glm::vec3(5.0f, 6.0f, 7.0f), "translation of the later animation");
    EXPECT_NEAR(degreesAboutZ(transformOf(entity).rotation), 5.0f, 1e-3f) << "rotation of the only one that turns";
    // Each animation keeps its own time, and both move on although one result is overwritten.
    EXPECT_FLOAT_EQ(animationOf(entity, 0).time, 1.0f);
    EXPECT_FLOAT_EQ(animationOf(entity, 1).time, 1.0f);
}

TEST_F(AnimationSystem, TrackWithoutKeysLeavesItsTargetUntouched)
{
    TransformAnimation animation = linearAnimation({0, 1}, {0, 10});
    // Broken input: two values for three times.
    animation.translation = KeyFrameTrack<glm::vec3>({0, 1, 2}, {glm::vec3(1.0f), glm::vec3(2.0f)});
    auto entity = animated({animation});
    transformOf(entity).position = glm::vec3(4.0f, 5.0f, 6.0f);

    system->process(500000);
    system->process(500000);
    expectNear(transformOf(entity).position, glm::vec3(4.0f, 5.0f, 6.0f), "translation without keys");
    // At 0.5 s the curve is at 5, which makes the scale 6.
    EXPECT_NEAR(transformOf(entity).scale.x, 6.0f, 1e-4f) << "the other tracks still play";
    EXPECT_FLOAT_EQ(animationOf(entity).time, 1.0f);
}

TEST_F(AnimationSystem, OnlyEntitiesWithATransformAreAnimated)
{
    auto withoutTransform = std::make_shared<Engine::Entity>();
    auto component = std::make_shared<TransformAnimationComponent>();
    component->animations.push_back(linearAnimation({0, 1}, {0, 10}));
    withoutTransform->add(component);
    Engine::Runtime::getEntityManager().addEntity(withoutTransform);
    // A complete entity in the same frames proves that the system ran, so the time of 0 on the
    // other one is no accident.
    auto entity = animated({linearAnimation({0, 1}, {0, 10})});

    system->process(500000);
    system->process(500000);
    // Without a transform not even the time moves.
    EXPECT_FLOAT_EQ(component->animations[0].time, 0.0f);
    expectCurve(transformOf(entity), 5, "animated entity");
}

// A track with faulty key times, evaluated once at a given cursor and time. Key i has the value 10
// * i, so an expected 20 means key 2.
struct BrokenTimesCase {
    const char* name;
    friend void PrintTo(const BrokenTimesCase& c, std::ostream* os) { *os << c.name; }
    std::vector<float> times;
    std::size_t cursor;
    float time;
    float shown;
};

// Needs no runtime or entity, because evaluateTrack is static and works on a track and an output
// value alone.
class AnimationBrokenTimes : public ::testing::TestWithParam<BrokenTimesCase> {};

// Key times that do not increase (forbidden by glTF, found in broken files) would divide by
// zero or blend backwards; the later key of the pair holds instead.
TEST_P(AnimationBrokenTimes, TheLaterKeyHoldsInsteadOfNaN)
{
    const BrokenTimesCase& c = GetParam();
    std::vector<glm::vec3> values;
    for (std::size_t i = 0; i < c.times.size(); ++i) {
        values.emplace_back(10.0f * static_cast<float>(i));
    }
    std::vector<glm::quat> rotations;
    for (std::size_t i = 0; i < c.times.size(); ++i) {
        rotations.push_back(aboutZ(10.0f * static_cast<float>(i)));
    }
    KeyFrameTrack<glm::vec3> track(c.times, values);
    KeyFrameTrack<glm::quat> rotationTrack(c.times, rotations);
    track.interpolation = Engine::interpolateLinear<glm::vec3>;
    rotationTrack.interpolation = Engine::interpolateLinear<glm::quat>;
    // Puts the evaluation straight on the faulty pair, key 1 and key 2, without playing up to it.
    track.currentKey = c.cursor;
    rotationTrack.currentKey = c.cursor;

    // Neither -1 nor the identity's 0 degrees is an expected value, so an output that was never
    // written fails.
    glm::vec3 out(-1.0f);
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    Engine::AnimationSystem::evaluateTrack(track, out, c.time, 0.0f);
    Engine::AnimationSystem::evaluateTrack(rotationTrack, rotation, c.time, 0.0f);
    expectNear(out, glm::vec3(c.shown), "translation");
    EXPECT_NEAR(degreesAboutZ(rotation), c.shown, 1e-3f);
}

// What plain division would give between keys 1 and 2: with equal times at 0.5 s, -0.5 / 0; at 1
// s, 0 / 0, which is NaN; with times 2 and 1 at 1.5 s, a factor of 0.5 and so a blend of 15. Each
// case expects 20 instead.
INSTANTIATE_TEST_SUITE_P(AnimationSystem, AnimationBrokenTimes,
    ::testing::Values(BrokenTimesCase{"EqualTimes", {0, 1, 1, 2}, 2, 0.5f, 20.0f},
                      BrokenTimesCase{"EqualTimesAtTheirOwnTime", {0, 1, 1, 2}, 2, 1.0f, 20.0f},
                      BrokenTimesCase{"DecreasingTimes", {0, 2, 1, 3}, 2, 1.5f, 20.0f}),
    ZORVA::Testing::CaseName());

TEST_F(AnimationSystem, EqualKeyTimesPlayThroughWithoutNaN)
{
    TransformAnimation animation = linearAnimation({0, 1, 1, 2}, {0, 10, 20, 30});
    auto entity = animated({animation});
    // Evaluated at 0, 0.5, ..., 2.5 s; the jump at 1 s shows the later key from then on.
    const float shown[] = {0, 5, 10, 25, 30, 30};
    // At 1 s the first of the two equal keys is reached and shows 10. The next frame, at 1.5 s, is
    // halfway from 20 to 30 and shows 25.
    for (const float v : shown) {
        system->process(500000);
        // The label carries the expected curve value, not the time.
        expectCurve(transformOf(entity), v, "at " + std::to_string(v));
    }
}
