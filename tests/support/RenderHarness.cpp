/*
 * Wraps raw OpenGL objects so that a test can feed a shader known input and read back exact
 * floats. A typical run sets the uniform blocks, binds a TestFramebuffer, binds input textures,
 * draws the quad and reads an attachment with pixel or pixels. The classes own their GL names and
 * delete them in their destructors, so they must go while the context is still current. Texture
 * setup and uniform updates go through direct state access, while the quad and framebuffer
 * constructors use ordinary binding points. The free functions at the end query context state or
 * compute expected values.
 */
#include "RenderHarness.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <stdexcept>

using namespace gl;

namespace ZORVA::Testing {

FullScreenQuad::FullScreenQuad(bool withTangents)
{
    const float positions[] = {-1, 1, 0, -1, -1, 0, 1, -1, 0, 1, 1, 0};
    const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    const float uvs[] = {0, 1, 0, 0, 1, 0, 1, 1};
    const float tangents[] = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
    const std::uint32_t indices[] = {0, 1, 2, 0, 2, 3};

    glGenVertexArrays(1, &vao);
    glGenBuffers(5, buffers);
    glBindVertexArray(vao);
    // The index of an entry is both its attribute location and its place in buffers; reordering
    // the table changes what shaders read at each location.
    const struct {
        const float* data;
        std::size_t bytes;
        GLint components;
    } attributes[] = {{positions, sizeof(positions), 3},
                      {normals, sizeof(normals), 3},
                      {uvs, sizeof(uvs), 2},
                      {tangents, sizeof(tangents), 3}};
    // Without tangents buffers[3] has a name but gets no data, and the index buffer stays at
    // buffers[4] either way.
    const GLuint attributeCount = withTangents ? 4 : 3;
    for (GLuint location = 0; location < attributeCount; ++location) {
        glBindBuffer(GL_ARRAY_BUFFER, buffers[location]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(attributes[location].bytes),
                     attributes[location].data, GL_STATIC_DRAW);
        glEnableVertexAttribArray(location);
        // Records the buffer bound to GL_ARRAY_BUFFER at this moment in the vertex array, so the
        // bind above has to come first. Stride 0 means tightly packed.
        glVertexAttribPointer(location, attributes[location].components, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[4]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
    // The index buffer binding belongs to the vertex array, so the array is unbound first and
    // GL_ELEMENT_ARRAY_BUFFER is left alone; unbinding that while the array is bound would lose
    // the indices. GL_ARRAY_BUFFER is not part of it and can be reset afterwards.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

FullScreenQuad::~FullScreenQuad()
{
    glDeleteBuffers(5, buffers);
    glDeleteVertexArrays(1, &vao);
}

void FullScreenQuad::draw(int instances) const
{
    glBindVertexArray(vao);
    // The null pointer is offset 0 into the index buffer that the vertex array remembers.
    glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr, instances);
    glBindVertexArray(0);
}

TestFramebuffer::TestFramebuffer(int w, int h, const std::vector<GLenum>& formats, bool depthStencil)
    : width(w)
    , height(h)
{
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    std::vector<GLenum> drawBuffers;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        // Direct state access: creating test objects leaves every texture unit as it was.
        GLuint texture = 0;
        glCreateTextures(GL_TEXTURE_2D, 1, &texture);
        // Immutable storage with a single level, so there are no mipmaps to fill.
        glTextureStorage2D(texture, 1, formats[i], width, height);
        glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + static_cast<unsigned int>(i);
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, 0);
        textures.push_back(texture);
        drawBuffers.push_back(attachment);
    }
    if (depthStencil) {
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
    }
    // Draw buffer i becomes colour attachment i, which clear relies on. An empty format list turns
    // colour output off, for a target with depth and stencil alone.
    glDrawBuffers(static_cast<GLsizei>(drawBuffers.size()), drawBuffers.data());
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        throw std::runtime_error("Test framebuffer is incomplete.");
    }
    bind();
}

TestFramebuffer::~TestFramebuffer()
{
    glDeleteFramebuffers(1, &framebuffer);
    if (!textures.empty()) {
        glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    }
    if (renderbuffer != 0) {
        glDeleteRenderbuffers(1, &renderbuffer);
    }
}

void TestFramebuffer::bind() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
}

// Clears through glClearBuffer, so the context's clear colour and clear depth are neither used nor
// changed. The scissor test and write masks still apply. The framebuffer stays bound afterwards,
// with the viewport at its size.
void TestFramebuffer::clear(const glm::vec4& value) const
{
    bind();
    for (std::size_t i = 0; i < textures.size(); ++i) {
        glClearBufferfv(GL_COLOR, static_cast<GLint>(i), glm::value_ptr(value));
    }
    // The name stays 0 unless the constructor was asked for depth and stencil.
    if (renderbuffer != 0) {
        glClearBufferfi(GL_DEPTH_STENCIL, 0, 1.0f, 0);
    }
}

// Pixel (x, y) is at index y * width + x: with width 4, (1, 2) is element 9. It reads the texture
// itself, so the framebuffer need not be bound. An attachment number out of range throws
// std::out_of_range.
std::vector<glm::vec4> TestFramebuffer::pixels(std::size_t attachment) const
{
    std::vector<glm::vec4> values(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    glGetTextureImage(textures.at(attachment), 0, GL_RGBA, GL_FLOAT,
                      static_cast<GLsizei>(values.size() * sizeof(glm::vec4)), values.data());
    return values;
}

glm::vec4 TestFramebuffer::pixel(std::size_t attachment, int x, int y) const
{
    glm::vec4 value(0.0f);
    glGetTextureSubImage(textures.at(attachment), 0, x, y, 0, 1, 1, 1, GL_RGBA, GL_FLOAT,
                         sizeof(value), glm::value_ptr(value));
    return value;
}

// Allocates both blocks and attaches them to their binding points, then writes defaults through
// the setters, so a shader reads defined values even if the test sets nothing: a 1 x 1 screen,
// identity matrices and a camera at the origin.
UniformBlocks::UniformBlocks()
{
    glGenBuffers(1, &screenBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, screenBuffer);
    // Three 4-byte integers and one float make 16 bytes.
    glBufferData(GL_UNIFORM_BUFFER, 16, nullptr, GL_DYNAMIC_DRAW);
    glGenBuffers(1, &cameraBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, cameraBuffer);
    // Three matrices of 64 bytes and one vec4 of 16 make 208 bytes.
    glBufferData(GL_UNIFORM_BUFFER, 208, nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, screenBuffer);
    glBindBufferBase(GL_UNIFORM_BUFFER, 1, cameraBuffer);
    setScreen(1, 1);
    setCamera(glm::mat4(1.0f), glm::mat4(1.0f), glm::vec3(0.0f));
}

UniformBlocks::~UniformBlocks()
{
    glDeleteBuffers(1, &screenBuffer);
    glDeleteBuffers(1, &cameraBuffer);
}

void UniformBlocks::setScreen(int width, int height, int samples, float fourth) const
{
    const std::int32_t values[3] = {width, height, samples};
    glNamedBufferSubData(screenBuffer, 0, sizeof(values), values);
    // The integers fill bytes 0 to 11, so the float follows at 12. It is written separately
    // because its type differs.
    glNamedBufferSubData(screenBuffer, 12, sizeof(fourth), &fourth);
}

// Writes view-projection at 0, projection at 64, view at 128 and position at 192. The product is
// computed here, so it cannot disagree with the two matrices. The order projection * view applies
// the view first, as glm uses column vectors.
void UniformBlocks::setCamera(const glm::mat4& view, const glm::mat4& projection, const glm::vec3& position) const
{
    const glm::mat4 viewProjection = projection * view;
    glNamedBufferSubData(cameraBuffer, 0, 64, glm::value_ptr(viewProjection));
    glNamedBufferSubData(cameraBuffer, 64, 64, glm::value_ptr(projection));
    glNamedBufferSubData(cameraBuffer, 128, 64, glm::value_ptr(view));
    // The position is widened to a vec4 so that the last 16 bytes of the block are written whole.
    const glm::vec4 padded(position, 0.0f);
    glNamedBufferSubData(cameraBuffer, 192, 16, glm::value_ptr(padded));
}

void fillTexture(GLuint texture, const std::vector<glm::vec4>& texels)
{
    GLint width = 0;
    GLint height = 0;
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &width);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &height);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // A single texel is repeated to the texture's size; otherwise the count has to match exactly.
    // A 4 x 2 texture takes 1 or 8 texels, and 7 throw before anything is uploaded.
    const std::vector<glm::vec4> data = texels.size() == 1 ? std::vector<glm::vec4>(count, texels[0]) : texels;
    if (data.size() != count) {
        throw std::invalid_argument("fillTexture: texel count does not match the texture's size.");
    }
    // A row of RGBA floats is a multiple of 16 bytes, so alignment 4 adds no padding. The setting
    // stays in the context afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTextureSubImage2D(texture, 0, 0, 0, width, height, GL_RGBA, GL_FLOAT, data.data());
}

// The caller owns the returned name and has to delete it. Nearest filtering lets a shader sample
// stored texels without blending neighbours.
GLuint createFloatTexture(int width, int height, GLenum format, const std::vector<glm::vec4>& texels)
{
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, format, width, height);
    fillTexture(texture, texels);
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

// Packs scalars into the spare fourth component: roughness beside albedo, metallic beside
// emission. Each list keeps the order of pixels, so one index means the same pixel in all five.
GBufferTexels gBufferTexels(const std::vector<GBufferPixel>& pixels)
{
    GBufferTexels texels;
    for (const GBufferPixel& pixel : pixels) {
        texels.position.push_back(pixel.position);
        texels.normal.push_back(glm::vec4(pixel.normal, 0.0f));
        texels.albedoRoughness.push_back(glm::vec4(pixel.albedo, pixel.roughness));
        texels.emissionMetallic.push_back(glm::vec4(pixel.emission, pixel.metallic));
        texels.linearDepth.push_back(glm::vec4(pixel.linearDepth, pixel.reflection, 0.0f, 0.0f));
    }
    return texels;
}

// Each list is as long as pixels, so through fillTexture a single pixel fills the whole G-buffer,
// and any other count has to equal width * height.
TestGBuffer::TestGBuffer(int width, int height, const std::vector<GBufferPixel>& pixels)
{
    const GBufferTexels texels = gBufferTexels(pixels);
    position = createFloatTexture(width, height, GL_RGBA32F, texels.position);
    // Three channels: the w of 0 that pads the normal is dropped on upload.
    normal = createFloatTexture(width, height, GL_RGB16F, texels.normal);
    albedoRoughness = createFloatTexture(width, height, GL_RGBA16F, texels.albedoRoughness);
    emissionMetallic = createFloatTexture(width, height, GL_RGBA16F, texels.emissionMetallic);
    linearDepth = createFloatTexture(width, height, GL_RG32F, texels.linearDepth);
}

TestGBuffer::~TestGBuffer()
{
    const GLuint names[] = {position, normal, albedoRoughness, emissionMetallic, linearDepth};
    glDeleteTextures(5, names);
}

void TestGBuffer::bindForLights() const
{
    glBindTextureUnit(0, position);
    glBindTextureUnit(1, normal);
    glBindTextureUnit(2, albedoRoughness);
    // Unit 3 is skipped and keeps its binding; linearDepth is not bound here.
    glBindTextureUnit(4, emissionMetallic);
}

float filmic(float x)
{
    return std::clamp(x * (2.51f * x + 0.03f) / (x * (2.43f * x + 0.59f) + 0.14f), 0.0f, 1.0f);
}

// Returns the enum GL_TEXTURE0 + n, not the index n.
GLenum activeTextureUnit()
{
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    return static_cast<GLenum>(unit);
}

GLuint boundTexture2D()
{
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    return static_cast<GLuint>(texture);
}

// Tries each name in turn, so an object named above limit goes unnoticed. A shader that was
// deleted while still attached to a program still counts as existing.
bool noShaderObjectsExist(GLuint limit)
{
    for (GLuint name = 1; name <= limit; ++name) {
        if (glIsShader(name) == GL_TRUE || glIsProgram(name) == GL_TRUE) {
            return false;
        }
    }
    return true;
}

} // namespace ZORVA::Testing
