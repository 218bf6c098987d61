#pragma once
// The OpenGL test fixtures: GLTest (a hidden SDL window of its own with an OpenGL 4.5 core
// context) and EngineWindowTest (the engine's own WindowSystem), both with glbinding initialised
// and debug output on. Any error message the driver reports fails the running test.
// Read-back helpers for pixels, textures, buffers and the presented picture live here too.

#include <glbinding/gl/gl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace ZORVA::Engine {
class Runtime;
class WindowSystem;
} // namespace ZORVA::Engine

namespace ZORVA::Testing {

class GLContext {
public:
    // Throws std::runtime_error naming the reason when no 4.5 core context can be made.
    explicit GLContext(int width = 64, int height = 64);
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    SDL_Window* window() const { return sdlWindow; }

private:
    SDL_Window* sdlWindow = nullptr;
    void* context = nullptr;
};

// Turns on synchronous debug output on the current context; every GL_DEBUG_TYPE_ERROR message
// becomes a test failure. Call it also on a context that the engine's WindowSystem made.
void enableDebugOutput();

// While one of these lives, driver error messages are recorded instead of failing the test
// (for tests that provoke an error on purpose).
class ExpectGLErrors {
public:
    ExpectGLErrors();
    ~ExpectGLErrors();
    const std::vector<std::string>& messages() const;
};

// Base fixture of every OpenGL test: the context exists from SetUp to TearDown.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<GLContext> glContext;
};

// GLTest for tests that fill the Resources caches: they are emptied before the context goes, as
// the engine's shut-down empties them before the window system.
class CachedResourcesTest : public GLTest {
protected:
    void TearDown() override;
};

// Base fixture of tests about the engine's window: a Runtime with the WindowSystem registered
// first (its shut-down releases the window last), debug output on, the window hidden, and the
// overlay's settings file off (tests run in parallel from one directory). A window that cannot be
// made fails the test with the reason.
class EngineWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Engine::WindowSystem& windowSystem() const;
    SDL_Window* window() const;
    // Maps the window: what it presents can then be read back, and the pointer can enter it.
    void showWindow();

    std::unique_ptr<Engine::Runtime> runtime;
};

// RGBA8 pixels of what the shown window displays now (after a buffer swap), read from the X
// server: x, y from the bottom-left corner and rows bottom to top, like readPixelsRGBA8.
// Throws std::logic_error for a hidden window, std::runtime_error off X11.
std::vector<std::uint8_t> readPresentedPixelsRGBA8(SDL_Window* window, int x, int y, int width, int height);

// RGBA8 pixels of the bound read framebuffer, rows bottom to top.
std::vector<std::uint8_t> readPixelsRGBA8(int x, int y, int width, int height);
// RGBA float pixels of the bound read framebuffer.
std::vector<float> readPixelsRGBA32F(int x, int y, int width, int height);
// Depth values and stencil values of the bound read framebuffer, rows bottom to top.
std::vector<float> readPixelsDepth(int x, int y, int width, int height);
std::vector<std::uint8_t> readPixelsStencil(int x, int y, int width, int height);
// A texture level as floats with the given format (GL_RGBA, GL_RED, ...).
std::vector<float> readTextureFloat(gl::GLuint texture, gl::GLint level, gl::GLenum format, int components);
std::vector<std::uint8_t> readTextureRGBA8(gl::GLuint texture, gl::GLint level);
// The first size bytes of a buffer object.
std::vector<std::uint8_t> readBuffer(gl::GLuint buffer, std::size_t size);

template <typename T>
std::vector<T> readBufferAs(gl::GLuint buffer, std::size_t count)
{
    const std::vector<std::uint8_t> bytes = readBuffer(buffer, count * sizeof(T));
    std::vector<T> values(count);
    std::memcpy(values.data(), bytes.data(), bytes.size());
    return values;
}

} // namespace ZORVA::Testing
