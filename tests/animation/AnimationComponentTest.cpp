/*
 * Checks how key frame tracks are built from arrays of times and values, what the step, linear and
 * cubic-spline rules return between two keys, and what a TransformAnimation holds by default and
 * after a copy. Small builders make both kinds of key by hand, so the rules are called directly,
 * with no system or clock between. Rotations are compared by their stored components, since a
 * quaternion with two components swapped still looks like a valid rotation. Expected numbers are
 * worked out in the tests, not taken from the rules under test.
 */
#include "components/AnimationComponent.hpp"

#include "CaseName.hpp"
#include "LogCapture.hpp"
#include "Runtime.hpp"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using namespace ZORVA::Engine;
using ZORVA::Testing::LogCapture;

namespace {
    void expectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f)
    {
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(actual[axis], expected[axis], tolerance) << "component " << axis;
        }
    }

    // Compares the stored components in memory order x, y, z, w.
    void expectStored(const glm::quat& actual, const float (&xyzw)[4], float tolerance = 1e-5f)
    {
        // Walks the memory from x onwards, so it depends on glm laying out a quaternion as x, y,
        // z, w. Signs count here: -q fails against q although both are the same rotation.
        const float* stored = &actual.x;
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(stored[i], xyzw[i], tolerance) << "stored component " << i;
        }
    }

    // Fills the quaternion through memory because glm's four-float constructor takes w first;
    // passing x, y, z, w to that one would silently build another rotation.
    glm::quat fromStored(float x, float y, float z, float w)
    {
        glm::quat q;
        float* stored = &q.x;
        stored[0] = x;
        stored[1] = y;
        stored[2] = z;
        stored[3] = w;
        return q;
    }

    // Makes a key whose variant holds the bare value, the kind a track builds when it gets one
    // value per time.
    template <typename T>
    KeyFrame<T> plain(float time, const T& value)
    {
        return {time, value};
    }

    // Makes a key whose variant holds a vertex between its two tangents. The parameters follow the
    // order of the values in a cubic-spline array: in-tangent, value, out-tangent.
    template <typename T>
    KeyFrame<T> spline(float time, const T& inTangent, const T& value, const T& outTangent)
    {
        return {time, CubicSplineValue<T>{inTangent, value, outTangent}};
    }

    // Sine and cosine of 45 degrees, about 0.7071. A quaternion stores half the angle, so a 90
    // degree turn has this value in w and as the factor of its axis.
    const float halfSqrt2 = std::sqrt(0.5f);
    // 90 degrees about +X and about the asymmetric axis (1, 2, 3) / |(1, 2, 3)|.
    const glm::quat quarterTurnX = fromStored(halfSqrt2, 0.0f, 0.0f, halfSqrt2);
    // Three different components make a mix-up of x, y and z visible, which a turn about a main
    // axis could hide.
    const glm::vec3 oddAxis = glm::normalize(glm::vec3(1.0f, 2.0f, 3.0f));
    const glm::quat quarterTurnOdd = fromStored(oddAxis.x * halfSqrt2, oddAxis.y * halfSqrt2, oddAxis.z * halfSqrt2, halfSqrt2);
    const glm::quat identity = fromStored(0.0f, 0.0f, 0.0f, 1.0f);
    // Not a rotation: it serves as the zero tangent of rotation keys.
    const glm::quat zeroQuat = fromStored(0.0f, 0.0f, 0.0f, 0.0f);

    // Stored components of an eighth turn (45 degrees) about the odd axis.
    const float eighthTurnOddStored[4] = {oddAxis.x * std::sin(0.39269908f), oddAxis.y * std::sin(0.39269908f),
                                          oddAxis.z * std::sin(0.39269908f), std::cos(0.39269908f)};
} // namespace

// One input of the track constructor by its counts, with the expected outcome. The arrays
// themselves are generated in the test.
struct TrackInputCase {
    const char* name;
    // Printed in place of the bytes of the case.
    friend void PrintTo(const TrackInputCase& c, std::ostream* os) { *os << c.name; }
    std::size_t times;
    std::size_t values;
    // Expected number of keys; 0 for broken input, which leaves the track empty.
    std::size_t keys;
    bool cubicSpline;
    // Whether the constructor must log its one error. An empty track alone does not mean broken:
    // no times with no values is accepted.
    bool broken;
};

class KeyFrameTrackInput : public ::testing::TestWithParam<TrackInputCase> {};

TEST_P(KeyFrameTrackInput, ValueCountDecidesTheKindOfKeys)
{
    const TrackInputCase& c = GetParam();
    Runtime runtime;
    // Must exist before the track is built, since the constructor is what logs.
    LogCapture capture("logger");

    std::vector<float> times;
    for (std::size_t i = 0; i < c.times; ++i) {
        // Gives 0.5, 1.0 and so on: increasing, and never 0, so a key time left at zero would be
        // noticed.
        times.push_back(0.5f * static_cast<float>(i + 1));
    }
    std::vector<glm::vec3> values;
    for (std::size_t i = 0; i < c.values; ++i) {
        // Value i is (i, 10 + i, 20 + i). With at most six values no number occurs twice, so a
        // component or value taken from the wrong place cannot match by chance.
        values.emplace_back(static_cast<float>(i), 10.0f + static_cast<float>(i), 20.0f + static_cast<float>(i));
    }
    const KeyFrameTrack<glm::vec3> track(times, values);

    // Stops the test on a wrong count, as the loop below indexes keyFrames up to the expected
    // number.
    ASSERT_EQ(track.keyFrames.size(), c.keys);
    EXPECT_EQ(track.holdsCubicSplineKeys(), c.cubicSpline);
    EXPECT_EQ(track.currentKey, 0u);
    for (std::size_t k = 0; k < c.keys; ++k) {
        EXPECT_EQ(track.keyFrames[k].time, times[k]);
        if (c.cubicSpline) {
            const auto& key = std::get<CubicSplineValue<glm::vec3>>(track.keyFrames[k].value);
            // Key k owns the values 3k to 3k + 2; key 1 of the six-value case takes values 3, 4
            // and 5.
            EXPECT_EQ(key.inTangent, values[3 * k]);
            EXPECT_EQ(key.value, values[3 * k + 1]);
            EXPECT_EQ(key.outTangent, values[3 * k + 2]);
        } else {
            EXPECT_EQ(std::get<glm::vec3>(track.keyFrames[k].value), values[k]);
        }
    }
    if (c.broken) {
        // Asserted rather than expected, because the next lines read the first message.
        ASSERT_EQ(capture.messages().size(), 1u);
        EXPECT_EQ(capture.messages()[0].message, "broken animation input!");
        EXPECT_EQ(capture.messages()[0].level, spdlog::level::err);
    } else {
        EXPECT_TRUE(capture.messages().empty());
    }
}

// The kind follows from the counts alone: 2 times take 2 values as plain keys or 6 as cubic-spline
// keys, while 4 fits neither. Zero times and zero values count as equal, so nothing is logged.
INSTANTIATE_TEST_SUITE_P(KeyFrameTrack, KeyFrameTrackInput,
    ::testing::Values(TrackInputCase{"EqualCountsGivePlainKeys", 2, 2, 2, false, false},
                      TrackInputCase{"ThreeValuesPerTimeGiveCubicSplineKeys", 2, 6, 2, true, false},
                      TrackInputCase{"OneCubicSplineKey", 1, 3, 1, true, false},
                      TrackInputCase{"TwoValuesPerTimeAreBroken", 2, 4, 0, false, true},
                      TrackInputCase{"NothingGivesAnEmptyTrackSilently", 0, 0, 0, false, false},
                      TrackInputCase{"ValuesWithoutTimesAreBroken", 0, 3, 0, false, true}),
    ZORVA::Testing::CaseName());

TEST(KeyFrameTrack, RotationKeysKeepTheirStoredComponentOrder)
{
    const KeyFrameTrack<glm::quat> track({0.0f, 1.0f}, {identity, quarterTurnOdd});
    ASSERT_EQ(track.keyFrames.size(), 2u);
    // Zero tolerance: building a track copies the rotation without normalising or reordering it.
    expectStored(std::get<glm::quat>(track.keyFrames[1].value),
                 {oddAxis.x * halfSqrt2, oddAxis.y * halfSqrt2, oddAxis.z * halfSqrt2, halfSqrt2}, 0.0f);
}

TEST(KeyFrameTrack, DefaultAndBuiltTracksStepUntilTheImporterAssignsARule)
{
    KeyFrameTrack<glm::vec3> track({0.0f, 1.0f}, {glm::vec3(1.0f), glm::vec3(5.0f)});
    // Halfway between 1 and 5 the untouched rule still returns 1; once the linear rule is assigned
    // the same call gives 3.
    EXPECT_EQ(track.interpolation(track.keyFrames[0], track.keyFrames[1], 0.5f), glm::vec3(1.0f));
    track.interpolation = interpolateLinear<glm::vec3>;
    EXPECT_EQ(track.interpolation(track.keyFrames[0], track.keyFrames[1], 0.5f), glm::vec3(3.0f));

    const KeyFrameTrack<glm::quat> empty;
    EXPECT_TRUE(empty.keyFrames.empty());
    EXPECT_FALSE(empty.holdsCubicSplineKeys());
    // At t = 0.9 a blend would lie close to the identity, so an exact quarter turn shows that the
    // default rule steps.
    expectStored(empty.interpolation(plain(0.0f, quarterTurnX), plain(1.0f, identity), 0.9f),
                 {halfSqrt2, 0.0f, 0.0f, halfSqrt2}, 0.0f);
}

TEST(Interpolation, StepGivesTheEarlierValueForEveryT)
{
    // t = 1 is included on purpose: the step rule does not switch to the later value itself, so
    // whoever picks the key pair has to move on to it.
    for (const float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        EXPECT_EQ(interpolateStep(plain(0.0f, glm::vec3(1.0f)), plain(1.0f, glm::vec3(5.0f)), t), glm::vec3(1.0f)) << t;
        expectStored(interpolateStep(plain(0.0f, quarterTurnOdd), plain(1.0f, identity), t),
                     {oddAxis.x * halfSqrt2, oddAxis.y * halfSqrt2, oddAxis.z * halfSqrt2, halfSqrt2}, 0.0f);
    }
}

TEST(Interpolation, LinearBlendsVectorsComponentByComponent)
{
    expectNear(interpolateLinear(plain(0.0f, glm::vec3(0.0f)), plain(1.0f, glm::vec3(2.0f, 4.0f, 6.0f)), 0.25f),
               glm::vec3(0.5f, 1.0f, 1.5f));
}

TEST(Interpolation, LinearRotationFollowsTheShorterArcAboutAnAsymmetricAxis)
{
    // Half of 90 degrees is 45, stored with the sine and cosine of 22.5 degrees.
    expectStored(interpolateLinear(plain(0.0f, identity), plain(1.0f, quarterTurnOdd), 0.5f), eighthTurnOddStored);
    // -q is the same rotation as q: the blend must not swing the long way round.
    const glm::quat negated = fromStored(-oddAxis.x * halfSqrt2, -oddAxis.y * halfSqrt2, -oddAxis.z * halfSqrt2, -halfSqrt2);
    // The dot product with the identity is about -0.707 here. Blending without flipping a sign
    // would go through 135 degrees instead of 45.
    expectStored(interpolateLinear(plain(0.0f, identity), plain(1.0f, negated), 0.5f), eighthTurnOddStored);
    // Both keys are one rotation with opposite signs, so the result must stay put for every t, and
    // with the signs of the first key, even at t = 1.
    for (const float t : {0.0f, 0.3f, 0.7f, 1.0f}) {
        expectStored(interpolateLinear(plain(0.0f, quarterTurnOdd), plain(1.0f, negated), t),
                     {oddAxis.x * halfSqrt2, oddAxis.y * halfSqrt2, oddAxis.z * halfSqrt2, halfSqrt2});
    }
}

TEST(Interpolation, CubicSplineWithZeroTangentsIsSmoothstep)
{
    const glm::vec3 zero(0.0f);
    for (const float t : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
        // The Hermite weight of the second value, 3t^2 - 2t^3. With the first value and both
        // tangents zero nothing else is left: t = 0.25 gives 0.0625 * 2.5 = 0.15625.
        const float smooth = t * t * (3.0f - 2.0f * t);
        expectNear(interpolateCubicSpline(spline(0.0f, zero, glm::vec3(0.0f), zero),
                                          spline(1.0f, zero, glm::vec3(10.0f, -10.0f, 4.0f), zero), t),
                   glm::vec3(10.0f, -10.0f, 4.0f) * smooth);
    }
}

TEST(Interpolation, CubicSplineTangentsScaleWithTheKeysTimeDistance)
{
    const glm::vec3 zero(0.0f);
    const glm::vec3 out(1.0f, 0.0f, 0.0f);
    const glm::vec3 in(0.0f, 2.0f, 0.0f);
    // At t = 0.5 the out-tangent weighs t^3 - 2t^2 + t = 0.125, the in-tangent t^3 - t^2 = -0.125.
    expectNear(interpolateCubicSpline(spline(1.0f, zero, zero, out), spline(2.0f, in, zero, zero), 0.5f),
               glm::vec3(0.125f, -0.25f, 0.0f));
    // The same keys 2 s apart instead of 1 s double both tangent terms: 0.125 * 2 * 1 = 0.25 in x
    // and -0.125 * 2 * 2 = -0.5 in y.
    expectNear(interpolateCubicSpline(spline(1.0f, zero, zero, out), spline(3.0f, in, zero, zero), 0.5f),
               glm::vec3(0.25f, -0.5f, 0.0f));
}

TEST(Interpolation, CubicSplineRotationIsNormalisedWithComponentsInPlace)
{
    // The raw blend is the average of both quaternions, about 0.354 times the axis with w = 0.854
    // and length 0.924. Dividing by that length gives 0.383 and 0.924, the sine and cosine of 22.5
    // degrees.
    expectStored(interpolateCubicSpline(spline(0.0f, zeroQuat, identity, zeroQuat),
                                        spline(1.0f, zeroQuat, quarterTurnOdd, zeroQuat), 0.5f),
                 eighthTurnOddStored);
    // Tangents that are not zero pull the blend off unit length, and the 2 s between the keys
    // doubles their pull. Only the length is checked, as the rule must normalise whatever comes
    // out.
    const glm::quat tangent = fromStored(0.3f, -0.2f, 0.9f, 0.1f);
    for (const float t : {0.1f, 0.5f, 0.9f}) {
        const glm::quat q = interpolateCubicSpline(spline(0.0f, tangent, quarterTurnX, tangent),
                                                   spline(2.0f, tangent, quarterTurnOdd, tangent), t);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f) << t;
    }
}

TEST(Interpolation, CubicSplineOfOppositeRotationsGivesAUnitQuaternionNotNaN)
{
    const glm::quat minusIdentity = fromStored(0.0f, 0.0f, 0.0f, -1.0f);
    // Half of q plus half of -q is the zero quaternion; dividing it by its length would be 0 / 0.
    const glm::quat q = interpolateCubicSpline(spline(0.0f, zeroQuat, identity, zeroQuat),
                                               spline(1.0f, zeroQuat, minusIdentity, zeroQuat), 0.5f);
    EXPECT_FALSE(std::isnan(q.w));
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-6f);
}

TEST(Interpolation, HoldingAKeyGivesItsValueUnderEveryRule)
{
    using Rule = std::function<glm::vec3(KeyFrame<glm::vec3>, KeyFrame<glm::vec3>, float)>;
    // The order gives the rule numbers in the failure text: 0 step, 1 linear, 2 cubic spline.
    const Rule rules[] = {interpolateStep<glm::vec3>, interpolateLinear<glm::vec3>, interpolateCubicSpline<glm::vec3>};
    // Same vertex in both kinds of key. The tangents 7 and -9 are far from it, so a rule that let
    // them leak in would be caught.
    const KeyFrame<glm::vec3> keys[] = {plain(2.0f, glm::vec3(1.0f, 2.0f, 3.0f)),
                                        spline(2.0f, glm::vec3(7.0f), glm::vec3(1.0f, 2.0f, 3.0f), glm::vec3(-9.0f))};
    for (std::size_t r = 0; r < 3; ++r) {
        for (const auto& key : keys) {
            // The same key stands on both sides, so the time distance is 0 and a rule may not
            // divide by it.
            EXPECT_EQ(rules[r](key, key, 0.0f), glm::vec3(1.0f, 2.0f, 3.0f)) << "rule " << r << " key kind " << key.value.index();
        }
    }
    using QuatRule = std::function<glm::quat(KeyFrame<glm::quat>, KeyFrame<glm::quat>, float)>;
    const QuatRule quatRules[] = {interpolateStep<glm::quat>, interpolateLinear<glm::quat>, interpolateCubicSpline<glm::quat>};
    const KeyFrame<glm::quat> quatKey = spline(2.0f, quarterTurnX, quarterTurnOdd, quarterTurnX);
    for (const auto& rule : quatRules) {
        // Uses the default tolerance, since blending and normalising may round even when both keys
        // are equal.
        expectStored(rule(quatKey, quatKey, 0.0f), {oddAxis.x * halfSqrt2, oddAxis.y * halfSqrt2, oddAxis.z * halfSqrt2, halfSqrt2});
    }
}

// A cubic-spline track left on the default step rule (or any rule handed the other kind of key)
// must play instead of throwing std::bad_variant_access in the frame loop.
TEST(Interpolation, EveryRuleAcceptsEitherKindOfKey)
{
    const glm::vec3 zero(0.0f);
    const KeyFrame<glm::vec3> splineA = spline(0.0f, glm::vec3(100.0f), glm::vec3(2.0f), glm::vec3(100.0f));
    const KeyFrame<glm::vec3> splineB = spline(1.0f, glm::vec3(100.0f), glm::vec3(6.0f), glm::vec3(100.0f));
    const KeyFrame<glm::vec3> plainA = plain(0.0f, glm::vec3(2.0f));
    const KeyFrame<glm::vec3> plainB = plain(1.0f, glm::vec3(6.0f));

    // Step and linear read a cubic-spline key's vertex and ignore its tangents.
    EXPECT_EQ(interpolateStep(splineA, splineB, 0.5f), glm::vec3(2.0f));
    // Tangents of 100 would swamp the result; from the vertices alone it is 2 + 0.25 * 4 = 3.
    expectNear(interpolateLinear(splineA, splineB, 0.25f), glm::vec3(3.0f));
    expectNear(interpolateLinear(plainA, splineB, 0.25f), glm::vec3(3.0f));
    // The cubic spline gives a plain key zero tangents.
    expectNear(interpolateCubicSpline(plainA, plainB, 0.25f), glm::vec3(2.0f + 4.0f * 0.15625f));
    // A plain key meets a cubic-spline key. The 100 is the out-tangent of the later key, which
    // belongs to the next segment, so the result equals the one with zero tangents, 2.625.
    expectNear(interpolateCubicSpline(plainA, spline(1.0f, zero, glm::vec3(6.0f), glm::vec3(100.0f)), 0.25f),
               glm::vec3(2.0f + 4.0f * 0.15625f));

    const KeyFrame<glm::quat> rotationA = spline(0.0f, quarterTurnX, identity, quarterTurnX);
    const KeyFrame<glm::quat> rotationB = spline(1.0f, quarterTurnX, quarterTurnOdd, quarterTurnX);
    expectStored(interpolateStep(rotationA, rotationB, 0.5f), {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f);
    expectStored(interpolateLinear(rotationA, rotationB, 0.5f), eighthTurnOddStored);
    // Plain rotations get zero tangents too, so the normalised average is again the 45 degree
    // turn.
    expectStored(interpolateCubicSpline(plain(0.0f, identity), plain(1.0f, quarterTurnOdd), 0.5f), eighthTurnOddStored);
}

TEST(TransformAnimation, DefaultIsStoppedPlayOnceWithEmptyStepTracks)
{
    const TransformAnimation animation;
    EXPECT_EQ(animation.name, "");
    EXPECT_EQ(animation.playMode, 0);
    EXPECT_EQ(animation.time, 0.0f);
    EXPECT_FALSE(animation.playing);
    // An infinite duration is never reached, so an animation without one set does not come to its
    // end.
    EXPECT_EQ(animation.duration, std::numeric_limits<float>::infinity());
    EXPECT_TRUE(animation.translation.keyFrames.empty());
    EXPECT_TRUE(animation.rotation.keyFrames.empty());
    EXPECT_TRUE(animation.scale.keyFrames.empty());
    // Evaluated at t = 1, where a linear rule would already give 5.
    EXPECT_EQ(animation.scale.interpolation(plain(0.0f, glm::vec3(1.0f)), plain(1.0f, glm::vec3(5.0f)), 1.0f), glm::vec3(1.0f));
    EXPECT_TRUE(TransformAnimationComponent().animations.empty());
}

TEST(TransformAnimation, CopyCarriesCursorsTimePlayStateAndRules)
{
    TransformAnimation source;
    source.name = "fly";
    source.playMode = 1;
    source.time = 1.25f;
    source.playing = true;
    source.duration = 4.0f;
    source.translation = KeyFrameTrack<glm::vec3>({0.0f, 1.0f, 2.0f}, {glm::vec3(0.0f), glm::vec3(2.0f), glm::vec3(4.0f)});
    source.translation.interpolation = interpolateLinear<glm::vec3>;
    // Cursors are set by hand to values other than their default 0, so that a copy which reset
    // them would fail.
    source.translation.currentKey = 2;
    source.rotation = KeyFrameTrack<glm::quat>({0.0f, 1.0f}, {identity, quarterTurnOdd});
    source.rotation.currentKey = 1;

    const TransformAnimation copy = source;
    // Changing the source after the copy shows that the copy owns its keys and cursors; shared
    // ones would now read 0 and empty.
    source.translation.currentKey = 0;
    source.translation.keyFrames.clear();

    EXPECT_EQ(copy.name, "fly");
    EXPECT_EQ(copy.playMode, 1);
    EXPECT_EQ(copy.time, 1.25f);
    EXPECT_TRUE(copy.playing);
    EXPECT_EQ(copy.duration, 4.0f);
    EXPECT_EQ(copy.translation.currentKey, 2u);
    EXPECT_EQ(copy.rotation.currentKey, 1u);
    EXPECT_EQ(copy.scale.currentKey, 0u);
    ASSERT_EQ(copy.translation.keyFrames.size(), 3u);
    // 3 lies halfway between the keys 2 and 4, which proves that the linear rule came along; the
    // default step would give 2.
    expectNear(copy.translation.interpolation(copy.translation.keyFrames[1], copy.translation.keyFrames[2], 0.5f), glm::vec3(3.0f));
}
