// The whole post-processing chain on a real engine, as the render system runs it each frame:
// non-finite radiance and emission anywhere in its inputs leave every image it makes finite,
// frame after frame.

#include "systems/render-engine/RenderEngine.hpp"

#include "FrameLists.hpp"
#include "PostProcessingHarness.hpp"
#include "TestDrawing.hpp"

#include "systems/render-engine/lights/Light.hpp"
#include "systems/render-engine/materials/PBRMaterial.hpp"
#include "systems/render-engine/meshes/Plane.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <gmock/gmock.h>

#include <limits>

using namespace gl;
using ZORVA::Engine::RenderEngine;
using ZORVA::Testing::allFinite;
using ZORVA::Testing::readLevel;

namespace {

// Keeps the scene's meshes and materials alive across frames, since the draw commands refer to
// them by raw pointer. The engine itself comes from the base fixture through makeEngine.
class PostProcessingChainTest : public ZORVA::Testing::PostProcessingTest {
protected:
    static constexpr int width = 40;
    static constexpr int height = 30;

    void TearDown() override
    {
        // The scene's objects go before the base class tears down what it set up.
        floor.reset();
        block.reset();
        mirror.reset();
        glowing.reset();
        PostProcessingTest::TearDown();
    }

    // A mirror floor and, on it, an emissive block, seen from 1 above the floor.
    void drawScene(const glm::mat4& view)
    {
        // The four objects are made together on the first call, so floor alone tells whether they
        // exist. Later frames reuse them.
        if (!floor) {
            floor = std::make_unique<ZORVA::RenderCore::Plane>(40.0f, 40.0f);
            block = std::make_unique<ZORVA::RenderCore::Plane>(2.0f, 2.0f);
            mirror = std::make_unique<ZORVA::RenderCore::PBRMaterial>(glm::vec3(0.9f), 1.0f, 0.0f);
            mirror->reflection = 1.0f;
            glowing = std::make_unique<ZORVA::RenderCore::PBRMaterial>(glm::vec3(0.5f), 0.0f, 0.5f);
            glowing->emission = glm::vec3(50.0f, 20.0f, 5.0f);
        }
        using namespace ZORVA::Engine;
        // The last column of the inverse view matrix is the camera's world position. Turning the
        // floor by -90 degrees about x points its +Z normal to +Y. The block is 2 high and centred
        // at y = 1, so it stands on the floor from y = 0 to 2, facing the camera.
        engine->execute(ZORVA::Testing::geometryList(
            *engine, CameraCommand{view, projection, glm::vec3(glm::inverse(view)[3])},
            {DrawMaterialCommand{floor.get(), mirror.get(),
                                 glm::rotate(glm::mat4(1.0f), glm::radians(-90.0f), glm::vec3(1.0f, 0.0f, 0.0f))},
             DrawMaterialCommand{block.get(), glowing.get(),
                                 glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 1.0f, -6.0f))}}));
    }

    // One texel of level 0 of a texture.
    static void poke(GLuint texture, int x, int y, const glm::vec4& value)
    {
        // Passes the address of the first component; the four floats of a vec4 lie next to each
        // other, as GL_RGBA with GL_FLOAT reads them.
        glTextureSubImage2D(texture, 0, x, y, 1, 1, GL_RGBA, GL_FLOAT, &value.x);
    }

    std::unique_ptr<ZORVA::RenderCore::Plane> floor;
    std::unique_ptr<ZORVA::RenderCore::Plane> block;
    std::unique_ptr<ZORVA::RenderCore::PBRMaterial> mirror;
    std::unique_ptr<ZORVA::RenderCore::PBRMaterial> glowing;
};

} // namespace

TEST_F(PostProcessingChainTest, NonFiniteInputsLeaveEveryImageOfTheChainFiniteFrameAfterFrame)
{
    makeEngine(width, height);
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const glm::mat4 view = glm::lookAt(glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.0f, 0.6f, -6.0f), glm::vec3(0, 1, 0));
    ZORVA::RenderCore::Light sun;
    sun.direction = glm::vec4(glm::normalize(glm::vec3(1.0f, -2.0f, -1.0f)), 1.0f);
    // The first frame has no predecessor, so motion blur gets identity matrices that differ from
    // the real camera. From the second frame on the previous view equals the current one.
    glm::mat4 previousView(1.0f);
    glm::mat4 previousProjection(1.0f);

    // The first frame takes no time at all, the edge case for anything that divides by the frame
    // time.
    for (float deltaTime : {0.0f, 1.0f / 60.0f, 1.0f / 30.0f}) {
        SCOPED_TRACE(deltaTime);
        // Drawing comes before the pokes because it writes the G-buffer again and would cover the
        // bad emission values.
        drawScene(view);
        ZORVA::Testing::fillTexture(engine->lightingTarget->texture1, {glm::vec4(0.3f, 0.3f, 0.3f, 1.0f)});
        // The NaN at (20, 10) and the negative infinity at (21, 10) share a 2 by 2 block, so a
        // reduction by halves meets both at once. 1.0e30 is finite as a 32-bit float but far above
        // 65504, the largest half float.
        poke(engine->lightingTarget->texture1, 3, 4, glm::vec4(infinity, 0.0f, 0.0f, 1.0f));
        poke(engine->lightingTarget->texture1, 20, 10, glm::vec4(nan));
        poke(engine->lightingTarget->texture1, 21, 10, glm::vec4(-infinity));
        poke(engine->lightingTarget->texture1, 30, 25, glm::vec4(1.0e30f));
        // This texel lies next to the centre of the view, which looks at (0, 0.6, -6) on the
        // emissive block. The next one also puts a NaN into alpha, the metallic channel.
        poke(engine->gBuffer->gEmissionMetallic, 19, 15, glm::vec4(nan, infinity, 1.0f, 0.5f));
        poke(engine->gBuffer->gEmissionMetallic, 5, 5, glm::vec4(1.0e30f, 0.0f, 0.0f, nan));

        // The order matters: fog reads the image that the reflections step leaves in
        // reflectionTarget, and motion blur and present each take the texture returned by the step
        // before.
        engine->applyHDR(deltaTime);
        engine->applyGlow();
        engine->applyScreenSpaceReflections();
        GLuint texture = engine->applyFog(engine->reflectionTarget->texture1, &sun);
        texture = engine->applyMotionBlur(texture, deltaTime, previousView, previousProjection);
        engine->present(texture);
        previousView = view;
        previousProjection = projection;
        // Has to come before the readbacks: GL does not by itself order image stores made by
        // shaders before later texture reads.
        ZORVA::Testing::finishImageWrites();

        // The bound is inclusive because level 0 counts too. A full chain for 40 by 30 has widths
        // 40, 20, 10, 5, 2 and 1, which are levels 0 to 5.
        for (int level = 0; level <= RenderEngine::topMipLevel(width, height); ++level) {
            EXPECT_TRUE(allFinite(readLevel(engine->luminanceTexture->id, level))) << "luminance level " << level;
        }
        const struct {
            const char* name;
            GLuint texture;
        } images[] = {
            {"glow source", engine->gBuffer->gEmissionMetallic},
            {"tone-mapped image with glow", engine->hdrTarget->texture1},
            {"glow blur", engine->glowTarget->texture0},
            {"glow", engine->glowTarget->texture1},
            {"raw reflections", engine->hiZTarget->reflectionTexture},
            {"reflection blur", engine->reflectionBlurTarget->texture1},
            {"image with reflections", engine->reflectionTarget->texture1},
            {"fog", engine->fogTarget->texture1},
            {"motion blur", engine->motionBlurTarget->texture1},
        };
        // The first entry is the very texture poked above, so the chain has to replace its bad
        // texels in place, not just skip them while reading.
        for (const auto& image : images) {
            EXPECT_TRUE(allFinite(readLevel(image.texture))) << image.name;
        }
        for (int level = 0; level <= RenderEngine::topMipLevel(width, height); ++level) {
            EXPECT_TRUE(allFinite(readLevel(engine->hiZTarget->hiZTexture, level))) << "Hi-Z level " << level;
        }
    }
    // The picture is not simply black: the emissive block shows through its glow.
    const glm::vec4 centre = ZORVA::Testing::readTexel(engine->motionBlurTarget->texture1, width / 2, height * 3 / 5);
    // The texel is (20, 18), three rows above row 15, taken from the last of the three frames.
    EXPECT_GT(centre.r, 0.2f);
}
