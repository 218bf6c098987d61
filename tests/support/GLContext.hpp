#pragma once
// The OpenGL test fixture: a hidden SDL window with an OpenGL 4.5 core context, glbinding
// initialised and debug output on. Any error message the driver reports fails the running test.
// Read-back helpers for pixels, textures and buffers live here too.

#include <glbinding/gl/gl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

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

// RGBA8 pixels of the bound read framebuffer, rows bottom to top.
std::vector<std::uint8_t> readPixelsRGBA8(int x, int y, int width, int height);
// RGBA float pixels of the bound read framebuffer.
std::vector<float> readPixelsRGBA32F(int x, int y, int width, int height);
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
