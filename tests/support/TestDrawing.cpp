/*
 * Supplies what a drawing test needs around the code under test: a target to draw into, a small
 * program to draw with, a primitive counter, and queries that report what the context or an object
 * holds. A test usually makes a ColorTarget, uses a TestProgram and sets its uniforms, draws, and
 * then reads pixels or coverage. Shader, link and framebuffer problems are recorded as test
 * failures without throwing, so execution continues past them. Many queries name their object
 * directly and leave bindings alone, but some readers change bindings or pixel-store state.
 */
#include "TestDrawing.hpp"

#include "GLContext.hpp"

#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

using namespace gl;

namespace ZORVA::Testing {

// Counting starts here. OpenGL allows one active query per target, so two counters must not
// overlap: stop the first before making the next.
PrimitiveCounter::PrimitiveCounter()
{
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
}

PrimitiveCounter::~PrimitiveCounter()
{
    glDeleteQueries(1, &query);
}

// Ends the query and waits until the GPU has the result. Call it once per counter, since ending a
// query that is not active is a GL error.
GLuint PrimitiveCounter::stop()
{
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint count = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
    return count;
}

ColorTarget::ColorTarget(int width_, int height_)
    : width(width_)
    , height(height_)
{
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA8, width, height);
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, texture, 0);
    // An incomplete framebuffer fails the test, but the constructor carries on.
    EXPECT_EQ(glCheckNamedFramebufferStatus(framebuffer, GL_FRAMEBUFFER), GL_FRAMEBUFFER_COMPLETE);
    bind();
    clear();
}

ColorTarget::~ColorTarget()
{
    // Puts both the draw and read bindings back on the default framebuffer, whichever framebuffer
    // was bound before.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
}

void ColorTarget::bind() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
}

// Leaves this target bound and the context's clear colour at transparent black.
void ColorTarget::clear() const
{
    bind();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

glm::u8vec4 ColorTarget::pixel(int x, int y) const
{
    // Changes just the read binding, so a different framebuffer can stay bound for drawing.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    const std::vector<std::uint8_t> value = readPixelsRGBA8(x, y, 1, 1);
    return {value[0], value[1], value[2], value[3]};
}

int ColorTarget::coveredPixels() const
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    const std::vector<std::uint8_t> pixels = readPixelsRGBA8(0, 0, width, height);
    int covered = 0;
    // Starts at 3 and steps by 4 to visit the alpha bytes. The target is cleared to alpha 0, so a
    // fragment written with alpha 0 is not counted.
    for (std::size_t i = 3; i < pixels.size(); i += 4) {
        covered += pixels[i] != 0 ? 1 : 0;
    }
    return covered;
}

namespace {

    // Returns the shader name even when compilation failed; the test is then already marked as
    // failed and the caller still attaches and deletes it.
    GLuint compile(GLenum stage, const std::string& source)
    {
        const GLuint shader = glCreateShader(stage);
        const char* text = source.c_str();
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        GLint compiled = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        if (compiled == 0) {
            char log[1024] = {};
            glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
            ADD_FAILURE() << "Test shader does not compile: " << log;
        }
        return shader;
    }

} // namespace

TestProgram::TestProgram(const std::string& vertexSource, const std::string& fragmentSource)
{
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
    id = glCreateProgram();
    glAttachShader(id, vertex);
    glAttachShader(id, fragment);
    glLinkProgram(id);
    // Deleting an attached shader just marks it; it goes when the program is deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &linked);
    if (linked == 0) {
        char log[1024] = {};
        glGetProgramInfoLog(id, sizeof(log), nullptr, log);
        ADD_FAILURE() << "Test program does not link: " << log;
    }
}

TestProgram::~TestProgram()
{
    // A program that is in use is not freed until it stops being current, so it is released first.
    glUseProgram(0);
    glDeleteProgram(id);
}

void TestProgram::use() const
{
    glUseProgram(id);
}

void TestProgram::set(const std::string& name, const glm::mat4& value) const
{
    // Addresses the program by id, so use need not come first. A name that is not an active
    // uniform gives location -1, which OpenGL ignores silently. No transpose is needed, as glm
    // stores matrices by column.
    glProgramUniformMatrix4fv(id, glGetUniformLocation(id, name.c_str()), 1, GL_FALSE, glm::value_ptr(value));
}

void TestProgram::set(const std::string& name, const glm::vec4& value) const
{
    glProgramUniform4fv(id, glGetUniformLocation(id, name.c_str()), 1, glm::value_ptr(value));
}

TestProgram flatColorProgram()
{
    // TestProgram cannot be copied; the returned temporary is built directly in the caller's
    // object.
    return TestProgram(R"(#version 450 core
layout(location = 0) in vec3 position;
uniform mat4 transform;
void main() { gl_Position = transform * vec4(position, 1.0); }
)",
                       R"(#version 450 core
uniform vec4 color;
out vec4 fragColor;
void main() { fragColor = color; }
)");
}

GLint uniformInt(GLuint program, const char* name)
{
    // A failed query leaves this unlikely value in place, so a missing uniform is not mistaken for
    // 0.
    GLint value = -12345;
    glGetUniformiv(program, glGetUniformLocation(program, name), &value);
    return value;
}

bool vertexAttributeEnabled(GLuint vertexArray, GLuint location)
{
    GLint enabled = 0;
    glGetVertexArrayIndexediv(vertexArray, location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    return enabled != 0;
}

// Afterwards bindTarget on the active unit has no texture, whatever was bound before, and the pack
// alignment stays at 1.
std::vector<std::uint8_t> readTexImageRGBA8(GLenum bindTarget, GLuint texture, GLenum imageTarget, GLint level)
{
    glBindTexture(bindTarget, texture);
    GLint width = 0;
    GLint height = 0;
    // The size is asked of imageTarget because a cube map has its images per face.
    glGetTexLevelParameteriv(imageTarget, level, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(imageTarget, level, GL_TEXTURE_HEIGHT, &height);
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(imageTarget, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(bindTarget, 0);
    return texels;
}

std::vector<std::uint8_t> readCubeFaceRGBA8(GLuint texture, int face, GLint level)
{
    // The six face enums are consecutive: face 3 is +X plus 3, which is -Y.
    const auto target = static_cast<GLenum>(static_cast<unsigned>(GL_TEXTURE_CUBE_MAP_POSITIVE_X) + static_cast<unsigned>(face));
    return readTexImageRGBA8(GL_TEXTURE_CUBE_MAP, texture, target, level);
}

GLint textureInternalFormat(GLuint texture, GLint level)
{
    GLint format = 0;
    glGetTextureLevelParameteriv(texture, level, GL_TEXTURE_INTERNAL_FORMAT, &format);
    return format;
}

glm::ivec2 textureLevelSize(GLuint texture, GLint level)
{
    glm::ivec2 size(0);
    glGetTextureLevelParameteriv(texture, level, GL_TEXTURE_WIDTH, &size.x);
    glGetTextureLevelParameteriv(texture, level, GL_TEXTURE_HEIGHT, &size.y);
    return size;
}

GLint textureParameter(GLuint texture, GLenum name)
{
    GLint value = 0;
    glGetTextureParameteriv(texture, name, &value);
    return value;
}

glm::vec4 readTexel(GLuint texture, int x, int y, GLint level)
{
    glm::vec4 value(0.0f);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTextureSubImage(texture, level, x, y, 0, 1, 1, 1, GL_RGBA, GL_FLOAT, sizeof(value), glm::value_ptr(value));
    return value;
}

float readDepthTexel(GLuint texture, int x, int y)
{
    // Lies outside the usual 0..1 depth range, so a read that failed stands out.
    float value = -1.0f;
    glGetTextureSubImage(texture, 0, x, y, 0, 1, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, sizeof(value), &value);
    return value;
}

GLint integerState(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

GLint64 bufferParameter(GLuint buffer, GLenum name)
{
    GLint64 value = 0;
    glGetNamedBufferParameteri64v(buffer, name, &value);
    return value;
}

std::array<GLint, 4> viewportState()
{
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    return viewport;
}

GLuint indexedBinding(GLenum binding, GLuint index)
{
    GLint value = 0;
    glGetIntegeri_v(binding, index, &value);
    return static_cast<GLuint>(value);
}

GLuint framebufferAttachment(GLuint framebuffer, GLenum attachment)
{
    GLint type = 0;
    glGetNamedFramebufferAttachmentParameteriv(framebuffer, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    // The object's name is asked for only once something is known to be attached.
    if (static_cast<GLenum>(type) == GL_NONE) {
        return 0;
    }
    GLint name = 0;
    glGetNamedFramebufferAttachmentParameteriv(framebuffer, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    return static_cast<GLuint>(name);
}

// Draw buffers are state of the framebuffer, so it is bound for the queries and the previous draw
// binding is restored. The read binding is not touched.
std::vector<GLenum> framebufferDrawBuffers(GLuint framebuffer)
{
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    GLint count = 0;
    glGetIntegerv(GL_MAX_DRAW_BUFFERS, &count);
    std::vector<GLenum> buffers;
    for (GLint i = 0; i < count; ++i) {
        GLint buffer = 0;
        glGetIntegerv(static_cast<GLenum>(static_cast<int>(GL_DRAW_BUFFER0) + i), &buffer);
        // Stops at the first gap: draw buffers of attachment 0, none, attachment 2 give a list of
        // one.
        if (static_cast<GLenum>(buffer) == GL_NONE) {
            break;
        }
        buffers.push_back(static_cast<GLenum>(buffer));
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous));
    return buffers;
}

} // namespace ZORVA::Testing
