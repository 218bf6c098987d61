/*
 * Gives tests a real OpenGL context and reads back what they drew. The context comes from a hidden
 * SDL window made here or from the engine's own window system, and on both ways a debug callback
 * is installed that turns OpenGL errors into test failures. While an error guard is alive, the
 * callback records the messages instead. Tear-down frees cached objects before the context they
 * belong to.
 */
#include "GLContext.hpp"

#include "EntityManager.hpp"
#include "Resources.hpp"
#include "Runtime.hpp"
#include "SystemManager.hpp"
#include "systems/WindowSystem.hpp"

#include <SDL2/SDL.h>
#include <glbinding/Binding.h>
#include <imgui.h>

#include <stdexcept>

using namespace gl;

namespace ZORVA::Testing {

namespace {
    // A count and not a flag, so that guards can be nested.
    int expectingErrors = 0;
    std::vector<std::string> recordedErrors;

    void GL_APIENTRY onDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                                    const GLchar* message, const void* userParam)
    {
        (void)source;
        (void)id;
        (void)severity;
        (void)userParam;
        if (type != GL_DEBUG_TYPE_ERROR) {
            return;
        }
        // Falls back to the terminating zero when no positive length is given.
        const std::string text(message, length > 0 ? static_cast<std::size_t>(length) : std::strlen(message));
        if (expectingErrors > 0) {
            recordedErrors.push_back(text);
            return;
        }
        ADD_FAILURE() << "OpenGL reported an error: " << text;
    }
} // namespace

GLContext::GLContext(int width, int height)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        throw std::runtime_error(std::string("No OpenGL context for the test: SDL_Init failed: ") + SDL_GetError());
    }
    // The attributes must be set before the window and context are created, because they take
    // effect only then.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_DEBUG_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 1);
    sdlWindow = SDL_CreateWindow("ZORVA test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                 SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (sdlWindow == nullptr) {
        // Copied before the clean-up, since further SDL calls may change the error text. The
        // clean-up is done by hand because the destructor does not run when a constructor throws.
        const std::string reason = SDL_GetError();
        SDL_Quit();
        throw std::runtime_error("No OpenGL context for the test: no window: " + reason);
    }
    context = SDL_GL_CreateContext(sdlWindow);
    if (context == nullptr) {
        const std::string reason = SDL_GetError();
        SDL_DestroyWindow(sdlWindow);
        SDL_Quit();
        throw std::runtime_error("No OpenGL 4.5 core context for the test: " + reason);
    }
    // Needs a current context, which the successful creation above has provided.
    glbinding::Binding::initialize(false);
    enableDebugOutput();
}

GLContext::~GLContext()
{
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(sdlWindow);
    SDL_Quit();
}

void enableDebugOutput()
{
    glEnable(GL_DEBUG_OUTPUT);
    // Makes the callback run inside the call that caused the error, on the same thread. The
    // failure then lands in the right test, and the plain counter above needs no lock.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(onDebugMessage, nullptr);
    // No id list and "don't care" filters switch on all messages, including those that are off by
    // default.
    glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
}

ExpectGLErrors::ExpectGLErrors()
{
    // Only the outermost guard starts a new list; an inner one adds to it.
    if (expectingErrors++ == 0) {
        recordedErrors.clear();
    }
}

ExpectGLErrors::~ExpectGLErrors()
{
    --expectingErrors;
}

const std::vector<std::string>& ExpectGLErrors::messages() const
{
    return recordedErrors;
}

void GLTest::SetUp()
{
    try {
        glContext = std::make_unique<GLContext>();
    } catch (const std::exception& error) {
        // A fatal failure here skips the test body but not TearDown, which therefore checks
        // whether there is a context.
        FAIL() << error.what();
    }
}

void GLTest::TearDown()
{
    if (glContext) {
        // Waits for outstanding commands, so their errors are still reported to this test.
        glFinish();
    }
    glContext.reset();
}

void CachedResourcesTest::TearDown()
{
    // Must come before the base class destroys the context, which cached objects need for deleting
    // their OpenGL objects.
    Engine::Resources::freeResources();
    GLTest::TearDown();
}

void EngineWindowTest::SetUp()
{
    runtime = std::make_unique<Engine::Runtime>();
    try {
        Engine::Runtime::getSystemManager().registerSystem<Engine::WindowSystem>();
    } catch (const std::exception& error) {
        FAIL() << "No OpenGL context for the test: the WindowSystem failed: " << error.what();
    }
    enableDebugOutput();
    // Stops ImGui from loading or saving its settings file, so no state passes between runs. It
    // needs ImGui's context and so follows the registration.
    ImGui::GetIO().IniFilename = nullptr;
    SDL_HideWindow(window());
}

void EngineWindowTest::TearDown()
{
    // TearDown also runs after a failed SetUp, when there may be no window system and so no
    // context to finish.
    if (Engine::Runtime::getSystemManager().systems.count(typeid(Engine::WindowSystem)) != 0) {
        glFinish();
    }
    runtime.reset();
}

Engine::WindowSystem& EngineWindowTest::windowSystem() const
{
    return *Engine::Runtime::getSystemManager().getSystem<Engine::WindowSystem>();
}

SDL_Window* EngineWindowTest::window() const
{
    return windowSystem().window;
}

void EngineWindowTest::showWindow()
{
    SDL_ShowWindow(window());
}

std::vector<std::uint8_t> readPixelsRGBA8(int x, int y, int width, int height)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::vector<float> readPixelsRGBA32F(int x, int y, int width, int height)
{
    std::vector<float> pixels(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x, y, width, height, GL_RGBA, GL_FLOAT, pixels.data());
    return pixels;
}

std::vector<float> readPixelsDepth(int x, int y, int width, int height)
{
    std::vector<float> depth(static_cast<std::size_t>(width) * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x, y, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    return depth;
}

std::vector<std::uint8_t> readPixelsStencil(int x, int y, int width, int height)
{
    std::vector<std::uint8_t> stencil(static_cast<std::size_t>(width) * height);
    // With the default alignment of 4, a row 3 pixels wide would be padded to 4 bytes and the read
    // would run past the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    return stencil;
}

std::vector<float> readTextureFloat(GLuint texture, GLint level, GLenum format, int components)
{
    GLint width = 0;
    GLint height = 0;
    glGetTextureLevelParameteriv(texture, level, GL_TEXTURE_WIDTH, &width);
    glGetTextureLevelParameteriv(texture, level, GL_TEXTURE_HEIGHT, &height);
    // Sized for the requested level: level 1 of an 8 x 4 texture is 4 x 2. `components` must agree
    // with `format`, for instance 3 with GL_RGB.
    std::vector<float> texels(static_cast<std::size_t>(width) * height * components);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTextureImage(texture, level, format, GL_FLOAT, static_cast<GLsizei>(texels.size() * sizeof(float)),
                      texels.data());
    return texels;
}

std::vector<std::uint8_t> readTextureRGBA8(GLuint texture, GLint level)
{
    GLint width = 0;
    GLint height = 0;
    glGetTextureLevelParameteriv(texture, level, GL_TEXTURE_WIDTH, &width);
    glGetTextureLevelParameteriv(texture, level, GL_TEXTURE_HEIGHT, &height);
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(texture, level, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(texels.size()), texels.data());
    return texels;
}

std::vector<std::uint8_t> readBuffer(GLuint buffer, std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    // Asking for more bytes than the buffer holds is an OpenGL error, which the callback reports.
    glGetNamedBufferSubData(buffer, 0, static_cast<GLsizeiptr>(size), bytes.data());
    return bytes;
}

} // namespace ZORVA::Testing
