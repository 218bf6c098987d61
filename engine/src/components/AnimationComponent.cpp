/*
 * Turns animation input into key frames and blends between two neighbouring keys by step, linear
 * or cubic spline interpolation. A key holds either a plain value or a spline value with two
 * tangents, and small helpers read both kinds, so each interpolation accepts either. The macro
 * must be defined before glm's experimental spline header is included.
 */
#define GLM_ENABLE_EXPERIMENTAL
#include "components/AnimationComponent.hpp"

#include "Logger.hpp"

#include <glm/gtx/spline.hpp>

namespace ZORVA::Engine {

namespace {
    // Returns a reference into the key, so the key must outlive the result.
    template <typename T>
    const T& vertexOf(const KeyFrame<T>& key)
    {
        const auto* spline = std::get_if<CubicSplineValue<T>>(&key.value);
        return spline != nullptr ? spline->value : std::get<T>(key.value);
    }

    // For a quaternion this is zero in all four components, not the identity rotation, since it
    // stands for a missing tangent.
    template <typename T>
    T zero()
    {
        if constexpr (std::is_same_v<T, glm::quat>) {
            return glm::quat(0.0f, 0.0f, 0.0f, 0.0f);
        } else {
            return T(0.0f);
        }
    }

    template <typename T>
    T inTangentOf(const KeyFrame<T>& key)
    {
        const auto* spline = std::get_if<CubicSplineValue<T>>(&key.value);
        return spline != nullptr ? spline->inTangent : zero<T>();
    }

    template <typename T>
    T outTangentOf(const KeyFrame<T>& key)
    {
        const auto* spline = std::get_if<CubicSplineValue<T>>(&key.value);
        return spline != nullptr ? spline->outTangent : zero<T>();
    }

    // The quaternion's components in its storage order x, y, z, w (the constructor takes w first).
    glm::vec4 asVector(const glm::quat& q) { return glm::vec4(q.x, q.y, q.z, q.w); }
} // namespace

template <typename T>
T interpolateStep(KeyFrame<T> earlier, KeyFrame<T> /*later*/, float /*t*/)
{
    return vertexOf(earlier);
}

template <typename T>
T interpolateLinear(KeyFrame<T> earlier, KeyFrame<T> later, float t)
{
    const T& a = vertexOf(earlier);
    const T& b = vertexOf(later);
    if constexpr (std::is_same_v<T, glm::quat>) {
        // slerp takes the shorter arc and keeps unit length, which a componentwise blend would
        // not.
        return glm::slerp(a, b, t);
    } else {
        return a + (b - a) * t;
    }
}

template <typename T>
T interpolateCubicSpline(KeyFrame<T> earlier, KeyFrame<T> later, float t)
{
    // Tangents are per unit of time while hermite runs over t from 0 to 1, so they are scaled by
    // the key distance: keys at 1.0 and 1.5 turn a tangent of 4 into 2.
    const float d = later.time - earlier.time;
    if constexpr (std::is_same_v<T, glm::quat>) {
        // The segment leaves by the earlier key's out-tangent and arrives by the later key's
        // in-tangent. Blending four plain components loses unit length, so the result is
        // normalized.
        const glm::vec4 blend = glm::hermite(asVector(vertexOf(earlier)), asVector(outTangentOf(earlier)) * d,
                                             asVector(vertexOf(later)), asVector(inTangentOf(later)) * d, t);
        // glm's normalize gives the identity for a zero-length blend instead of NaN.
        return glm::normalize(glm::quat(blend.w, blend.x, blend.y, blend.z));
    } else {
        return glm::hermite(vertexOf(earlier), outTangentOf(earlier) * d, vertexOf(later), inTangentOf(later) * d, t);
    }
}

template <typename T>
KeyFrameTrack<T>::KeyFrameTrack(std::vector<float> times, std::vector<T> values)
{
    if (values.size() == times.size()) {
        keyFrames.reserve(times.size());
        for (std::size_t i = 0; i < times.size(); ++i) {
            keyFrames.push_back({times[i], std::move(values[i])});
        }
    } else if (values.size() == 3 * times.size()) {
        keyFrames.reserve(times.size());
        for (std::size_t k = 0; k < times.size(); ++k) {
            // Three consecutive values form one key: with 2 times and 6 values, key 1 takes values
            // 3, 4 and 5.
            CubicSplineValue<T> spline{values[3 * k], values[3 * k + 1], values[3 * k + 2]};
            keyFrames.push_back({times[k], spline});
        }
    } else {
        // The track stays empty.
        ZORVA_LOG_ERROR("logger", "broken animation input!");
    }
}

template <typename T>
bool KeyFrameTrack<T>::holdsCubicSplineKeys() const
{
    // The first key speaks for the track, as the constructor stores one kind throughout.
    return !keyFrames.empty() && std::holds_alternative<CubicSplineValue<T>>(keyFrames.front().value);
}

// The template bodies are visible only here, so other sources can link just these instantiations.
template glm::vec3 interpolateStep<glm::vec3>(KeyFrame<glm::vec3>, KeyFrame<glm::vec3>, float);
template glm::quat interpolateStep<glm::quat>(KeyFrame<glm::quat>, KeyFrame<glm::quat>, float);
template glm::vec3 interpolateLinear<glm::vec3>(KeyFrame<glm::vec3>, KeyFrame<glm::vec3>, float);
template glm::quat interpolateLinear<glm::quat>(KeyFrame<glm::quat>, KeyFrame<glm::quat>, float);
template glm::vec3 interpolateCubicSpline<glm::vec3>(KeyFrame<glm::vec3>, KeyFrame<glm::vec3>, float);
template glm::quat interpolateCubicSpline<glm::quat>(KeyFrame<glm::quat>, KeyFrame<glm::quat>, float);
template class KeyFrameTrack<glm::vec3>;
template class KeyFrameTrack<glm::quat>;

} // namespace ZORVA::Engine
