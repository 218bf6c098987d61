// The G-buffer material program writes the layout that every later pass reads
// (engine/resources/shaders/README.md).

#include "systems/render-engine/materials/shaders/PBRShader.hpp"

#include "GLContext.hpp"
#include "GlmPrinters.hpp"
#include "RenderHarness.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <limits>

using namespace gl;
using namespace ZORVA::Engine;
using namespace ZORVA::RenderCore;
using namespace ZORVA::Testing;

namespace {

bool isFinite(const glm::vec4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

void expectNear(const glm::vec4& actual, const glm::vec4& expected, float tolerance)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
    }
}

// The five G-buffer attachments in the engine's formats and the camera at (0, 0, 5) looking
// down -Z at the quad, which the model matrix moves to z = -1.
class PBRShaderTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        target = std::make_unique<TestFramebuffer>(
            8, 8, std::vector<GLenum>{GL_RGBA32F, GL_RGB16F, GL_RGBA16F, GL_RGBA16F, GL_RG32F}, true);
        blocks = std::make_unique<UniformBlocks>();
        blocks->setScreen(8, 8);
        const glm::vec3 eye(0, 0, 5);
        blocks->setCamera(glm::lookAt(eye, glm::vec3(0), glm::vec3(0, 1, 0)),
                          glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 100.0f), eye);
        shader = std::make_unique<PBRShader>();
        quad = std::make_unique<FullScreenQuad>();
        target->clear(glm::vec4(0.0f));
        glEnable(GL_DEPTH_TEST);
        shader->use();
        setMaterial(glm::vec3(0.5f, 0.25f, 1.0f), 0.7f, 0.3f, glm::vec3(2, 3, 4), 1.0f);
        shader->setModelMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -1)));
    }

    void TearDown() override
    {
        glDisable(GL_DEPTH_TEST);
        quad.reset();
        shader.reset();
        blocks.reset();
        target.reset();
        GLTest::TearDown();
    }

    void setInt(const char* name, int value) { glUniform1i(getUniformLocation(shader->program, name), value); }

    void setMaterial(const glm::vec3& albedo, float roughness, float metallic, const glm::vec3& emission,
                     float reflection)
    {
        const GLuint program = shader->program;
        glUniform3fv(getUniformLocation(program, "material.albedo"), 1, glm::value_ptr(albedo));
        glUniform1f(getUniformLocation(program, "material.roughness"), roughness);
        glUniform1f(getUniformLocation(program, "material.metallic"), metallic);
        glUniform3fv(getUniformLocation(program, "material.emission"), 1, glm::value_ptr(emission));
        glUniform1f(getUniformLocation(program, "material.reflection"), reflection);
    }

    std::unique_ptr<TestFramebuffer> target;
    std::unique_ptr<UniformBlocks> blocks;
    std::unique_ptr<PBRShader> shader;
    std::unique_ptr<FullScreenQuad> quad;
};

} // namespace

TEST_F(PBRShaderTest, WritesWorldPositionNormalMaterialAndLinearDepthWithTheReflection)
{
    quad->draw();

    // Pixel (4, 4) sees the quad (at z = -1, 6 units in front of the camera) at the point whose
    // normalised-device x and y are 0.125.
    const float expected = 0.125f * std::tan(glm::radians(30.0f)) * 6.0f;
    const glm::vec4 position = target->pixel(0, 4, 4);
    EXPECT_NEAR(position.z, -1.0f, 1e-5f);
    EXPECT_NEAR(position.x, expected, 1e-4f);
    EXPECT_NEAR(position.y, expected, 1e-4f);
    EXPECT_EQ(position.w, 1.0f);
    expectNear(target->pixel(1, 4, 4), glm::vec4(0, 0, 1, 1), 1e-3f);
    expectNear(target->pixel(2, 4, 4), glm::vec4(0.5f, 0.25f, 1.0f, 0.7f), 1e-3f);
    expectNear(target->pixel(3, 4, 4), glm::vec4(2, 3, 4, 0.3f), 1e-3f);
    const glm::vec4 linearDepth = target->pixel(4, 4, 4);
    EXPECT_NEAR(linearDepth.r, 6.0f, 1e-4f);
    EXPECT_EQ(linearDepth.g, 1.0f);

    // The quad covers only the middle of the view: a corner pixel keeps the cleared zeros (read
    // back as RGBA, the two- and three-channel textures give alpha 1).
    for (std::size_t attachment = 0; attachment < 5; ++attachment) {
        EXPECT_EQ(glm::vec3(target->pixel(attachment, 0, 0)), glm::vec3(0.0f)) << attachment;
    }
}

TEST_F(PBRShaderTest, WithInstancingTheInstanceMatrixAlonePlacesTheVertex)
{
    // "modelMatrix" would put the quad behind the camera; the instance matrix puts it at z = -1.
    shader->setModelMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 50)));
    const glm::mat4 instance = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -1));
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    glNamedBufferData(buffer, sizeof(instance), glm::value_ptr(instance), GL_STATIC_DRAW);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, buffer);

    setInt("useInstancing", 1);
    quad->draw();
    EXPECT_NEAR(target->pixel(0, 4, 4).z, -1.0f, 1e-5f);

    target->clear(glm::vec4(0.0f));
    setInt("useInstancing", 0);
    quad->draw();
    EXPECT_EQ(target->pixel(0, 4, 4), glm::vec4(0.0f));
    glDeleteBuffers(1, &buffer);
}

TEST_F(PBRShaderTest, FlattenedModelMatrixStillGivesAUnitNormal)
{
    // A zero scale on z makes the model matrix singular; its inverse would be infinite.
    shader->setModelMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -1))
                           * glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, 0)));
    quad->draw();
    expectNear(target->pixel(1, 4, 4), glm::vec4(0, 0, 1, 1), 1e-3f);
}

TEST_F(PBRShaderTest, OutOfRangeMaterialValuesAreLimitedAndNeverNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    setMaterial(glm::vec3(2.0f, -1.0f, nan), 5.0f, nan, glm::vec3(1e30f, -5.0f, nan), nan);
    quad->draw();
    for (std::size_t attachment = 0; attachment < 5; ++attachment) {
        EXPECT_TRUE(isFinite(target->pixel(attachment, 4, 4))) << attachment;
    }
    expectNear(target->pixel(2, 4, 4), glm::vec4(1, 0, 0, 1), 1e-3f);
    expectNear(target->pixel(3, 4, 4), glm::vec4(16384, 0, 0, 0), 1e-3f);
    EXPECT_EQ(target->pixel(4, 4, 4).g, 0.0f);
}

TEST_F(PBRShaderTest, TexturesMultiplyTheFactorsWhenTheirFlagsAreSet)
{
    // Albedo texture on unit 1, metallic-roughness (g roughness, b metallic) on 2, emission on 4.
    const GLuint albedo = createFloatTexture(1, 1, GL_RGBA16F, {glm::vec4(0.5f, 0.5f, 0.5f, 1)});
    const GLuint metallicRoughness = createFloatTexture(1, 1, GL_RGBA16F, {glm::vec4(0, 0.5f, 0.5f, 1)});
    const GLuint emission = createFloatTexture(1, 1, GL_RGBA16F, {glm::vec4(0.5f, 1, 0, 1)});
    glBindTextureUnit(1, albedo);
    glBindTextureUnit(2, metallicRoughness);
    glBindTextureUnit(4, emission);
    setInt("useAlbedoTexture", 1);
    setInt("useMetallicRoughnessTexture", 1);
    setInt("useEmissionTexture", 1);
    quad->draw();
    expectNear(target->pixel(2, 4, 4), glm::vec4(0.25f, 0.125f, 0.5f, 0.35f), 1e-3f);
    expectNear(target->pixel(3, 4, 4), glm::vec4(1, 3, 0, 0.15f), 1e-3f);
    const GLuint textures[] = {albedo, metallicRoughness, emission};
    glDeleteTextures(3, textures);
}

TEST_F(PBRShaderTest, NormalTextureTiltsTheNormalAlongTheTangentOrTheTextureDirection)
{
    // A tangent-space normal halfway towards +tangent: (0.7071, 0, 0.7071). The quad's u grows
    // along +X, so a mesh without tangents gets the same frame from the texture coordinates.
    const float c = 0.70710678f;
    const GLuint normal = createFloatTexture(1, 1, GL_RGBA16F, {glm::vec4(c * 0.5f + 0.5f, 0.5f, c * 0.5f + 0.5f, 1)});
    glBindTextureUnit(3, normal);
    setInt("useNormalTexture", 1);
    quad->draw();
    expectNear(target->pixel(1, 4, 4), glm::vec4(c, 0, c, 1), 2e-3f);

    target->clear(glm::vec4(0.0f));
    FullScreenQuad withoutTangents(false);
    withoutTangents.draw();
    expectNear(target->pixel(1, 4, 4), glm::vec4(c, 0, c, 1), 2e-3f);
    glDeleteTextures(1, &normal);
}
