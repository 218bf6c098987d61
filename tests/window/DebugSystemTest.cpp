/*
 * Drives the timing overlay in two ways: whole frames, judged by a pixel that reached the window,
 * and direct drawOverlay calls, judged by the logged text and the frame-time history. A picture or
 * overlay drawn in one frame is presented by the next, so the pixel checks run two frames after
 * each change. Direct drawOverlay calls need an ImGui frame that windowSystem().process has opened
 * beforehand.
 */
#include "GLContext.hpp"
#include "LogCapture.hpp"

#include "EventManager.hpp"
#include "Events.hpp"
#include "Runtime.hpp"
#include "SystemManager.hpp"
#include "systems/WindowSystem.hpp"
#include "systems/debugging/DebugSystem.hpp"

#include <SDL2/SDL.h>
#include <glbinding/gl/gl.h>
#include <imgui.h>

#include <array>
#include <cstdio>
#include <string>

using namespace gl;
using namespace ZORVA::Engine;
using namespace ZORVA::Testing;

namespace {
    // The overlay's text as Dear ImGui logs it (one line per item), caught on its way to the clipboard.
    std::string loggedText;

    void catchClipboard(void*, const char* text)
    {
        // ImGui clears its log buffer once the callback has returned, so the text is copied.
        loggedText = text;
    }

    // Stands in for the render system: a green picture, presented in the next frame.
    class GreenPicture : public System {
    public:
        void process(std::int64_t) override
        {
            // glClear fills whatever framebuffer is bound, so the window's own is bound first.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    };

    // Counts anything but pure green as overlay. OpenGL numbers rows from the bottom, so 200 rows
    // below the top of the 768-row window is row 767 - 200 = 567.
    bool overlayPresented(SDL_Window* window)
    {
        // (200, 200) from the top-left corner lies inside the overlay's default window.
        const std::vector<std::uint8_t> pixel = readPresentedPixelsRGBA8(window, 200, 767 - 200, 1, 1);
        return !(pixel[0] == 0 && pixel[1] == 255 && pixel[2] == 0);
    }
} // namespace

class DebugSystemTest : public EngineWindowTest {
protected:
    void SetUp() override
    {
        EngineWindowTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for before the engine is used.
        if (HasFatalFailure()) {
            return;
        }
        Runtime::getSystemManager().registerSystem<GreenPicture>();
        Runtime::getSystemManager().registerSystem<DebugSystem>();
    }

    DebugSystem& debugSystem() const { return *Runtime::getSystemManager().getSystem<DebugSystem>(); }

    // Frame times are in microseconds: the default of 16000 is a 16 ms frame.
    void frame(std::int64_t frameTime = 16000) { Runtime::getSystemManager().updateSystems(frameTime); }

    void toggle() { Runtime::getEventManager().event<DebugEvents::ToggleInterface>().emit(); }

    // The text of the items drawOverlay adds for one frame time, in a fresh overlay frame.
    std::string overlayText(std::int64_t frameTime)
    {
        // ImGui takes items only inside a frame, and process leaves a new one open when it
        // returns.
        windowSystem().process(0);
        ImGui::GetIO().SetClipboardTextFn = catchClipboard;
        loggedText.clear();
        ImGui::LogToClipboard();
        debugSystem().drawOverlay(frameTime);
        // LogFinish is the call that hands the gathered text to catchClipboard; until then
        // loggedText is empty.
        ImGui::LogFinish();
        return loggedText;
    }
};

TEST_F(DebugSystemTest, HiddenAtStartAndEachToggleShowsOrHidesTheOverlayWithOneInfoLine)
{
    showWindow();
    LogCapture console("console");
    frame(0);
    frame();
    EXPECT_FALSE(debugSystem().visible);
    EXPECT_FALSE(overlayPresented(window()));

    toggle();
    EXPECT_TRUE(debugSystem().visible);
    frame();
    frame();
    EXPECT_TRUE(overlayPresented(window()));

    toggle();
    frame();
    frame();
    EXPECT_FALSE(overlayPresented(window()));

    ASSERT_EQ(console.texts(), (std::vector<std::string>{"Toggle debug interface.", "Toggle debug interface."}));
    EXPECT_EQ(console.messages()[0].level, spdlog::level::info);
}

TEST_F(DebugSystemTest, OverlayShowsDeltaTimeAndFramesPerSecond)
{
    struct Case {
        std::int64_t frameTime;
        const char* deltaLine;
        const char* fpsLine;
    };
    // 16667 µs is 16.667 ms, and 1000 / 16.667 gives 59.9988 frames per second, which prints as
    // 59.998802 in float precision. A frame time of zero divides to infinity.
    const std::array<Case, 2> cases = {{
        {0, "Delta time: 0.000000", "FPS: inf"},
        {16667, "Delta time: 16.667000", "FPS: 59.998802"},
    }};
    for (const Case& shown : cases) {
        const std::string text = overlayText(shown.frameTime);
        EXPECT_NE(text.find(shown.deltaLine), std::string::npos) << text;
        EXPECT_NE(text.find(shown.fpsLine), std::string::npos) << text;
    }
}

TEST_F(DebugSystemTest, OverlayListsTheLastTimeOfEverySystem)
{
    frame(0);
    const std::string text = overlayText(16000);

    EXPECT_NE(text.find("System times:"), std::string::npos) << text;
    // overlayText calls process and drawOverlay directly instead of through updateSystems, so the
    // times recorded by frame(0) are still the ones the overlay printed.
    const auto times = Runtime::getSystemManager().getSystemTimes();
    // The window system, GreenPicture and DebugSystem.
    ASSERT_EQ(times.size(), 3u);
    for (const auto& [name, milliseconds] : times) {
        char line[256];
        std::snprintf(line, sizeof(line), "%s: %f\n", name.c_str(), static_cast<double>(milliseconds));
        EXPECT_NE(text.find(line), std::string::npos) << line << "missing from\n" << text;
    }
    EXPECT_NE(text.find("class ZORVA::Engine::WindowSystem: "), std::string::npos) << text;
}

TEST_F(DebugSystemTest, TwentyMillisecondFramesAppendOneAveragedEntryEveryThirdFrame)
{
    DebugSystem& system = debugSystem();
    EXPECT_EQ(system.frameTimeHistory, std::vector<float>(100, 0.0f));
    // Marks both ends so that a shift by one entry shows: the 7 drops out and the 9 moves from
    // index 99 to 98.
    system.frameTimeHistory.front() = 7.0f;
    system.frameTimeHistory.back() = 9.0f;
    windowSystem().process(0);

    // Two frames add up to 40 ms, short of the 50 ms an entry needs. The third makes it 60 ms, so
    // 60 / 3 = 20 is appended and both sums start again from zero.
    system.drawOverlay(20000);
    system.drawOverlay(20000);
    EXPECT_EQ(system.frameTimeHistory.front(), 7.0f);
    EXPECT_EQ(system.accumulatedTime, 40.0f);

    system.drawOverlay(20000);
    ASSERT_EQ(system.frameTimeHistory.size(), 100u);
    EXPECT_EQ(system.frameTimeHistory.front(), 0.0f);  // the oldest dropped out
    EXPECT_EQ(system.frameTimeHistory[98], 9.0f);
    EXPECT_EQ(system.frameTimeHistory.back(), 20.0f);
    EXPECT_EQ(system.accumulatedTime, 0.0f);
    EXPECT_EQ(system.accumulatedFrames, 0.0f);

    // A frame of 50 ms or more is an entry of its own.
    system.drawOverlay(80000);
    EXPECT_EQ(system.frameTimeHistory.back(), 80.0f);
    EXPECT_EQ(system.frameTimeHistory[98], 20.0f);
}

TEST_F(DebugSystemTest, AveragingStandsStillWhileHidden)
{
    // Three such frames would complete an entry if the overlay were visible.
    frame(20000);
    frame(20000);
    frame(20000);
    EXPECT_EQ(debugSystem().accumulatedFrames, 0.0f);
    EXPECT_EQ(debugSystem().frameTimeHistory, std::vector<float>(100, 0.0f));

    toggle();
    frame(20000);
    // One, not four: the hidden frames left nothing behind in the sums.
    EXPECT_EQ(debugSystem().accumulatedFrames, 1.0f);
    EXPECT_EQ(debugSystem().accumulatedTime, 20.0f);
}

TEST(DebugSystem, WithoutTheWindowSystemsOverlayItIsRefused)
{
    // A bare Runtime instead of the fixture, whose base registers the window system that has to be
    // absent here.
    Runtime runtime;
    EXPECT_THROW(Runtime::getSystemManager().registerSystem<DebugSystem>(), std::logic_error);
}
