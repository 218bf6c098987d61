#pragma once
// Plays keyframe animations: once per frame, after physics and before the transform system,
// it evaluates every playing TransformAnimation of every entity of TransformAnimationSignature
// into that entity's local position, rotation and scale and advances the animation's time.
// It owns no state; starting, pausing, looping and restarting are the application's, through
// the animation's fields (playing, playMode, time and the tracks' currentKey).

#include "Signature.hpp"
#include "System.hpp"
#include "components/AnimationComponent.hpp"
#include "components/TransformComponent.hpp"

#include <cstdint>

namespace ZORVA::Engine {

struct TransformAnimationSignature : Signature<TransformComponent, TransformAnimationComponent> {};

class AnimationSystem : public System {
public:
    // Registers TransformAnimationSignature.
    AnimationSystem();

    void process(std::int64_t frameTime) override;

    // Writes the track's value at `time` into out (untouched when the track has no keys), then
    // moves the cursor to the key that the next call, at time + dt, works towards.
    template <typename T>
    static void evaluateTrack(KeyFrameTrack<T>& track, T& out, float time, float dt);
};

extern template void AnimationSystem::evaluateTrack<glm::vec3>(KeyFrameTrack<glm::vec3>&, glm::vec3&, float, float);
extern template void AnimationSystem::evaluateTrack<glm::quat>(KeyFrameTrack<glm::quat>&, glm::quat&, float, float);

} // namespace ZORVA::Engine
