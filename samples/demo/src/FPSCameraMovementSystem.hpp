#pragma once
// Flies the debug camera like a first-person camera from the action states FPSCameraInputMapper
// writes: W, S, A, D move it along its own axes, left Shift makes that faster, and while a mouse
// button is held the mouse is captured (WindowEvents::CaptureMouse) and turns it, yaw about the
// parent's vertical axis and pitch about its own horizontal one, without a pitch limit.
// Registered right after the InputSystem, so a frame's events move the camera in that frame.
// Moves every entity of MovementSignature (the demo has one: the debug camera), shown or not.

#include "Signature.hpp"
#include "System.hpp"
#include "components/InputComponent.hpp"
#include "components/TransformComponent.hpp"

#include <cstdint>

struct MovementSignature : ZORVA::Engine::Signature<ZORVA::Engine::InputComponent, ZORVA::Engine::TransformComponent> {};

class FPSCameraMovementSystem : public ZORVA::Engine::System {
public:
    // Registers MovementSignature.
    FPSCameraMovementSystem();

    // Changes only the local position and rotation, then refreshes the frustum of the entity's
    // camera (if it has one) from the previous frame's global matrix.
    void process(std::int64_t frameTime) override;

    float speed = 5.0f;             // units per second
    float sprintFactor = 5.0f;      // speed multiplier while sprinting
    float mouseSensitivity = 0.1f;  // degrees of turn per pixel of mouse motion
};
