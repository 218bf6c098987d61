#pragma once

#include <chrono>
#include <cstdint>

namespace ZORVA::Engine {

// The monotonic clock every engine duration is measured with, in nanoseconds.
inline std::int64_t clockNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace ZORVA::Engine
