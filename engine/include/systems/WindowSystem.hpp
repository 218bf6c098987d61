#pragma once
// The program's one window, its OpenGL 4.5 core context and the overlay's (Dear ImGui's) frame.
// Registered first of all systems: its constructor makes the context current, and every later
// constructor that creates OpenGL objects needs it; the Runtime's shut-down releases it last.
// Each frame it runs first: it draws the overlay built during the previous frame on top of the
// picture the renderer left in the back buffer, swaps, and opens the next overlay frame.
// It carries out WindowEvents::SetResolution, SetFullscreen and CaptureMouse.

#include "System.hpp"

#include <SDL2/SDL_video.h>

#include <cstdint>

namespace ZORVA::Engine {

// Whether a WindowEvents::SetResolution payload is a size to apply. A zero or negative size (a
// payload above the int range is a negative size passed as unsigned) is logged on "logger" as
// refused; every subscriber that resizes something checks it the same way.
bool acceptWindowSize(std::uint32_t width, std::uint32_t height);

class WindowSystem : public System {
public:
    // A 1024 x 768 window titled "ZORVA Engine". Throws std::runtime_error when a context
    // attribute, the window or the context cannot be had (nothing is left behind then).
    WindowSystem();
    ~WindowSystem() override;
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    // Draws the pending overlay (none before the first call), swaps, opens the next overlay frame.
    // The frame time is not used.
    void process(std::int64_t frameTime) override;

    // A zero or negative size (a payload above the int range) is refused with a logged error.
    void onSetResolution(std::uint32_t width, std::uint32_t height);
    // Real full-screen mode at the window's size, or windowed. Stores the request first; throws
    // std::runtime_error when SDL refuses (the event subscription logs it and goes on).
    void onSetFullscreen(bool on);
    // Raises the window and switches relative mouse mode. Throws std::runtime_error when SDL
    // refuses (the event subscription logs it and goes on).
    void onCaptureMouse(bool capture);

    SDL_Window* window = nullptr;      // owned
    SDL_GLContext context = nullptr;   // owned; current on the main thread from construction on
    bool fullscreen = false;           // the last request through WindowEvents::SetFullscreen
    bool skipImGuiRender = true;       // true until process has opened an overlay frame

private:
    // SDL_GL_SetAttribute; a refusal is logged on "logger" and thrown as std::runtime_error.
    static void setGLAttribute(SDL_GLattr attribute, int value);
    void createWindowAndContext();
    void initialiseOverlay();
    void subscribe();
    // Logs on "logger" when the default framebuffer is not what the renderer writes into.
    static void checkDefaultFramebuffer();
    // Tears down whatever exists, in the reverse order of construction.
    void release();
};

} // namespace ZORVA::Engine
