/*
 * Plays the transform animations of entities by writing interpolated key values into their
 * transforms frame by frame. Each track is evaluated at the animation's time before the frame's
 * step is added, and its cursor is then moved ahead for the next frame. Time and cursors live in
 * the component between frames and must move together, since a cursor only ever advances during
 * playback.
 */
#include "systems/AnimationSystem.hpp"

#include "EntityManager.hpp"
#include "Runtime.hpp"

namespace ZORVA::Engine {

AnimationSystem::AnimationSystem()
{
    Runtime::getEntityManager().addSignature<TransformAnimationSignature>();
}

void AnimationSystem::process(std::int64_t frameTime)
{
    // Microseconds to seconds: 16667 becomes about 0.0167.
    const float dt = static_cast<float>(frameTime) / 1000000.0f;
    for (Entity* entity : Runtime::getEntityManager().getEntities<TransformAnimationSignature>()->entities) {
        auto* animations = entity->component<TransformAnimationComponent>();
        auto* transform = entity->component<TransformComponent>();
        // In component order: where several animations drive one target, the last one wins.
        for (TransformAnimation& animation : animations->animations) {
            if (!animation.playing) {
                continue;
            }
            evaluateTrack(animation.translation, transform->position, animation.time, dt);
            evaluateTrack(animation.rotation, transform->rotation, animation.time, dt);
            evaluateTrack(animation.scale, transform->scale, animation.time, dt);
            animation.time += dt;
            // Mode 1 starts over at exactly 0 and drops the overshoot; in other modes time runs on
            // and the tracks hold their last key. The cursors go back with the time because
            // evaluateTrack cannot step backwards.
            if (animation.time >= animation.duration && animation.playMode == 1) {
                animation.translation.currentKey = 0;
                animation.rotation.currentKey = 0;
                animation.scale.currentKey = 0;
                animation.time = 0.0f;
            }
        }
    }
}

// The cursor names the key that ends the current segment, so the value lies between keys i - 1 and
// i.
template <typename T>
void AnimationSystem::evaluateTrack(KeyFrameTrack<T>& track, T& out, float time, float dt)
{
    const std::vector<KeyFrame<T>>& keys = track.keyFrames;
    const std::size_t n = keys.size();
    if (n == 0) {
        return;
    }
    // A cursor beyond the keys (keys replaced by hand) counts as standing on the last key.
    std::size_t i = track.currentKey < n ? track.currentKey : n - 1;
    if (i == n - 1 && time >= keys[i].time) {
        out = track.interpolation(keys[i], keys[i], 0.0f);
    } else if (i > 0) {
        const KeyFrame<T>& earlier = keys[i - 1];
        const KeyFrame<T>& later = keys[i];
        if (later.time > earlier.time) {
            // Keys at 1 and 3 with time 1.5 give 1 - 1.5 / 2 = 0.25.
            const float t = 1.0f - (later.time - time) / (later.time - earlier.time);
            out = track.interpolation(earlier, later, t);
        } else {
            // Times that do not increase (a broken file) would divide by zero: the later key holds.
            out = track.interpolation(later, later, 0.0f);
        }
    } else {
        out = track.interpolation(keys[0], keys[0], 0.0f);
    }
    // A long frame may pass several keys. With keys at 0, 1 and 2, time 0.9 and dt 0.2, the cursor
    // goes from 1 to 2.
    while (i < n - 1 && keys[i].time < time + dt) {
        ++i;
    }
    track.currentKey = i;
}

// The template's body is in this source file, so other sources can link only to the types
// instantiated here.
template void AnimationSystem::evaluateTrack<glm::vec3>(KeyFrameTrack<glm::vec3>&, glm::vec3&, float, float);
template void AnimationSystem::evaluateTrack<glm::quat>(KeyFrameTrack<glm::quat>&, glm::quat&, float, float);

} // namespace ZORVA::Engine
