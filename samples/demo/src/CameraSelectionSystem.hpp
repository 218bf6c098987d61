#pragma once
// Plays the scene cameras as a film: the cameras of the table take turns in ascending number,
// each shown until its keyframe flight, counted on the timeline all animations share since
// start-up (or the last restart), has ended. It owns the free debug camera (the one entity with
// an InputComponent, flown by FPSCameraMovementSystem) and answers the CameraEvents: Space
// switches to the debug camera and back, Backspace restarts every animation, F1 pauses and
// resumes them. It chooses the view only through the CameraComponent::active flags, which the
// render system reads. Registered last, after every scene is imported.

#include "SceneLoaderAdapter.hpp"

#include "Entity.hpp"
#include "EntityID.hpp"
#include "System.hpp"

#include <cstdint>
#include <memory>
#include <optional>

class CameraSelectionSystem : public ZORVA::Engine::System {
public:
    // Sets the table's flights to play once, activates the first camera, subscribes to the
    // CameraEvents, and builds and registers the debug camera (position (10, 10, 50), yaw 30
    // and roll 5 degrees, 60 degrees horizontal field of view, 0.1 to 10000, 1024 x 768,
    // inactive, listening to every action but Actions::SetFullscreen).
    explicit CameraSelectionSystem(CameraTable table);

    // Moves to the next camera once the current flight has ended; the last stays current.
    // At most one switch per frame. The frame time is not used.
    void process(std::int64_t frameTime) override;

    void onToggleDebugCamera();
    // Every animation back to 0 and playing (play modes and the pause flag stay); the first
    // entry becomes current; no active flag changes.
    void onRestartDemo();
    // Flips the pause flag and sets every animation's playing to its negation.
    void onPauseDemo();

    bool paused = false;
    bool debugCameraActive = false;
    std::shared_ptr<ZORVA::Engine::Entity> debugCamera;
    CameraTable cameras;
    // The current entry and copies of its fields; set exactly when the table is not empty.
    int currentKey = 0;
    std::optional<ZORVA::Engine::EntityID> currentCamera;
    std::optional<ZORVA::Engine::EntityID> currentAnimated;

private:
    void makeCurrent(CameraTable::const_iterator entry);
    // The current entry's camera, when it names a registered entity with a camera.
    void setCurrentCameraActive(bool active) const;
    bool flightFinished() const;
    // Every animation of every animated entity.
    template <typename Change>
    static void forEveryAnimation(Change change);
};
