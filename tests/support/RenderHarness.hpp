#pragma once
// Small GL objects for tests that run shader programs without the render engine: the engine's
// full-screen quad (the 2 x 2 plane in clip space, four vertex attributes), a framebuffer of
// float textures, and the two uniform blocks every shader reads (screen at binding 0, camera at
// binding 1, with the engine's std140 layout). All of them need the test's GL context.

#include <glbinding/gl/types.h>

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace ZORVA::Testing {

// Positions (-1, 1, 0), (-1, -1, 0), (1, -1, 0), (1, 1, 0), normals +Z, uvs 0..1, tangents +X
// (attribute 3 left disabled without them), indices 0 1 2 0 2 3: both triangles face the viewer.
class FullScreenQuad {
public:
    explicit FullScreenQuad(bool withTangents = true);
    ~FullScreenQuad();
    FullScreenQuad(const FullScreenQuad&) = delete;
    FullScreenQuad& operator=(const FullScreenQuad&) = delete;

    void draw(int instances = 1) const;

private:
    gl::GLuint vao = 0;
    gl::GLuint buffers[5] = {0, 0, 0, 0, 0};
};

// Colour attachment i is a texture of formats[i] (a sized float or normalised format); with
// depthStencil a GL_DEPTH24_STENCIL8 renderbuffer. Every attachment is a draw buffer. The
// constructor leaves it bound with the viewport at its size.
class TestFramebuffer {
public:
    TestFramebuffer(int width, int height, const std::vector<gl::GLenum>& formats, bool depthStencil = false);
    ~TestFramebuffer();
    TestFramebuffer(const TestFramebuffer&) = delete;
    TestFramebuffer& operator=(const TestFramebuffer&) = delete;

    // Binds it as GL_FRAMEBUFFER and sets the viewport to its size.
    void bind() const;
    // Clears every attachment to value (and depth to 1, stencil to 0).
    void clear(const glm::vec4& value) const;
    gl::GLuint texture(std::size_t attachment) const { return textures.at(attachment); }
    gl::GLuint id() const { return framebuffer; }
    // The RGBA of one pixel of an attachment, as floats.
    glm::vec4 pixel(std::size_t attachment, int x, int y) const;
    // Every pixel of an attachment, as RGBA floats, rows bottom to top.
    std::vector<glm::vec4> pixels(std::size_t attachment) const;

    int width;
    int height;

private:
    gl::GLuint framebuffer = 0;
    gl::GLuint renderbuffer = 0;
    std::vector<gl::GLuint> textures;
};

// The screen block (binding 0) and camera block (binding 1), bound on construction.
class UniformBlocks {
public:
    UniformBlocks();
    ~UniformBlocks();
    UniformBlocks(const UniformBlocks&) = delete;
    UniformBlocks& operator=(const UniformBlocks&) = delete;

    void setScreen(int width, int height, int samples = 1, float fourth = 1.0f) const;
    void setCamera(const glm::mat4& view, const glm::mat4& projection, const glm::vec3& position) const;

private:
    gl::GLuint screenBuffer = 0;
    gl::GLuint cameraBuffer = 0;
};

// Level 0 of a 2D texture from RGBA floats, rows bottom to top; a single value fills every texel.
void fillTexture(gl::GLuint texture, const std::vector<glm::vec4>& texels);
// A 2D texture of the given sized format with nearest filtering, filled by fillTexture.
gl::GLuint createFloatTexture(int width, int height, gl::GLenum format, const std::vector<glm::vec4>& texels);

// One pixel of a G-buffer in the engine's layout (engine/resources/shaders/README.md). The
// default is a pixel that nothing drew (all zeros).
struct GBufferPixel {
    glm::vec4 position{0.0f};   // w 1 on a surface, 0 for sky (xyz a direction) or nothing
    glm::vec3 normal{0.0f};
    glm::vec3 albedo{0.0f};
    float roughness = 0.0f;
    glm::vec3 emission{0.0f};
    float metallic = 0.0f;
    float linearDepth = 0.0f;
    float reflection = 0.0f;
};

// The texels of the five G-buffer textures for those pixels, as RGBA floats in the engine's
// layout (normal w 0; linear depth (depth, reflection, 0, 0)).
struct GBufferTexels {
    std::vector<glm::vec4> position;
    std::vector<glm::vec4> normal;
    std::vector<glm::vec4> albedoRoughness;
    std::vector<glm::vec4> emissionMetallic;
    std::vector<glm::vec4> linearDepth;
};
GBufferTexels gBufferTexels(const std::vector<GBufferPixel>& pixels);

// The five G-buffer textures in the engine's formats, filled from pixels (rows bottom to top).
class TestGBuffer {
public:
    TestGBuffer(int width, int height, const std::vector<GBufferPixel>& pixels);
    ~TestGBuffer();
    TestGBuffer(const TestGBuffer&) = delete;
    TestGBuffer& operator=(const TestGBuffer&) = delete;

    // Binds position, normal, albedo-roughness and emission-metallic on units 0, 1, 2 and 4,
    // as the light passes do.
    void bindForLights() const;

    gl::GLuint position = 0;
    gl::GLuint normal = 0;
    gl::GLuint albedoRoughness = 0;
    gl::GLuint emissionMetallic = 0;
    gl::GLuint linearDepth = 0;
};

// The filmic curve with which hdr.frag maps exposed radiance into 0..1 (and combine.glsl the
// glow source), per channel.
float filmic(float x);

// The active texture unit and the 2D texture bound on it.
gl::GLenum activeTextureUnit();
gl::GLuint boundTexture2D();

// True when no shader or program object with a name in 1..limit exists (nothing leaked).
bool noShaderObjectsExist(gl::GLuint limit = 256);

} // namespace ZORVA::Testing
