/*
 * Turns stored action states into a new position and rotation, once per frame for each matching
 * entity. Movement comes first and uses the rotation from before this frame's turn; mouse capture,
 * turning and the frustum follow. The states are also written here: the turn consumes the summed
 * mouse motion, and "grabbed" remembers the capture state last emitted.
 */
#include "FPSCameraMovementSystem.hpp"

#include "Actions.hpp"

#include "EntityManager.hpp"
#include "EventManager.hpp"
#include "Events.hpp"
#include "Runtime.hpp"
#include "components/CameraComponent.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

using namespace ZORVA::Engine;

namespace {
    // -pi / 180 in single precision: moving the mouse right or down turns right or down.
    constexpr float negativeRadiansPerDegree = -0.017453292f;

    // Null when the action has no stored state; find, unlike operator[], adds none.
    const ActionState* findState(const InputComponent& input, std::type_index action)
    {
        const auto found = input.actionStates.find(action);
        return found == input.actionStates.end() ? nullptr : &found->second;
    }

    ActionState* findState(InputComponent& input, std::type_index action)
    {
        const auto found = input.actionStates.find(action);
        return found == input.actionStates.end() ? nullptr : &found->second;
    }

    // An action without a stored state counts as inactive.
    bool isActive(const InputComponent& input, std::type_index action)
    {
        const ActionState* state = findState(input, action);
        return state != nullptr && getValue<bool>(*state, "active");
    }

    // The rotation as a matrix, through its angle and axis.
    glm::mat3 rotationMatrix(const glm::quat& rotation)
    {
        // Rounding can push |w| of a unit quaternion past 1, where acos gives NaN.
        const float w = std::clamp(rotation.w, -1.0f, 1.0f);
        // w is the cosine of half the angle: 0.7071 gives 90 degrees and a sine2 of 0.5, whose
        // root scales the vector part to a unit axis.
        const float angle = 2.0f * std::acos(w);
        const float sine2 = 1.0f - w * w;
        // Without rotation, w is 1 and sine2 is 0, which would divide by zero. Any axis serves for
        // a zero angle, so z stands in.
        const glm::vec3 axis = sine2 <= 0.0f ? glm::vec3(0.0f, 0.0f, 1.0f)
                                             : glm::vec3(rotation.x, rotation.y, rotation.z) / std::sqrt(sine2);
        return glm::mat3(glm::rotate(glm::mat4(1.0f), angle, axis));
    }
} // namespace

FPSCameraMovementSystem::FPSCameraMovementSystem()
{
    Runtime::getEntityManager().addSignature<MovementSignature>();
}

void FPSCameraMovementSystem::process(std::int64_t frameTime)
{
    // frameTime counts microseconds: 16667 becomes about 0.0167 seconds, a step of 0.083 units at
    // speed 5 and 0.42 when sprinting.
    const float dt = static_cast<float>(frameTime) / 1000000.0f;
    for (Entity* entity : Runtime::getEntityManager().getEntities<MovementSignature>()->entities) {
        auto& input = *entity->component<InputComponent>();
        auto& transform = *entity->component<TransformComponent>();

        const float s = isActive(input, typeid(Actions::Sprint)) ? sprintFactor * speed : speed;
        const float d = dt * s;
        const struct {
            std::type_index action;
            glm::vec3 step;
        } moves[] = {
            {typeid(Actions::MoveForward), {0.0f, 0.0f, -d}},
            {typeid(Actions::MoveBackward), {0.0f, 0.0f, d}},
            {typeid(Actions::MoveLeft), {-d, 0.0f, 0.0f}},
            {typeid(Actions::MoveRight), {d, 0.0f, 0.0f}},
        };
        // The steps of all held keys add up, so opposite keys cancel out.
        for (const auto& move : moves) {
            if (isActive(input, move.action)) {
                // The step is made in the camera's axes and then rotated into its parent's. A
                // worldScale of 2 halves the local step; no component may be zero.
                transform.position += rotationMatrix(transform.rotation) * (move.step / transform.worldScale);
            }
        }

        bool grabbing = false;
        if (ActionState* grab = findState(input, typeid(Actions::MouseGrab))) {
            grabbing = getValue<bool>(*grab, "active");
            // Emits only on a change, so a button held over many frames captures the mouse once.
            if (grabbing != getValue<bool>(*grab, "grabbed")) {
                Runtime::getEventManager().event<WindowEvents::CaptureMouse>().emit(grabbing);
                (*grab)["grabbed"] = grabbing;
            }
        }

        if (ActionState* motion = findState(input, typeid(Actions::MouseMotion))) {
            if (grabbing && getValue<bool>(*motion, "active")) {
                const auto dx = static_cast<float>(getValue<int>(*motion, "delta_x"));
                const auto dy = static_cast<float>(getValue<int>(*motion, "delta_y"));
                (*motion)["active"] = false;
                // Moving 100 pixels right at 0.1 degrees per pixel gives a yaw of -10 degrees, or
                // about -0.1745 radians.
                const glm::quat pitch(glm::vec3(dy * mouseSensitivity * negativeRadiansPerDegree, 0.0f, 0.0f));
                const glm::quat yaw(glm::vec3(0.0f, dx * mouseSensitivity * negativeRadiansPerDegree, 0.0f));
                // The left factor turns about the parent's axes and the right one about the
                // camera's own; swapping them would tilt the horizon.
                const glm::quat q = yaw * transform.rotation * pitch;
                const float length = glm::length(q);
                // Normalising keeps rounding errors from building up over many turns; a zero
                // length falls back to no rotation instead of dividing by zero.
                transform.rotation = length <= 0.0f ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f) : q / length;
            }
            // Motion while no button is held is dropped.
            (*motion)["delta_x"] = 0;
            (*motion)["delta_y"] = 0;
        }

        // An input entity without a camera just moves.
        if (auto* camera = entity->findComponent<CameraComponent>()) {
            camera->frustum.updatePlanes(transform.globalMatrix);
        }
    }
}
