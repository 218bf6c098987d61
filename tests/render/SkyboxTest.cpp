// The skybox value: what its draw writes (colour or cube-map face times brightness) and leaves
// behind, the cube-map uniforms it gives material programs, and how copies share their objects.

#include "systems/render-engine/Skybox.hpp"

#include "Resources.hpp"
#include "Runtime.hpp"
#include "systems/render-engine/materials/shaders/PBRShader.hpp"
#include "systems/render-engine/materials/shaders/Shader.hpp"
#include "systems/render-engine/materials/shaders/SkyboxShader.hpp"
#include "systems/render-engine/meshes/SkyboxMesh.hpp"
#include "systems/render-engine/textures/SkyboxTexture.hpp"

#include "GLContext.hpp"
#include "GlmPrinters.hpp"
#include "RenderHarness.hpp"
#include "TemporaryDirectory.hpp"
#include "TestDrawing.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <gmock/gmock.h>
#include <stb_image_write.h>

#include <array>

using namespace gl;
using ZORVA::Engine::Resources;
using ZORVA::RenderCore::Shader;
using ZORVA::RenderCore::Skybox;
using ZORVA::Testing::integerState;
using ZORVA::Testing::TestFramebuffer;
using ZORVA::Testing::uniformInt;

namespace {

// One colour per face, +X, -X, +Y, -Y, +Z, -Z; 0 and 255 only, the same in sRGB and linear.
const std::array<glm::u8vec3, 6> faceColours = {glm::u8vec3(255, 0, 0),   glm::u8vec3(0, 255, 0),
                                                glm::u8vec3(0, 0, 255),   glm::u8vec3(255, 255, 0),
                                                glm::u8vec3(0, 255, 255), glm::u8vec3(255, 0, 255)};
// Paired with faceColours by index, and the GL cube-map face order has to match in both. Index 2,
// for example, looks along +Y and expects (0, 0, 255), so reordering one array alone breaks the
// cube-map test.
const std::array<glm::vec3, 6> faceDirections = {glm::vec3(1, 0, 0),  glm::vec3(-1, 0, 0), glm::vec3(0, 1, 0),
                                                 glm::vec3(0, -1, 0), glm::vec3(0, 0, 1),  glm::vec3(0, 0, -1)};

// Compares each component with an absolute tolerance, because the lighting image stores half
// floats. Around 300 their step is 0.25, so the tests pass 0.2 for brightness 1000 and 1e-2 for
// values up to 5.
void expectNear(const glm::vec4& actual, const glm::vec4& expected, float tolerance)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i << " of " << ::testing::PrintToString(actual);
    }
}

// The lighting target's four draw buffers during the skybox step (unused image, lighting
// image, G-buffer position, G-buffer linear depth) over an empty scene depth of 1.
class SkyboxTest : public ZORVA::Testing::CachedResourcesTest {
protected:
    // The base set-up runs first because the framebuffer and the uniform blocks need a current GL
    // context. The view starts along +X, which is why a test that never calls look() reads
    // direction (1, 0, 0).
    void SetUp() override
    {
        CachedResourcesTest::SetUp();
        target = std::make_unique<TestFramebuffer>(
            5, 5, std::vector<GLenum>{GL_RGBA16F, GL_RGBA16F, GL_RGBA32F, GL_RG32F}, true);
        target->clear(glm::vec4(0.0f));
        blocks = std::make_unique<ZORVA::Testing::UniformBlocks>();
        glEnable(GL_DEPTH_TEST);
        look(glm::vec3(1, 0, 0));
    }

    void TearDown() override
    {
        // GL objects go before the base tear-down, in the reverse of the order in which SetUp made
        // them.
        blocks.reset();
        target.reset();
        CachedResourcesTest::TearDown();
    }

    void look(const glm::vec3& direction) const
    {
        // An up vector parallel to the view direction would give lookAt a zero cross product and a
        // matrix of NaN. For +Y and -Y the absolute y is 1, above 0.9, so +Z serves as up instead.
        const glm::vec3 up = std::abs(direction.y) > 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        // The eye sits at the origin and the aspect ratio is 1 to match the square target. The
        // centre of pixel (2, 2) in a 5 x 5 image is 2.5 / 5, the middle of clip space, so that
        // pixel looks exactly along direction.
        blocks->setCamera(glm::lookAt(glm::vec3(0.0f), direction, up),
                          glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 100.0f), glm::vec3(0.0f));
    }

    // Six 1 x 1 PNG faces in faceColours; their paths in face order.
    std::vector<std::string> writeFaces() const
    {
        std::vector<std::string> paths;
        for (std::size_t face = 0; face < faceColours.size(); ++face) {
            const std::string path = directory.file("face" + std::to_string(face) + ".png");
            // The last argument is the row stride, 3 bytes for one RGB pixel. stb returns 0 when
            // the file could not be written.
            EXPECT_NE(stbi_write_png(path.c_str(), 1, 1, 3, &faceColours[face].x, 3), 0);
            paths.push_back(path);
        }
        return paths;
    }

    // Attachment 1 is the lighting image, read at the pixel on the view axis.
    glm::vec4 lightingPixel() const { return target->pixel(1, 2, 2); }

    ZORVA::Engine::Runtime runtime;
    ZORVA::Testing::TemporaryDirectory directory;
    std::unique_ptr<TestFramebuffer> target;
    std::unique_ptr<ZORVA::Testing::UniformBlocks> blocks;
};

} // namespace

TEST_F(SkyboxTest, PlainSkyboxDrawsItsColourTimesTheBrightness)
{
    const Skybox sky(glm::vec3(0.3f));
    EXPECT_FALSE(sky.useTexture);
    EXPECT_EQ(sky.texture, nullptr);
    EXPECT_EQ(sky.brightness, 1000.0f);
    EXPECT_EQ(sky.textureUnit, 12);
    EXPECT_EQ(sky.model, glm::mat4(1.0f));
    EXPECT_EQ(sky.mesh->indices.size(), 42u);
    // Pointer equality: the skybox has to hold the same program object that Resources hands out,
    // not a second one.
    EXPECT_EQ(sky.shader, Resources::loadShader<ZORVA::Engine::SkyboxShader>());

    target->bind();
    sky.draw();
    // 0.3 times the default brightness 1000 gives 300.
    expectNear(lightingPixel(), glm::vec4(300.0f, 300.0f, 300.0f, 1.0f), 0.2f);
    // The sky records its direction, with w 0, for the later passes.
    expectNear(target->pixel(2, 2, 2), glm::vec4(1.0f, 0.0f, 0.0f, 0.0f), 1e-3f);
}

TEST_F(SkyboxTest, CubeMapShowsTheFaceInEachViewDirectionTimesTheBrightness)
{
    Skybox sky("test-sky", writeFaces());
    // Asserted because the end of the test dereferences texture.
    ASSERT_NE(sky.texture, nullptr);
    EXPECT_TRUE(sky.useTexture);
    EXPECT_EQ(sky.backgroundColor, glm::vec3(1.0f));
    sky.brightness = 5.0f;

    for (std::size_t face = 0; face < faceDirections.size(); ++face) {
        SCOPED_TRACE(face);
        look(faceDirections[face]);
        // Clearing every round keeps the previous face's colour from passing for the current one.
        target->clear(glm::vec4(0.0f));
        sky.draw();
        // Face 3, (255, 255, 0), divided by 255 and multiplied by 5 gives (5, 5, 0) with alpha 1.
        expectNear(lightingPixel(), glm::vec4(glm::vec3(faceColours[face]) / 255.0f * 5.0f, 1.0f), 1e-2f);
    }
    GLint cubeMap = 0;
    // The indexed query reads unit 12 without selecting it, so the check of the active unit below
    // still sees what draw left.
    glGetIntegeri_v(GL_TEXTURE_BINDING_CUBE_MAP, 12, &cubeMap);
    EXPECT_EQ(static_cast<GLuint>(cubeMap), sky.texture->id);
    EXPECT_EQ(integerState(GL_ACTIVE_TEXTURE), static_cast<GLint>(GL_TEXTURE0));
}

TEST_F(SkyboxTest, SkyShowsOnlyWhereTheSceneDepthHoldsNoSurface)
{
    const Skybox sky(glm::vec3(0.3f));
    target->bind();
    glEnable(GL_SCISSOR_TEST);
    // A clear obeys the scissor box, so only columns 0 and 1 get depth 0.5. Column 0 then stands
    // for a surface and column 4 for empty scene.
    glScissor(0, 0, 2, 5);
    glClearBufferfi(GL_DEPTH_STENCIL, 0, 0.5f, 0);
    // Left on, the scissor would clip the sky to the same two columns and column 4 would stay
    // empty.
    glDisable(GL_SCISSOR_TEST);

    sky.draw();
    EXPECT_EQ(target->pixel(1, 0, 2), glm::vec4(0.0f));
    expectNear(target->pixel(1, 4, 2), glm::vec4(300.0f, 300.0f, 300.0f, 1.0f), 0.2f);
}

TEST_F(SkyboxTest, DrawLeavesDepthWritesOnLessTheProgramCurrentAndTheCubeBound)
{
    const Skybox sky(glm::vec3(0.3f));
    target->bind();
    // Both states start out different from what is expected below, so the test passes only if draw
    // sets them itself.
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_GREATER);
    sky.draw();
    EXPECT_EQ(integerState(GL_DEPTH_WRITEMASK), static_cast<GLint>(GL_TRUE));
    EXPECT_EQ(integerState(GL_DEPTH_FUNC), static_cast<GLint>(GL_LESS));
    EXPECT_EQ(static_cast<GLuint>(integerState(GL_VERTEX_ARRAY_BINDING)), sky.mesh->vao);
    EXPECT_EQ(static_cast<GLuint>(integerState(GL_CURRENT_PROGRAM)), sky.shader->program);
    EXPECT_EQ(Shader::currentProgram, static_cast<std::int64_t>(sky.shader->program));
}

TEST_F(SkyboxTest, MaterialProgramsGetTheCubeMapUniformsAndNoTexture)
{
    const std::shared_ptr<Shader> pbr = Resources::loadShader<ZORVA::Engine::PBRShader>();
    // glUniform calls act on the current program, so the program must be in use before its
    // uniforms are written here.
    pbr->use();
    const Skybox plain(glm::vec3(0.3f));
    plain.applyToShader(pbr);
    EXPECT_EQ(uniformInt(pbr->program, "useSkyboxTexture"), 0);

    const Skybox textured("test-sky", writeFaces());
    // A wrong unit is stored first, so reading 12 below shows that applyToShader wrote the
    // sampler.
    glUniform1i(glGetUniformLocation(pbr->program, "skyboxTexture"), 3);
    textured.applyToShader(pbr);
    EXPECT_EQ(uniformInt(pbr->program, "useSkyboxTexture"), 1);
    EXPECT_EQ(uniformInt(pbr->program, "skyboxTexture"), 12);
    GLint cubeMap = -1;
    glGetIntegeri_v(GL_TEXTURE_BINDING_CUBE_MAP, 12, &cubeMap);
    // Starting from -1, a 0 can only come from the query: the sampler names unit 12, but
    // applyToShader binds no cube map there.
    EXPECT_EQ(cubeMap, 0);
}

TEST_F(SkyboxTest, AssignedCopySharesTheMeshCubeMapAndProgramAndReleasesItsOldMesh)
{
    Skybox installed(glm::vec3(0.3f));
    // A weak pointer watches the mesh without owning it, so it expires once the assignment drops
    // the last owner.
    const std::weak_ptr<ZORVA::RenderCore::SkyboxMesh> oldMesh = installed.mesh;
    Skybox own("test-sky", writeFaces());
    own.brightness = 5000.0f;

    installed = own;
    EXPECT_TRUE(oldMesh.expired());
    EXPECT_EQ(installed.mesh, own.mesh);
    EXPECT_EQ(installed.texture, own.texture);
    EXPECT_EQ(installed.shader, own.shader);
    EXPECT_TRUE(installed.useTexture);
    EXPECT_EQ(installed.brightness, 5000.0f);
    EXPECT_EQ(installed.skyboxTextureLocation, own.skyboxTextureLocation);

    // A second skybox of the same name reads no file: the cube map is cached by name.
    const Skybox again("test-sky", {"no/such/face.png"});
    EXPECT_EQ(again.texture, own.texture);
}
