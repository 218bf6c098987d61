/*
 * Checks the sun's shader on a live GL context, both by reading uniforms back and by drawing a
 * single pixel. The uniform tests call the setters and compare what the linked program then holds,
 * including the refusal of cascade indices outside 0 to 3. The drawing tests go through one
 * helper, which builds a one-pixel G-buffer and a shadow map of constant depth, draws a
 * full-screen quad and returns the radiance. They compare a lit result with one where a nearer
 * occluder, a cascade end or a missing matrix changes the outcome. The last test compares the kept
 * uniform locations before and after a recompile.
 */
#include "systems/render-engine/lights/DirectionalLight.hpp"
#include "systems/render-engine/materials/shaders/DirectionalLightShader.hpp"

#include "GLContext.hpp"
#include "GlmPrinters.hpp"
#include "RenderHarness.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <stdexcept>

using namespace gl;
using namespace ZORVA::Engine;
using namespace ZORVA::RenderCore;
using namespace ZORVA::Testing;

namespace {

float uniformFloat(GLuint program, GLint location)
{
    float value = 0.0f;
    glGetUniformfv(program, location, &value);
    return value;
}

// A 4 x 4 depth map with every texel at depth, set up for depth comparison like the engine's.
GLuint createShadowMap(float depth)
{
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_DEPTH_COMPONENT24, 4, 4);
    glClearTexImage(texture, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // With comparison on, a lookup gives the result of a depth test instead of the stored depth,
    // and linear filtering blends those results.
    glTextureParameteri(texture, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    // A lookup outside the map meets the farthest depth, 1, so what lies beyond the map's edge
    // counts as unshadowed.
    const float border[] = {1, 1, 1, 1};
    glTextureParameterfv(texture, GL_TEXTURE_BORDER_COLOR, border);
    return texture;
}

// One surface at the origin facing +Z under a sun shining down -Z, with cascade 0 covering the
// whole camera depth range and its light-space matrix looking down -Z from the origin.
class DirectionalLightShaderTest : public GLTest {
protected:
    // Returns the radiance of the one pixel. An occluderDepth of 0 puts the occluder in front of
    // the surface and 1 puts it behind, while cascadeEnd is compared with the pixel's depth of 0.
    glm::vec4 shade(float occluderDepth, float cascadeEnd, bool setMatrix = true)
    {
        GBufferPixel surface;
        surface.position = glm::vec4(0, 0, 0, 1);
        surface.normal = glm::vec3(0, 0, 1);
        surface.albedo = glm::vec3(1.0f);
        surface.roughness = 1.0f;
        TestGBuffer gBuffer(1, 1, {surface});
        UniformBlocks blocks;
        // Identity view and projection leave the origin at depth 0, the middle of the -1 to 1
        // range that cascade ends use.
        blocks.setCamera(glm::mat4(1.0f), glm::mat4(1.0f), glm::vec3(0, 0, 5));
        const GLuint shadowMap = createShadowMap(occluderDepth);

        DirectionalLight sun;
        sun.direction = glm::vec4(0, 0, -1, 1);
        sun.diffuse = glm::vec4(100, 100, 100, 1);
        sun.ambient = glm::vec4(10, 10, 10, 1);

        // A float target keeps values above 1. The ambient alone gives 10 / pi, about 3.18, which
        // a normalised format would clamp.
        TestFramebuffer target(1, 1, {GL_RGBA16F});
        target.clear(glm::vec4(0.0f));
        gBuffer.bindForLights();
        DirectionalLightShader shader;
        shader.use();
        shader.setLight(sun);
        glUniform1i(shader.shadowMapLocations[0], 5);
        glBindTextureUnit(5, shadowMap);
        if (setMatrix) {
            // The range from -10 to 10 puts the origin at light depth 0, which is 0.5 in the map's
            // 0 to 1 range, halfway between the two occluder depths the tests use.
            shader.setDepthShadowProjection(0, glm::ortho(-2.0f, 2.0f, -2.0f, 2.0f, -10.0f, 10.0f)
                                                    * sun.getViewMatrix());
        }
        // Written straight to the uniform, so the drawing tests don't depend on setCascadeEnd.
        glUniform1f(shader.cascadeEndLocations[0], cascadeEnd);
        FullScreenQuad quad;
        quad.draw();
        const glm::vec4 result = target.pixel(0, 0, 0);
        glDeleteTextures(1, &shadowMap);
        return result;
    }
};

constexpr float pi = 3.14159265f;

} // namespace

TEST_F(DirectionalLightShaderTest, CascadeEndIsMinusOneAtTheNearPlaneAndOneAtTheFarPlane)
{
    DirectionalLightShader shader;
    shader.use();
    const glm::mat4 projection = glm::perspective(glm::radians(60.0f), 4.0f / 3.0f, 0.1f, 2000.0f);

    shader.setCascadeEnd(0, projection, 0.1);
    EXPECT_NEAR(uniformFloat(shader.program, shader.cascadeEndLocations[0]), -1.0f, 1e-5f);
    shader.setCascadeEnd(3, projection, 2000.0);
    EXPECT_NEAR(uniformFloat(shader.program, shader.cascadeEndLocations[3]), 1.0f, 1e-5f);

    // The camera looks down -Z, so a distance of 60 is z = -60. Its depth after the division is
    // about 0.9968, showing how unevenly perspective spreads distances.
    const glm::vec4 v = projection * glm::vec4(0, 0, -60, 1);
    shader.setCascadeEnd(1, projection, 60.0);
    EXPECT_FLOAT_EQ(uniformFloat(shader.program, shader.cascadeEndLocations[1]), v.z / v.w);
}

TEST_F(DirectionalLightShaderTest, DepthShadowProjectionSetsItsElement)
{
    DirectionalLightShader shader;
    shader.use();
    // The uneven bounds give the matrix a translation, such as -0.5 in x, so a transposed upload
    // would not compare equal.
    const glm::mat4 m = glm::ortho(-1.0f, 3.0f, -2.0f, 5.0f, -7.0f, 11.0f);
    shader.setDepthShadowProjection(2, m);
    glm::mat4 readBack(0.0f);
    glGetUniformfv(shader.program, shader.depthShadowProjectionLocations[2], glm::value_ptr(readBack));
    EXPECT_EQ(readBack, m);
    glGetUniformfv(shader.program, shader.depthShadowProjectionLocations[1], glm::value_ptr(readBack));
    // Uniforms start at zero when a program is linked, so element 1 shows that setting element 2
    // left its neighbour alone. readBack still held m before this second read.
    EXPECT_EQ(readBack, glm::mat4(0.0f));
}

TEST_F(DirectionalLightShaderTest, CascadeIndexOutsideZeroToThreeIsRefused)
{
    DirectionalLightShader shader;
    shader.use();
    EXPECT_THROW(shader.setCascadeEnd(4, glm::mat4(1.0f), 1.0), std::invalid_argument);
    EXPECT_THROW(shader.setCascadeEnd(-1, glm::mat4(1.0f), 1.0), std::invalid_argument);
    EXPECT_THROW(shader.setDepthShadowProjection(4, glm::mat4(1.0f)), std::invalid_argument);
}

TEST_F(DirectionalLightShaderTest, OccluderInTheCascadeLeavesOnlyTheAmbient)
{
    const glm::vec4 lit = shade(1.0f, 1.0f);
    const glm::vec4 shadowed = shade(0.0f, 1.0f);
    // White albedo under an ambient of 10 gives 10 / pi, about 3.18, once the sun's direct light
    // is blocked.
    EXPECT_NEAR(shadowed.r, 10.0f / pi, 0.01f);
    // The direct light must add at least 90 % of 100 / pi, about 28.6, on top of the ambient.
    EXPECT_GT(lit.r, 100.0f / pi * 0.9f + shadowed.r);
}

TEST_F(DirectionalLightShaderTest, BeyondTheLastCascadeNothingIsShadowed)
{
    // The pixel's depth (0) lies past every cascade's end (-1).
    const glm::vec4 lit = shade(1.0f, 1.0f);
    EXPECT_EQ(shade(0.0f, -1.0f), lit);
}

TEST_F(DirectionalLightShaderTest, CascadeWithoutAMatrixShadowsNothingAndStaysFinite)
{
    const glm::vec4 lit = shade(1.0f, 1.0f);
    // The matrix uniform keeps its initial zeros, so a projected position has w = 0 and dividing
    // by it could give NaN. NaN equals nothing, so this comparison also proves the result finite.
    EXPECT_EQ(shade(0.0f, 1.0f, false), lit);
}

TEST_F(DirectionalLightShaderTest, RecompileFromUnchangedFilesKeepsTheSameLocations)
{
    DirectionalLightShader shader;
    const GLuint original = shader.program;
    // These are copies, so the checks after the recompile compare old values with new ones and not
    // the fields with themselves.
    const auto depth = shader.depthShadowProjectionLocations;
    const auto ends = shader.cascadeEndLocations;
    const auto shadowMaps = shader.shadowMapLocations;

    shader.recompile();

    EXPECT_NE(shader.program, original);
    EXPECT_EQ(shader.depthShadowProjectionLocations, depth);
    EXPECT_EQ(shader.cascadeEndLocations, ends);
    EXPECT_EQ(shader.shadowMapLocations, shadowMaps);
}
