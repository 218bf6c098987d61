/*
 * Runs WindowSystem against a real display: the window and context it opens, the overlay it
 * presents, its answers to the three window events, its shutdown and its failed starts. process
 * swaps first and then opens a new ImGui frame, so a picture or overlay made after one call can be
 * read from the window only after the next. The two SDL functions defined here replace the
 * library's in the executable that contains them, and pass each call on or refuse it by one shared
 * flag. A test that raises the flag has to lower it again, since it outlives the test.
 */
#include "GLContext.hpp"
#include "LogCapture.hpp"

#include "EventManager.hpp"
#include "Events.hpp"
#include "Runtime.hpp"
#include "SystemManager.hpp"
#include "systems/WindowSystem.hpp"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <glbinding/gl/gl.h>
#include <imgui.h>

#include <array>
#include <cstdlib>
#include <string>

using namespace gl;
using namespace ZORVA::Engine;
using namespace ZORVA::Testing;

// SDL on X11 carries out every full-screen switch and mouse capture. These stand-ins for the two
// SDL calls count them and, when asked, refuse them the way SDL reports a refusal.
namespace {
    bool refuseWindowCommands = false;
    // Counts refused calls too, and runs on from test to test, so a test that reads it sets it to
    // zero first.
    int fullscreenSwitches = 0;

    template <typename Function>
    Function realSDL(const char* name)
    {
        return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    }
} // namespace

// C linkage and SDL's exact signature let the dynamic linker bind calls by this name here,
// including those WindowSystem makes.
extern "C" int SDL_SetWindowFullscreen(SDL_Window* window, Uint32 flags)
{
    ++fullscreenSwitches;
    if (refuseWindowCommands) {
        // SDL_SetError stores the text for SDL_GetError and returns -1, which is how SDL's own
        // functions fail.
        return SDL_SetError("the display refused the mode");
    }
    // Looked up once, at the first call that is not refused.
    static const auto real = realSDL<int (*)(SDL_Window*, Uint32)>("SDL_SetWindowFullscreen");
    return real(window, flags);
}

extern "C" int SDL_SetRelativeMouseMode(SDL_bool enabled)
{
    if (refuseWindowCommands) {
        return SDL_SetError("relative mode is not available");
    }
    static const auto real = realSDL<int (*)(SDL_bool)>("SDL_SetRelativeMouseMode");
    return real(enabled);
}

namespace {
    // Stands in for the render system: the picture the window presents in the next frame.
    void drawPicture(float red, float green, float blue)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(red, green, blue, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Takes y from the top as SDL does and turns it into OpenGL's row from the bottom: with a
    // height of 768, y 200 becomes row 567. The height is asked for on each call, so this also
    // holds after a change of size.
    std::array<int, 3> presentedAt(SDL_Window* window, int x, int yFromTop)
    {
        int height = 0;
        SDL_GetWindowSize(window, nullptr, &height);
        const std::vector<std::uint8_t> pixel = readPresentedPixelsRGBA8(window, x, height - 1 - yFromTop, 1, 1);
        return {pixel[0], pixel[1], pixel[2]};
    }

    // The overlay's default window covers (60, 60)-(460, 460) from the top-left corner.
    constexpr int overlayX = 200;
    constexpr int overlayY = 200;
    constexpr int outsideX = 800;
    constexpr int outsideY = 600;
} // namespace

class WindowSystemTest : public EngineWindowTest {};

TEST(WindowSystem, OpensA1024x768ZorvaEngineWindowWithACurrentCoreContext)
{
    // No fixture here: the log capture has to be in place before the window system starts, so that
    // messages from its start are caught as well.
    Runtime runtime;
    auto logs = LogCapture::both();
    Runtime::getSystemManager().registerSystem<WindowSystem>();
    WindowSystem& windowSystem = *Runtime::getSystemManager().getSystem<WindowSystem>();
    // The overlay keeps its window state in the working directory.
    EXPECT_STREQ(ImGui::GetIO().IniFilename, "imgui.ini");
    // With a null name ImGui neither reads nor writes the file, so the test leaves nothing in the
    // working directory.
    ImGui::GetIO().IniFilename = nullptr;

    EXPECT_STREQ(SDL_GetWindowTitle(windowSystem.window), "ZORVA Engine");
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(windowSystem.window, &width, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    const Uint32 flags = SDL_GetWindowFlags(windowSystem.window);
    EXPECT_NE(flags & SDL_WINDOW_OPENGL, 0u);
    EXPECT_EQ(flags & (SDL_WINDOW_RESIZABLE | SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN), 0u);
    EXPECT_FALSE(windowSystem.fullscreen);
    // No ImGui frame is open yet, so the first process call has nothing it could render.
    EXPECT_TRUE(windowSystem.skipImGuiRender);

    EXPECT_EQ(SDL_GL_GetCurrentContext(), windowSystem.context);
    // An interval of 0 means that a swap does not wait for the display's refresh.
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
    GLint major = 0;
    GLint minor = 0;
    GLint profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // Version 4.5 gives 45. A driver may hand out a newer context than the one asked for, so
    // higher values pass.
    EXPECT_GE(major * 10 + minor, 45);
    EXPECT_NE(profile & static_cast<GLint>(GL_CONTEXT_CORE_PROFILE_BIT), 0);
    int doubleBuffered = 0;
    // Reports what the current context really got, not what was requested before it was made.
    SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doubleBuffered);
    EXPECT_EQ(doubleBuffered, 1);
    int srgbCapable = 0;
    SDL_GL_GetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, &srgbCapable);
    EXPECT_EQ(srgbCapable, 1);

    // One subscription on each window channel, the first there.
    EventManager& events = Runtime::getEventManager();
    EXPECT_EQ(events.event<WindowEvents::SetResolution>().subscribers.count(0), 1u);
    EXPECT_EQ(events.event<WindowEvents::SetFullscreen>().subscribers.count(0), 1u);
    EXPECT_EQ(events.event<WindowEvents::CaptureMouse>().subscribers.count(0), 1u);
    EXPECT_TRUE(logs[0]->messages().empty());
    EXPECT_TRUE(logs[1]->messages().empty());
}

TEST(WindowSystem, DefaultFramebufferHasTheDepthStencilAndSrgbColoursTheRendererNeeds)
{
    Runtime runtime;
    LogCapture errors("logger");
    Runtime::getSystemManager().registerSystem<WindowSystem>();
    // Debug output belongs to a context, so this has to wait until the window system has made one
    // current.
    enableDebugOutput();
    ImGui::GetIO().IniFilename = nullptr;

    GLint depthBits = 0;
    GLint stencilBits = 0;
    GLint encoding = 0;
    // Name 0 is the window's own framebuffer. Its parts go by GL_DEPTH, GL_STENCIL and
    // GL_BACK_LEFT, not by the attachment names of framebuffer objects.
    glGetNamedFramebufferAttachmentParameteriv(0, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
    glGetNamedFramebufferAttachmentParameteriv(0, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
    glGetNamedFramebufferAttachmentParameteriv(0, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING, &encoding);
    EXPECT_EQ(depthBits, 24);
    EXPECT_EQ(stencilBits, 8);
    EXPECT_EQ(static_cast<GLenum>(encoding), GL_SRGB);
    EXPECT_TRUE(errors.messages().empty());

    // What the presentation pass relies on: linear 0.5 written with conversion on is stored as
    // sRGB 188, not 128 (a picture too dark).
    glEnable(GL_FRAMEBUFFER_SRGB);
    drawPicture(0.5f, 0.5f, 0.5f);
    glDisable(GL_FRAMEBUFFER_SRGB);
    // Read before any swap, since a swap leaves the back buffer's contents undefined.
    glReadBuffer(GL_BACK);
    const std::vector<std::uint8_t> pixel = readPixelsRGBA8(10, 10, 1, 1);
    // 1.055 * 0.5^(1/2.4) - 0.055 is about 0.735, and 0.735 * 255 rounds to 188; the tolerance of
    // 1 allows for the driver's rounding.
    EXPECT_NEAR(pixel[0], 188, 1);
}

TEST_F(WindowSystemTest, OverlayBuiltInAFrameIsPresentedOnThatFramesPictureByTheNextFrame)
{
    showWindow();
    WindowSystem& system = windowSystem();
    const std::array<int, 3> green = {0, 255, 0};
    const std::array<int, 3> blue = {0, 0, 255};

    // First frame: nothing to draw before the swap.
    drawPicture(0, 1, 0);
    system.process(0);
    EXPECT_FALSE(system.skipImGuiRender);
    EXPECT_EQ(presentedAt(window(), overlayX, overlayY), green);
    EXPECT_EQ(presentedAt(window(), outsideX, outsideY), green);

    // The frame's picture and overlay, presented at the start of the next frame.
    drawPicture(0, 0, 1);
    // Text outside any Begin and End goes into ImGui's default window, and it is that window's
    // background which the pixel at (200, 200) shows.
    ImGui::Text("timing");
    system.process(16000);
    EXPECT_NE(presentedAt(window(), overlayX, overlayY), blue);
    EXPECT_EQ(presentedAt(window(), outsideX, outsideY), blue);

    // A frame that adds nothing presents no overlay.
    drawPicture(1, 0, 0);
    system.process(16000);
    const std::array<int, 3> red = {255, 0, 0};
    // ImGui does not draw its default window in a frame that puts nothing into it.
    EXPECT_EQ(presentedAt(window(), overlayX, overlayY), red);
    EXPECT_EQ(presentedAt(window(), outsideX, outsideY), red);
}

TEST_F(WindowSystemTest, OverlayLandsInTheWindowWhateverFramebufferAndSrgbStateThePictureLeft)
{
    showWindow();
    WindowSystem& system = windowSystem();
    system.process(0);
    drawPicture(0, 0, 0);
    GLuint framebuffer = 0;
    glCreateFramebuffers(1, &framebuffer);
    // This framebuffer has no attachments and stays bound, so an overlay drawn to whatever is
    // bound would never reach the window.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glEnable(GL_FRAMEBUFFER_SRGB);
    ImGui::Text("timing");
    system.process(16000);

    // The overlay's dark background over black: converted to sRGB it would come out far lighter.
    const std::array<int, 3> overlay = presentedAt(window(), overlayX, overlayY);
    EXPECT_GT(overlay[0], 0);
    // Converting would lift a stored value of 14, for example, to about 66, well over this limit.
    // The check above it shows that the overlay was drawn at all.
    EXPECT_LT(overlay[0], 40);
    glDeleteFramebuffers(1, &framebuffer);
}

TEST_F(WindowSystemTest, SetResolutionResizesTheWindowBeforeLaterSubscribersHearOfIt)
{
    std::array<int, 2> seenByLaterSubscriber = {0, 0};
    // The window system subscribed when it was registered, so this callback comes after its own
    // and should find the window already resized.
    Runtime::getEventManager().event<WindowEvents::SetResolution>().subscribe([&](std::uint32_t, std::uint32_t) {
        SDL_GetWindowSize(window(), &seenByLaterSubscriber[0], &seenByLaterSubscriber[1]);
    });
    Runtime::getEventManager().event<WindowEvents::SetResolution>().emit(800, 600);

    EXPECT_EQ(seenByLaterSubscriber, (std::array<int, 2>{800, 600}));
}

TEST_F(WindowSystemTest, SetResolutionWithAZeroOrNegativeSizeIsRefusedWithALoggedError)
{
    struct Case {
        std::uint32_t width;
        std::uint32_t height;
        const char* message;
    };
    // The event carries unsigned sizes, so a negative one arrives wrapped round: -1 as 4294967295.
    // It would pass a plain test for zero; the message shows it as a signed number again.
    const std::array<Case, 4> cases = {{
        {0, 600, "Window size 0 x 600 refused: width and height must be positive."},
        {800, 0, "Window size 800 x 0 refused: width and height must be positive."},
        {static_cast<std::uint32_t>(-1), 600, "Window size -1 x 600 refused: width and height must be positive."},
        {800, static_cast<std::uint32_t>(-768), "Window size 800 x -768 refused: width and height must be positive."},
    }};
    LogCapture errors("logger");
    for (const Case& refused : cases) {
        // Each case must log exactly one line, so the previous one is removed first.
        errors.clear();
        Runtime::getEventManager().event<WindowEvents::SetResolution>().emit(refused.width, refused.height);
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window(), &width, &height);
        EXPECT_EQ(width, 1024) << refused.message;
        EXPECT_EQ(height, 768) << refused.message;
        EXPECT_EQ(errors.texts(), std::vector<std::string>{refused.message});
    }
}

TEST_F(WindowSystemTest, SetFullscreenStoresTheRequestAndSwitchesEvenWhenAlreadyInEffect)
{
    showWindow();
    auto& setFullscreen = Runtime::getEventManager().event<WindowEvents::SetFullscreen>();
    fullscreenSwitches = 0;

    setFullscreen.emit(true);
    EXPECT_TRUE(windowSystem().fullscreen);
    const Uint32 flags = SDL_GetWindowFlags(window());
    EXPECT_NE(flags & SDL_WINDOW_FULLSCREEN, 0u);
    // Real full-screen mode, not the desktop variant.
    EXPECT_NE(flags & SDL_WINDOW_FULLSCREEN_DESKTOP, static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));

    setFullscreen.emit(true);
    // The second request counts as well, although the window was already full-screen.
    EXPECT_EQ(fullscreenSwitches, 2);
    setFullscreen.emit(false);
    EXPECT_FALSE(windowSystem().fullscreen);
    EXPECT_EQ(SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN, 0u);
}

TEST_F(WindowSystemTest, RefusedFullscreenSwitchIsLoggedAndTheWindowGoesOnPresenting)
{
    showWindow();
    LogCapture errors("logger");
    refuseWindowCommands = true;
    EXPECT_NO_THROW(Runtime::getEventManager().event<WindowEvents::SetFullscreen>().emit(true));
    // Lowered before the checks, so that an early end cannot leave the refusal on for later tests.
    refuseWindowCommands = false;

    EXPECT_EQ(errors.texts(), std::vector<std::string>{"Could not start fullscreen mode: the display refused the mode"});
    // The member holds what was asked for, not what the display granted.
    EXPECT_TRUE(windowSystem().fullscreen);
    // The first call opens the frame; the second presents the blue picture drawn between them.
    windowSystem().process(0);
    drawPicture(0, 0, 1);
    windowSystem().process(16000);
    EXPECT_EQ(presentedAt(window(), outsideX, outsideY), (std::array<int, 3>{0, 0, 255}));
}

TEST_F(WindowSystemTest, RefusedMouseCaptureIsLoggedAndTheEventReachesLaterSubscribers)
{
    LogCapture errors("logger");
    auto& captureMouse = Runtime::getEventManager().event<WindowEvents::CaptureMouse>();
    bool laterSubscriberHeard = false;
    captureMouse.subscribe([&](bool) { laterSubscriberHeard = true; });

    refuseWindowCommands = true;
    EXPECT_NO_THROW(captureMouse.emit(true));
    refuseWindowCommands = false;

    EXPECT_EQ(errors.texts(), std::vector<std::string>{"Could not capture mouse: relative mode is not available"});
    // The refusal is logged and not thrown, so the event goes on to the next subscriber.
    EXPECT_TRUE(laterSubscriberHeard);
}

TEST_F(WindowSystemTest, CaptureMouseSwitchesRelativeMouseModeOnAndOff)
{
    showWindow();
    auto& captureMouse = Runtime::getEventManager().event<WindowEvents::CaptureMouse>();
    captureMouse.emit(true);
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);
    captureMouse.emit(false);
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
}

namespace {
    // A system that owns an OpenGL object, as every later system may.
    class BufferOwningSystem : public System {
    public:
        explicit BufferOwningSystem(bool& releasedWithContext)
            : releasedWithContext(releasedWithContext)
        {
            // Unlike glGenBuffers, this creates the object at once, so glIsBuffer knows it without
            // a first bind.
            glCreateBuffers(1, &buffer);
        }
        // Asks for the context first, because an OpenGL call without a current one is undefined;
        // the && skips glIsBuffer in that case. The result is stored before the delete, after
        // which the name is no longer a buffer.
        ~BufferOwningSystem() override
        {
            releasedWithContext = SDL_GL_GetCurrentContext() != nullptr && glIsBuffer(buffer) == GL_TRUE;
            glDeleteBuffers(1, &buffer);
        }
        void process(std::int64_t) override {}

    private:
        bool& releasedWithContext;
        GLuint buffer = 0;
    };
} // namespace

TEST_F(WindowSystemTest, ShutDownReleasesLaterSystemsWhileTheContextStillExists)
{
    bool releasedWithContext = false;
    Runtime::getSystemManager().registerSystem<BufferOwningSystem>(releasedWithContext);
    // Destroying the Runtime destroys its systems. The flag is a local of the test, so it is still
    // there to be read afterwards.
    runtime.reset();

    EXPECT_TRUE(releasedWithContext);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

// One way to make the start fail: an environment variable with its value, the fixed beginning of
// the exception's message, and the error expected in the log. An empty loggedError means that
// nothing may be logged.
struct FailedStart {
    const char* name;
    const char* variable;
    const char* value;
    const char* exceptionStart;
    const char* loggedError;
};

void PrintTo(const FailedStart& failure, std::ostream* out)
{
    *out << failure.name;
}

class WindowSystemStartFailure : public ::testing::TestWithParam<FailedStart> {};

TEST_P(WindowSystemStartFailure, ThrowsTheMessageAndLeavesNothingBehind)
{
    const FailedStart& failure = GetParam();
    // Set before the window system exists, since SDL and the driver read their variables while
    // video and the context start up.
    setenv(failure.variable, failure.value, 1);
    Runtime runtime;
    LogCapture errors("logger");

    try {
        Runtime::getSystemManager().registerSystem<WindowSystem>();
        FAIL() << "the WindowSystem started";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        // rfind with position 0 can match only at the very start, so this asks whether the message
        // begins with the given text.
        EXPECT_EQ(message.rfind(failure.exceptionStart, 0), 0u) << message;
        // Anything beyond the fixed beginning is the reason that SDL gave.
        EXPECT_GT(message.size(), std::string(failure.exceptionStart).size()) << "no reason from SDL";
    }
    if (failure.loggedError[0] != '\0') {
        ASSERT_EQ(errors.messages().size(), 1u);
        // Written as it stands, without the location prefix.
        EXPECT_EQ(errors.messages()[0].text, failure.loggedError);
        EXPECT_EQ(errors.messages()[0].level, spdlog::level::err);
    } else {
        EXPECT_TRUE(errors.messages().empty());
    }
    // C++ runs no destructor for an object whose constructor threw, so the start has to undo each
    // step it had finished: SDL's video, the ImGui context and the subscriptions.
    EXPECT_TRUE(Runtime::getSystemManager().systems.empty());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
    // No callback to the failed object is left on the window channels.
    EXPECT_TRUE(Runtime::getEventManager().event<WindowEvents::SetResolution>().subscribers.empty());
    EXPECT_TRUE(Runtime::getEventManager().event<WindowEvents::SetFullscreen>().subscribers.empty());
    EXPECT_TRUE(Runtime::getEventManager().event<WindowEvents::CaptureMouse>().subscribers.empty());
}

std::string failedStartName(const ::testing::TestParamInfo<FailedStart>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Causes, WindowSystemStartFailure,
    ::testing::Values(
        // Without a video driver the first context attribute is refused.
        FailedStart{"NoVideoDriver", "SDL_VIDEODRIVER", "no-such-driver", "",
                    "SDL_GL_SetAttribute error! Attribute: 21, Value: 1"},
        FailedStart{"DriverWithoutOpenGL", "SDL_VIDEODRIVER", "dummy", "Could not create window: ", ""},
        FailedStart{"NoOpenGL45", "MESA_GL_VERSION_OVERRIDE", "3.3", "Could not create OpenGL context: ", ""}),
    failedStartName);
