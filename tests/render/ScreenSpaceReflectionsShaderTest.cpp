// The reflection search against a scene built by hand in the G-buffer layout: a camera at the
// origin looking down -Z over a reflective floor (y = -1) towards a red wall (z = -10).

#include "systems/render-engine/materials/shaders/ScreenSpaceReflectionsShader.hpp"

#include "GLContext.hpp"
#include "GlmPrinters.hpp"
#include "RenderHarness.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace gl;
using namespace ZORVA::RenderCore;
using namespace ZORVA::Testing;

namespace {

constexpr int size = 64;
constexpr int levels = 7;

struct Scene {
    std::vector<GBufferPixel> pixels;
    std::vector<glm::vec4> image;
};

// Floor pixels are blue, wall pixels red; only the floor reflects.
Scene floorAndWall(float floorReflection)
{
    Scene scene;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // 90 degree field of view: the view ray through the pixel's centre is (nx, ny, -1).
            const glm::vec3 ray((static_cast<float>(x) + 0.5f) / size * 2 - 1,
                                (static_cast<float>(y) + 0.5f) / size * 2 - 1, -1);
            GBufferPixel pixel;
            pixel.albedo = glm::vec3(0.8f);
            pixel.roughness = 0.0f;
            glm::vec3 point = ray * 10.0f;
            bool floor = false;
            if (ray.y < 0 && -1.0f / ray.y <= 10.0f) {
                point = ray * (-1.0f / ray.y);
                floor = true;
            }
            pixel.position = glm::vec4(point, 1);
            pixel.normal = floor ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
            pixel.linearDepth = -point.z;
            pixel.reflection = floor ? floorReflection : 0.0f;
            scene.pixels.push_back(pixel);
            scene.image.push_back(floor ? glm::vec4(0, 0, 1, 1) : glm::vec4(1, 0, 0, 1));
        }
    }
    return scene;
}

// The (minimum, maximum) chain of the linear depth, as the Hi-Z program builds it.
GLuint buildHiZ(const std::vector<GBufferPixel>& pixels)
{
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, levels, GL_RG32F, size, size);
    std::vector<glm::vec2> level;
    for (const GBufferPixel& pixel : pixels) {
        level.push_back(glm::vec2(pixel.linearDepth > 0 ? pixel.linearDepth : 100.0f));
    }
    int width = size;
    for (int i = 0; i < levels; ++i) {
        glTextureSubImage2D(texture, i, 0, 0, width, width, GL_RG, GL_FLOAT, level.data());
        const int next = std::max(1, width / 2);
        std::vector<glm::vec2> reduced;
        for (int y = 0; y < next; ++y) {
            for (int x = 0; x < next; ++x) {
                glm::vec2 range(1e30f, 0.0f);
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        const glm::vec2 v = level[static_cast<std::size_t>((2 * y + dy) * width + 2 * x + dx)];
                        range = glm::vec2(std::min(range.x, v.x), std::max(range.y, v.y));
                    }
                }
                reduced.push_back(range);
            }
        }
        level = reduced;
        width = next;
    }
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

class ScreenSpaceReflectionsShaderTest : public GLTest {
protected:
    // Runs the pass over the scene; returns the reflection output (draw buffer 1).
    std::vector<glm::vec4> reflect(const Scene& scene)
    {
        TestGBuffer gBuffer(size, size, scene.pixels);
        const GLuint image = createFloatTexture(size, size, GL_RGBA16F, scene.image);
        const GLuint hiZ = buildHiZ(scene.pixels);
        UniformBlocks blocks;
        blocks.setScreen(size, size);
        blocks.setCamera(glm::mat4(1.0f), glm::perspective(glm::radians(90.0f), 1.0f, 0.1f, 100.0f),
                         glm::vec3(0.0f));
        TestFramebuffer target(size, size, {GL_RG32F, GL_RGBA32F});
        target.clear(glm::vec4(0.0f));

        ScreenSpaceReflectionsShader shader;
        shader.use();
        shader.setModelMatrix(glm::mat4(1.0f));
        glUniform1i(getUniformLocation(shader.program, "maxMipmapLevel"), levels - 1);
        glBindTextureUnit(5, gBuffer.normal);
        glBindTextureUnit(2, gBuffer.albedoRoughness);
        glBindTextureUnit(4, gBuffer.position);
        glBindTextureUnit(3, image);
        glBindTextureUnit(8, gBuffer.emissionMetallic);
        glBindTextureUnit(9, gBuffer.linearDepth);
        glBindTextureUnit(10, hiZ);
        FullScreenQuad quad;
        quad.draw();
        const std::vector<glm::vec4> result = target.pixels(1);
        glDeleteTextures(1, &image);
        glDeleteTextures(1, &hiZ);
        return result;
    }
};

glm::vec4 at(const std::vector<glm::vec4>& pixels, int x, int y)
{
    return pixels[static_cast<std::size_t>(y * size + x)];
}

} // namespace

TEST_F(ScreenSpaceReflectionsShaderTest, MirrorFloorReflectsTheWallBehindIt)
{
    const std::vector<glm::vec4> reflections = reflect(floorAndWall(1.0f));
    // Floor pixels in the lower middle of the view: their rays climb the wall.
    int hits = 0;
    for (int y = 8; y < 24; ++y) {
        const glm::vec4 pixel = at(reflections, size / 2, y);
        if (pixel.a > 0.25f) {
            ++hits;
            // Premultiplied red: the reflected colour is the wall's.
            EXPECT_NEAR(pixel.r / pixel.a, 1.0f, 1e-3f) << y;
            EXPECT_NEAR(pixel.b, 0.0f, 1e-3f) << y;
        }
    }
    EXPECT_GE(hits, 12);
    // Wall pixels do not reflect.
    EXPECT_EQ(at(reflections, size / 2, 48), glm::vec4(0.0f));
}

TEST_F(ScreenSpaceReflectionsShaderTest, MaterialsWithoutReflectionValueGiveNothing)
{
    for (const glm::vec4& pixel : reflect(floorAndWall(0.0f))) {
        ASSERT_EQ(pixel, glm::vec4(0.0f));
    }
}

TEST_F(ScreenSpaceReflectionsShaderTest, EmptyGBufferGivesZeroWithoutNaN)
{
    Scene empty;
    empty.pixels.assign(size * size, GBufferPixel{});
    empty.image.assign(size * size, glm::vec4(0.0f));
    for (const glm::vec4& pixel : reflect(empty)) {
        ASSERT_EQ(pixel, glm::vec4(0.0f));
    }
}
