/*
 * Shows frame and system timings in the ImGui overlay while it is switched on. An event flips the
 * visible flag, and process then adds the widgets to the overlay frame that is currently open,
 * without rendering anything itself. The frame time plot is fed with averages, not with single
 * frames.
 */
#include "systems/debugging/DebugSystem.hpp"

#include "EventManager.hpp"
#include "Events.hpp"
#include "Logger.hpp"
#include "Runtime.hpp"
#include "SystemManager.hpp"

#include <imgui.h>

#include <cfloat>
#include <map>
#include <stdexcept>
#include <string>

namespace ZORVA::Engine {

DebugSystem::DebugSystem()
{
    // Tested before subscribing, so a constructor that throws leaves no callback to this object
    // behind.
    if (ImGui::GetCurrentContext() == nullptr) {
        throw std::logic_error("DebugSystem needs the WindowSystem's overlay: register the WindowSystem first.");
    }
    Runtime::getEventManager().event<DebugEvents::ToggleInterface>().subscribe([this]() { onToggleInterface(); });
}

void DebugSystem::onToggleInterface()
{
    visible = !visible;
    ZORVA_LOG_INFO("console", "Toggle debug interface.");
}

void DebugSystem::process(std::int64_t frameTime)
{
    if (visible) {
        drawOverlay(frameTime);
    }
}

void DebugSystem::drawOverlay(std::int64_t frameTime)
{
    const auto time = static_cast<float>(frameTime);
    // Frame times are in microseconds: 20000 gives 20 milliseconds, 0.02 seconds and 50 FPS.
    const float milliseconds = time / 1000.0f;
    const float seconds = time / 1000000.0f;
    ImGui::Text("Delta time: %f", static_cast<double>(milliseconds));
    // A frame time of 0 (the first frame) shows inf.
    ImGui::Text("FPS: %f", static_cast<double>(1.0f / seconds));

    accumulatedTime += milliseconds;
    accumulatedFrames += 1.0f;
    if (accumulatedTime >= averagingWindow) {
        // One value leaves for each that enters, so the plot keeps its length; the history must
        // start out non-empty for this. Frames of 10, 20 and 30 ms that together fill the window
        // add one point of 60 / 3 = 20.
        frameTimeHistory.erase(frameTimeHistory.begin());
        frameTimeHistory.push_back(accumulatedTime / accumulatedFrames);
        accumulatedTime = 0.0f;
        accumulatedFrames = 0.0f;
    }
    // FLT_MAX for both limits: the plot scales to the values' own range.
    ImGui::PlotLines("Frame Times", frameTimeHistory.data(), static_cast<int>(frameTimeHistory.size()), 0, nullptr,
                     FLT_MAX, FLT_MAX, ImVec2(0.0f, 0.0f), sizeof(float));

    ImGui::TextColored(ImVec4(1.0f, 1.0f, 0.0f, 1.0f), "System times:");
    ImGui::BeginChild("Scrolling", ImVec2(0.0f, 0.0f), false, 0);
    // Sorted by name, so the lines keep their places from frame to frame.
    const auto times = Runtime::getSystemManager().getSystemTimes();
    for (const auto& [name, systemTime] : std::map<std::string, float>(times.begin(), times.end())) {
        ImGui::Text("%s: %f", name.c_str(), static_cast<double>(systemTime));
    }
    ImGui::EndChild();
}

} // namespace ZORVA::Engine
