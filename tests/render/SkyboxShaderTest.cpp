// The skybox program lights the sky pixels and records the sky in the G-buffer for the passes
// after it: position = view direction with w 0, linear depth = the far distance.

#include "systems/render-engine/materials/shaders/SkyboxShader.hpp"

#include "GLContext.hpp"
#include "GlmPrinters.hpp"
#include "RenderHarness.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <array>
#include <cstdint>
#include <memory>

using namespace gl;
using namespace ZORVA::Engine;
using namespace ZORVA::RenderCore;
using namespace ZORVA::Testing;

namespace {

// Compares component by component with an absolute tolerance, so a failure names the component
// that is off.
void expectNear(const glm::vec4& actual, const glm::vec4& expected, float tolerance)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
    }
}

// The skybox cube (10 units wide), its triangles facing inwards.
class SkyCube {
public:
    SkyCube()
    {
        const float x = 5.0f;
        const float positions[] = {-x, -x, x, x, -x, x, x, x, x, -x, x, x, -x, -x, -x, x, -x, -x, x, x, -x, -x, x, -x};
        // Twelve triangles over eight corners, two per side. The first, 1-0-3, goes from (5, -5,
        // 5) to (-5, -5, 5) to (-5, 5, 5); its normal points to -Z, into the cube.
        const std::uint32_t indices[] = {1, 0, 3, 2, 1, 3, 0, 4, 7, 3, 0, 7, 5, 1, 2, 6, 5, 2,
                                         5, 4, 0, 1, 5, 0, 2, 3, 7, 6, 2, 7, 6, 7, 4, 4, 5, 6};
        glCreateVertexArrays(1, &vao);
        glCreateBuffers(2, buffers);
        glNamedBufferData(buffers[0], sizeof(positions), positions, GL_STATIC_DRAW);
        glNamedBufferData(buffers[1], sizeof(indices), indices, GL_STATIC_DRAW);
        // The stride of 12 bytes is three tightly packed floats per corner.
        glVertexArrayVertexBuffer(vao, 0, buffers[0], 0, 12);
        glVertexArrayAttribFormat(vao, 0, 3, GL_FLOAT, GL_FALSE, 0);
        glVertexArrayAttribBinding(vao, 0, 0);
        glEnableVertexArrayAttrib(vao, 0);
        glVertexArrayElementBuffer(vao, buffers[1]);
    }
    ~SkyCube()
    {
        glDeleteBuffers(2, buffers);
        glDeleteVertexArrays(1, &vao);
    }
    void draw() const
    {
        glBindVertexArray(vao);
        glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
    }

private:
    GLuint vao = 0;
    GLuint buffers[2] = {0, 0};
};

// The lighting target's four draw buffers during the skybox step: unused image, lighting image,
// G-buffer position, G-buffer linear depth; the depth buffer holds the scene depth.
class SkyboxShaderTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        target = std::make_unique<TestFramebuffer>(
            9, 9, std::vector<GLenum>{GL_RGBA16F, GL_RGBA16F, GL_RGBA32F, GL_RG32F}, true);
        // 7 marks pixels that nothing has drawn to, as no expected sky value equals it.
        target->clear(glm::vec4(7.0f));
        blocks = std::make_unique<UniformBlocks>();
        shader = std::make_unique<SkyboxShader>();
        cube = std::make_unique<SkyCube>();
        // The setters below write uniforms of the current program, so use() has to come before
        // them.
        shader->use();
        shader->setModelMatrix(glm::mat4(1.0f));
        setBackground(glm::vec3(0.3f), 1000.0f);
        look(glm::vec3(1, 0, 0));
    }

    void TearDown() override
    {
        // draw() leaves the depth test on and depth writes off, so both are put back before the
        // next test.
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        // These objects own GL resources and must be released before the base class takes the
        // context down.
        cube.reset();
        shader.reset();
        blocks.reset();
        target.reset();
        GLTest::TearDown();
    }

    // A camera at (3, 4, 5) (the sky ignores where it is) looking along the direction.
    void look(const glm::vec3& direction)
    {
        const glm::vec3 eye(3, 4, 5);
        // lookAt needs an up vector that is not parallel to the view direction; for straight up or
        // down the Y axis would give a zero cross product, so Z is used instead.
        const glm::vec3 up = std::abs(direction.y) > 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        blocks->setCamera(glm::lookAt(eye, eye + direction, up),
                          glm::perspective(glm::radians(90.0f), 1.0f, 0.1f, 1000.0f), eye);
    }

    void setBackground(const glm::vec3& colour, float brightness)
    {
        glUniform3fv(getUniformLocation(shader->program, "backgroundColor"), 1, glm::value_ptr(colour));
        glUniform1f(getUniformLocation(shader->program, "brightness"), brightness);
    }

    void draw()
    {
        target->bind();
        glEnable(GL_DEPTH_TEST);
        // GL_LEQUAL also passes a fragment whose depth equals the stored one, as at the far plane,
        // where GL_LESS would reject it. With depth writes off the scene depth stays as it was,
        // and repeated draws are tested against the same values.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        cube->draw();
        glDepthFunc(GL_LESS);
    }

    std::unique_ptr<TestFramebuffer> target;
    std::unique_ptr<UniformBlocks> blocks;
    std::unique_ptr<SkyboxShader> shader;
    std::unique_ptr<SkyCube> cube;
};

} // namespace

TEST_F(SkyboxShaderTest, SkyPixelsGetRadianceTheirDirectionAndTheFarDistance)
{
    draw();
    // The unused image is written with zero; it does not keep the 7 from the clear.
    EXPECT_EQ(target->pixel(0, 4, 4), glm::vec4(0.0f));
    // 0.3 * 1000 = 300. Half floats between 256 and 512 are 0.25 apart, so the tolerance of 0.2
    // accepts no neighbouring value.
    expectNear(target->pixel(1, 4, 4), glm::vec4(300, 300, 300, 1), 0.2f);
    expectNear(target->pixel(2, 4, 4), glm::vec4(1, 0, 0, 0), 1e-5f);
    // The far distance as the single-precision projection holds it (1000 to 0.06 %).
    const glm::mat4 projection = glm::perspective(glm::radians(90.0f), 1.0f, 0.1f, 1000.0f);
    // The two matrix entries are -2fn / (f - n) and -(f + n) / (f - n); adding 1 to the second
    // leaves -2n / (f - n), and the quotient is f. The sum cancels nearly all digits, which is why
    // the result is not exactly 1000.
    const float far = projection[3][2] / (projection[2][2] + 1.0f);
    EXPECT_NEAR(far, 1000.0f, 1.0f);
    EXPECT_NEAR(target->pixel(3, 4, 4).r, far, 1e-3f);
    EXPECT_EQ(target->pixel(3, 4, 4).g, 0.0f);

    // A corner pixel looks 45 degrees up and to the side: still a unit direction.
    const glm::vec4 corner = target->pixel(2, 8, 8);
    EXPECT_NEAR(glm::length(glm::vec3(corner)), 1.0f, 1e-5f);
    // The centre of pixel 8 of 9 lies at 8.5 / 9 * 2 - 1 = 0.889, so the direction is about (1,
    // 0.889, 0.889) before scaling, and its y about 0.55 after.
    EXPECT_GT(corner.y, 0.5f);
    EXPECT_EQ(corner.w, 0.0f);
}

TEST_F(SkyboxShaderTest, PixelsWithASurfaceKeepTheirValues)
{
    // A surface at depth 0.5 on the left three columns.
    glEnable(GL_SCISSOR_TEST);
    // Limits the depth clear to columns 0 to 2, so column 1 is covered and column 6 stays sky. The
    // clear also obeys the depth mask, so it has to come before draw() switches depth writes off.
    glScissor(0, 0, 3, 9);
    glClearBufferfi(GL_DEPTH_STENCIL, 0, 0.5f, 0);
    glDisable(GL_SCISSOR_TEST);
    draw();
    EXPECT_EQ(target->pixel(1, 1, 4), glm::vec4(7.0f));
    EXPECT_EQ(target->pixel(2, 1, 4), glm::vec4(7.0f));
    expectNear(target->pixel(1, 6, 4), glm::vec4(300, 300, 300, 1), 0.2f);
}

TEST_F(SkyboxShaderTest, CubeMapGivesTheFaceInTheViewDirectionTimesBrightness)
{
    // One texel per face: +X red, -X green, +Y blue, -Y yellow, +Z cyan, -Z magenta.
    const std::array<glm::vec4, 6> faces = {glm::vec4(1, 0, 0, 1), glm::vec4(0, 1, 0, 1), glm::vec4(0, 0, 1, 1),
                                            glm::vec4(1, 1, 0, 1), glm::vec4(0, 1, 1, 1), glm::vec4(1, 0, 1, 1)};
    GLuint cubeMap = 0;
    glCreateTextures(GL_TEXTURE_CUBE_MAP, 1, &cubeMap);
    glTextureStorage2D(cubeMap, 1, GL_RGBA16F, 1, 1);
    for (int face = 0; face < 6; ++face) {
        // The z offset selects the cube face, in GL's order +X, -X, +Y, -Y, +Z, -Z, which the
        // directions below follow.
        glTextureSubImage3D(cubeMap, 0, 0, 0, face, 1, 1, 1, GL_RGBA, GL_FLOAT, glm::value_ptr(faces[face]));
    }
    glTextureParameteri(cubeMap, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(cubeMap, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTextureUnit(12, cubeMap);
    glUniform1i(getUniformLocation(shader->program, "useSkyboxTexture"), 1);
    // The sampler gets the number of the texture unit, not the texture's name, and must match the
    // unit bound above.
    glUniform1i(getUniformLocation(shader->program, "skyboxTexture"), 12);
    setBackground(glm::vec3(0.3f), 10.0f);

    const glm::vec3 directions[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        look(directions[face]);
        draw();
        // Multiplying by 10 also scales alpha to 10, and the added -9 brings it back to 1: red
        // becomes (10, 0, 0, 1). The plain background would give 3 in each colour channel, so it
        // cannot pass for a face.
        expectNear(target->pixel(1, 4, 4), faces[face] * 10.0f + glm::vec4(0, 0, 0, -9), 1e-2f);
    }
    glDeleteTextures(1, &cubeMap);
}

TEST_F(SkyboxShaderTest, VeryBrightSkyIsLimitedForTheHalfFloatImage)
{
    // 0.3 * 1e30 is far beyond 65504, the largest finite half float, and would be stored as
    // infinity if the shader did not limit it to 16384.
    setBackground(glm::vec3(0.3f), 1e30f);
    draw();
    expectNear(target->pixel(1, 4, 4), glm::vec4(16384, 16384, 16384, 1), 1.0f);
}
