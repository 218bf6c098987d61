#pragma once
// Drawing in GPU tests: a small RGBA8 colour framebuffer to draw into and read back, a shader
// program built from inline sources (the engine's own programs are not needed to test a mesh),
// and read-back of one cube-map face. Needs a current OpenGL context (the GLTest fixture).

#include <glbinding/gl/gl.h>

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ZORVA::Testing {

// A width x height RGBA8 framebuffer, bound for drawing (viewport included) and cleared to
// transparent black when made.
class ColorTarget {
public:
    ColorTarget(int width, int height);
    ~ColorTarget();
    ColorTarget(const ColorTarget&) = delete;
    ColorTarget& operator=(const ColorTarget&) = delete;

    void bind() const;
    void clear() const;
    // The RGBA8 value of one pixel (x to the right, y upwards).
    glm::u8vec4 pixel(int x, int y) const;
    // How many pixels have a non-zero alpha.
    int coveredPixels() const;

    int width;
    int height;

private:
    gl::GLuint framebuffer = 0;
    gl::GLuint texture = 0;
};

// A linked program; compile or link errors fail the running test with the driver's log.
class TestProgram {
public:
    TestProgram(const std::string& vertexSource, const std::string& fragmentSource);
    ~TestProgram();
    TestProgram(const TestProgram&) = delete;
    TestProgram& operator=(const TestProgram&) = delete;

    void use() const;
    void set(const std::string& name, const glm::mat4& value) const;
    void set(const std::string& name, const glm::vec4& value) const;

    gl::GLuint id = 0;
};

// Positions (attribute 0) under the uniform "transform", every fragment the uniform "color".
TestProgram flatColorProgram();

// The value of an int (or bool, or sampler) uniform of a linked program.
gl::GLint uniformInt(gl::GLuint program, const char* name);

// Whether attribute `location` of a vertex array is enabled.
bool vertexAttributeEnabled(gl::GLuint vertexArray, gl::GLuint location);

// One level of a texture image as RGBA8, read with glGetTexImage: the texture is bound to
// bindTarget (GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP) and imageTarget names the image (the same, or
// one cube face).
std::vector<std::uint8_t> readTexImageRGBA8(gl::GLenum bindTarget, gl::GLuint texture, gl::GLenum imageTarget,
                                            gl::GLint level);
// The internal format of a 2D texture's level, as the driver reports it.
gl::GLint textureInternalFormat(gl::GLuint texture, gl::GLint level = 0);
// Width and height of a texture's level ((0, 0) for a level it does not have).
glm::ivec2 textureLevelSize(gl::GLuint texture, gl::GLint level = 0);
// One parameter of a texture object (a filter, a wrap mode, a level bound).
gl::GLint textureParameter(gl::GLuint texture, gl::GLenum name);
// One texel of a 2D texture's level as RGBA floats (x to the right, y upwards).
glm::vec4 readTexel(gl::GLuint texture, int x, int y, gl::GLint level = 0);
// One texel of a depth texture's level 0.
float readDepthTexel(gl::GLuint texture, int x, int y);

// One integer of the context's state (glGetIntegerv), such as a binding or a mask.
gl::GLint integerState(gl::GLenum name);
// One parameter of a buffer object (its size, its usage).
gl::GLint64 bufferParameter(gl::GLuint buffer, gl::GLenum name);
// The viewport: x, y, width, height.
std::array<gl::GLint, 4> viewportState();
// The object bound at one index of an indexed binding (a uniform or storage buffer binding point,
// an image unit).
gl::GLuint indexedBinding(gl::GLenum binding, gl::GLuint index);

// The texture or renderbuffer on a framebuffer's attachment; 0 when nothing is attached.
gl::GLuint framebufferAttachment(gl::GLuint framebuffer, gl::GLenum attachment);
// A framebuffer's draw buffers from GL_DRAW_BUFFER0 up to the first GL_NONE. Leaves the draw
// framebuffer binding as it was.
std::vector<gl::GLenum> framebufferDrawBuffers(gl::GLuint framebuffer);

// Counts the primitives that the draws between construction and stop() send down the pipeline
// (GL_PRIMITIVES_GENERATED, before clipping and culling).
class PrimitiveCounter {
public:
    PrimitiveCounter();
    ~PrimitiveCounter();
    PrimitiveCounter(const PrimitiveCounter&) = delete;
    PrimitiveCounter& operator=(const PrimitiveCounter&) = delete;

    gl::GLuint stop();

private:
    gl::GLuint query = 0;
};

// Level `level` of one face (0 to 5: +X, -X, +Y, -Y, +Z, -Z) of a cube map as RGBA8.
std::vector<std::uint8_t> readCubeFaceRGBA8(gl::GLuint texture, int face, gl::GLint level);

} // namespace ZORVA::Testing
