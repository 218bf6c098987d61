// Animations of the imported nodes: channels, keyframe tracks and their interpolation.

#include "SceneImport.hpp"

#include "components/AnimationComponent.hpp"
#include "systems/AnimationSystem.hpp"

#include "GlmPrinters.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace Loader = ZORVA::Engine::GLTFLoader;
using namespace ZORVA::Testing::Import;
using nlohmann::json;
using ZORVA::Engine::TransformAnimation;
using ZORVA::Engine::TransformAnimationComponent;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The nested braces become a JSON object because each inner pair starts with a string. input and
// output are accessor indices as returned by the document's add functions: input holds the key
// times, output the key values.
json sampler(int input, int output, const std::string& interpolation)
{
    return {{"input", input}, {"output", output}, {"interpolation", interpolation}};
}

// samplerIndex counts within the samplers of the same animation, so two animations can both use 0
// for different samplers. node is an index into the document's nodes, as returned by addNode.
json channel(int samplerIndex, int node, const std::string& path)
{
    return {{"sampler", samplerIndex}, {"target", {{"node", node}, {"path", path}}}};
}

// Reads a keyframe's value as a plain T. std::get throws when the variant holds another
// alternative, so use this on linear or step tracks; the cubic-spline scale track is checked
// through holdsCubicSplineKeys and its interpolation instead.
template <typename T>
T valueOf(const ZORVA::Engine::KeyFrame<T>& key)
{
    return std::get<T>(key.value);
}

} // namespace

// Loads three nodes and two animations at once, so one pass covers all three interpolation modes,
// the split of animations between nodes, and a node that nothing targets.
TEST_F(SceneImport, AnimationChannelsBecomeTracksOfTheNodesTheyTarget)
{
    const int times = document.addFloats({0, 1, 2}, "SCALAR");
    // This track ends at 3 s while the other two end at 2 s, so the expected duration shows that
    // the longest channel wins, not the first.
    const int splineTimes = document.addFloats({0, 1, 3}, "SCALAR");
    // Three keys whose axes differ, (0,0,0), (2,4,6) and (4,8,12), so a swapped axis or a shifted
    // key changes the result.
    const int translations = document.addFloats({0, 0, 0, 2, 4, 6, 4, 8, 12}, "VEC3");
    // glTF stores quaternions as x, y, z, w, so {0, 0, 0, 1} is the identity, whereas the
    // glm::quat constructor used further down takes w first. The middle key is asymmetric so that
    // a mixed-up component order shows.
    std::vector<float> rotations = {0, 0, 0, 1};
    rotations.insert(rotations.end(), asymmetricRotation.begin(), asymmetricRotation.end());
    rotations.insert(rotations.end(), {0, 0, 0, 1});
    const int rotationValues = document.addFloats(rotations, "VEC4");
    // Cubic-spline scale keys with zero tangents: 1, 3, 5 on every axis.
    const int scales = document.addFloats({0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 3, 3, 3, 0, 0, 0, 0, 0, 0, 5, 5, 5, 0, 0, 0}, "VEC3");
    const int walker = document.addNode({{"name", "Walker"}}, true);
    const int hopper = document.addNode({{"name", "Hopper"}}, true);
    // No channel refers to this node; it must come out without an animation component.
    document.addNode({{"name", "Still"}}, true);
    document.append("animations", {{"name", "Walk"},
                                   {"samplers", {sampler(times, translations, "LINEAR"), sampler(times, rotationValues, "STEP"),
                                                 sampler(splineTimes, scales, "CUBICSPLINE")}},
                                   {"channels", {channel(0, walker, "translation"), channel(1, walker, "rotation"),
                                                 channel(2, walker, "scale")}}});
    // Sampler 0 here belongs to this animation and is not the sampler 0 of "Walk", although both
    // read the same accessors.
    document.append("animations", {{"name", "Hop"},
                                   {"samplers", {sampler(times, translations, "LINEAR")}},
                                   {"channels", {channel(0, hopper, "translation")}}});

    const Entities entities = Loader::loadModel(write());

    ASSERT_EQ(entities.size(), 3u);
    // Entities are expected in the order the nodes were added: 0 is Walker, 1 is Hopper, 2 is
    // Still.
    const auto* walk = entities[0]->component<TransformAnimationComponent>();
    // The document holds two animations, but a node receives just those with a channel that
    // targets it.
    ASSERT_EQ(walk->animations.size(), 1u);
    const TransformAnimation& animation = walk->animations[0];
    EXPECT_EQ(animation.name, "Walk");
    EXPECT_FLOAT_EQ(animation.duration, 3.0f) << "the latest last key of the node's channels";
    EXPECT_FALSE(animation.playing);
    EXPECT_EQ(animation.playMode, 0);
    EXPECT_EQ(animation.time, 0.0f);

    const auto& translation = animation.translation;
    ASSERT_EQ(translation.keyFrames.size(), 3u);
    EXPECT_EQ(translation.keyFrames[1].time, 1.0f);
    EXPECT_EQ(valueOf(translation.keyFrames[2]), glm::vec3(4, 8, 12));
    // The third argument is the fraction between the two keys, not a time: a quarter of (2, 4, 6)
    // is (0.5, 1, 1.5).
    EXPECT_EQ(translation.interpolation(translation.keyFrames[0], translation.keyFrames[1], 0.25f), glm::vec3(0.5f, 1.0f, 1.5f));

    const auto& rotation = animation.rotation;
    ASSERT_EQ(rotation.keyFrames.size(), 3u);
    const glm::quat key = valueOf(rotation.keyFrames[1]);
    EXPECT_FLOAT_EQ(key.x, asymmetricRotation[0]);
    EXPECT_FLOAT_EQ(key.y, asymmetricRotation[1]);
    EXPECT_FLOAT_EQ(key.z, asymmetricRotation[2]);
    EXPECT_FLOAT_EQ(key.w, asymmetricRotation[3]);
    // Step holds the earlier key right up to the next one, so even at 0.9 the result is that key
    // unchanged and an exact comparison works.
    EXPECT_EQ(rotation.interpolation(rotation.keyFrames[1], rotation.keyFrames[2], 0.9f), key) << "step";

    const auto& scale = animation.scale;
    // The accessor has nine vectors for three times: each key is an in-tangent, a value and an
    // out-tangent, which must be folded into one keyframe.
    ASSERT_EQ(scale.keyFrames.size(), 3u);
    ASSERT_TRUE(scale.holdsCubicSplineKeys());
    // Zero tangents: smoothstep, 3t^2 - 2t^3 = 0.15625 at t = 0.25.
    const glm::vec3 blended = scale.interpolation(scale.keyFrames[0], scale.keyFrames[1], 0.25f);
    // From 1 to 3 this gives 1.3125; a linear blend would give 1.5, so the two rules can't be
    // confused here.
    EXPECT_FLOAT_EQ(blended.x, 1.0f + 2.0f * 0.15625f);

    const auto* hop = entities[1]->component<TransformAnimationComponent>();
    ASSERT_EQ(hop->animations.size(), 1u);
    EXPECT_EQ(hop->animations[0].name, "Hop");
    // The 3 s scale track of "Walk" must not leak into this duration; the only channel here ends
    // at 2 s.
    EXPECT_FLOAT_EQ(hop->animations[0].duration, 2.0f);
    EXPECT_THAT(hop->animations[0].rotation.keyFrames, IsEmpty());
    EXPECT_FALSE(entities[2]->hasComponent<TransformAnimationComponent>());
    EXPECT_THAT(log.texts(), IsEmpty());
}

// Calls the selector directly, without writing or loading a model, and compares both returned
// functions, one for vectors and one for quaternions, at a fraction where the rules can be told
// apart.
TEST_F(SceneImport, InterpolationNameSelectsTheRule)
{
    using ZORVA::Engine::KeyFrame;
    const KeyFrame<glm::vec3> from{0.0f, glm::vec3(0.0f)};
    const KeyFrame<glm::vec3> to{1.0f, glm::vec3(2.0f)};
    const glm::quat identity(1, 0, 0, 0);
    const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    const KeyFrame<glm::quat> start{0.0f, identity};
    const KeyFrame<glm::quat> end{1.0f, turned};
    struct Case {
        const char* name;
        float vector;  // x at t = 0.25 between 0 and 2
        glm::quat quaternion; // at t = 0.5
    };
    const glm::quat half = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1));
    // Names are matched by case: "linear" gives the step results, not an error. With plain keys,
    // CUBICSPLINE eases by smoothstep, so x is 0.3125 instead of 0.5. Smoothstep of 0.5 is 0.5, so
    // the quaternion column separates step from the others but not LINEAR from CUBICSPLINE.
    const std::vector<Case> cases = {
        {"LINEAR", 0.5f, half},
        {"CUBICSPLINE", 2.0f * 0.15625f, half},
        {"STEP", 0.0f, identity},
        {"linear", 0.0f, identity},
        {"", 0.0f, identity},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Loader::Interpolations functions = Loader::selectInterpolation(test.name);
        EXPECT_FLOAT_EQ(functions.vector(from, to, 0.25f).x, test.vector);
        const glm::quat q = functions.quaternion(start, end, 0.5f);
        // q and -q are the same rotation, so the absolute dot product is compared with 1 rather
        // than the components with each other.
        EXPECT_NEAR(std::abs(glm::dot(q, test.quaternion)), 1.0f, 1e-6f);
    }
}

// A weights channel yields no keyframes, yet its node still gets a component with one animation,
// whose tracks are all empty. The loader reports it as a warning and the load goes on.
TEST_F(SceneImport, WeightsChannelWarnsAndStillCountsForTheNode)
{
    const int times = document.addFloats({0, 1}, "SCALAR");
    const int weights = document.addFloats({0, 1}, "SCALAR");
    const int node = document.addNode({{"name", "Morph"}}, true);
    document.append("animations", {{"name", "Blend"}, {"samplers", {sampler(times, weights, "LINEAR")}},
                                   {"channels", {channel(0, node, "weights")}}});

    const Entities entities = Loader::loadModel(write());

    ASSERT_EQ(entities.size(), 1u);
    const auto* component = entities[0]->component<TransformAnimationComponent>();
    ASSERT_EQ(component->animations.size(), 1u);
    const TransformAnimation& animation = component->animations[0];
    // The key times run to 1 s, but an unsupported channel does not contribute to the duration.
    EXPECT_EQ(animation.duration, 0.0f);
    EXPECT_THAT(animation.translation.keyFrames, IsEmpty());
    EXPECT_THAT(animation.rotation.keyFrames, IsEmpty());
    EXPECT_THAT(animation.scale.keyFrames, IsEmpty());
    EXPECT_THAT(log.texts(), ElementsAre("Vertex skinning is currently not implemented"));
    EXPECT_EQ(log.messages()[0].level, spdlog::level::warn);
}

// A value count that doesn't fit the sampler's mode drops the keys but keeps the animation on the
// node, unlike a bad index, which skips the whole channel.
TEST_F(SceneImport, KeysThatDoNotSuitTheirSamplerLeaveAnEmptyTrack)
{
    struct Case {
        const char* name;
        std::vector<float> values;
        const char* interpolation;
    };
    // With two key times, LINEAR and STEP need two vectors (6 floats) and CUBICSPLINE needs six
    // (18 floats). The last case has four vectors (12 floats), which suits neither.
    const std::vector<Case> cases = {
        {"plain keys under CUBICSPLINE", {0, 0, 0, 1, 1, 1}, "CUBICSPLINE"},
        {"spline keys under LINEAR", std::vector<float>(18, 1.0f), "LINEAR"},
        {"spline keys under STEP", std::vector<float>(18, 1.0f), "STEP"},
        {"neither count", std::vector<float>(12, 1.0f), "LINEAR"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Start from an empty document for each case; otherwise nodes and animations would pile up
        // and the expected single entity would no longer hold.
        document = ZORVA::Testing::GLTFDocument();
        const int times = document.addFloats({0.5f, 1.5f}, "SCALAR");
        const int values = document.addFloats(test.values, "VEC3");
        const int node = document.addNode({{"name", "Broken"}, {"translation", {7, 7, 7}}}, true);
        document.append("animations", {{"name", "Broken"}, {"samplers", {sampler(times, values, test.interpolation)}},
                                       {"channels", {channel(0, node, "translation")}}});
        // The exact match on the log below needs the messages of earlier cases gone.
        log.clear();

        const Entities entities = Loader::loadModel(write(test.name));

        ASSERT_EQ(entities.size(), 1u);
        const TransformAnimation& animation = entities[0]->component<TransformAnimationComponent>()->animations.at(0);
        EXPECT_THAT(animation.translation.keyFrames, IsEmpty());
        // The duration comes from the key times, which are valid here, so it is 1.5 although the
        // track is empty.
        EXPECT_FLOAT_EQ(animation.duration, 1.5f);
        EXPECT_THAT(log.texts(), ElementsAre("broken animation input!"));
        EXPECT_EQ(log.messages()[0].level, spdlog::level::err);
    }
}

// An index that points nowhere skips its channel. As that is the animation's sole channel, the
// node ends up with no component at all, but the node itself is still imported.
TEST_F(SceneImport, ChannelsWithBadIndicesAreLoggedAndSkipped)
{
    struct Case {
        const char* name;
        // Receives a valid animation and spoils one index in it. times and values are the good
        // accessor indices, so a case can break one side of the sampler and keep the other intact.
        std::function<void(json& animation, int times, int values)> breakIt;
        std::string message;
    };
    // Each document has one node and each animation one sampler, so node 9 and sampler 4 are out
    // of range, as are accessors 77 and 78. The messages are fragments, not whole log lines.
    const std::vector<Case> cases = {
        {"target node", [](json& a, int, int) { a["channels"][0]["target"]["node"] = 9; },
         "channel 0 of animation 0 targets node 9, which does not exist"},
        {"sampler", [](json& a, int, int) { a["channels"][0]["sampler"] = 4; },
         "channel 0 of animation 0 uses sampler 4, which does not exist"},
        {"input accessor", [](json& a, int, int values) { a["samplers"][0] = sampler(77, values, "LINEAR"); },
         "sampler 0 of animation 0 reads accessors 77 and"},
        {"output accessor", [](json& a, int times, int) { a["samplers"][0] = sampler(times, 78, "LINEAR"); },
         "sampler 0 of animation 0 reads accessors"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        document = ZORVA::Testing::GLTFDocument();
        const int times = document.addFloats({0, 1}, "SCALAR");
        const int values = document.addFloats({0, 0, 0, 1, 1, 1}, "VEC3");
        const int node = document.addNode({{"name", "Target"}}, true);
        json animation = {{"samplers", {sampler(times, values, "LINEAR")}}, {"channels", {channel(0, node, "translation")}}};
        test.breakIt(animation, times, values);
        document.append("animations", animation);
        // The path is kept because the log message is expected to name the file as well as the
        // fault.
        const std::string path = write(test.name);
        log.clear();

        const Entities entities = Loader::loadModel(path);

        ASSERT_EQ(entities.size(), 1u);
        EXPECT_FALSE(entities[0]->hasComponent<TransformAnimationComponent>());
        EXPECT_TRUE(logged({path, test.message})) << ::testing::PrintToString(log.texts());
    }
}

// Everything but the type of the times is valid: two keys and two float quaternions. Integer times
// cause the channel to be dropped, not converted, so no component appears.
TEST_F(SceneImport, IntegerKeyTimesAreRefused)
{
    const int times = document.addIntegers({0, 1}, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, "SCALAR", false);
    const int rotations = document.addFloats({0, 0, 0, 1, 0, 0, 1, 0}, "VEC4");
    const int node = document.addNode({{"name", "Turner"}}, true);
    document.append("animations", {{"samplers", {sampler(times, rotations, "LINEAR")}}, {"channels", {channel(0, node, "rotation")}}});
    const std::string path = write();

    const Entities entities = Loader::loadModel(path);

    ASSERT_EQ(entities.size(), 1u);
    EXPECT_FALSE(entities[0]->hasComponent<TransformAnimationComponent>());
    EXPECT_TRUE(logged({path, "sampler 0 of animation 0 has keyframes that are not floats"}));
}

// Runs each integer type both normalised and raw, checking first the stored keys and then the
// rotation sampled between them.
TEST_F(SceneImport, IntegerRotationKeysTurnTheNodeAsGLTFDefinesThem)
{
    // Keys at 0 s and 2 s: the identity, then a turn about z; sampled at 1 s.
    struct Case {
        const char* name;
        int componentType;
        bool normalized;
        long long turned;  // z and w of the second key (normalised), or z (not normalised, w 0)
        float maximum;     // what a normalised component divides by
    };
    // For normalised keys z equals w, which is a 90 degree turn: 90 / 127 is about 0.709 and 23170
    // / 32767 about 0.707, near sin 45°. Raw integers can't express that, so those cases use (0,
    // 0, 1, 0), a 180 degree turn.
    const std::vector<Case> cases = {
        {"normalized byte", TINYGLTF_COMPONENT_TYPE_BYTE, true, 90, 127.0f},
        {"normalized unsigned byte", TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, true, 180, 255.0f},
        {"normalized short", TINYGLTF_COMPONENT_TYPE_SHORT, true, 23170, 32767.0f},
        {"normalized unsigned short", TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, true, 46341, 65535.0f},
        {"byte", TINYGLTF_COMPONENT_TYPE_BYTE, false, 1, 1.0f},
        {"unsigned byte", TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, false, 1, 1.0f},
        {"short", TINYGLTF_COMPONENT_TYPE_SHORT, false, 1, 1.0f},
        {"unsigned short", TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, false, 1, 1.0f},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        document = ZORVA::Testing::GLTFDocument();
        const int times = document.addFloats({0, 2}, "SCALAR");
        // The integer that decodes to exactly 1, such as 127 for a normalised byte, so the first
        // key is the exact identity.
        const long long one = test.normalized ? static_cast<long long>(test.maximum) : 1;
        const long long w = test.normalized ? test.turned : 0;
        const int keys = document.addIntegers({0, 0, 0, one, 0, 0, test.turned, w}, test.componentType, "VEC4", test.normalized);
        const int node = document.addNode({{"name", "Turner"}}, true);
        document.append("animations", {{"name", "Turn"}, {"samplers", {sampler(times, keys, "LINEAR")}},
                                       {"channels", {channel(0, node, "rotation")}}});
        log.clear();

        const Entities entities = Loader::loadModel(write(test.name));

        ASSERT_EQ(entities.size(), 1u);
        const auto* component = entities[0]->findComponent<TransformAnimationComponent>();
        ASSERT_NE(component, nullptr);
        // A local, non-const copy, since the component is reached through a pointer to const.
        TransformAnimation animation = component->animations.at(0);
        ASSERT_EQ(animation.rotation.keyFrames.size(), 2u);
        EXPECT_FLOAT_EQ(animation.duration, 2.0f);
        const glm::quat key = valueOf(animation.rotation.keyFrames[1]);
        // Stored keys keep the plain quotient and are not rescaled to unit length: (90 / 127, 90 /
        // 127) has a length of about 1.002.
        EXPECT_EQ(key.z, static_cast<float>(test.turned) / test.maximum);
        EXPECT_EQ(key.w, static_cast<float>(w) / test.maximum);
        EXPECT_EQ(valueOf(animation.rotation.keyFrames[0]), glm::quat(1, 0, 0, 0));

        // Two frames: at 0 s, then 1 s later.
        glm::quat sampled(1, 0, 0, 0);
        ZORVA::Engine::AnimationSystem::evaluateTrack(animation.rotation, sampled, 0.0f, 1.0f);
        // The second key lies at 2 s, so 1 s is halfway between the two.
        ZORVA::Engine::AnimationSystem::evaluateTrack(animation.rotation, sampled, 1.0f, 1.0f);
        // Halfway to 90 degrees (normalised keys) or to 180 degrees (the integers 0, 0, 1, 0).
        const float angle = test.normalized ? 45.0f : 90.0f;
        const glm::quat expected = glm::angleAxis(glm::radians(angle), glm::vec3(0, 0, 1));
        // The result is normalised first because the keys are slightly off unit length. Rounding
        // to 8 bits also calls for a looser tolerance than in the float test above.
        EXPECT_NEAR(std::abs(glm::dot(glm::normalize(sampled), expected)), 1.0f, 1e-4f) << ::testing::PrintToString(sampled);
        EXPECT_THAT(log.texts(), IsEmpty());
    }
}
