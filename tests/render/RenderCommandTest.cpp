// Every render command executed by a real engine: the OpenGL state it leaves, the buffers it
// writes and the pixels it draws.

#include "systems/render-engine/RenderCommands.hpp"
#include "systems/render-engine/RenderEngine.hpp"

#include "Resources.hpp"
#include "Runtime.hpp"
#include "systems/render-engine/Skybox.hpp"
#include "systems/render-engine/materials/PBRMaterial.hpp"
#include "systems/render-engine/materials/shaders/PBRShader.hpp"
#include "systems/render-engine/materials/shaders/ShadowShader.hpp"
#include "systems/render-engine/meshes/Mesh.hpp"
#include "systems/render-engine/meshes/Plane.hpp"
#include "systems/render-engine/render-targets/ShadowMap.hpp"
#include "systems/render-engine/text/Glyph.hpp"
#include "systems/render-engine/textures/SkyboxTexture.hpp"
#include "systems/render-engine/textures/Texture.hpp"

#include "CaseName.hpp"
#include "GLContext.hpp"
#include "GlmPrinters.hpp"
#include "RenderHarness.hpp"
#include "TestDrawing.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gmock/gmock.h>

#include <cstring>

using namespace gl;
using namespace ZORVA::Engine;
using ZORVA::RenderCore::Mesh;
using ZORVA::RenderCore::PBRMaterial;
using ZORVA::RenderCore::Plane;
using ZORVA::RenderCore::Shader;
using ZORVA::RenderCore::ShadowMap;
using ZORVA::Testing::ColorTarget;
using ZORVA::Testing::integerState;
using ZORVA::Testing::PrimitiveCounter;
using ZORVA::Testing::readTexel;
using ZORVA::Testing::uniformInt;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// glbinding declares GLenum as an enum type of its own, while state queries return GLint. The cast
// gives both sides of an EXPECT_EQ the same type.
GLint enumValue(GLenum value)
{
    return static_cast<GLint>(value);
}

// Reads from the program object, so the program need not be current. A name that is not an active
// uniform gives location -1, the query then fails without writing, and the all-zero matrix is
// returned, which matches neither an identity nor a translation.
glm::mat4 uniformMatrix(GLuint program, const char* name)
{
    glm::mat4 value(0.0f);
    glGetUniformfv(program, glGetUniformLocation(program, name), glm::value_ptr(value));
    return value;
}

// How many texels of a 2D texture's level 0 have a non-zero alpha.
int coveredTexels(GLuint texture)
{
    // On the 16 x 16 albedo image this gives 1024 floats, four per texel.
    const std::vector<float> values = ZORVA::Testing::readTextureFloat(texture, 0, GL_RGBA, 4);
    int covered = 0;
    // Index 3 is the first texel's alpha, and steps of 4 visit only alphas. In the albedo image
    // alpha holds the roughness, so a material drawn over a zero clear must have a non-zero
    // roughness to be counted.
    for (std::size_t i = 3; i < values.size(); i += 4) {
        covered += values[i] != 0.0f ? 1 : 0;
    }
    return covered;
}

// With the identity camera the offsets are clip units. translation(0.5f, 0.5f) moves the 1 x 1
// quad from -0.5..0.5 to 0..1 on both axes, which is pixels 4 to 7 of an 8-pixel target or 8 to 15
// of a 16-pixel one, counted from the bottom left.
glm::mat4 translation(float x, float y, float z = 0.0f)
{
    return glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z));
}

// A 16 x 16 engine with the camera block set to identity, so model space is clip space: the
// 1 x 1 quads the tests draw cover a quarter of a target's width wherever they are moved.
class RenderCommandTest : public ZORVA::Testing::CachedResourcesTest {
protected:
    // The base fixture comes first because the engine and the quad create OpenGL objects. The
    // commands go last, since run needs the engine.
    void SetUp() override
    {
        CachedResourcesTest::SetUp();
        engine = std::make_unique<RenderEngine>(16, 16);
        quad = std::make_unique<Plane>(1.0f, 1.0f);
        run(ResetViewportCommand{}, CameraCommand{glm::mat4(1.0f), glm::mat4(1.0f), glm::vec3(0.0f)});
    }

    void TearDown() override
    {
        // Members would otherwise be destroyed only after TearDown has returned. Resetting them
        // here removes the quad and the engine before the base fixture's own teardown.
        quad.reset();
        engine.reset();
        CachedResourcesTest::TearDown();
    }

    // Packs the arguments into one list, in argument order, and executes it in a single call.
    // OpenGL state and the engine's currentShader carry over from one run to the next, so a test
    // can set state in one call and draw in another.
    template <typename... Commands>
    void run(Commands... commands)
    {
        std::vector<RenderCommand> list;
        (list.emplace_back(std::move(commands)), ...);
        engine->execute(std::move(list));
    }

    // The G-buffer bound and cleared, depth test and face culling off.
    void startGeometry()
    {
        // The bind precedes the clear, because a clear acts on whichever framebuffer is bound. The
        // zero clear colour makes alpha 0 mean "nothing drawn here", which coveredTexels and the
        // texel checks rely on. With depth test and culling off, neither the quads' depth nor
        // their winding can hide them.
        run(BindTargetCommand{engine->gBuffer.get()}, StateCommand{StateCommand::depthTest, false},
            StateCommand{StateCommand::faceCulling, false}, ClearColorCommand{glm::vec4(0.0f)},
            ClearCommand{true, true, false, false});
    }

    // Albedo in rgb, roughness in alpha.
    GLuint albedo() const { return engine->gBuffer->gAlbedoRoughness; }

    // Built with the fixture, before SetUp makes the engine, and destroyed after TearDown has
    // dropped it.
    ZORVA::Engine::Runtime runtime;
    std::unique_ptr<RenderEngine> engine;
    std::unique_ptr<Plane> quad;
};

} // namespace

// ---- shaders and plain draws ----

TEST_F(RenderCommandTest, UseShaderSkipsTheSwitchWhenItIsCurrentAndSwitchesAfterAFixedPass)
{
    // The three steps pin down what "current" is judged by: the program last switched to through
    // Shader, not the real OpenGL binding, and not the engine's currentShader alone. The raw
    // unbind goes unnoticed, while glowShader.use() updates Shader::currentProgram and so makes
    // the next command switch.
    Shader& shader = engine->solidColorShader;
    run(UseShaderCommand{&shader});
    EXPECT_EQ(engine->currentShader, &shader);
    EXPECT_EQ(static_cast<GLuint>(integerState(GL_CURRENT_PROGRAM)), shader.program);

    // Unbound behind the engine's back: a skipped command leaves it unbound.
    glUseProgram(0);
    run(UseShaderCommand{&shader});
    EXPECT_EQ(integerState(GL_CURRENT_PROGRAM), 0);

    // A fixed pass makes another program current: the command switches back.
    engine->glowShader.use();
    run(UseShaderCommand{&shader});
    EXPECT_EQ(static_cast<GLuint>(integerState(GL_CURRENT_PROGRAM)), shader.program);
    EXPECT_EQ(Shader::currentProgram, static_cast<std::int64_t>(shader.program));
}

TEST_F(RenderCommandTest, DrawPlacesTheMeshWithTheCurrentShadersModelMatrix)
{
    // The moved quad covers pixels 4 to 7 on both axes, so (6, 6) lies inside it and (1, 1) keeps
    // the target's zero.
    const ColorTarget target(8, 8);
    run(UseShaderCommand{&engine->solidColorShader});
    engine->solidColorShader.setColor(glm::vec3(1.0f));
    run(DrawCommand{quad.get(), translation(0.5f, 0.5f)});
    EXPECT_EQ(target.pixel(6, 6), glm::u8vec4(255));
    EXPECT_EQ(target.pixel(1, 1), glm::u8vec4(0));
}

TEST_F(RenderCommandTest, DrawBeforeAnyUseShaderSetsNoModelMatrixAndStillDraws)
{
    const ColorTarget target(8, 8);
    Shader& shader = engine->solidColorShader;
    // Calling use() directly makes the program current without a UseShaderCommand, so the engine's
    // currentShader is still null when the draw runs.
    shader.use();
    shader.setModelMatrix(translation(-0.5f, -0.5f));
    engine->solidColorShader.setColor(glm::vec3(1.0f));
    run(DrawCommand{quad.get(), translation(0.5f, 0.5f)});
    // The command's own matrix is dropped and the one already on the program places the quad: -0.5
    // shifts it to -1..0, pixels 0 to 3. That is why (1, 1) is lit here and (6, 6) is not, the
    // reverse of the previous test.
    EXPECT_EQ(uniformMatrix(shader.program, "modelMatrix"), translation(-0.5f, -0.5f));
    EXPECT_EQ(target.pixel(1, 1), glm::u8vec4(255));
    EXPECT_EQ(target.pixel(6, 6), glm::u8vec4(0));
}

TEST_F(RenderCommandTest, DrawMaterialWithoutAMaterialDrawsTheDefaultMaterial)
{
    startGeometry();
    // A null material selects the engine's defaultMaterial, with albedo 0.9, roughness 0.5 and
    // metallic 0. The unmoved quad covers texels 4 to 11 of 16, so (8, 8) is inside it and (1, 1)
    // still holds the clear value.
    run(DrawMaterialCommand{quad.get(), nullptr, glm::mat4(1.0f)});
    const glm::vec4 albedoRoughness = readTexel(albedo(), 8, 8);
    EXPECT_NEAR(albedoRoughness.r, 0.9f, 1e-3f);
    EXPECT_NEAR(albedoRoughness.g, 0.9f, 1e-3f);
    EXPECT_NEAR(albedoRoughness.b, 0.9f, 1e-3f);
    EXPECT_NEAR(albedoRoughness.a, 0.5f, 1e-3f);
    EXPECT_EQ(readTexel(engine->gBuffer->gEmissionMetallic, 8, 8).a, 0.0f);
    // w is 1 where a surface was drawn. The clear leaves 0 elsewhere.
    EXPECT_EQ(readTexel(engine->gBuffer->gPosition, 8, 8).w, 1.0f);
    EXPECT_EQ(readTexel(albedo(), 1, 1), glm::vec4(0.0f));
    EXPECT_EQ(Shader::currentProgram, static_cast<std::int64_t>(engine->defaultMaterial.shader->program));
    // A material draw switches to the material's own shader but does not record it as the engine's
    // currentShader, which only follows the shader commands. A plain draw after it therefore does
    // not pick up the material's shader through that pointer.
    EXPECT_EQ(engine->currentShader, nullptr);
}

TEST_F(RenderCommandTest, MaterialDrawsGiveTheProgramTheSkyboxUniformsOnlyWithASkybox)
{
    const GLuint pbr = Resources::loadShader<PBRShader>()->program;
    // 7 is a marker that the engine has no reason to write, as the flag is otherwise 0 or 1. If it
    // survives the first draw, the uniform was not touched at all, which a check for 0 could not
    // show. The default material uses this same shared program.
    glProgramUniform1i(pbr, glGetUniformLocation(pbr, "useSkyboxTexture"), 7);
    startGeometry();
    run(DrawMaterialCommand{quad.get(), nullptr, glm::mat4(1.0f)});
    EXPECT_EQ(uniformInt(pbr, "useSkyboxTexture"), 7);

    const ZORVA::RenderCore::Skybox plain(glm::vec3(0.3f));
    // The engine is handed the address of a local, so the Skybox has to stay alive for as long as
    // draws may still read it.
    engine->setSkybox(&plain);
    run(DrawMaterialCommand{quad.get(), nullptr, glm::mat4(1.0f)});
    EXPECT_EQ(uniformInt(pbr, "useSkyboxTexture"), 0);

    ZORVA::RenderCore::Skybox textured(glm::vec3(0.3f));
    // One RGB pixel serves all six 1 x 1 faces. The faces only point at these bytes, so the vector
    // must live at least until the SkyboxTexture has been built.
    std::vector<std::uint8_t> pixel = {10, 20, 30};
    textured.texture = std::make_shared<ZORVA::RenderCore::SkyboxTexture>(
        std::vector<ZORVA::RenderCore::SkyboxFace>(6, ZORVA::RenderCore::SkyboxFace{1, 1, 3, pixel.data()}));
    textured.useTexture = true;
    engine->setSkybox(&textured);
    // The last step uses the instanced command, so both kinds of material draw are seen setting
    // the skybox uniforms.
    run(DrawInstancedMaterialCommand{quad.get(), nullptr, {glm::mat4(1.0f), translation(0.5f, 0.5f)}});
    EXPECT_EQ(uniformInt(pbr, "useSkyboxTexture"), 1);
    // The sampler holds a texture unit index, not a texture name.
    EXPECT_EQ(uniformInt(pbr, "skyboxTexture"), 12);
}

namespace {

// Lines can be asked for in two independent ways, by the engine-wide switch or by the material's
// own polygon mode, and either one is enough. The cases combine each way with the single and the
// instanced draw.
struct LineModeCase {
    const char* name;
    bool wireframe;
    GLenum materialMode;
    bool instanced;
    friend void PrintTo(const LineModeCase& c, std::ostream* os) { *os << c.name; }
};

class LineModeTest : public RenderCommandTest, public ::testing::WithParamInterface<LineModeCase> {
};

const LineModeCase lineModeCases[] = {
    {"WireframeSwitch", true, GL_FILL, false},
    {"LineMaterial", false, GL_LINE, false},
    {"InstancedWireframeSwitch", true, GL_FILL, true},
    {"InstancedLineMaterial", false, GL_LINE, true},
};

} // namespace

TEST_P(LineModeTest, MaterialDrawRasterisesLinesAndLeavesFillOn)
{
    const LineModeCase& test = GetParam();
    // The roughness of 0.5 ends up in the albedo image's alpha, which is what makes the drawn
    // texels countable.
    PBRMaterial material(glm::vec3(1.0f), 0.0f, 0.5f);
    material.polygonMode = test.materialMode;
    engine->wireframe = test.wireframe;
    // A 2 x 2 plane spans clip space from -1 to 1, so a filled draw covers all 16 x 16 = 256
    // texels.
    const Plane screen(2.0f, 2.0f);

    startGeometry();
    if (test.instanced) {
        // Both instances lie on the same texels, so the coverage limits below hold for the
        // instanced and the single draw alike.
        run(DrawInstancedMaterialCommand{&screen, &material, {glm::mat4(1.0f), glm::mat4(1.0f)}});
    } else {
        run(DrawMaterialCommand{&screen, &material, glm::mat4(1.0f)});
    }
    // The outline and the diagonal, not the 256 pixels of the filled square.
    const int lines = coveredTexels(albedo());
    // The outline can touch at most 4 x 16 = 64 texels and the diagonal adds about 16, so some 80
    // is the most to expect. 100 leaves a margin and is still far below a fill.
    EXPECT_GT(lines, 0);
    EXPECT_LT(lines, 100);
    // Two entries, because a driver may answer this query with a front and a back mode. Only the
    // first is compared.
    GLint mode[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], enumValue(GL_FILL));

    // A full-screen draw after it fills again.
    engine->wireframe = false;
    // Both ways of asking for lines have to be off, since either one alone would keep the draw in
    // line mode.
    material.polygonMode = GL_FILL;
    startGeometry();
    run(DrawMaterialCommand{&screen, &material, glm::mat4(1.0f)});
    EXPECT_EQ(coveredTexels(albedo()), 256);
}

INSTANTIATE_TEST_SUITE_P(RenderCommand, LineModeTest, ::testing::ValuesIn(lineModeCases),
                         ZORVA::Testing::CaseName());

TEST_F(RenderCommandTest, WireframeDrawsLinesInItsColourAndKeepsTheCurrentShader)
{
    const ColorTarget target(8, 8);
    run(UseShaderCommand{&engine->nullShader});
    // The height 0.0625 lands at (0.0625 + 1) / 2 * 8 = 4.25, clearly inside pixel row 4. A line
    // at height 0 would fall on the border between rows 3 and 4, where the row it lights is a
    // matter of rounding.
    const Mesh line(std::vector<std::pair<glm::vec3, glm::vec3>>{{glm::vec3(-1.0f, 0.0625f, 0.0f),
                                                                   glm::vec3(1.0f, 0.0625f, 0.0f)}});
    run(DrawWireframeCommand{&line, glm::mat4(1.0f), glm::vec3(1.0f, 0.0f, 1.0f)});
    EXPECT_EQ(target.pixel(3, 4), glm::u8vec4(255, 0, 255, 255));
    EXPECT_EQ(target.pixel(3, 1), glm::u8vec4(0));
    GLint mode[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], enumValue(GL_FILL));
    // The wireframe draw changes the current program but not currentShader. The two now disagree,
    // and because UseShaderCommand goes by the program, a later command for nullShader still
    // switches back.
    EXPECT_EQ(engine->currentShader, &engine->nullShader);
    EXPECT_EQ(Shader::currentProgram, static_cast<std::int64_t>(engine->solidColorShader.program));
}

TEST_F(RenderCommandTest, TextIsBlendedAndBlendingIsOffAfterwards)
{
    const ColorTarget target(16, 16);
    GLuint bitmap = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &bitmap);
    // A single texel of full coverage makes the glyph a solid square, so the expected pixels are
    // plain white with no partly covered edges to allow for.
    glTextureStorage2D(bitmap, 1, GL_R8, 1, 1);
    const std::uint8_t full = 255;
    glTextureSubImage2D(bitmap, 0, 0, 0, 1, 1, GL_RED, GL_UNSIGNED_BYTE, &full);
    ZORVA::RenderCore::GlyphTable glyphs;
    ZORVA::RenderCore::Glyph& glyph = glyphs['A'];
    glyph.texture = bitmap;
    // Eight pixels high with its top 8 above the baseline, the glyph reaches from 0 to 8 on both
    // axes. The advance counts 64ths of a pixel, so 8 * 64 is a step of 8 pixels.
    glyph.size = {8, 8};
    glyph.bearing = {0, 8};
    glyph.advance = 8 * 64;

    // The projection maps -8..8 onto 16 pixels, one unit per pixel with the origin in the middle.
    // The glyph therefore fills pixels 8 to 15, (8, 8) is its lower left corner and (1, 1) is
    // outside.
    run(StateCommand{StateCommand::depthTest, false},
        CameraCommand{glm::mat4(1.0f), glm::ortho(-8.0f, 8.0f, -8.0f, 8.0f), glm::vec3(0.0f)},
        DrawTextCommand{&glyphs, "A", glm::mat4(1.0f)});
    EXPECT_EQ(target.pixel(8, 8), glm::u8vec4(255, 255, 255, 255));
    EXPECT_EQ(target.pixel(1, 1), glm::u8vec4(0));
    // The draw enables blending by itself, as no command here asked for it, and must not leave it
    // on for the draws that follow.
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    glDeleteTextures(1, &bitmap);
}

// ---- instanced draws ----

namespace {

// The shadow list's instanced draw: depth only, into a 16 x 16 shadow map.
class InstancedDrawTest : public RenderCommandTest {
protected:
    // The map is bound before the viewport and the clear, so that the clear reaches it. Depth
    // testing must be on although nothing overlaps, because OpenGL writes no depth while the test
    // is disabled. UseShaderCommand makes the shadow shader the engine's currentShader, the one
    // the plain draws set their matrices on.
    void SetUp() override
    {
        RenderCommandTest::SetUp();
        shadowShader = std::make_unique<ZORVA::Engine::ShadowShader>();
        map = std::make_unique<ShadowMap>(16, 16);
        run(BindTargetCommand{map.get()}, ViewportCommand{{0, 0}, {16, 16}},
            StateCommand{StateCommand::depthTest, true}, StateCommand{StateCommand::faceCulling, false},
            ClearCommand{false, true, false, false}, UseShaderCommand{shadowShader.get()});
    }

    void TearDown() override
    {
        // The map and the shader go before the base class drops the engine.
        map.reset();
        shadowShader.reset();
        RenderCommandTest::TearDown();
    }

    // Reads the whole 16 x 16 texture on each call and picks one value, with rows counted from the
    // bottom: (8, 12) is index 12 * 16 + 8 = 200. x and y must lie in 0..15, as nothing checks
    // them.
    float depthAt(int x, int y) const
    {
        const std::vector<float> depths = ZORVA::Testing::readTextureFloat(map->depthTexture, 0, GL_DEPTH_COMPONENT, 1);
        return depths[static_cast<std::size_t>(y * 16 + x)];
    }

    std::unique_ptr<ZORVA::Engine::ShadowShader> shadowShader;
    std::unique_ptr<ShadowMap> map;
};

} // namespace

TEST_F(InstancedDrawTest, WritesTheMatricesDrawsEachInstanceAndResetsTheUniforms)
{
    // A single draw first leaves its model matrix on the program.
    run(DrawCommand{quad.get(), translation(40.0f, 0.0f)});
    const std::vector<glm::mat4> transforms = {translation(-0.5f, -0.5f), translation(0.5f, -0.5f),
                                               translation(0.0f, 0.5f)};
    // Counting starts here, after the single draw, so only the instanced draw is measured. Each
    // quad is two triangles, which makes 6 for the three instances.
    PrimitiveCounter counter;
    run(DrawInstancedCommand{quad.get(), transforms});
    EXPECT_EQ(counter.stop(), 3u * 2u);

    EXPECT_THAT(ZORVA::Testing::readBufferAs<glm::mat4>(engine->instanceBuffer, 3), ElementsAreArray(transforms));
    // Both uniforms go back to their single-draw values. A useInstancing left at 1 would carry
    // over into the next single draw made with this program.
    EXPECT_EQ(uniformInt(shadowShader->program, "useInstancing"), 0);
    EXPECT_EQ(uniformMatrix(shadowShader->program, "modelMatrix"), glm::mat4(1.0f));
    GLint binding = 0;
    // Binding point 0 is the engine's instanceBinding. The instance buffer stays bound there after
    // the draw, unlike the vertex array, which is released.
    glGetIntegeri_v(GL_SHADER_STORAGE_BUFFER_BINDING, 0, &binding);
    EXPECT_EQ(static_cast<GLuint>(binding), engine->instanceBuffer);
    EXPECT_EQ(integerState(GL_VERTEX_ARRAY_BINDING), 0);

    // Depth 0.5 (z = 0) where an instance is, 1 elsewhere.
    EXPECT_FLOAT_EQ(depthAt(4, 4), 0.5f);
    // Each probe is near the middle of an instance: (0.5, -0.5) covers columns 8 to 15 and rows 0
    // to 7, and (0, 0.5) covers columns 4 to 11 and rows 8 to 15. (1, 12) lies left of the last
    // one and keeps the cleared depth.
    EXPECT_FLOAT_EQ(depthAt(12, 4), 0.5f);
    EXPECT_FLOAT_EQ(depthAt(8, 12), 0.5f);
    EXPECT_FLOAT_EQ(depthAt(1, 12), 1.0f);
}

TEST_F(InstancedDrawTest, MoreMatricesThanTheBufferHoldsAreDrawnInChunksThatFit)
{
    // One matrix more than fits is the smallest count that needs a second chunk. With a capacity
    // of 100000 the chunks hold 100000 and 1.
    const std::size_t count = engine->maxInstances + 1u;
    // All but the last instance sit at x = 40, far outside clip space. Whatever appears in the map
    // can only come from the last matrix, and so from the second chunk.
    std::vector<glm::mat4> transforms(count - 1, translation(40.0f, 0.0f));
    transforms.push_back(translation(0.25f, 0.25f));
    PrimitiveCounter counter;
    run(DrawInstancedCommand{quad.get(), transforms});
    // Off-screen quads count too, because the counter sees primitives before clipping: 100001
    // instances give 200002 triangles.
    EXPECT_EQ(counter.stop(), static_cast<GLuint>(count * 2));
    // The last chunk holds only the last matrix.
    EXPECT_EQ(ZORVA::Testing::readBufferAs<glm::mat4>(engine->instanceBuffer, 1)[0], transforms.back());
    // The last quad spans -0.25 to 0.75, texels 6 to 13, so (9, 9) is inside it.
    EXPECT_FLOAT_EQ(depthAt(9, 9), 0.5f);
    EXPECT_EQ(uniformInt(shadowShader->program, "useInstancing"), 0);
}

TEST_F(RenderCommandTest, InstancedMaterialDrawPlacesEveryInstanceWithTheMaterial)
{
    PBRMaterial material(glm::vec3(0.25f, 0.5f, 0.75f), 0.0f, 0.5f);
    startGeometry();
    // This single draw leaves its matrix on the program and a quad in the upper right. After the
    // second startGeometry, texel (12, 12) has to stay empty, which shows that the instanced draw
    // does not use the old matrix.
    run(DrawMaterialCommand{quad.get(), &material, translation(0.5f, 0.5f)});
    startGeometry();
    run(DrawInstancedMaterialCommand{quad.get(), &material, {translation(-0.5f, -0.5f), translation(0.5f, -0.5f)}});
    EXPECT_NEAR(readTexel(albedo(), 4, 4).g, 0.5f, 1e-3f);
    EXPECT_NEAR(readTexel(albedo(), 12, 4).b, 0.75f, 1e-3f);
    EXPECT_EQ(readTexel(albedo(), 12, 12), glm::vec4(0.0f));
    const GLuint program = material.shader->program;
    EXPECT_EQ(uniformInt(program, "useInstancing"), 0);
    EXPECT_EQ(uniformMatrix(program, "modelMatrix"), glm::mat4(1.0f));
}

namespace {

// drawn is the smaller of instanceCount and the buffer's two matrices: asking for 5 draws 2.
struct ParticleCase {
    const char* name;
    std::uint32_t instanceCount;
    GLuint drawn;
    friend void PrintTo(const ParticleCase& c, std::ostream* os) { *os << c.name; }
};

class ParticleDrawTest : public RenderCommandTest, public ::testing::WithParamInterface<ParticleCase> {
};

const ParticleCase particleCases[] = {
    {"FewerThanTheCapacity", 1, 1},
    {"TheCapacity", 2, 2},
    {"MoreThanTheCapacity", 5, 2},
};

} // namespace

TEST_P(ParticleDrawTest, DrawsTheLiveInstancesFromTheEmittersBufferUpToItsCapacity)
{
    // An emitter's transform buffer with room for two particles.
    const glm::mat4 particles[2] = {translation(-0.5f, -0.5f), translation(0.5f, 0.5f)};
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    // The draw command is given just a count and this buffer, so the limit has to come from the
    // buffer's size: 2 matrices of 64 bytes, 128 bytes in all.
    glNamedBufferData(buffer, sizeof(particles), particles, GL_DYNAMIC_DRAW);
    PBRMaterial material(glm::vec3(1.0f), 0.0f, 0.5f);

    startGeometry();
    PrimitiveCounter counter;
    run(DrawBufferInstancedCommand{quad.get(), &material, glm::mat4(1.0f), GetParam().instanceCount, buffer});
    EXPECT_EQ(counter.stop(), GetParam().drawn * 2u);
    EXPECT_EQ(readTexel(albedo(), 4, 4).a, 0.5f);
    // The second particle is the one in the upper right. With a single live instance its place
    // keeps the cleared 0, although its matrix is in the buffer.
    EXPECT_EQ(readTexel(albedo(), 12, 12).a, GetParam().drawn > 1 ? 0.5f : 0.0f);
    EXPECT_EQ(uniformInt(material.shader->program, "useInstancing"), 0);
    GLint binding = 0;
    glGetIntegeri_v(GL_SHADER_STORAGE_BUFFER_BINDING, 0, &binding);
    // The emitter's buffer itself is bound at point 0. Its matrices are not copied through the
    // engine's instanceBuffer.
    EXPECT_EQ(static_cast<GLuint>(binding), buffer);
    glDeleteBuffers(1, &buffer);
}

INSTANTIATE_TEST_SUITE_P(RenderCommand, ParticleDrawTest, ::testing::ValuesIn(particleCases),
                         ZORVA::Testing::CaseName());

// ---- targets, clears, viewports, camera ----

TEST_F(RenderCommandTest, BindTargetAndViewportCommandsSetTheFramebufferAndViewport)
{
    // Four different numbers, so a swapped origin and size, or x and y, would show in the result.
    run(BindTargetCommand{engine->lightingTarget.get()}, ViewportCommand{{2, 3}, {5, 7}});
    EXPECT_EQ(static_cast<GLuint>(integerState(GL_FRAMEBUFFER_BINDING)), engine->lightingTarget->framebuffer);
    EXPECT_THAT(ZORVA::Testing::viewportState(), ElementsAre(2, 3, 5, 7));
    run(ResetViewportCommand{});
    EXPECT_THAT(ZORVA::Testing::viewportState(), ElementsAre(0, 0, 16, 16));
}

TEST_F(RenderCommandTest, BlitDepthCopiesIntoTheTargetOrIntoTheWindow)
{
    // Depth writes have to be on, because a clear leaves the depth buffer alone while the depth
    // mask is off.
    run(BindTargetCommand{engine->gBuffer.get()}, StateCommand{StateCommand::depthWrite, true});
    // ClearCommand uses whatever clear depth OpenGL currently holds. 0.25 cannot be confused with
    // the usual 1, and the default is put back straight after the clear so that later clears are
    // unaffected.
    glClearDepth(0.25);
    run(ClearCommand{false, true, false, false});
    glClearDepth(1.0);

    run(BlitDepthCommand{engine->gBuffer.get(), engine->lightingTarget.get()});
    EXPECT_EQ(static_cast<GLuint>(integerState(GL_READ_FRAMEBUFFER_BINDING)), engine->gBuffer->framebuffer);
    EXPECT_EQ(static_cast<GLuint>(integerState(GL_DRAW_FRAMEBUFFER_BINDING)), engine->lightingTarget->framebuffer);
    // The blit leaves its source bound for reading, so the destination has to be bound before its
    // depth can be read back. The far corner (15, 15) shows that the copy reaches the full extent.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, engine->lightingTarget->framebuffer);
    EXPECT_FLOAT_EQ(ZORVA::Testing::readPixelsDepth(15, 15, 1, 1)[0], 0.25f);

    // A null destination stands for the window, framebuffer 0. Here only the bindings are checked,
    // not the copied depth.
    run(BlitDepthCommand{engine->gBuffer.get(), nullptr});
    EXPECT_EQ(static_cast<GLuint>(integerState(GL_READ_FRAMEBUFFER_BINDING)), engine->gBuffer->framebuffer);
    EXPECT_EQ(integerState(GL_DRAW_FRAMEBUFFER_BINDING), 0);
}

namespace {

// The command's flags are, in order, colour, depth, stencil and accumulation. No expected result
// exists for the last one, because it has no effect.
struct ClearCase {
    const char* name;
    ClearCommand command;
    bool colourCleared;
    bool depthCleared;
    bool stencilCleared;
    friend void PrintTo(const ClearCase& c, std::ostream* os) { *os << c.name; }
};

class ClearTest : public RenderCommandTest, public ::testing::WithParamInterface<ClearCase> {
};

const ClearCase clearCases[] = {
    {"ColourAndDepth", {true, true, false, false}, true, true, false},
    {"AccumulationFlagIsIgnored", {true, true, false, true}, true, true, false},
    {"OnlyAccumulation", {false, false, false, true}, false, false, false},
    {"Stencil", {false, false, true, false}, false, false, true},
    {"Everything", {true, true, true, true}, true, true, true},
};

} // namespace

TEST_P(ClearTest, ClearsExactlyTheFlaggedBuffers)
{
    const ZORVA::Testing::TestFramebuffer target(4, 4, {GL_RGBA16F}, true);
    const glm::vec4 before(0.5f);
    // The buffers are first filled with values that differ from the clear values set below: 0.5
    // against 0.25, depth 0.5 against 1, stencil 3 against 0. Each buffer then shows by itself
    // whether the command touched it.
    glClearBufferfv(GL_COLOR, 0, &before.x);
    glClearBufferfi(GL_DEPTH_STENCIL, 0, 0.5f, 3);
    glClearColor(0.25f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    // With the depth mask off, the depth cases would keep 0.5 whatever the command's flag says.
    glDepthMask(GL_TRUE);

    run(GetParam().command);
    EXPECT_EQ(target.pixel(0, 2, 2), GetParam().colourCleared ? glm::vec4(0.25f, 0.0f, 0.0f, 1.0f) : before);
    EXPECT_FLOAT_EQ(ZORVA::Testing::readPixelsDepth(2, 2, 1, 1)[0], GetParam().depthCleared ? 1.0f : 0.5f);
    EXPECT_EQ(ZORVA::Testing::readPixelsStencil(2, 2, 1, 1)[0], GetParam().stencilCleared ? 0 : 3);
}

INSTANTIATE_TEST_SUITE_P(RenderCommand, ClearTest, ::testing::ValuesIn(clearCases), ZORVA::Testing::CaseName());

TEST_F(RenderCommandTest, ClearColorSetsTheClearValue)
{
    run(ClearColorCommand{glm::vec4(0.1f, 0.2f, 0.3f, 0.4f)});
    glm::vec4 value(0.0f);
    // Writes four floats starting at x, which fills the whole vec4.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, &value.x);
    EXPECT_EQ(value, glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
}

TEST_F(RenderCommandTest, CameraCommandWritesTheCameraBlockWithAZeroPadding)
{
    const glm::mat4 view = glm::lookAt(glm::vec3(1, 2, 3), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
    const glm::mat4 projection = glm::perspective(glm::radians(60.0f), 1.5f, 0.1f, 500.0f);
    run(CameraCommand{view, projection, glm::vec3(1, 2, 3)});

    // The general uniform buffer binding is released, while the indexed point 1 below, where
    // shaders find the block, keeps the camera buffer.
    EXPECT_EQ(static_cast<GLuint>(integerState(GL_UNIFORM_BUFFER_BINDING)), 0u);
    GLint binding = 0;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 1, &binding);
    EXPECT_EQ(static_cast<GLuint>(binding), engine->cameraBuffer);
    const std::vector<glm::mat4> matrices = ZORVA::Testing::readBufferAs<glm::mat4>(engine->cameraBuffer, 3);
    // The combined matrix comes first, then projection, then view, at byte offsets 0, 64 and 128.
    // The product must be projection * view, as the reverse order gives a different matrix.
    EXPECT_EQ(matrices[0], projection * view);
    EXPECT_EQ(matrices[1], projection);
    EXPECT_EQ(matrices[2], view);
    // The block is 208 bytes, or 52 floats. The three matrices take 48 of them, so the position
    // starts at index 48 and the padding is index 51.
    const std::vector<float> floats = ZORVA::Testing::readBufferAs<float>(engine->cameraBuffer, 52);
    EXPECT_THAT(std::vector<float>(floats.begin() + 48, floats.end()), ElementsAre(1.0f, 2.0f, 3.0f, 0.0f));
}

// ---- state tables ----

namespace {

// Asks OpenGL itself, not the engine. Depth writing is a mask and not a capability, so it needs
// its own query. Blending is the default branch, so any number other than the three named ones
// reports blending, and callers must stay within 0..3.
bool stateOn(int state)
{
    switch (state) {
    case StateCommand::depthTest:
        return glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    case StateCommand::depthWrite:
        return integerState(GL_DEPTH_WRITEMASK) != 0;
    case StateCommand::faceCulling:
        return glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    default:
        return glIsEnabled(GL_BLEND) == GL_TRUE;
    }
}

// The array index equals the state number, which lets a test change expected[state] directly.
std::array<bool, 4> allStates()
{
    return {stateOn(0), stateOn(1), stateOn(2), stateOn(3)};
}

// Sets the state with raw OpenGL calls, so the starting point does not depend on the command under
// test.
void setAllStates(bool on)
{
    for (GLenum capability : {GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND}) {
        on ? glEnable(capability) : glDisable(capability);
    }
    glDepthMask(on ? GL_TRUE : GL_FALSE);
}

} // namespace

TEST_F(RenderCommandTest, StateCommandSwitchesOnlyItsOwnState)
{
    for (int state = 0; state < 4; ++state) {
        for (bool enabled : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "state " << state << (enabled ? " on" : " off"));
            // All four states start opposite to the wanted value. Turning on state 2 must give
            // off, off, on, off, so a command that does nothing and one that also touches a
            // neighbour both fail.
            setAllStates(!enabled);
            run(StateCommand{state, enabled});
            std::array<bool, 4> expected;
            expected.fill(!enabled);
            expected[static_cast<std::size_t>(state)] = enabled;
            EXPECT_EQ(allStates(), expected);
        }
    }
    for (bool on : {true, false}) {
        setAllStates(on);
        // 4 and -1 lie just outside the valid numbers. They ask for the opposite of the current
        // value, so a change to any of the four states would be visible.
        run(StateCommand{4, !on}, StateCommand{-1, !on});
        EXPECT_EQ(allStates(), (std::array<bool, 4>{on, on, on, on}));
    }
}

TEST_F(RenderCommandTest, BlendModeCommandSetsItsFunctionAndEquationAndIgnoresOtherModes)
{
    const struct {
        int mode;
        GLenum source;
        GLenum destination;
        GLenum equation;
    } modes[] = {{BlendModeCommand::additive, GL_ONE, GL_ONE, GL_FUNC_ADD},
                 {BlendModeCommand::subtractive, GL_ONE, GL_ONE, GL_FUNC_SUBTRACT},
                 {BlendModeCommand::alpha, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD}};
    for (const auto& expected : modes) {
        SCOPED_TRACE(expected.mode);
        // No mode in the table uses these factors or this equation, so every matching value below
        // must have been set by the command and cannot be left from the previous round.
        glBlendFunc(GL_ZERO, GL_DST_COLOR);
        glBlendEquation(GL_MAX);
        run(BlendModeCommand{expected.mode});
        EXPECT_EQ(integerState(GL_BLEND_SRC_RGB), enumValue(expected.source));
        EXPECT_EQ(integerState(GL_BLEND_SRC_ALPHA), enumValue(expected.source));
        EXPECT_EQ(integerState(GL_BLEND_DST_RGB), enumValue(expected.destination));
        EXPECT_EQ(integerState(GL_BLEND_EQUATION_RGB), enumValue(expected.equation));
    }
    glBlendFunc(GL_ZERO, GL_DST_COLOR);
    glBlendEquation(GL_MAX);
    // The values just outside 0..2 must leave the factors and equation preset above as they are.
    run(BlendModeCommand{3}, BlendModeCommand{-1});
    EXPECT_EQ(integerState(GL_BLEND_SRC_RGB), enumValue(GL_ZERO));
    EXPECT_EQ(integerState(GL_BLEND_DST_RGB), enumValue(GL_DST_COLOR));
    EXPECT_EQ(integerState(GL_BLEND_EQUATION_RGB), enumValue(GL_MAX));
}

TEST_F(RenderCommandTest, BindTextureBindsOnTheUnitAndPointsTheSamplerThere)
{
    ZORVA::RenderCore::Texture texture(glm::ivec2(2, 2), GL_RGBA16F, GL_RGBA, GL_FLOAT);
    Shader& shader = engine->textureDebugShader;
    // The location belongs to this shader's program. Nothing in the test makes that program
    // current beforehand, yet its sampler has to end up as 6.
    run(BindTextureCommand{&texture, 6, &shader, engine->textureDebugShader.debugTextureLocation});
    GLint bound = 0;
    glGetIntegeri_v(GL_TEXTURE_BINDING_2D, 6, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), texture.id);
    // The command leaves unit 6 active, so a later plain glBindTexture acts on that unit unless
    // another one is chosen first.
    EXPECT_EQ(integerState(GL_ACTIVE_TEXTURE), enumValue(GL_TEXTURE6));
    EXPECT_EQ(uniformInt(shader.program, "debugTexture"), 6);
}
