/*
 * Owns the SDL window, its OpenGL context and the ImGui overlay. The constructor builds them in
 * that order, since each needs the one before, and release takes them down in reverse. process
 * closes an overlay frame, swaps the buffers and opens the next overlay frame, so other systems
 * can add widgets between two calls. Events change size, fullscreen and mouse capture, and a
 * change that fails is logged without stopping the program.
 */
#include "systems/WindowSystem.hpp"

#include "EventManager.hpp"
#include "Events.hpp"
#include "Logger.hpp"
#include "Runtime.hpp"

#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <glbinding/Binding.h>
#include <glbinding/gl/gl.h>
#include <imgui.h>

#include <limits>
#include <stdexcept>
#include <string>

using namespace gl;

namespace ZORVA::Engine {

namespace {
    constexpr const char* windowTitle = "ZORVA Engine";
    constexpr int initialWidth = 1024;
    constexpr int initialHeight = 768;

    // Reads SDL's last error at once, so call it directly after the failed SDL call, before
    // another one can replace the message.
    std::runtime_error sdlFailure(const std::string& what)
    {
        return std::runtime_error(what + SDL_GetError());
    }

    // A window command that SDL refuses leaves the window as it was: say so and go on.
    template <typename Command>
    void logFailure(Command&& command)
    {
        // Only runtime errors are caught, the kind that sdlFailure builds; other exceptions pass
        // through to whoever raised the event.
        try {
            command();
        } catch (const std::runtime_error& error) {
            ZORVA_LOG_ERROR("logger", "{}", error.what());
        }
    }
} // namespace

WindowSystem::WindowSystem()
{
    SDL_Init(SDL_INIT_VIDEO);
    try {
        createWindowAndContext();
        SDL_GL_SetSwapInterval(0);
        // Needs the context created above to be current, and has to come before the first OpenGL
        // call, which checkDefaultFramebuffer makes.
        glbinding::Binding::initialize(false);
        checkDefaultFramebuffer();
        initialiseOverlay();
    } catch (...) {
        // A destructor does not run for an object whose constructor threw, so whatever exists by
        // now is released by hand.
        release();
        throw;
    }
    // Last: the channels have no unsubscription, so a constructor that throws must not leave
    // callbacks to this object behind.
    subscribe();
}

WindowSystem::~WindowSystem()
{
    release();
}

void WindowSystem::createWindowAndContext()
{
    // SDL reads these attributes when it creates the window and the context, so setting them
    // afterwards would have no effect on either.
    setGLAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    setGLAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    setGLAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    setGLAttribute(SDL_GL_DEPTH_SIZE, 24);
    setGLAttribute(SDL_GL_STENCIL_SIZE, 8);
    setGLAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The presentation pass writes the final picture with sRGB conversion on.
    setGLAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 1);

    window = SDL_CreateWindow(windowTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, initialWidth,
                              initialHeight, SDL_WINDOW_OPENGL);
    if (window == nullptr) {
        throw sdlFailure("Could not create window: ");
    }
    context = SDL_GL_CreateContext(window);
    // The window stays in its member when this throws, and the constructor's handler destroys it
    // through release.
    if (context == nullptr) {
        throw sdlFailure("Could not create OpenGL context: ");
    }
}

void WindowSystem::setGLAttribute(SDL_GLattr attribute, int value)
{
    if (SDL_GL_SetAttribute(attribute, value) != 0) {
        // Written as it stands, without the location prefix of the engine's other messages.
        if (auto logger = findLogger("logger")) {
            logger->error("SDL_GL_SetAttribute error! Attribute: {}, Value: {}", static_cast<int>(attribute), value);
        }
        throw std::runtime_error(SDL_GetError());
    }
}

void WindowSystem::checkDefaultFramebuffer()
{
    // Later passes blit a 24/8 depth-stencil buffer into the window and present with sRGB
    // conversion; a different framebuffer makes the blit fail and the picture wrong.
    GLint depthBits = 0;
    GLint stencilBits = 0;
    GLint encoding = 0;
    // Framebuffer 0 is the window's own. These named queries belong to OpenGL 4.5, the version
    // requested for the context. SDL treats requested sizes as wishes, so the real ones are read
    // back here.
    glGetNamedFramebufferAttachmentParameteriv(0, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
    glGetNamedFramebufferAttachmentParameteriv(0, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
    glGetNamedFramebufferAttachmentParameteriv(0, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING, &encoding);
    const bool srgb = static_cast<GLenum>(encoding) == GL_SRGB;
    // A mismatch is only logged, and startup goes on.
    if (depthBits != 24 || stencilBits != 8 || !srgb) {
        ZORVA_LOG_ERROR("logger",
                        "The window's framebuffer has {} depth bits, {} stencil bits and {} colours; the renderer "
                        "needs 24, 8 and sRGB.",
                        depthBits, stencilBits, srgb ? "sRGB" : "linear");
    }
}

void WindowSystem::initialiseOverlay()
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::StyleColorsDark();
    if (!ImGui_ImplSDL2_InitForOpenGL(window, context)) {
        throw std::runtime_error("Could not initialise the overlay's SDL back end.");
    }
    if (!ImGui_ImplOpenGL3_Init("#version 130")) {
        throw std::runtime_error("Could not initialise the overlay's OpenGL back end.");
    }
}

void WindowSystem::subscribe()
{
    EventManager& events = Runtime::getEventManager();
    // The mouse and fullscreen handlers report a refusal by throwing, so they are wrapped to keep
    // the exception from reaching the sender of the event. onSetResolution logs a bad size itself
    // and needs no wrapper.
    events.event<WindowEvents::CaptureMouse>().subscribe(
        [this](bool capture) { logFailure([&] { onCaptureMouse(capture); }); });
    events.event<WindowEvents::SetFullscreen>().subscribe([this](bool on) { logFailure([&] { onSetFullscreen(on); }); });
    events.event<WindowEvents::SetResolution>().subscribe(
        [this](std::uint32_t width, std::uint32_t height) { onSetResolution(width, height); });
}

// Works on a half-built object as well: each part is tested before it is taken down. The back ends
// go first because the renderer's shutdown deletes OpenGL objects and needs the context alive.
// ImGui sets the two user data pointers when a back end starts, so they tell which ones did.
void WindowSystem::release()
{
    if (ImGui::GetCurrentContext() != nullptr) {
        const ImGuiIO& io = ImGui::GetIO();
        if (io.BackendRendererUserData != nullptr) {
            ImGui_ImplOpenGL3_Shutdown();
        }
        if (io.BackendPlatformUserData != nullptr) {
            ImGui_ImplSDL2_Shutdown();
        }
        ImGui::DestroyContext();
    }
    if (context != nullptr) {
        SDL_GL_DeleteContext(context);
        context = nullptr;
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    SDL_Quit();
}

void WindowSystem::process(std::int64_t frameTime)
{
    (void)frameTime;
    // ImGui::Render needs a frame begun by NewFrame. The flag allows a call to pass before there
    // is one; the end of this method begins a frame and clears it.
    if (!skipImGuiRender) {
        ImGui::Render();
        // Into the window, unconverted: the overlay's colours are sRGB already.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_FRAMEBUFFER_SRGB);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }
    SDL_GL_SwapWindow(window);
    // The back ends come before ImGui::NewFrame because they supply the display size and input it
    // works with.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    skipImGuiRender = false;
}

bool acceptWindowSize(std::uint32_t width, std::uint32_t height)
{
    // A height of -5 sent as unsigned arrives as 4294967291, above the limit of 2147483647, and is
    // logged as -5 again by the cast below. Sizes that pass can be cast to int without overflow,
    // which both onSetResolution handlers rely on.
    constexpr auto largest = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
    if (width == 0 || height == 0 || width > largest || height > largest) {
        // A payload above the int range is a negative size that was passed as unsigned.
        ZORVA_LOG_ERROR("logger", "Window size {} x {} refused: width and height must be positive.",
                        static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
        return false;
    }
    return true;
}

void WindowSystem::onSetResolution(std::uint32_t width, std::uint32_t height)
{
    if (!acceptWindowSize(width, height)) {
        return;
    }
    SDL_SetWindowSize(window, static_cast<int>(width), static_cast<int>(height));
}

void WindowSystem::onSetFullscreen(bool on)
{
    fullscreen = on;
    // The flag 0 returns to a normal window.
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN : 0) != 0) {
        throw sdlFailure("Could not start fullscreen mode: ");
    }
}

void WindowSystem::onCaptureMouse(bool capture)
{
    SDL_RaiseWindow(window);
    if (SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE) != 0) {
        throw sdlFailure("Could not capture mouse: ");
    }
}

} // namespace ZORVA::Engine
