/*
 * Runs PointLightShader over a small hand-made G-buffer and checks the light that reaches known
 * surface points. The shade helper builds the surfaces, camera and target, draws one quad and
 * returns one colour per surface, so the tests differ only in the light and the debug flag. The
 * remaining tests query uniforms straight from the program, before and after it is recompiled.
 */
#include "systems/render-engine/lights/PointLight.hpp"
#include "systems/render-engine/lights/SpotLight.hpp"
#include "systems/render-engine/materials/shaders/PointLightShader.hpp"

#include "GLContext.hpp"
#include "GlmPrinters.hpp"
#include "RenderHarness.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include <memory>

using namespace gl;
using namespace ZORVA::Engine;
using namespace ZORVA::RenderCore;
using namespace ZORVA::Testing;

namespace {

// Four surfaces facing +Z on the x axis, at x = 0, 0.9, 3 and 5; the light hangs over the first.
class PointLightShaderTest : public GLTest {
protected:
    // Result i belongs to the i-th x in the list below. The quad replaces the light's own volume,
    // so all four pixels run the shader and any falloff seen in the result comes from the shading,
    // not from geometry that missed a pixel.
    std::vector<glm::vec4> shade(PointLightShader& shader, const Light& light, bool debug = false)
    {
        std::vector<GBufferPixel> pixels;
        for (float x : {0.0f, 0.9f, 3.0f, 5.0f}) {
            GBufferPixel pixel;
            pixel.position = glm::vec4(x, 0, 0, 1);
            pixel.normal = glm::vec3(0, 0, 1);
            pixel.albedo = glm::vec3(1.0f);
            pixel.roughness = 1.0f;
            pixels.push_back(pixel);
        }
        TestGBuffer gBuffer(4, 1, pixels);
        UniformBlocks blocks;
        blocks.setCamera(glm::mat4(1.0f), glm::mat4(1.0f), glm::vec3(0, 0, 5));
        TestFramebuffer target(4, 1, {GL_RGBA16F});
        // A zero background lets the tests compare unlit pixels with exactly zero.
        target.clear(glm::vec4(0.0f));
        gBuffer.bindForLights();
        shader.use();
        shader.setModelMatrix(glm::mat4(1.0f));
        shader.setDebugLightVolumes(debug);
        shader.setLight(light);
        FullScreenQuad quad;
        quad.draw();
        return target.pixels(0);
    }
};

} // namespace

TEST_F(PointLightShaderTest, SetDebugLightVolumesSetsOneOrZero)
{
    PointLightShader shader;
    shader.use();
    // Starts at a value that neither setting produces, so a query that writes nothing cannot pass
    // for a 0 or a 1.
    GLint value = -1;
    shader.setDebugLightVolumes(true);
    glGetUniformiv(shader.program, shader.debugLightVolumesLocation, &value);
    EXPECT_EQ(value, 1);
    shader.setDebugLightVolumes(false);
    glGetUniformiv(shader.program, shader.debugLightVolumesLocation, &value);
    EXPECT_EQ(value, 0);
}

TEST_F(PointLightShaderTest, DebugLightVolumesTintsEveryShadedPixel)
{
    PointLightShader shader;
    PointLight lamp(glm::vec3(0), glm::vec3(50));
    lamp.position = glm::vec4(0, 0, 1, 1);
    const std::vector<glm::vec4> plain = shade(shader, lamp, false);
    const std::vector<glm::vec4> debug = shade(shader, lamp, true);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // The loop includes the surface at x = 5, which this same lamp leaves at zero in the fade
        // test below. The tint of 5 in red is therefore added whether or not light arrives.
        EXPECT_NEAR(debug[i].r - plain[i].r, 5.0f, 0.05f) << i;
    }
}

TEST_F(PointLightShaderTest, LightFadesToNothingAtTheRadiusOfItsVolume)
{
    PointLightShader shader;
    PointLight lamp(glm::vec3(0), glm::vec3(50));
    lamp.position = glm::vec4(0, 0, 1, 1);
    const float range = lamp.getRange(glm::vec3(100.0f));
    // The surface at x = 5 is sqrt(26), about 5.10, from the lamp. The test stops here if the
    // range reaches that far, because the zero expected of pixels[3] holds only beyond the range.
    // The surface at x = 3 is sqrt(10), about 3.16, away and must still get some light.
    ASSERT_LT(range, std::sqrt(5.0f * 5.0f + 1.0f));
    const std::vector<glm::vec4> pixels = shade(shader, lamp);
    EXPECT_GT(pixels[0].r, pixels[1].r);
    EXPECT_GT(pixels[1].r, pixels[2].r);
    EXPECT_GT(pixels[2].r, 0.0f);
    EXPECT_EQ(pixels[3], glm::vec4(0.0f));
}

TEST_F(PointLightShaderTest, SpotConeLeavesSurfacesOutsideItUnlit)
{
    PointLightShader shader;
    SpotLight spot;
    spot.diffuse = spot.specular = spot.ambient = glm::vec4(50, 50, 50, 1);
    spot.position = glm::vec4(0, 0, 1, 1);
    spot.direction = glm::vec4(0, 0, -1, 1);
    spot.coneAngle = 30.0f;
    spot.coneBlend = 0.2f;
    // The surface below the light is lit; the one 42 degrees off the axis, ambient included, not.
    const std::vector<glm::vec4> cone = shade(shader, spot);
    EXPECT_GT(cone[0].r, 1.0f);
    EXPECT_EQ(cone[1], glm::vec4(0.0f));

    // Without a cone (360 degrees) it is.
    spot.coneAngle = 360.0f;
    // Same light and same surface as cone[1]: only the angle changed, so the zero above came from
    // the cone and not from distance.
    EXPECT_GT(shade(shader, spot)[1].r, 0.1f);
}

TEST_F(PointLightShaderTest, RecompileFromUnchangedFilesKeepsTheSameLocations)
{
    PointLightShader shader;
    const GLuint original = shader.program;
    const GLint gPosition = shader.gPositionLocation;
    const GLint debug = shader.debugLightVolumesLocation;

    shader.recompile();

    // The program object is replaced, so a program name or uniform value kept from before
    // recompile() no longer applies. The locations match because the sources are the same.
    EXPECT_NE(shader.program, original);
    EXPECT_EQ(shader.gPositionLocation, gPosition);
    EXPECT_EQ(shader.debugLightVolumesLocation, debug);
    // setLight looks its locations up on the new program.
    PointLight lamp(glm::vec3(0), glm::vec3(3, 4, 5));
    shader.use();
    shader.setLight(lamp);
    glm::vec4 diffuse(0.0f);
    glGetUniformfv(shader.program, getUniformLocation(shader.program, "light.diffuse"), glm::value_ptr(diffuse));
    // The three-component colour given to the lamp arrives with a fourth component of 1.
    EXPECT_EQ(diffuse, glm::vec4(3, 4, 5, 1));
}
