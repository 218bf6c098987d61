// Animation channels: which channels target which node, and the keyframe tracks they give.

#include "resource-loader/GLTFLoader.hpp"

#include "Entity.hpp"
#include "GLTFImport.hpp"
#include "Logger.hpp"
#include "components/AnimationComponent.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace ZORVA::Engine::GLTFLoader {

namespace {

    const std::string pathWeights = "weights";

    bool isFloatAccessor(const tinygltf::Accessor& accessor)
    {
        return accessor.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT;
    }

    // Drops keys that do not suit the sampler's interpolation, then raises the duration.
    template <typename T>
    void finishTrack(KeyFrameTrack<T>& track, bool cubicSpline, float lastTime, bool hasTimes, float& duration)
    {
        // On a mismatch the track ends up empty, so keys of one layout never reach an
        // interpolation function that expects the other. A track that is already empty passes
        // without the error.
        if (!track.keyFrames.empty() && track.holdsCubicSplineKeys() != cubicSpline) {
            ZORVA_LOG_ERROR("logger", "broken animation input!");
            track.keyFrames.clear();
        }
        // The duration only grows, so the order of the channels does not matter: tracks ending at
        // 1.5 and 2.0 give 2.0 either way. The time counts even when the keys were just dropped.
        if (hasTimes) {
            duration = std::max(duration, lastTime);
        }
    }

    // Builds one track from a sampler's two accessors and raises the caller's duration. A failed
    // read arrives here as an empty vector, not as an exception.
    template <typename T>
    KeyFrameTrack<T> readTrack(int input, int output, const typename KeyFrameTrack<T>::Interpolation& interpolation,
                               bool cubicSpline, float& duration, const tinygltf::Model& model)
    {
        std::vector<float> times = readAccessorData<float>(input, model);
        const bool hasTimes = !times.empty();
        // Has to be taken before the times are moved into the track below. The last key stands for
        // the end of the track because glTF requires ascending key times.
        const float lastTime = hasTimes ? times.back() : 0.0f;
        KeyFrameTrack<T> track(std::move(times), readAccessorData<T>(output, model));
        track.interpolation = interpolation;
        finishTrack(track, cubicSpline, lastTime, hasTimes, duration);
        return track;
    }

} // namespace

// Sorts the channels of all animations by target node in a single pass, so that importing a node
// does not search every animation again. The result has one list per node, empty for a node that
// nothing animates. Each list runs by animation and then by channel, an order importAnimations
// depends on. A channel with a broken reference is logged and left out, while the others are kept.
std::vector<std::vector<ChannelReference>> channelsByNode(const std::string& path, const tinygltf::Model& model)
{
    const auto& nodes = model.nodes;
    std::vector<std::vector<ChannelReference>> channels(nodes.size());

    for (std::size_t a = 0; a < model.animations.size(); ++a) {
        const tinygltf::Animation& animation = model.animations[a];
        for (std::size_t c = 0; c < animation.channels.size(); ++c) {
            const tinygltf::AnimationChannel& channel = animation.channels[c];
            if (!exists(channel.target_node, nodes)) {
                ZORVA_LOG_ERROR("logger", "{}: channel {} of animation {} targets node {}, which does not exist (the file has {} nodes).",
                                path, c, a, channel.target_node, nodes.size());
                continue;
            }
            if (!exists(channel.sampler, animation.samplers)) {
                ZORVA_LOG_ERROR("logger", "{}: channel {} of animation {} uses sampler {}, which does not exist (the animation has {} samplers).",
                                path, c, a, channel.sampler, animation.samplers.size());
                continue;
            }
            // Only these three paths lead importChannel to read accessors, so channels with other
            // paths are kept without checking theirs.
            const bool keyed = channel.target_path == PATH_TRANSLATION || channel.target_path == PATH_ROTATION
                               || channel.target_path == PATH_SCALE;
            if (keyed) {
                const tinygltf::AnimationSampler& sampler = animation.samplers[static_cast<std::size_t>(channel.sampler)];
                if (!exists(sampler.input, model.accessors) || !exists(sampler.output, model.accessors)) {
                    ZORVA_LOG_ERROR("logger", "{}: sampler {} of animation {} reads accessors {} and {}, of which the file has {}.",
                                    path, channel.sampler, a, sampler.input, sampler.output, model.accessors.size());
                    continue;
                }
                // glTF keeps key times in floats; outputs may be normalised integers (rotations),
                // which the accessor reader converts.
                if (!isFloatAccessor(model.accessors[static_cast<std::size_t>(sampler.input)])) {
                    ZORVA_LOG_ERROR("logger", "{}: sampler {} of animation {} has keyframes that are not floats, which are not supported.",
                                    path, channel.sampler, a);
                    continue;
                }
            }
            // Stores indices into the model, not pointers; the node and sampler checks above allow
            // later code to index without repeating them.
            channels[static_cast<std::size_t>(channel.target_node)].push_back({a, c});
        }
    }
    return channels;
}

// Turns the channel list of one node into an animation component. The index must be that of an
// existing node, since neither it nor the sampler indices are checked here; channelsByNode has
// already rejected the broken ones.
void importAnimations(const Import& import, Entity& entity, int index)
{
    const std::vector<ChannelReference>& references = import.channels[static_cast<std::size_t>(index)];
    // A node without channels gets no component at all.
    if (references.empty()) {
        return;
    }
    auto component = std::make_shared<TransformAnimationComponent>();
    // No animation has this index, so the first reference always opens a record and back() below
    // has an element to return.
    std::size_t current = std::numeric_limits<std::size_t>::max();
    for (const ChannelReference& reference : references) {
        const tinygltf::Animation& animation = import.model.animations[reference.animation];
        // References to one animation are adjacent, so a change of index marks a new record.
        // Animations 0, 0, 2 give two records, the second for animation 2: a record's position is
        // not the animation's index in the file.
        if (reference.animation != current) {
            current = reference.animation;
            TransformAnimation record;
            record.name = animation.name;
            record.duration = 0.0f;
            component->animations.push_back(std::move(record));
        }
        const tinygltf::AnimationChannel& channel = animation.channels[reference.channel];
        const tinygltf::AnimationSampler& sampler = animation.samplers[static_cast<std::size_t>(channel.sampler)];
        importChannel(component->animations.back(), sampler.input, sampler.output, channel.target_path,
                      sampler.interpolation, import.model);
    }
    entity.add(component);
}

// Returns a matching pair of functions, one for the vectors of translation and scale and one for
// the quaternions of rotation.
Interpolations selectInterpolation(const std::string& interpolation)
{
    if (interpolation == INTERPOLATION_LINEAR) {
        return {interpolateLinear<glm::vec3>, interpolateLinear<glm::quat>};
    }
    if (interpolation == INTERPOLATION_CUBICSPLINE) {
        return {interpolateCubicSpline<glm::vec3>, interpolateCubicSpline<glm::quat>};
    }
    // Reached by every other string, not just the name of step interpolation, so an unknown mode
    // holds values instead of failing.
    return {interpolateStep<glm::vec3>, interpolateStep<glm::quat>};
}

// Fills the track that the path selects and leaves the others as they are. A second channel with
// the same path replaces the earlier track, though the duration still covers both.
void importChannel(TransformAnimation& animation, int input, int output, const std::string& path,
                   const std::string& interpolation, const tinygltf::Model& model)
{
    const Interpolations functions = selectInterpolation(interpolation);
    const bool cubicSpline = interpolation == INTERPOLATION_CUBICSPLINE;
    if (path == PATH_TRANSLATION) {
        animation.translation = readTrack<glm::vec3>(input, output, functions.vector, cubicSpline, animation.duration, model);
    } else if (path == PATH_SCALE) {
        animation.scale = readTrack<glm::vec3>(input, output, functions.vector, cubicSpline, animation.duration, model);
    } else if (path == PATH_ROTATION) {
        animation.rotation = readTrack<glm::quat>(input, output, functions.quaternion, cubicSpline, animation.duration, model);
    } else if (path == pathWeights) {
        // Weights only cause this warning and leave the animation unchanged; a path that matches
        // no branch is ignored without a message.
        ZORVA_LOG_WARN("logger", "Vertex skinning is currently not implemented");
    }
}

} // namespace ZORVA::Engine::GLTFLoader
