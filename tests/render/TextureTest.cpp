/*
 * Checks the three texture types by reading their GL state, texels and log messages back. Working
 * textures get one empty level, glTF textures are uploaded from decoded images with a full mipmap
 * chain, and cube maps are built from a list of faces. Input that does not fit is logged and left
 * out, while the object still owns a GL name. The fixture's helpers query by texture name, so they
 * can run without binding the texture first, and its log capture lets a test demand exact messages
 * or none.
 */
#include "systems/render-engine/textures/GLTFTexture.hpp"
#include "systems/render-engine/textures/SkyboxTexture.hpp"
#include "systems/render-engine/textures/Texture.hpp"

#include "GLContext.hpp"
#include "GLTFModels.hpp"
#include "LogCapture.hpp"
#include "RenderHarness.hpp"
#include "Runtime.hpp"
#include "TestDrawing.hpp"

#include <gmock/gmock.h>
#include <tiny_gltf.h>

#include <stdexcept>

using namespace gl;
using ZORVA::RenderCore::GLTFTexture;
using ZORVA::RenderCore::SkyboxFace;
using ZORVA::RenderCore::SkyboxTexture;
using ZORVA::RenderCore::Texture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// An image of width x height pixels described as `components` channels of `bits` bits, holding
// `bytes` bytes of a fixed pattern (by default as many as the description needs).
tinygltf::Image image(int width, int height, int components, int bits = 8, int bytes = -1)
{
    tinygltf::Image result;
    result.uri = "test.png";
    result.width = width;
    result.height = height;
    result.component = components;
    result.bits = bits;
    // The size is computed only when no byte count is given. Bad images with a negative or huge
    // size pass theirs explicitly, since 65536 x 65536 x 4 does not fit in an int. An image of 5 x
    // 3 pixels with 3 channels gets 45 bytes.
    const int size = bytes >= 0 ? bytes : width * height * components * (bits / 8);
    for (int i = 0; i < size; ++i) {
        // The pattern starts 11, 48, 85 and repeats only after 256 bytes, so a shifted row or
        // swapped channel shows up in a comparison.
        result.image.push_back(static_cast<unsigned char>((i * 37 + 11) % 256));
    }
    return result;
}

class TextureTest : public ZORVA::Testing::GLTest {
protected:
    // Queries by name, which leaves the bindings alone; tests can still check what a constructor
    // or use() left bound.
    static GLint parameter(GLuint texture, GLenum name)
    {
        GLint value = 0;
        glGetTextureParameteriv(texture, name, &value);
        return value;
    }

    static GLint levelParameter(GLuint texture, GLint level, GLenum name)
    {
        GLint value = 0;
        glGetTextureLevelParameteriv(texture, level, name, &value);
        return value;
    }

    // GL reports width 0 for a level that was never specified, so the tests also use this to ask
    // whether a level exists.
    static GLint levelWidth(GLuint texture, GLint level)
    {
        return levelParameter(texture, level, GL_TEXTURE_WIDTH);
    }

    static std::vector<std::uint8_t> readLevel(GLuint texture, GLint level)
    {
        return ZORVA::Testing::readTexImageRGBA8(GL_TEXTURE_2D, texture, GL_TEXTURE_2D, level);
    }

    // The RGB or RGBA bytes widened to RGBA (alpha 255), as a read-back shows them.
    static std::vector<std::uint8_t> asRGBA(const std::vector<std::uint8_t>& bytes, int components)
    {
        // Anything but 4 is taken as 3 channels. The byte count must then be a multiple of 3, or
        // the last round would read past the end. {1, 2, 3} becomes {1, 2, 3, 255}.
        if (components == 4) {
            return bytes;
        }
        std::vector<std::uint8_t> rgba;
        for (std::size_t i = 0; i < bytes.size(); i += 3) {
            rgba.insert(rgba.end(), {bytes[i], bytes[i + 1], bytes[i + 2], 255});
        }
        return rgba;
    }

    ZORVA::Engine::Runtime runtime;
    ZORVA::Testing::LogCapture log{"logger"};
};

} // namespace

TEST_F(TextureTest, WorkingTextureAllocatesLevelZeroWithClampedLinearSampling)
{
    const Texture texture(glm::ivec2(8, 4), GL_RGBA16F, GL_RGBA, GL_FLOAT);
    ASSERT_NE(texture.id, 0u);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // The constructor leaves the new texture bound on the active unit.
    EXPECT_EQ(static_cast<GLuint>(bound), texture.id);
    EXPECT_EQ(levelParameter(texture.id, 0, GL_TEXTURE_INTERNAL_FORMAT), static_cast<GLint>(GL_RGBA16F));
    EXPECT_EQ(levelWidth(texture.id, 0), 8);
    EXPECT_EQ(levelParameter(texture.id, 0, GL_TEXTURE_HEIGHT), 4);
    // Width 0 at level 1 shows that no mipmap storage was made.
    EXPECT_EQ(levelWidth(texture.id, 1), 0);
    EXPECT_EQ(parameter(texture.id, GL_TEXTURE_MIN_FILTER), static_cast<GLint>(GL_LINEAR_MIPMAP_LINEAR));
    EXPECT_EQ(parameter(texture.id, GL_TEXTURE_MAG_FILTER), static_cast<GLint>(GL_LINEAR));
    for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R}) {
        EXPECT_EQ(parameter(texture.id, wrap), static_cast<GLint>(GL_CLAMP_TO_EDGE));
    }
}

TEST_F(TextureTest, WorkingTextureIsCompleteSoProgramsSampleItsOnlyLevel)
{
    Texture texture(glm::ivec2(2, 2), GL_RGBA16F, GL_RGBA, GL_FLOAT);
    EXPECT_EQ(parameter(texture.id, GL_TEXTURE_BASE_LEVEL), 0);
    // The minification filter uses mipmaps, and GL's default maximum level of 1000 would make a
    // one-level texture incomplete. Limiting the range to level 0 keeps it usable.
    EXPECT_EQ(parameter(texture.id, GL_TEXTURE_MAX_LEVEL), 0);
    EXPECT_EQ(parameter(texture.id, GL_TEXTURE_MIN_FILTER), static_cast<GLint>(GL_LINEAR_MIPMAP_LINEAR));
    const glm::vec4 value(0.5f, 0.25f, 1.0f, 1.0f);
    // The constructor was given no pixels, so the level needs a known value before it is sampled.
    glClearTexImage(texture.id, 0, GL_RGBA, GL_FLOAT, &value.x);

    // Minified to one pixel, so the mipmap filter is the one in use.
    const ZORVA::Testing::TestProgram program(R"(#version 450 core
layout(location = 0) in vec3 position;
void main() { gl_Position = vec4(position, 1.0); }
)",
                                              R"(#version 450 core
layout(binding = 3) uniform sampler2D image;
out vec4 colour;
void main() { colour = textureLod(image, vec2(0.5), 4.0); }
)");
    const ZORVA::Testing::ColorTarget target(1, 1);
    const ZORVA::Testing::FullScreenQuad quad;
    program.use();
    // Unit 3 matches the binding in the fragment shader. The shader asks for level 4, which GL
    // clamps to level 0.
    texture.use(3);
    quad.draw();
    // On the 8-bit target 0.5 becomes 127.5, rounded to 128, and 0.25 becomes 63.75, rounded to
    // 64.
    EXPECT_EQ(target.pixel(0, 0), glm::u8vec4(128, 64, 255, 255));
}

TEST_F(TextureTest, UseBindsOnTheUnitAndLeavesItActive)
{
    Texture plain(glm::ivec2(2, 2), GL_RGBA16F, GL_RGBA, GL_FLOAT);
    std::vector<std::uint8_t> pixel = {1, 2, 3};
    // All six faces point at the same three bytes, enough for one RGB pixel each.
    SkyboxTexture cube(std::vector<SkyboxFace>(6, SkyboxFace{1, 1, 3, pixel.data()}));

    plain.use(5);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, static_cast<GLint>(GL_TEXTURE5));
    GLint bound = 0;
    // This query looks at the active unit, so it also proves that the texture sits on unit 5.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), plain.id);

    cube.use(12);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, static_cast<GLint>(GL_TEXTURE12));
    glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), cube.id);

    // A negative unit is rejected with an exception instead of being turned into a GL enum.
    EXPECT_THROW(plain.use(-1), std::invalid_argument);
}

TEST_F(TextureTest, MovedTextureTakesTheNameAndDeletesItOnce)
{
    // Held by pointer so that the moved-from texture can be destroyed while the new owner is still
    // alive.
    auto source = std::make_unique<Texture>(glm::ivec2(2, 2), GL_RGBA16F, GL_RGBA, GL_FLOAT);
    const GLuint id = source->id;
    Texture moved(std::move(*source));
    EXPECT_EQ(moved.id, id);
    // The source is left with name 0, which glDeleteTextures ignores, so its destructor cannot
    // delete the texture it gave away.
    EXPECT_EQ(source->id, 0u);
    source.reset();
    EXPECT_EQ(glIsTexture(id), GL_TRUE);

    Texture replaced(glm::ivec2(2, 2), GL_RGBA16F, GL_RGBA, GL_FLOAT);
    // The name is saved because the assignment overwrites it; afterwards GL must no longer know
    // it, or the old texture would have leaked.
    const GLuint replacedId = replaced.id;
    replaced = std::move(moved);
    EXPECT_EQ(replaced.id, id);
    EXPECT_EQ(glIsTexture(replacedId), GL_FALSE);
}

namespace {

// One upload case: the channel count and colour space going in, and the internal format that level
// 0 must report.
struct GLTFFormat {
    int components;
    bool sRGB;
    GLenum internalFormat;
};

class GLTFTextureFormats : public TextureTest, public ::testing::WithParamInterface<GLTFFormat> {};

} // namespace

TEST_P(GLTFTextureFormats, UploadWithTheirFormatAndAFullMipmapChain)
{
    // 5 x 3 pixels: RGB rows of 15 bytes are no multiple of 4.
    const tinygltf::Image source = image(5, 3, GetParam().components);
    const GLTFTexture texture(source, GetParam().sRGB);
    EXPECT_TRUE(texture.uploaded());
    EXPECT_EQ(levelParameter(texture.id, 0, GL_TEXTURE_INTERNAL_FORMAT),
              static_cast<GLint>(GetParam().internalFormat));
    // The read-back returns the stored bytes without sRGB decoding, so the same comparison serves
    // both colour spaces.
    EXPECT_EQ(readLevel(texture.id, 0), asRGBA(source.image, GetParam().components));
    // Each level halves the width and rounds down: 5, 2, 1.
    EXPECT_EQ(levelWidth(texture.id, 1), 2);
    EXPECT_EQ(levelWidth(texture.id, 2), 1);
    EXPECT_EQ(parameter(texture.id, GL_TEXTURE_MIN_FILTER), static_cast<GLint>(GL_LINEAR_MIPMAP_LINEAR));
    EXPECT_EQ(parameter(texture.id, GL_TEXTURE_MAG_FILTER), static_cast<GLint>(GL_LINEAR));
    EXPECT_EQ(parameter(texture.id, GL_TEXTURE_WRAP_S), static_cast<GLint>(GL_REPEAT));
    EXPECT_EQ(parameter(texture.id, GL_TEXTURE_WRAP_T), static_cast<GLint>(GL_REPEAT));
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // The upload leaves the alignment at 1. With 4, GL would expect each 15-byte row to take 16
    // bytes.
    EXPECT_EQ(alignment, 1);
    EXPECT_THAT(log.texts(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(TextureTest, GLTFTextureFormats,
                         ::testing::Values(GLTFFormat{4, true, GL_SRGB_ALPHA}, GLTFFormat{4, false, GL_RGBA},
                                           GLTFFormat{3, true, GL_SRGB}, GLTFFormat{3, false, GL_RGB}));

TEST_F(TextureTest, GLTFTextureFromASampleModelKeepsItsPixels)
{
    const tinygltf::Model model = ZORVA::Testing::loadSampleModel("gltf/BoxTextured/BoxTextured.gltf");
    // Asserted because the next line takes the first image by index.
    ASSERT_EQ(model.images.size(), 1u);
    const tinygltf::Image& logo = model.images[0];
    ASSERT_EQ(logo.component, 4);
    const GLTFTexture texture(logo, true);
    EXPECT_EQ(readLevel(texture.id, 0), logo.image);
    // Halving 256 eight times gives 1, so level 8 is the last of a full chain.
    EXPECT_EQ(levelWidth(texture.id, 8), 1); // 256 x 256
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(TextureTest, SixteenBitImageUploadsItsChannels)
{
    // 2 x 1 pixels with 4 channels of 2 bytes make 16 bytes, exactly the size of the channels
    // array copied over them.
    tinygltf::Image source = image(2, 1, 4, 16);
    const std::uint16_t channels[] = {0xFFFF, 0x0000, 0x8080, 0xFFFF, 0x0000, 0xFFFF, 0x0000, 0xFFFF};
    std::memcpy(source.image.data(), channels, sizeof(channels));
    const GLTFTexture texture(source, false);
    // 0x8080 is 128 x 257 and 0xFFFF is 255 x 257, so the 16-bit values map to 128 and 255 without
    // rounding.
    EXPECT_THAT(readLevel(texture.id, 0), ElementsAre(255, 0, 128, 255, 0, 255, 0, 255));
    EXPECT_THAT(log.texts(), IsEmpty());
}

namespace {

// The name becomes part of the test's name, so it has to be unique and made of letters and digits.
// The message is the single log line expected.
struct BadImage {
    const char* name;
    tinygltf::Image image;
    const char* message;
};

class BadImages : public TextureTest, public ::testing::WithParamInterface<BadImage> {};

} // namespace

TEST_P(BadImages, AreLoggedAndNotUploaded)
{
    const GLTFTexture texture(GetParam().image, true);
    // A refused image still leaves a valid texture object, so a non-zero id does not mean there
    // are pixels. uploaded() tells the two apart.
    EXPECT_NE(texture.id, 0u);
    EXPECT_EQ(glIsTexture(texture.id), GL_TRUE);
    EXPECT_EQ(levelWidth(texture.id, 0), 0);
    EXPECT_FALSE(texture.uploaded());
    EXPECT_THAT(log.texts(), ElementsAre(GetParam().message));
}

// Each case isolates one reason. The two-channel image has the 8 bytes it needs, so only its
// channel count is at fault; 63 bytes is one short of 4 x 4 x 4. The 32-bit image has exactly its
// 16 bytes and is refused all the same. The huge size needs 2 to the power 34 bytes, which wraps
// to 0 in 32-bit arithmetic, so the check must not overflow.
INSTANTIATE_TEST_SUITE_P(
    TextureTest, BadImages,
    ::testing::Values(
        BadImage{"TwoComponents", image(2, 2, 2, 8, 8), "unknown image format"},
        BadImage{"OneComponent", image(2, 2, 1, 8, 4), "unknown image format"},
        BadImage{"TooFewBytes", image(4, 4, 4, 8, 63),
                 "Image test.png (4 x 4 pixels, 4 components of 8 bits) does not match its 63 bytes of pixel data; it is not uploaded."},
        BadImage{"SixteenBitsInEightBitData", image(4, 4, 4, 16, 64),
                 "Image test.png (4 x 4 pixels, 4 components of 16 bits) does not match its 64 bytes of pixel data; it is not uploaded."},
        BadImage{"ThirtyTwoBits", image(1, 1, 4, 32, 16),
                 "Image test.png (1 x 1 pixels, 4 components of 32 bits) does not match its 16 bytes of pixel data; it is not uploaded."},
        BadImage{"NegativeWidth", image(-4, 4, 4, 8, 64),
                 "Image test.png (-4 x 4 pixels, 4 components of 8 bits) does not match its 64 bytes of pixel data; it is not uploaded."},
        BadImage{"HugeSizeWithLittleData", image(65536, 65536, 4, 8, 16),
                 "Image test.png (65536 x 65536 pixels, 4 components of 8 bits) does not match its 16 bytes of pixel data; it is not uploaded."},
        BadImage{"NoPixels", image(0, 0, 3, 8, 0),
                 "Image test.png (0 x 0 pixels, 3 components of 8 bits) does not match its 0 bytes of pixel data; it is not uploaded."}),
    [](const ::testing::TestParamInfo<BadImage>& testCase) { return std::string(testCase.param.name); });

namespace {

// Six faces of size x size pixels, face i filled from seed i, pixels kept by the object.
struct FaceSet {
    // The faces hold raw pointers into pixels, so the set must live until the cube map is built. A
    // copy of the set would still point at the original's bytes.
    FaceSet(int size, int channels, std::size_t count = 6)
    {
        for (std::size_t i = 0; i < count; ++i) {
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size * size * channels));
            for (std::size_t b = 0; b < bytes.size(); ++b) {
                // Face 0 starts 3, 16, 29 and face 1 starts 44, 57, 70, so a swapped face or a
                // misread row changes the bytes.
                bytes[b] = static_cast<std::uint8_t>((b * 13 + i * 41 + 3) % 256);
            }
            pixels.push_back(std::move(bytes));
        }
        for (auto& bytes : pixels) {
            faces.push_back(SkyboxFace{size, size, channels, bytes.data()});
        }
    }
    std::vector<std::vector<std::uint8_t>> pixels;
    std::vector<SkyboxFace> faces;
};

} // namespace

TEST_F(TextureTest, SkyboxFacesFillTheCubeInOrderWhateverTheUnpackAlignment)
{
    // 3 x 3 RGB faces: rows of 9 bytes, read wrongly under the default alignment of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const FaceSet set(3, 3);
    const SkyboxTexture cube(set.faces);
    for (int face = 0; face < 6; ++face) {
        // Matching bytes show that the constructor set its own alignment, since the caller left it
        // at 4.
        EXPECT_EQ(ZORVA::Testing::readCubeFaceRGBA8(cube.id, face, 0), asRGBA(set.pixels[static_cast<std::size_t>(face)], 3))
            << "face " << face;
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube.id);
    GLint format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, static_cast<GLint>(GL_SRGB));
    GLint mipmapWidth = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 1, GL_TEXTURE_WIDTH, &mipmapWidth);
    EXPECT_EQ(mipmapWidth, 1);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    EXPECT_EQ(parameter(cube.id, GL_TEXTURE_BASE_LEVEL), 0);
    // A 3-pixel face has levels of width 3 and 1, so the last level is 1.
    EXPECT_EQ(parameter(cube.id, GL_TEXTURE_MAX_LEVEL), 1);
    EXPECT_EQ(parameter(cube.id, GL_TEXTURE_MIN_FILTER), static_cast<GLint>(GL_LINEAR_MIPMAP_LINEAR));
    EXPECT_EQ(parameter(cube.id, GL_TEXTURE_MAG_FILTER), static_cast<GLint>(GL_LINEAR));
    for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R}) {
        EXPECT_EQ(parameter(cube.id, wrap), static_cast<GLint>(GL_CLAMP_TO_EDGE));
    }
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(TextureTest, SkyboxOfRGBAFacesIsSRGBWithAlpha)
{
    const FaceSet set(2, 4);
    const SkyboxTexture cube(set.faces);
    EXPECT_EQ(ZORVA::Testing::readCubeFaceRGBA8(cube.id, 3, 0), set.pixels[3]);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube.id);
    GLint format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_Y, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, static_cast<GLint>(GL_SRGB_ALPHA));
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

TEST_F(TextureTest, SkyboxOf1024PixelFacesHasTenMipmapLevels)
{
    // One buffer serves all six faces. Its uniform value stays 200 however often it is averaged,
    // so the smallest level can be checked exactly.
    std::vector<std::uint8_t> pixels(1024 * 1024 * 3, 200);
    const SkyboxTexture cube(std::vector<SkyboxFace>(6, SkyboxFace{1024, 1024, 3, pixels.data()}));
    // 1024 is 2 to the power 10, so ten halvings reach a width of 1.
    EXPECT_EQ(parameter(cube.id, GL_TEXTURE_MAX_LEVEL), 10);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube.id);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 10, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 1);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    EXPECT_THAT(ZORVA::Testing::readCubeFaceRGBA8(cube.id, 5, 10), ElementsAre(200, 200, 200, 255));
}

TEST_F(TextureTest, SkyboxOfFiveFacesLeavesMinusZEmptyAndSaysSo)
{
    const FaceSet set(2, 3, 5);
    const SkyboxTexture cube(set.faces);
    for (int face = 0; face < 5; ++face) {
        EXPECT_EQ(ZORVA::Testing::readCubeFaceRGBA8(cube.id, face, 0), asRGBA(set.pixels[static_cast<std::size_t>(face)], 3));
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube.id);
    // Starts at -1, so that 0 has to come from the query and means the face has no image.
    GLint width = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    EXPECT_THAT(log.texts(), ElementsAre("The skybox cube map holds 5 of its six faces; it is incomplete and gets no mipmaps."));
}

TEST_F(TextureTest, SkyboxFaceWithTwoChannelsIsWarnedAboutAndLeftOut)
{
    FaceSet set(2, 3);
    // Index 2 is +Y. The face after it must still arrive, which the width of 2 on -Y shows: one
    // bad face does not stop the upload.
    set.faces[2].nrChannels = 2;
    const SkyboxTexture cube(set.faces);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube.id);
    GLint width = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_Y, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 0);
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 2);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    // ElementsAre also fixes the order, with the warning about the face before the summary.
    EXPECT_THAT(log.texts(), ElementsAre("Skybox::nrChannels unequal 3 or 4 is not supported for cubemaps; nrChannels: 2",
                                         "The skybox cube map holds 5 of its six faces; it is incomplete and gets no mipmaps."));
}

TEST_F(TextureTest, SkyboxFaceWithNoChannelsIsSkippedWithoutAChannelWarning)
{
    FaceSet set(2, 3);
    // No channels and no pixels: the face is left out, and only the summary reports it.
    set.faces[0] = SkyboxFace{2, 2, 0, nullptr};
    const SkyboxTexture cube(set.faces);
    EXPECT_EQ(ZORVA::Testing::readCubeFaceRGBA8(cube.id, 1, 0), asRGBA(set.pixels[1], 3));
    EXPECT_THAT(log.texts(), ElementsAre("The skybox cube map holds 5 of its six faces; it is incomplete and gets no mipmaps."));
}

TEST_F(TextureTest, EmptySkyboxFaceListReadsNoFace)
{
    const SkyboxTexture cube(std::vector<SkyboxFace>{});
    EXPECT_EQ(glIsTexture(cube.id), GL_TRUE);
    EXPECT_EQ(parameter(cube.id, GL_TEXTURE_MAX_LEVEL), 1000); // OpenGL's default: no first face to size it
    EXPECT_THAT(log.texts(), ElementsAre("The skybox cube map holds 0 of its six faces; it is incomplete and gets no mipmaps."));
}

TEST_F(TextureTest, SkyboxFacesAfterTheSixthAreRefused)
{
    FaceSet set(2, 3);
    // The seventh face has no pixels. The single message below also shows that the first six still
    // count as a complete cube.
    set.faces.push_back(SkyboxFace{2, 2, 3, nullptr});
    const SkyboxTexture cube(set.faces);
    EXPECT_EQ(ZORVA::Testing::readCubeFaceRGBA8(cube.id, 5, 0), asRGBA(set.pixels[5], 3));
    EXPECT_THAT(log.texts(), ElementsAre("A cube map has six faces, 7 were given; the faces after the sixth are left out."));
}

TEST_F(TextureTest, NonSquareSkyboxFaceIsRefusedAndStillSizesTheMipmapChain)
{
    FaceSet set(4, 3);
    std::vector<std::uint8_t> wide(512 * 256 * 3, 9);
    set.faces[0] = SkyboxFace{512, 256, 3, wide.data()};
    const SkyboxTexture cube(set.faces);
    // 512 is 2 to the power 9. The first face in the list sets the maximum level even though it is
    // refused, and the faces uploaded are only 4 x 4.
    EXPECT_EQ(parameter(cube.id, GL_TEXTURE_MAX_LEVEL), 9);
    EXPECT_THAT(log.texts(), ElementsAre("Skybox face 0 (512 x 256 pixels) is not a square image; it is left out.",
                                         "The skybox cube map holds 5 of its six faces; it is incomplete and gets no mipmaps."));
}

TEST_F(TextureTest, SkyboxFacesOfDifferentSizesGetNoMipmaps)
{
    FaceSet set(4, 3);
    const FaceSet small(2, 3, 1);
    // The face borrows its pixels from small, which therefore has to outlive the construction of
    // the cube map.
    set.faces[4] = small.faces[0];
    const SkyboxTexture cube(set.faces);
    // The odd-sized face is uploaded all the same; only the mipmaps are dropped, so the message
    // counts six faces and still calls the cube incomplete.
    EXPECT_EQ(ZORVA::Testing::readCubeFaceRGBA8(cube.id, 4, 0), asRGBA(small.pixels[0], 3));
    EXPECT_THAT(log.texts(), ElementsAre("The skybox cube map holds 6 of its six faces, not all of one size and format; it is "
                                         "incomplete and gets no mipmaps."));
}
