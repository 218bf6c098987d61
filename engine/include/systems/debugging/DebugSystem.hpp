#pragma once
// The timing overlay: the last frame time, the frames per second it gives, a plot of frame times
// averaged over 50-millisecond windows and the last measured time of every system. Hidden at
// start; DebugEvents::ToggleInterface shows or hides it. Registered after the render system, so
// its items land in the overlay frame that the WindowSystem opened at the start of the same frame
// and draws at the start of the next one.

#include "System.hpp"

#include <cstdint>
#include <vector>

namespace ZORVA::Engine {

class DebugSystem : public System {
public:
    // Needs the WindowSystem's overlay: throws std::logic_error when there is none yet.
    DebugSystem();

    // Draws the overlay when visible; nothing else (the averaging stands still while hidden).
    void process(std::int64_t frameTime) override;
    void onToggleInterface();
    // The overlay's items for a frame time in microseconds, into the current overlay window.
    void drawOverlay(std::int64_t frameTime);

    static constexpr std::size_t historySize = 100;

    bool visible = false;
    float averagingWindow = 50.0f;   // milliseconds of frame time per history entry
    float accumulatedTime = 0.0f;    // milliseconds since the last history entry
    float accumulatedFrames = 0.0f;  // frames since the last history entry
    std::vector<float> frameTimeHistory = std::vector<float>(historySize, 0.0f); // oldest first, always 100
};

} // namespace ZORVA::Engine
