#pragma once

#include <cstdint>

namespace ZORVA::Engine {

// Base of every per-frame behaviour. Systems are made and owned by SystemManager::registerSystem
// and run once per frame, in registration order.
class System {
public:
    virtual ~System() = default;

    // frameTime: the previous frame's duration in whole microseconds (0 in the first frame).
    virtual void process(std::int64_t frameTime) = 0;
};

} // namespace ZORVA::Engine
