#pragma once
// Keyframe animation of a node's transform: keys, tracks of keys with an exchangeable
// interpolation function and a cursor, the animation record with its three tracks and play
// state, and the component that carries a node's animations.
// The glTF importer builds the tracks from animation channels (a track from its sampler's
// times and outputs, then the interpolation chosen by name); the AnimationSystem evaluates
// the playing animations into the TransformComponent every frame; the application starts,
// stops, loops and restarts them through the record's fields.
// Tracks exist for two value types: glm::vec3 (translation, scale) and glm::quat (rotation;
// stored x, y, z, w like glTF's rotation outputs, so those are taken over unchanged).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace ZORVA::Engine {

// glTF names compared by the importer. Every interpolation name other than LINEAR and
// CUBICSPLINE selects step interpolation, so STEP is never compared.
inline const std::string INTERPOLATION_LINEAR = "LINEAR";
inline const std::string INTERPOLATION_CUBICSPLINE = "CUBICSPLINE";
inline const std::string INTERPOLATION_STEP = "STEP";
inline const std::string PATH_TRANSLATION = "translation";
inline const std::string PATH_ROTATION = "rotation";
inline const std::string PATH_SCALE = "scale";

// The three outputs of one cubic-spline key, in glTF's order.
template <typename T>
struct CubicSplineValue {
    T inTangent;
    T value;      // the spline vertex
    T outTangent;
};

template <typename T>
struct KeyFrame {
    float time = 0.0f;                                // seconds from the animation's start
    // Alternative 0: a STEP or LINEAR key; alternative 1: a CUBICSPLINE key.
    std::variant<T, CubicSplineValue<T>> value;
};

// Every rule takes either kind of key: a cubic-spline key counts as its spline vertex under
// step and linear, a plain key as a vertex with zero tangents under the cubic spline. A
// track whose keys do not suit its rule (a broken file) thus still plays instead of throwing.
// The evaluator passes t in [0, 1], and (key, same key, 0) to hold a key's value.

// The earlier key's value; t and the later key are not looked at.
template <typename T>
T interpolateStep(KeyFrame<T> earlier, KeyFrame<T> later, float t);

// Vectors: a + (b - a) * t; quaternions: glm::slerp (shorter arc).
template <typename T>
T interpolateLinear(KeyFrame<T> earlier, KeyFrame<T> later, float t);

// Hermite spline between the two vertices, tangents scaled by the keys' time distance;
// quaternions are blended as 4-vectors and normalised.
template <typename T>
T interpolateCubicSpline(KeyFrame<T> earlier, KeyFrame<T> later, float t);

// Defined for the two track value types in the engine library.
extern template glm::vec3 interpolateStep<glm::vec3>(KeyFrame<glm::vec3>, KeyFrame<glm::vec3>, float);
extern template glm::quat interpolateStep<glm::quat>(KeyFrame<glm::quat>, KeyFrame<glm::quat>, float);
extern template glm::vec3 interpolateLinear<glm::vec3>(KeyFrame<glm::vec3>, KeyFrame<glm::vec3>, float);
extern template glm::quat interpolateLinear<glm::quat>(KeyFrame<glm::quat>, KeyFrame<glm::quat>, float);
extern template glm::vec3 interpolateCubicSpline<glm::vec3>(KeyFrame<glm::vec3>, KeyFrame<glm::vec3>, float);
extern template glm::quat interpolateCubicSpline<glm::quat>(KeyFrame<glm::quat>, KeyFrame<glm::quat>, float);

// One animated property of a node.
template <typename T>
class KeyFrameTrack {
    static_assert(std::is_same_v<T, glm::vec3> || std::is_same_v<T, glm::quat>,
                  "Keyframe tracks hold glm::vec3 or glm::quat values.");

public:
    using Interpolation = std::function<T(KeyFrame<T>, KeyFrame<T>, float)>;

    // No keys, step interpolation.
    KeyFrameTrack() = default;

    // From a glTF sampler: as many values as times give plain keys; three values per time give
    // cubic-spline keys (in-tangent, vertex, out-tangent); any other count is logged as
    // "broken animation input!" and leaves the track without keys.
    KeyFrameTrack(std::vector<float> times, std::vector<T> values);

    // True when the track's keys are cubic-spline keys (the importer compares this with the
    // sampler's interpolation name).
    bool holdsCubicSplineKeys() const;

    Interpolation interpolation = interpolateStep<T>;
    // The key the evaluator works towards; reset to 0 to restart.
    std::size_t currentKey = 0;
    // Ascending times.
    std::vector<KeyFrame<T>> keyFrames;
};

extern template class KeyFrameTrack<glm::vec3>;
extern template class KeyFrameTrack<glm::quat>;

// One glTF animation as it affects one node.
struct TransformAnimation {
    std::string name;                                           // ""
    std::int32_t playMode = 0;                                  // 1 loops, anything else plays once
    float time = 0.0f;                                          // seconds played
    bool playing = false;                                       // only playing animations advance
    float duration = std::numeric_limits<float>::infinity();    // seconds; the importer sets it
    KeyFrameTrack<glm::vec3> translation;                       // -> local position
    KeyFrameTrack<glm::quat> rotation;                          // -> local rotation
    KeyFrameTrack<glm::vec3> scale;                             // -> local scale
};

// A node's animations, in the order of the glTF file's animations.
class TransformAnimationComponent {
public:
    std::vector<TransformAnimation> animations;
};

} // namespace ZORVA::Engine
