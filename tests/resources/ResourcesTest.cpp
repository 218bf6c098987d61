/*
 * Exercises the static resource caches, in which configurations, textures, shader programs, meshes
 * and materials are built on first request and shared afterwards. Many tests ask twice and compare
 * pointers, map sizes or log messages to tell a cache hit from a new build. Small classes write to
 * a common journal in their destructors, which makes the order of deletion visible. The fixture
 * supplies an OpenGL context and empties the caches after the test body; the last test brings its
 * own runtime and window system instead, because it watches the shut-down itself.
 */
#include "Resources.hpp"

#include "Entity.hpp"
#include "EntityManager.hpp"
#include "Runtime.hpp"
#include "System.hpp"
#include "SystemManager.hpp"
#include "components/MeshComponent.hpp"
#include "systems/WindowSystem.hpp"
#include "systems/render-engine/materials/Material.hpp"
#include "systems/render-engine/materials/shaders/ComputeShader.hpp"
#include "systems/render-engine/materials/shaders/PBRShader.hpp"
#include "systems/render-engine/materials/shaders/Shader.hpp"
#include "systems/render-engine/meshes/Mesh.hpp"
#include "systems/render-engine/meshes/Sphere.hpp"
#include "systems/render-engine/textures/GLTFTexture.hpp"
#include "systems/render-engine/textures/SkyboxTexture.hpp"

#include "CaseName.hpp"
#include "GLContext.hpp"
#include "GLTFModels.hpp"
#include "LogCapture.hpp"
#include "TestDrawing.hpp"

#include <SDL2/SDL_video.h>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <stb_image_write.h>
#include <tiny_gltf.h>

#include <array>
#include <optional>
#include <stdexcept>

using namespace gl;
using ZORVA::Engine::Resources;
using ZORVA::Engine::Runtime;
using ZORVA::RenderCore::GLTFTexture;
using ZORVA::RenderCore::Material;
using ZORVA::RenderCore::Mesh;
using ZORVA::RenderCore::SkyboxTexture;
using ZORVA::RenderCore::Sphere;
using ZORVA::RenderCore::Texture;
using ZORVA::Testing::TemporaryFile;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Destructors append to it in whichever test they run, including the freeing in TearDown. A test
// that reads it must therefore clear it right before the step it observes.
std::vector<std::string> journal;

// A material that draws nothing, to see the material cache work without a shader program.
class TestMaterial : public Material {
public:
    explicit TestMaterial(int value)
        : value(value)
    {
        // A constructor that throws leaves no finished object, so the destructor below does not
        // run and the journal gets no entry.
        if (value < 0) {
            throw std::runtime_error("negative test material");
        }
    }
    ~TestMaterial() override { journal.push_back("material"); }
    void use() override {}
    int value;
};

// Same constructor, different type: it shows that the class counts in the cache key as well as the
// name.
class OtherTestMaterial : public TestMaterial {
public:
    using TestMaterial::TestMaterial;
};

// Builds the real PBR program and adds only the journal entry, so creating one needs a current
// context.
class JournalShader : public ZORVA::Engine::PBRShader {
public:
    ~JournalShader() override { journal.push_back("shader"); }
};

class JournalComputeShader : public ZORVA::Engine::ComputeShader {
public:
    using ComputeShader::ComputeShader;
    // A shared_ptr from `make_shared` destroys the type it was made for, so this runs even when
    // the cache holds the object through a base class pointer.
    ~JournalComputeShader() { journal.push_back("compute shader"); }
};

// Neither path exists, so construction fails and the test can check that no half-built entry stays
// in the cache.
class MissingFilesShader : public ZORVA::RenderCore::Shader {
public:
    MissingFilesShader()
        : Shader("no/such/shader.vert", "no/such/shader.frag")
    {
    }
};

// GLSL requires a compute shader to declare its local size, so even a program that does nothing
// needs the layout line.
const char* const emptyComputeShader = "#version 450 core\nlayout(local_size_x = 1) in;\nvoid main() {}\n";

class JournalMesh : public Mesh {
public:
    ~JournalMesh() override { journal.push_back("mesh"); }
};

class JournalTexture : public Texture {
public:
    ~JournalTexture() override { journal.push_back("texture"); }
};

// A decoded 2 x 1 RGBA image whose pixels are all `value`, without a URI (as if stored in a
// buffer view).
tinygltf::Image bufferImage(unsigned char value)
{
    tinygltf::Image image;
    image.width = 2;
    image.height = 1;
    image.component = 4;
    image.bits = 8;
    // 2 x 1 pixels of 4 one-byte components make 8 bytes. The count has to agree with the
    // dimensions above, since an image whose data does not match them is not uploaded.
    image.image.assign(8, value);
    return image;
}

// The name stays unset, which is why the log text expected for a bad source shows a pair of quotes
// with nothing between them.
tinygltf::Texture textureOf(int source)
{
    tinygltf::Texture texture;
    texture.source = source;
    return texture;
}

class ResourcesTest : public ZORVA::Testing::CachedResourcesTest {
protected:
    static GLint internalFormat(const Texture& texture) { return ZORVA::Testing::textureInternalFormat(texture.id); }

    // The internal format an image of that many components is uploaded with.
    static GLint expectedFormat(const tinygltf::Image& image, bool sRGB)
    {
        // A 3-component sRGB image is expected as GL_SRGB, a 4-component one as GL_SRGB_ALPHA. Any
        // other count falls through to the alpha formats, so the helper suits only images of 3 or
        // 4 components.
        if (image.component == 3) {
            return static_cast<GLint>(sRGB ? GL_SRGB : GL_RGB);
        }
        return static_cast<GLint>(sRGB ? GL_SRGB_ALPHA : GL_RGBA);
    }

    Runtime runtime;
    // Declared after the runtime, so it is constructed later and destroyed earlier.
    ZORVA::Testing::LogCapture log{"logger"};
};

// ---- configuration files ----

TEST_F(ResourcesTest, ConfigIsReadOnceUntilReloadIsAsked)
{
    const TemporaryFile file("config.json");
    file.write(R"({"window": {"width": 800}})");
    EXPECT_EQ(Resources::loadConfig(file.path(), false)["window"]["width"], 800);

    // The file now says 1280 but a plain request still answers 800. Only the request with `true`
    // reads the file again, and it also replaces the cached value, so the last plain request gives
    // 1280.
    file.write(R"({"window": {"width": 1280}})");
    EXPECT_EQ(Resources::loadConfig(file.path(), false)["window"]["width"], 800);
    EXPECT_EQ(Resources::loadConfig(file.path(), true)["window"]["width"], 1280);
    EXPECT_EQ(Resources::configs.at(file.path())["window"]["width"], 1280);
    EXPECT_EQ(Resources::loadConfig(file.path(), false)["window"]["width"], 1280);
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(ResourcesTest, ConfigReturnsACopyOfTheCachedValue)
{
    const TemporaryFile file("config.json");
    file.write(R"({"scenes": []})");
    nlohmann::json value = Resources::loadConfig(file.path(), false);
    value["scenes"].push_back("changed");
    EXPECT_TRUE(Resources::loadConfig(file.path(), false)["scenes"].empty());
}

TEST_F(ResourcesTest, TextAfterTheFirstJsonValueIsIgnored)
{
    const TemporaryFile file("config.json");
    file.write(R"({"window": {"fullscreen": true}} and then some words)");
    // Compares the whole value, so the trailing words may neither add to the object nor spoil it.
    EXPECT_EQ(Resources::loadConfig(file.path(), false), nlohmann::json::parse(R"({"window": {"fullscreen": true}})"));
    EXPECT_THAT(log.texts(), IsEmpty());
}

// One configuration that cannot be read to its end. `partialValue` is the JSON text of what should
// remain: the parts finished before the error, or null where there were none.
struct BrokenConfigCase {
    const char* name;
    std::optional<std::string> contents; // none: the file does not exist
    const char* partialValue;
};

// googletest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of the struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const BrokenConfigCase& brokenCase, std::ostream* out)
{
    *out << brokenCase.name;
}

// The fixture already derives from `::testing::Test`, so only the parameter interface is added;
// `TestWithParam` would bring in a second Test base.
class BrokenConfig : public ResourcesTest, public ::testing::WithParamInterface<BrokenConfigCase> {};

TEST_P(BrokenConfig, LogsOneErrorAndCachesWhatWasReadBeforeTheError)
{
    // Cached configurations outlive a test, so cases that shared a path in one process would see
    // each other's values. Naming the file after the case keeps the keys apart.
    const TemporaryFile file(std::string(GetParam().name) + ".json");
    if (GetParam().contents) {
        file.write(*GetParam().contents);
    }
    const nlohmann::json value = Resources::loadConfig(file.path(), false);

    EXPECT_EQ(value, nlohmann::json::parse(GetParam().partialValue));
    EXPECT_THAT(log.texts(), ElementsAre("Could not load config file! (" + file.path() + ")"));
    EXPECT_EQ(log.messages().front().level, spdlog::level::err);
    // The failed read is cached like a good one: a later request does not read the file again.
    file.write(R"({"window": {"width": 1}})");
    EXPECT_EQ(Resources::loadConfig(file.path(), false), value);
    // Still one message: a second attempt at the original text would have logged again, and a read
    // of the new text would have returned a width of 1.
    EXPECT_EQ(log.texts().size(), 1u);
}

// In `cutOffAfterWidth` the 800 is complete when the text ends, so it is kept. In
// `cutOffInTheSceneList` the second object is open but its key breaks off at "pa", so it remains
// as {}. In `numberOutOfRange` the width is left null and the height behind it is never reached.
INSTANTIATE_TEST_SUITE_P(
    ResourcesTest, BrokenConfig,
    ::testing::Values(BrokenConfigCase{"missing", std::nullopt, "null"}, BrokenConfigCase{"empty", "", "null"},
                      BrokenConfigCase{"notJson", "window = 800", "null"},
                      BrokenConfigCase{"cutOffAfterWidth", R"({"window": {"width": 800)", R"({"window": {"width": 800}})"},
                      BrokenConfigCase{"cutOffInTheSceneList", R"({"scenes": [{"path": "a.gltf"}, {"pa)",
                                       R"({"scenes": [{"path": "a.gltf"}, {}]})"},
                      // The parser reports this one as out of range, not as a parse error.
                      BrokenConfigCase{"numberOutOfRange", R"({"window": {"width": 1e999, "height": 600}})",
                                       R"({"window": {"width": null}})"}),
    ZORVA::Testing::CaseName());

TEST_F(ResourcesTest, ConfigsOutliveFreeResources)
{
    const TemporaryFile file("config.json");
    file.write(R"({"window": {"height": 600}})");
    Resources::loadConfig(file.path(), false);
    Resources::freeResources();
    // `at` throws for a missing key, whereas `operator[]` would quietly insert a null value and
    // hide that the entry was dropped.
    EXPECT_EQ(Resources::configs.at(file.path())["window"]["height"], 600);
}

// ---- skybox textures ----

class SkyboxCache : public ResourcesTest {
protected:
    // Six 2 x 2 RGB faces, face i filled with faceColour(i).
    void SetUp() override
    {
        ResourcesTest::SetUp();
        for (int i = 0; i < 6; ++i) {
            files.push_back(std::make_unique<TemporaryFile>("face" + std::to_string(i) + ".png"));
            const glm::u8vec3 colour = faceColour(i);
            std::array<unsigned char, 12> pixels{};
            for (std::size_t p = 0; p < 4; ++p) {
                pixels[p * 3] = colour.r;
                pixels[p * 3 + 1] = colour.g;
                pixels[p * 3 + 2] = colour.b;
            }
            // The last argument is the row stride: 2 pixels of 3 bytes make 6. The writer returns
            // 0 on failure, and a fatal failure in SetUp makes googletest skip the test body.
            ASSERT_NE(stbi_write_png(files.back()->path().c_str(), 2, 2, 3, pixels.data(), 6), 0);
            paths.push_back(files.back()->path());
        }
    }

    static glm::u8vec3 faceColour(int face)
    {
        // Face 0 gives (10, 200, 77) and face 5 gives (210, 50, 77). Both varying channels stay
        // within a byte and differ from face to face, so two swapped sides cannot pass. PNG is
        // lossless, which allows an exact comparison.
        return {static_cast<unsigned char>(40 * face + 10), static_cast<unsigned char>(200 - 30 * face), 77};
    }

    static GLint faceWidth(const SkyboxTexture& texture, int face)
    {
        glBindTexture(GL_TEXTURE_CUBE_MAP, texture.id);
        GLint width = 0;
        // The six face targets have consecutive values, so adding 0 to 5 to the first one walks
        // through +X, -X, +Y, -Y, +Z and -Z.
        glGetTexLevelParameteriv(static_cast<GLenum>(static_cast<unsigned>(GL_TEXTURE_CUBE_MAP_POSITIVE_X) + face), 0,
                                 GL_TEXTURE_WIDTH, &width);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        return width;
    }

    static void expectFaceColour(const SkyboxTexture& texture, int face)
    {
        const std::vector<std::uint8_t> texels = ZORVA::Testing::readCubeFaceRGBA8(texture.id, face, 0);
        // 2 x 2 texels read back as RGBA take 16 bytes, although the source had three channels.
        // The assertion also guards the fixed indices below.
        ASSERT_EQ(texels.size(), 16u) << "face " << face;
        const glm::u8vec3 colour = faceColour(face);
        EXPECT_EQ(glm::u8vec3(texels[0], texels[1], texels[2]), colour) << "face " << face;
        // Byte 12 starts the fourth texel, the corner diagonally opposite the first, so a face
        // that was only partly filled is noticed.
        EXPECT_EQ(glm::u8vec3(texels[12], texels[13], texels[14]), colour) << "face " << face;
    }

    // Kept in step with `paths`: after SetUp, index i is face i in both. The pointers keep the
    // file objects in place while the vector grows.
    std::vector<std::unique_ptr<TemporaryFile>> files;
    std::vector<std::string> paths;
};

TEST_F(SkyboxCache, FacesFillTheirSidesInListOrder)
{
    const std::shared_ptr<SkyboxTexture> texture = Resources::loadSkyboxTexture("clouds1", paths);
    ASSERT_NE(texture, nullptr);
    for (int face = 0; face < 6; ++face) {
        expectFaceColour(*texture, face);
    }
    EXPECT_EQ(Resources::textures.at("clouds1"), texture);
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(SkyboxCache, SecondRequestForANameSharesTheCubeMapAndReadsNoImage)
{
    const std::shared_ptr<SkyboxTexture> first = Resources::loadSkyboxTexture("clouds1", paths);
    // The name alone is the key. The list given here has only two entries, neither of which
    // exists, and must play no part in the result.
    const std::shared_ptr<SkyboxTexture> second =
        Resources::loadSkyboxTexture("clouds1", {"no/such/face.png", "no/such/face.png"});
    EXPECT_EQ(first, second);
    // Reading the missing paths would have logged them.
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(SkyboxCache, FaceThatFailsToLoadStaysEmptyAndTheOthersKeepTheirSides)
{
    paths[2] = files[2]->path() + ".missing";
    const std::shared_ptr<SkyboxTexture> texture = Resources::loadSkyboxTexture("clouds1", paths);

    EXPECT_THAT(log.texts(), ::testing::Contains("Resources::Skybox texture failed to load at path: " + paths[2]));
    EXPECT_EQ(log.messages().front().level, spdlog::level::err);
    // OpenGL reports a width of 0 for a level that was never specified, which is how an untouched
    // side is recognised.
    EXPECT_EQ(faceWidth(*texture, 2), 0);
    // Faces 3 to 5 are the telling ones: a loader that moved on to the next side only after a
    // success would put face 3 on side 2.
    for (int face : {0, 1, 3, 4, 5}) {
        EXPECT_EQ(faceWidth(*texture, face), 2) << "face " << face;
        expectFaceColour(*texture, face);
    }
}

TEST_F(SkyboxCache, NameOfAnotherKindOfTextureIsRefused)
{
    // The cache holds all kinds of texture under one set of names, so a found entry may be of the
    // wrong class. The request has to throw then, neither returning the entry nor replacing it.
    Resources::textures["clouds1"] = std::make_shared<GLTFTexture>(bufferImage(9), true);
    EXPECT_THROW(Resources::loadSkyboxTexture("clouds1", paths), std::logic_error);
}

// ---- glTF textures ----

TEST_F(ResourcesTest, TexturesOfOneImageShareOneTexture)
{
    // Both of the truck's textures name image 0.
    const tinygltf::Model model = ZORVA::Testing::loadSampleModel("gltf/CesiumMilkTruck/CesiumMilkTruck.gltf");
    // Fatal on purpose: the lines below index both textures.
    ASSERT_EQ(model.textures.size(), 2u);
    const std::string path = "CesiumMilkTruck.gltf";
    // The two glTF textures are different objects but agree in image, path and colour flag, so
    // both requests must end at a single entry.
    const std::shared_ptr<GLTFTexture> truck = Resources::loadGLTFTexture(model.textures[0], model, true, path);
    const std::shared_ptr<GLTFTexture> wheels = Resources::loadGLTFTexture(model.textures[1], model, true, path);
    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(truck, wheels);
    EXPECT_EQ(Resources::textures.size(), 1u);
    EXPECT_EQ(internalFormat(*truck), expectedFormat(model.images[0], true));
}

TEST_F(ResourcesTest, ImageAskedForAsColourAndAsDataGetsATextureForEach)
{
    const tinygltf::Model model = ZORVA::Testing::loadSampleModel("gltf/BoxTextured/BoxTextured.gltf");
    const std::shared_ptr<GLTFTexture> colour = Resources::loadGLTFTexture(model.textures[0], model, true, "box");
    // Whether sampling decodes sRGB is fixed by the internal format, so one OpenGL texture cannot
    // serve both as colour and as plain data.
    const std::shared_ptr<GLTFTexture> data = Resources::loadGLTFTexture(model.textures[0], model, false, "box");
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_NE(colour, data);
    EXPECT_EQ(internalFormat(*colour), expectedFormat(model.images[0], true));
    EXPECT_EQ(internalFormat(*data), expectedFormat(model.images[0], false));
    // Asking again shows that the data version is cached under a key of its own and did not take
    // the place of the colour version.
    EXPECT_EQ(Resources::loadGLTFTexture(model.textures[0], model, false, "box"), data);
}

TEST_F(ResourcesTest, ImagesWithoutUriKeepTheirOwnPixels)
{
    tinygltf::Model model;
    // Neither image has a URI to tell it apart, so a key made from the URI alone would return the
    // first texture for both. The fill values 10 and 200 show whose pixels were uploaded.
    model.images = {bufferImage(10), bufferImage(200)};
    model.textures = {textureOf(0), textureOf(1)};
    const std::shared_ptr<GLTFTexture> first = Resources::loadGLTFTexture(model.textures[0], model, false, "m.gltf");
    const std::shared_ptr<GLTFTexture> second = Resources::loadGLTFTexture(model.textures[1], model, false, "m.gltf");
    ASSERT_NE(first, second);
    EXPECT_EQ(ZORVA::Testing::readTextureRGBA8(first->id, 0).front(), 10);
    EXPECT_EQ(ZORVA::Testing::readTextureRGBA8(second->id, 0).front(), 200);
}

TEST_F(ResourcesTest, ImagesOfOneNameInTwoModelsAreTwoTextures)
{
    tinygltf::Model first;
    first.images = {bufferImage(10)};
    first.images[0].uri = "texture.png";
    first.textures = {textureOf(0)};
    // The copy keeps the URI and the texture index. Only the pixels and the model path passed
    // below differ, so the path has to be part of the key.
    tinygltf::Model second = first;
    second.images[0].image.assign(8, 250);

    const auto a = Resources::loadGLTFTexture(first.textures[0], first, true, "scenes/a/model.gltf");
    const auto b = Resources::loadGLTFTexture(second.textures[0], second, true, "scenes/b/model.gltf");
    ASSERT_NE(a, b);
    EXPECT_EQ(ZORVA::Testing::readTextureRGBA8(a->id, 0).front(), 10);
    EXPECT_EQ(ZORVA::Testing::readTextureRGBA8(b->id, 0).front(), 250);
}

TEST_F(ResourcesTest, TextureWithoutAnImageOfTheModelGivesNoTexture)
{
    tinygltf::Model model;
    model.images = {bufferImage(10)};
    // -1 is how tinygltf marks a texture without a source, 1 is the first index past the single
    // image, and 1000 lies far beyond it.
    for (int source : {-1, 1, 1000}) {
        // Clearing between passes lets the exact match below prove one message per bad source.
        log.clear();
        EXPECT_EQ(Resources::loadGLTFTexture(textureOf(source), model, true, "m.gltf"), nullptr) << source;
        EXPECT_THAT(log.texts(), ElementsAre("Texture \"\" of m.gltf names image " + std::to_string(source) +
                                             ", which the model does not have; it gives no texture."));
    }
    EXPECT_TRUE(Resources::textures.empty());
}

TEST_F(ResourcesTest, ImageThatWasNotUploadedGivesNoTextureAndIsReportedOnce)
{
    tinygltf::Model model;
    model.images = {bufferImage(10)};
    model.images[0].uri = "missing.png";
    model.images[0].image.clear(); // what tinygltf leaves of an image it could not read
    // The second pass must give null again without logging again.
    for (int request = 0; request < 2; ++request) {
        EXPECT_EQ(Resources::loadGLTFTexture(textureOf(0), model, true, "m.gltf"), nullptr) << request;
    }
    EXPECT_THAT(log.texts(), ElementsAre("Image missing.png (2 x 1 pixels, 4 components of 8 bits) does not match its 0 bytes of pixel data; it is not uploaded."));
    // Unlike a texture with a bad source, the failed image does leave an entry, and that entry is
    // what spares later requests a new attempt and a new message.
    EXPECT_EQ(Resources::textures.size(), 1u);
}

// ---- shader programs ----

TEST_F(ResourcesTest, ShaderClassIsBuiltOnceAndShared)
{
    const std::shared_ptr<ZORVA::RenderCore::Shader> first = Resources::loadShader<ZORVA::Engine::PBRShader>();
    const std::shared_ptr<ZORVA::RenderCore::Shader> second = Resources::loadShader<ZORVA::Engine::PBRShader>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // The result is held as a pointer to the base class, so the cast checks that the requested
    // class was really built.
    EXPECT_NE(dynamic_cast<ZORVA::Engine::PBRShader*>(first.get()), nullptr);
    EXPECT_EQ(glIsProgram(first->program), GL_TRUE);
    EXPECT_EQ(Resources::shaders.size(), 1u);
}

TEST_F(ResourcesTest, ShaderThatDoesNotBuildThrowsAndCachesNothing)
{
    EXPECT_THROW(Resources::loadShader<MissingFilesShader>(), std::runtime_error);
    EXPECT_TRUE(Resources::shaders.empty());
}

TEST_F(ResourcesTest, ComputeShaderIsCachedByPath)
{
    const TemporaryFile file("empty.comp");
    file.write(emptyComputeShader);
    const auto first = Resources::loadComputeShader(file.path());
    EXPECT_EQ(Resources::loadComputeShader(file.path()), first);
    EXPECT_EQ(glIsProgram(first->program), GL_TRUE);

    const TemporaryFile other("other.comp");
    other.write(emptyComputeShader);
    // Both files hold the same source text, yet they give two programs: the path is the key, not
    // the contents.
    EXPECT_NE(Resources::loadComputeShader(other.path()), first);
    EXPECT_EQ(Resources::computeShaders.size(), 2u);
}

TEST_F(ResourcesTest, ComputeShaderThatDoesNotBuildThrowsAndCachesNothing)
{
    const TemporaryFile file("broken.comp");
    file.write("#version 450 core\nthis is not GLSL\n");
    // A driver may report the failed compile as an OpenGL error, which the debug callback would
    // turn into a test failure. The guard has to live across the requests below so that such
    // messages are only recorded.
    const ZORVA::Testing::ExpectGLErrors compileErrors;
    EXPECT_THROW(Resources::loadComputeShader(file.path()), std::runtime_error);
    // The first request fails on the source text, this one because there is no file to read. Both
    // must throw and leave the map empty.
    EXPECT_THROW(Resources::loadComputeShader(file.path() + ".missing"), std::runtime_error);
    EXPECT_TRUE(Resources::computeShaders.empty());
}

// ---- meshes and materials ----

TEST_F(ResourcesTest, FirstRequestForAMeshNameDecidesWhatItHolds)
{
    const std::shared_ptr<Sphere> particle = Resources::loadMesh<Sphere>("particle", 0.025, 4, 3);
    // The name is already taken, so 5.0, 16 and 8 are ignored and the sphere keeps its radius of
    // 0.025, 4 segments and 3 rings.
    const std::shared_ptr<Sphere> again = Resources::loadMesh<Sphere>("particle", 5.0, 16, 8);
    EXPECT_EQ(particle, again);
    EXPECT_FLOAT_EQ(again->radius, 0.025f);
    EXPECT_EQ(again->segments, 4u);
    EXPECT_EQ(again->rings, 3u);
}

TEST_F(ResourcesTest, OneNameUnderTwoMeshClassesIsTwoEntries)
{
    const std::shared_ptr<Sphere> sphere = Resources::loadMesh<Sphere>("shape", 1.0, 4, 3);
    const std::shared_ptr<Mesh> mesh = Resources::loadMesh<Mesh>("shape");
    EXPECT_NE(static_cast<const void*>(sphere.get()), static_cast<const void*>(mesh.get()));
    // A mesh made without a primitive has no positions, so a sphere returned by mistake would be
    // noticed here too.
    EXPECT_TRUE(mesh->positions.empty());
    EXPECT_EQ(Resources::meshes.size(), 2u);
}

TEST_F(ResourcesTest, MeshFromAGLTFPrimitiveIsCached)
{
    const tinygltf::Model model = ZORVA::Testing::loadSampleModel("gltf/Box/Box.gltf");
    const tinygltf::Primitive& primitive = model.meshes[0].primitives[0];
    const auto mesh = Resources::loadMesh<Mesh>("Box.gltf::mesh::0::Mesh", primitive, model);
    // A box with separate corners per side has 6 x 4 = 24 vertices, and 6 sides of two triangles
    // need 6 x 2 x 3 = 36 indices.
    EXPECT_EQ(mesh->positions.size(), 24u);
    EXPECT_EQ(mesh->indices.size(), 36u);
    EXPECT_EQ(Resources::loadMesh<Mesh>("Box.gltf::mesh::0::Mesh", primitive, model), mesh);
}

TEST_F(ResourcesTest, MeshConstructorThatThrowsCachesNothing)
{
    EXPECT_THROW(Resources::loadMesh<Sphere>("particle", 1.0, 2, 3), std::runtime_error);
    EXPECT_TRUE(Resources::meshes.empty());
    // The constructor refused 2 segments. The same name must still be usable, which fails if the
    // attempt left an empty entry behind.
    EXPECT_EQ(Resources::loadMesh<Sphere>("particle", 1.0, 4, 3)->segments, 4u);
}

TEST_F(ResourcesTest, MaterialNameIsSharedAndChangesAreSeenByEveryHolder)
{
    const std::shared_ptr<TestMaterial> first = Resources::loadMaterial<TestMaterial>("ParticleGlow", 1);
    const std::shared_ptr<TestMaterial> second = Resources::loadMaterial<TestMaterial>("ParticleGlow", 2);
    ASSERT_EQ(first, second);
    // The second request's argument was ignored, so both pointers lead to one object and a change
    // through either is seen through the other.
    first->value = 7;
    EXPECT_EQ(second->value, 7);

    // Another class under the same name is built afresh with 3 and does not meet the 7 stored
    // above.
    const std::shared_ptr<OtherTestMaterial> other = Resources::loadMaterial<OtherTestMaterial>("ParticleGlow", 3);
    EXPECT_EQ(other->value, 3);
    EXPECT_EQ(Resources::materials.size(), 2u);
}

TEST_F(ResourcesTest, MaterialConstructorThatThrowsCachesNothing)
{
    EXPECT_THROW(Resources::loadMaterial<TestMaterial>("broken", -1), std::runtime_error);
    EXPECT_TRUE(Resources::materials.empty());
}

// ---- emptying ----

TEST_F(ResourcesTest, FreeResourcesEmptiesShadersComputeShadersTexturesMaterialsMeshesThenModels)
{
    const TemporaryFile computeFile("empty.comp");
    computeFile.write(emptyComputeShader);
    Resources::loadShader<JournalShader>();
    // Placed in the map directly, because `loadComputeShader` takes only a path and offers no way
    // to choose the journal class.
    Resources::computeShaders["compute"] = std::make_shared<JournalComputeShader>(computeFile.path());
    Resources::loadMesh<JournalMesh>("mesh");
    Resources::loadMaterial<TestMaterial>("material", 1);
    Resources::textures["texture"] = std::make_shared<JournalTexture>();
    Resources::models["model.gltf"] = tinygltf::Model();
    // Drops whatever was noted during the set-up, so the journal holds only what the next call
    // deletes.
    journal.clear();

    Resources::freeResources();

    // Compares the exact order. A tinygltf model writes nothing to the journal, so for models the
    // test checks only that the map is empty.
    EXPECT_THAT(journal, ElementsAre("shader", "compute shader", "texture", "material", "mesh"));
    EXPECT_TRUE(Resources::models.empty());
}

TEST_F(ResourcesTest, FreedObjectLivesOnWithItsOtherHolders)
{
    const std::shared_ptr<Sphere> held = Resources::loadMesh<Sphere>("particle", 1.0, 4, 3);
    Resources::freeResources();
    EXPECT_TRUE(Resources::meshes.empty());
    // The vertex array still exists because `held` keeps the sphere alive. The pointer goes at the
    // end of the test body, before TearDown destroys the context.
    EXPECT_EQ(glIsVertexArray(held->vao), GL_TRUE);
}

// ---- shut-down ----

// Notes, as it goes, whether an OpenGL context was still current.
class ContextJournalMesh : public Mesh {
public:
    explicit ContextJournalMesh(std::string name)
        : name(std::move(name))
    {
    }
    ~ContextJournalMesh() override
    {
        // Runs before the destructor of `Mesh`, so the entry tells which state that destructor is
        // going to find.
        journal.push_back("mesh " + name + (SDL_GL_GetCurrentContext() != nullptr ? " with context" : " without context"));
    }
    std::string name;
};

class ContextJournalTexture : public Texture {
public:
    ~ContextJournalTexture() override
    {
        journal.push_back(SDL_GL_GetCurrentContext() != nullptr ? "texture with context" : "texture without context");
    }
};

// Uses no fixture, because a fixture's context would outlive the runtime and its TearDown would
// empty the caches by itself, hiding what the runtime's end does.
TEST(ResourcesShutDown, EveryCachedObjectIsDeletedWhileTheWindowSystemsContextExists)
{
    const TemporaryFile config("config.json");
    config.write(R"({"window": {"width": 640}})");
    {
        // The closing brace of this block is the step under test: it destroys the runtime while
        // the caches are still full.
        Runtime runtime;
        Runtime::getSystemManager().registerSystem<ZORVA::Engine::WindowSystem>();
        // This context comes from the window system and not from `GLContext`, so the error
        // callback has to be installed by hand.
        ZORVA::Testing::enableDebugOutput();

        Resources::textures["texture"] = std::make_shared<ContextJournalTexture>();
        Resources::loadMesh<ContextJournalMesh>("cached", "cached");
        Resources::models["model.gltf"] = tinygltf::Model();
        Resources::loadConfig(config.path(), false);

        // An entity shares a cached mesh: the entities go first, then the cache deletes it.
        auto entity = std::make_shared<ZORVA::Engine::Entity>();
        auto meshComponent = std::make_shared<ZORVA::Engine::MeshComponent>();
        meshComponent->mesh = Resources::loadMesh<ContextJournalMesh>("shared", "shared");
        entity->add(meshComponent);
        // Gives up the test's own reference, and the move below does the same for the entity, so
        // neither object is kept alive by a local variable.
        meshComponent.reset();
        Runtime::getEntityManager().addEntity(std::move(entity));
        journal.clear();
    }
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[0], "texture with context");
    // The order among the meshes is left open, but the texture must come before both of them, as
    // it does when the caches are freed by a direct call.
    EXPECT_THAT(std::vector<std::string>(journal.begin() + 1, journal.end()),
                ::testing::UnorderedElementsAre("mesh cached with context", "mesh shared with context"));
    EXPECT_TRUE(Resources::textures.empty());
    EXPECT_TRUE(Resources::meshes.empty());
    EXPECT_TRUE(Resources::models.empty());
    EXPECT_EQ(Resources::configs.at(config.path())["window"]["width"], 640);
}

} // namespace
