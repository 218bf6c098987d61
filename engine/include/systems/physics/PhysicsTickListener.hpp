#pragma once
// Hook into the PhysicsSystem's fixed steps: registered with PhysicsSystem::addTickListener, told
// of every substep after Bullet ran it, and of the system's end before the world goes away.

#include <cstdint>

namespace ZORVA::Engine {

class PhysicsSystem;

class PhysicsTickListener {
public:
    virtual ~PhysicsTickListener() = default;

    // microseconds: the substep's length (16666 for the fixed 1/60 s step).
    virtual void onTick(std::int64_t microseconds) = 0;
    // The world and its bodies still exist.
    virtual void onShutdown(PhysicsSystem& system) { static_cast<void>(system); }
};

} // namespace ZORVA::Engine
