// The framebuffer wrappers on a real context: attachments, formats, sizes and draw buffers as
// the passes rely on them, depth blits, what a draw lands in, what destruction deletes, and the
// failure paths.

#include "systems/render-engine/render-targets/DeferredRenderTarget.hpp"
#include "systems/render-engine/render-targets/HiZRenderTarget.hpp"
#include "systems/render-engine/render-targets/PostProcessingTarget.hpp"
#include "systems/render-engine/render-targets/RenderTarget.hpp"
#include "systems/render-engine/render-targets/ShadowMap.hpp"

#include "Runtime.hpp"
#include "systems/render-engine/materials/shaders/PointLightShader.hpp"

#include "CaseName.hpp"
#include "GLContext.hpp"
#include "LogCapture.hpp"
#include "RenderHarness.hpp"
#include "TestDrawing.hpp"

#include <glbinding/gl/gl.h>

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace gl;
using ZORVA::Engine::DeferredRenderTarget;
using ZORVA::Engine::HiZRenderTarget;
using ZORVA::Engine::PostProcessingTarget;
using ZORVA::Engine::RenderTarget;
using ZORVA::Engine::TextureFormat;
using ZORVA::RenderCore::ShadowMap;
using ZORVA::Testing::framebufferAttachment;
using ZORVA::Testing::framebufferDrawBuffers;
using ZORVA::Testing::textureLevelSize;
using ZORVA::Testing::textureParameter;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// glbinding's GLenum is a type of its own, while the glGet* queries write plain GLint. Casting the
// expected value gives both sides of an EXPECT_EQ the same type.
GLint enumValue(GLenum value)
{
    return static_cast<GLint>(value);
}

// Queries by framebuffer name instead of through a binding point, so it leaves the current
// bindings alone and can stand next to the checks on boundFramebuffer(). If the query fails, the
// result stays 0.
GLint attachmentParameter(GLuint framebuffer, GLenum attachment, GLenum name)
{
    GLint value = 0;
    glGetNamedFramebufferAttachmentParameteriv(framebuffer, attachment, name, &value);
    return value;
}

GLint renderbufferParameter(GLuint renderbuffer, GLenum name)
{
    GLint value = 0;
    glGetNamedRenderbufferParameteriv(renderbuffer, name, &value);
    return value;
}

// The object type is checked before the name because textures and renderbuffers have separate name
// spaces: an attached texture with the same number would otherwise pass for the renderbuffer. Size
// and format are then read from the renderbuffer itself.
void expectDepthStencilBuffer(GLuint framebuffer, GLuint renderbuffer, glm::ivec2 size)
{
    EXPECT_EQ(attachmentParameter(framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE),
              enumValue(GL_RENDERBUFFER));
    EXPECT_EQ(framebufferAttachment(framebuffer, GL_DEPTH_STENCIL_ATTACHMENT), renderbuffer);
    EXPECT_EQ(renderbufferParameter(renderbuffer, GL_RENDERBUFFER_INTERNAL_FORMAT), enumValue(GL_DEPTH24_STENCIL8));
    EXPECT_EQ(renderbufferParameter(renderbuffer, GL_RENDERBUFFER_WIDTH), size.x);
    EXPECT_EQ(renderbufferParameter(renderbuffer, GL_RENDERBUFFER_HEIGHT), size.y);
}

// The default argument reports the draw binding, since GL_FRAMEBUFFER_BINDING is the same value as
// GL_DRAW_FRAMEBUFFER_BINDING. Pass GL_READ_FRAMEBUFFER_BINDING to see the read side. A result of
// 0 means the window's framebuffer.
GLuint boundFramebuffer(GLenum binding = GL_FRAMEBUFFER_BINDING)
{
    GLint framebuffer = 0;
    glGetIntegerv(binding, &framebuffer);
    return static_cast<GLuint>(framebuffer);
}

// The depth value at one pixel of a framebuffer.
float depthAt(GLuint framebuffer, int x, int y)
{
    // This replaces the read binding and doesn't put the old one back, so a test has to check its
    // read binding before its first call to depthAt().
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    return ZORVA::Testing::readPixelsDepth(x, y, 1, 1)[0];
}

// True when no texture, renderbuffer or framebuffer with a name in 1..64 exists.
bool noTargetObjectsExist()
{
    // The scan sees every object in the context, not just those of one target, so a caller must
    // not hold textures or framebuffers of its own at that moment. It relies on the driver handing
    // out small names; an object numbered above 64 would go unnoticed.
    for (GLuint name = 1; name <= 64; ++name) {
        if (glIsTexture(name) == GL_TRUE || glIsRenderbuffer(name) == GL_TRUE || glIsFramebuffer(name) == GL_TRUE) {
            return false;
        }
    }
    return true;
}

// A target with only the base part, to see the default size.
class BareTarget : public RenderTarget {
public:
    void use() override { glBindFramebuffer(GL_FRAMEBUFFER, framebuffer); }
};

class RenderTargetTest : public ZORVA::Testing::GLTest {
protected:
    // As a member it is built after the GLTest base and destroyed before it, and gtest makes a new
    // fixture, hence a new Runtime, for each test.
    ZORVA::Engine::Runtime runtime;
};

} // namespace

// These defaults also show up in HiZRenderTarget, which leaves the base fields at 1024 x 768
// whatever size it is given. Changing them breaks the HiZ test as well.
TEST_F(RenderTargetTest, DefaultTargetIs1024By768WithoutSamples)
{
    const BareTarget target;
    EXPECT_EQ(target.width, 1024);
    EXPECT_EQ(target.height, 768);
    EXPECT_EQ(target.samples, 0);
    EXPECT_NE(target.framebuffer, 0u);
}

// The odd, unequal size 37 x 21 makes a swapped width and height or a rounded dimension show up in
// the size checks.
TEST_F(RenderTargetTest, PostProcessingTargetHasTwoHalfFloatTexturesAndDrawsIntoAttachmentOne)
{
    const PostProcessingTarget target(37, 21, 1);
    EXPECT_EQ(target.width, 37);
    EXPECT_EQ(target.height, 21);
    EXPECT_EQ(target.samples, 1);
    // The constructor is expected to leave the window's framebuffer bound, so a pass has to call
    // use() before it draws into the target.
    EXPECT_EQ(boundFramebuffer(), 0u);

    EXPECT_EQ(framebufferAttachment(target.framebuffer, GL_COLOR_ATTACHMENT0), target.texture0);
    EXPECT_EQ(framebufferAttachment(target.framebuffer, GL_COLOR_ATTACHMENT1), target.texture1);
    for (GLuint texture : {target.texture0, target.texture1}) {
        SCOPED_TRACE(texture);
        EXPECT_EQ(ZORVA::Testing::textureInternalFormat(texture), enumValue(GL_RGBA16F));
        EXPECT_EQ(textureLevelSize(texture, 0), glm::ivec2(37, 21));
        EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MIN_FILTER), enumValue(GL_LINEAR));
        EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MAG_FILTER), enumValue(GL_LINEAR));
        for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R}) {
            EXPECT_EQ(textureParameter(texture, wrap), enumValue(GL_CLAMP_TO_EDGE));
        }
    }
    expectDepthStencilBuffer(target.framebuffer, target.depthStencilBuffer, {37, 21});
    // Attachment 1 is the only draw buffer, so fragment output 0 goes to texture1 although
    // texture0 is attached too.
    EXPECT_THAT(framebufferDrawBuffers(target.framebuffer), ElementsAre(GL_COLOR_ATTACHMENT1));
    EXPECT_EQ(glCheckNamedFramebufferStatus(target.framebuffer, GL_FRAMEBUFFER), GL_FRAMEBUFFER_COMPLETE);
}

TEST_F(RenderTargetTest, DrawIntoAPostProcessingTargetLandsInTextureOne)
{
    PostProcessingTarget target(4, 4, 1);
    // All four values are exact in half precision, so the later comparison with ElementsAre can be
    // exact. Both textures get the same fill, and a draw into the wrong one is visible as a change
    // in texture0.
    const glm::vec4 untouched(0.125f, 0.25f, 0.5f, 1.0f);
    glClearTexImage(target.texture0, 0, GL_RGBA, GL_FLOAT, &untouched.x);
    glClearTexImage(target.texture1, 0, GL_RGBA, GL_FLOAT, &untouched.x);

    const ZORVA::Testing::TestProgram program = ZORVA::Testing::flatColorProgram();
    const ZORVA::Testing::FullScreenQuad quad;
    target.use();
    EXPECT_EQ(boundFramebuffer(), target.framebuffer);
    // The viewport is context state and doesn't follow the bound framebuffer. It has to be set to
    // the 4 x 4 target for the quad to cover exactly these pixels.
    glViewport(0, 0, 4, 4);
    // The test never clears the depth buffer of the target, so its contents are undefined. With
    // the depth test on, the quad's fragments could be rejected.
    glDisable(GL_DEPTH_TEST);
    program.use();
    program.set("transform", glm::mat4(1.0f));
    // The red and green values lie above 1 on purpose: they come back as 3 and 2 only if the
    // target stores floats without clamping to 0..1.
    program.set("color", glm::vec4(3.0f, 2.0f, 1.0f, 1.0f));
    quad.draw();

    const std::vector<float> drawn = ZORVA::Testing::readTextureFloat(target.texture1, 0, GL_RGBA, 4);
    // The texture is read as four floats per texel, so the first four are one whole texel, enough
    // for a quad of a single colour.
    EXPECT_THAT(std::vector<float>(drawn.begin(), drawn.begin() + 4), ElementsAre(3.0f, 2.0f, 1.0f, 1.0f));
    const std::vector<float> other = ZORVA::Testing::readTextureFloat(target.texture0, 0, GL_RGBA, 4);
    EXPECT_THAT(std::vector<float>(other.begin(), other.begin() + 4), ElementsAre(0.125f, 0.25f, 0.5f, 1.0f));
}

TEST_F(RenderTargetTest, GBufferHasFiveTexturesOnTheirAttachmentsAndFiveDrawBuffers)
{
    const DeferredRenderTarget target(33, 17, 1);
    EXPECT_EQ(target.width, 33);
    EXPECT_EQ(target.height, 17);
    EXPECT_EQ(target.samples, 1);
    EXPECT_EQ(boundFramebuffer(), 0u);
    EXPECT_EQ(target.positionAttachment, GL_COLOR_ATTACHMENT0);
    EXPECT_EQ(target.linearDepthAttachment, GL_COLOR_ATTACHMENT4);

    // llvmpipe renders three-channel half floats, so the normal keeps its own format there.
    const GLenum normalFormat = ZORVA::Engine::isColorRenderable(GL_RGB16F) ? GL_RGB16F : GL_RGBA16F;
    // One row per G-buffer texture, giving its attachment, format and wrap mode. The emission and
    // metallic texture is the one that clamps to the edge; the others repeat. The normal's format
    // depends on the driver, because OpenGL doesn't require three-channel float formats to be
    // renderable.
    const struct {
        GLuint texture;
        GLenum attachment;
        GLenum format;
        GLenum wrap;
    } expected[] = {
        {target.gPosition, GL_COLOR_ATTACHMENT0, GL_RGBA32F, GL_REPEAT},
        {target.gNormal, GL_COLOR_ATTACHMENT1, normalFormat, GL_REPEAT},
        {target.gAlbedoRoughness, GL_COLOR_ATTACHMENT2, GL_RGBA16F, GL_REPEAT},
        {target.gEmissionMetallic, GL_COLOR_ATTACHMENT3, GL_RGBA16F, GL_CLAMP_TO_EDGE},
        {target.gLinearDepth, GL_COLOR_ATTACHMENT4, GL_RG32F, GL_REPEAT},
    };
    for (const auto& texture : expected) {
        SCOPED_TRACE(static_cast<unsigned>(texture.attachment));
        EXPECT_EQ(framebufferAttachment(target.framebuffer, texture.attachment), texture.texture);
        EXPECT_EQ(ZORVA::Testing::textureInternalFormat(texture.texture), enumValue(texture.format));
        EXPECT_EQ(textureLevelSize(texture.texture, 0), glm::ivec2(33, 17));
        EXPECT_EQ(textureParameter(texture.texture, GL_TEXTURE_MIN_FILTER), enumValue(GL_LINEAR));
        EXPECT_EQ(textureParameter(texture.texture, GL_TEXTURE_MAG_FILTER), enumValue(GL_LINEAR));
        EXPECT_EQ(textureParameter(texture.texture, GL_TEXTURE_WRAP_S), enumValue(texture.wrap));
        EXPECT_EQ(textureParameter(texture.texture, GL_TEXTURE_WRAP_T), enumValue(texture.wrap));
    }
    expectDepthStencilBuffer(target.framebuffer, target.depthStencilBuffer, {33, 17});
    // The order matters as much as the set: entry i of the draw buffers receives fragment output
    // i, so a geometry shader's output locations 0 to 4 map straight to attachments 0 to 4.
    EXPECT_THAT(framebufferDrawBuffers(target.framebuffer), ElementsAre(GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1,
                                                             GL_COLOR_ATTACHMENT2, GL_COLOR_ATTACHMENT3,
                                                             GL_COLOR_ATTACHMENT4));
}

namespace {

// Whether the format is renderable is a field of the case and not a query to the driver, so both
// outcomes are tested on any machine. An empty log means that no message at all is expected.
struct FormatCase {
    const char* name;
    TextureFormat wanted;
    bool renderable;
    TextureFormat chosen;
    std::vector<std::string> log;
    friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }
};

class GBufferFormatTest : public RenderTargetTest, public ::testing::WithParamInterface<FormatCase> {
};

// A three-channel float format that can't be rendered is replaced by the four-channel one of the
// same precision, with one log line. GL_RG32F has no replacement, so it comes back unchanged and
// without a message even when it is marked as not renderable.
const FormatCase formatCases[] = {
    {"RenderableThreeChannelsStay", {GL_RGB16F, GL_RGB}, true, {GL_RGB16F, GL_RGB}, {}},
    {"UnrenderableHalfFloatsGetFourChannels", {GL_RGB16F, GL_RGB}, false, {GL_RGBA16F, GL_RGBA},
     {"G-buffer format GL_RGB16F is not colour-renderable on this driver; using GL_RGBA16F."}},
    {"UnrenderableFloatsGetFourChannels", {GL_RGB32F, GL_RGB}, false, {GL_RGBA32F, GL_RGBA},
     {"G-buffer format GL_RGB32F is not colour-renderable on this driver; using GL_RGBA32F."}},
    {"FormatWithoutStandInStays", {GL_RG32F, GL_RG}, false, {GL_RG32F, GL_RG}, {}},
};

} // namespace

TEST_P(GBufferFormatTest, ChoosesTheFourChannelFormatOnlyWhenTheDriverCannotRender)
{
    const FormatCase& test = GetParam();
    // The capture has to exist before the call below, or the message would be missed.
    ZORVA::Testing::LogCapture log("logger");
    const TextureFormat chosen = ZORVA::Engine::renderableGBufferFormat(test.wanted, test.renderable);
    EXPECT_EQ(chosen.internalFormat, test.chosen.internalFormat);
    EXPECT_EQ(chosen.format, test.chosen.format);
    // Comparing whole vectors checks the number and order of the messages too, so an extra log
    // line fails the case.
    EXPECT_EQ(log.texts(), test.log);
}

INSTANTIATE_TEST_SUITE_P(RenderTarget, GBufferFormatTest, ::testing::ValuesIn(formatCases),
                         ZORVA::Testing::CaseName());

TEST_F(RenderTargetTest, BindTexturesPutsTheFourLightInputsOnUnitsZeroToFourSkippingThree)
{
    const DeferredRenderTarget target(8, 8, 1);
    ZORVA::Engine::PointLightShader shader;
    shader.use();
    // The marker occupies unit 3 before the call. Finding it there afterwards proves that
    // bindTextures() leaves that unit alone, which an empty unit could not show.
    GLuint marker = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &marker);
    glBindTextureUnit(3, marker);

    target.bindTextures(shader);

    const std::pair<GLint, GLuint> expected[] = {{shader.gPositionLocation, target.gPosition},
                                                 {shader.gNormalLocation, target.gNormal},
                                                 {shader.gAlbedoRoughnessLocation, target.gAlbedoRoughness},
                                                 {shader.gEmissionMetallicLocation, target.gEmissionMetallic}};
    // Runs parallel to the expected pairs: entry 3, the emission and metallic texture, belongs on
    // unit 4 because unit 3 is skipped. The linear depth texture is not among these inputs.
    const GLint units[] = {0, 1, 2, 4};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Starts at -1, which no unit uses. If a uniform location is invalid, glGetUniformiv
        // writes nothing, and a start value of 0 would then pass for the position sampler on unit
        // 0.
        GLint sampler = -1;
        glGetUniformiv(shader.program, expected[i].first, &sampler);
        EXPECT_EQ(sampler, units[i]);
        GLint bound = 0;
        glGetIntegeri_v(GL_TEXTURE_BINDING_2D, static_cast<GLuint>(units[i]), &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), expected[i].second);
    }
    // The call leaves unit 4 active, so a later glBindTexture without its own glActiveTexture
    // would replace the emission and metallic texture.
    EXPECT_EQ(ZORVA::Testing::activeTextureUnit(), GL_TEXTURE4);
    GLint unitThree = 0;
    glGetIntegeri_v(GL_TEXTURE_BINDING_2D, 3, &unitThree);
    EXPECT_EQ(static_cast<GLuint>(unitThree), marker);
    // The marker is a bare OpenGL name without an owner, so the test deletes it itself.
    glDeleteTextures(1, &marker);
}

namespace {

struct HiZCase {
    const char* name;
    glm::ivec2 size;
    int lastLevel; // the 1 x 1 level
    friend void PrintTo(const HiZCase& c, std::ostream* os) { *os << c.name; }
};

class HiZTargetTest : public RenderTargetTest, public ::testing::WithParamInterface<HiZCase> {
};

// The last level is the number of halvings, rounded down, until the larger side is 1. For 37 x 21
// the chain is 18 x 10, 9 x 5, 4 x 2, 2 x 1, 1 x 1, so level 5. For 1920 the widths end in 15, 7,
// 3, 1, which puts 1 at level 10.
const HiZCase hiZCases[] = {
    {"FullHD", {1920, 1080}, 10},
    {"OddSize", {37, 21}, 5},
};

} // namespace

TEST_P(HiZTargetTest, ChainHasEveryLevelDownToOnePixelWhileTheBaseSizeStaysDefault)
{
    const HiZCase& test = GetParam();
    const HiZRenderTarget target(test.size.x, test.size.y, 1);
    // The requested size is kept in hiZWidth, hiZHeight and hiZSamples, while the base fields stay
    // at their defaults. Code that holds the target as a RenderTarget and takes a viewport from
    // width and height gets 1024 x 768, not the size of the chain.
    EXPECT_EQ(target.width, 1024);
    EXPECT_EQ(target.height, 768);
    EXPECT_EQ(target.samples, 0);
    EXPECT_EQ(glm::ivec2(target.hiZWidth, target.hiZHeight), test.size);
    EXPECT_EQ(target.hiZSamples, 1);
    EXPECT_EQ(boundFramebuffer(), 0u);

    EXPECT_EQ(ZORVA::Testing::textureInternalFormat(target.hiZTexture), enumValue(GL_RG32F));
    glm::ivec2 expected = test.size;
    for (int level = 0; level <= test.lastLevel; ++level) {
        EXPECT_EQ(textureLevelSize(target.hiZTexture, level), expected) << "level " << level;
        // Follows OpenGL's mipmap rule: each side is halved and rounded down, but never below 1.
        // From 2 x 1 the plain halving would give 1 x 0; the componentwise maximum turns that into
        // 1 x 1.
        expected = glm::max(expected / 2, glm::ivec2(1));
    }
    EXPECT_EQ(textureLevelSize(target.hiZTexture, test.lastLevel), glm::ivec2(1));
    // A level without storage reports size 0, so this shows that the chain stops at the 1 x 1
    // level.
    EXPECT_EQ(textureLevelSize(target.hiZTexture, test.lastLevel + 1), glm::ivec2(0));
    EXPECT_EQ(textureParameter(target.hiZTexture, GL_TEXTURE_MIN_FILTER), enumValue(GL_LINEAR_MIPMAP_LINEAR));
    EXPECT_EQ(textureParameter(target.hiZTexture, GL_TEXTURE_WRAP_S), enumValue(GL_CLAMP_TO_EDGE));
    EXPECT_EQ(textureParameter(target.hiZTexture, GL_TEXTURE_WRAP_T), enumValue(GL_CLAMP_TO_EDGE));

    EXPECT_EQ(ZORVA::Testing::textureInternalFormat(target.reflectionTexture), enumValue(GL_RGBA32F));
    EXPECT_EQ(textureLevelSize(target.reflectionTexture, 0), test.size);
    EXPECT_EQ(framebufferAttachment(target.framebuffer, GL_COLOR_ATTACHMENT0), target.hiZTexture);
    // The framebuffer starts out on the base level of the chain; a draw into a smaller level needs
    // that level attached first.
    EXPECT_EQ(attachmentParameter(target.framebuffer, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL), 0);
    EXPECT_EQ(framebufferAttachment(target.framebuffer, GL_COLOR_ATTACHMENT1), target.reflectionTexture);
    expectDepthStencilBuffer(target.framebuffer, target.depthStencilBuffer, test.size);
    EXPECT_THAT(framebufferDrawBuffers(target.framebuffer), ElementsAre(GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1));
}

INSTANTIATE_TEST_SUITE_P(RenderTarget, HiZTargetTest, ::testing::ValuesIn(hiZCases), ZORVA::Testing::CaseName());

TEST_F(RenderTargetTest, ShadowMapIsOneComparingDepthTextureAndStaysBound)
{
    const ShadowMap map(64, 32);
    EXPECT_EQ(map.width, 64);
    EXPECT_EQ(map.height, 32);
    EXPECT_EQ(map.samples, 0);
    // Unlike the other targets, whose constructors leave framebuffer 0 bound, this one leaves
    // itself bound. Whatever draws next lands in the shadow map unless it binds its own
    // framebuffer. The draw and read buffer queries further down depend on this too, as they
    // report on the bound framebuffer.
    EXPECT_EQ(boundFramebuffer(), map.framebuffer);
    EXPECT_EQ(glCheckNamedFramebufferStatus(map.framebuffer, GL_FRAMEBUFFER), GL_FRAMEBUFFER_COMPLETE);

    EXPECT_EQ(framebufferAttachment(map.framebuffer, GL_DEPTH_ATTACHMENT), map.depthTexture);
    EXPECT_EQ(framebufferAttachment(map.framebuffer, GL_COLOR_ATTACHMENT0), 0u);
    EXPECT_EQ(ZORVA::Testing::textureInternalFormat(map.depthTexture), enumValue(GL_DEPTH_COMPONENT24));
    EXPECT_EQ(textureLevelSize(map.depthTexture, 0), glm::ivec2(64, 32));
    // A sampler2DShadow lookup needs the compare mode. With GL_LEQUAL it yields 1, meaning lit,
    // when the reference depth is at most the stored depth, and 0 otherwise.
    EXPECT_EQ(textureParameter(map.depthTexture, GL_TEXTURE_COMPARE_MODE), enumValue(GL_COMPARE_REF_TO_TEXTURE));
    EXPECT_EQ(textureParameter(map.depthTexture, GL_TEXTURE_COMPARE_FUNC), enumValue(GL_LEQUAL));
    EXPECT_EQ(textureParameter(map.depthTexture, GL_TEXTURE_MIN_FILTER), enumValue(GL_LINEAR));
    GLint drawBuffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    // The map has no colour attachment, so both the draw and the read buffer are expected to be
    // GL_NONE.
    EXPECT_EQ(drawBuffer, enumValue(GL_NONE));
    GLint readBuffer = 0;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    EXPECT_EQ(readBuffer, enumValue(GL_NONE));
}

TEST_F(RenderTargetTest, ShadowMapLookupsOffTheMapAreUnshadowed)
{
    ShadowMap map(8, 8);
    map.use();
    glClearDepth(0.5);
    glClear(GL_DEPTH_BUFFER_BIT);
    // The clear depth is context state, not part of the framebuffer. Resetting it to the default
    // of 1 keeps later clears from filling with 0.5.
    glClearDepth(1.0);

    // Each pixel of the 2 x 1 target compares depth 0.75 with one lookup: column 0 inside the
    // map (stored 0.5, so shadowed: 0), column 1 off it (border 1, so lit: 1).
    const ZORVA::Testing::TestProgram program(R"(#version 450 core
layout(location = 0) in vec3 position;
void main() { gl_Position = vec4(position, 1.0); }
)",
                                              R"(#version 450 core
layout(binding = 5) uniform sampler2DShadow shadowMap;
out vec4 colour;
void main()
{
    vec2 uv = gl_FragCoord.x < 1.0 ? vec2(0.5, 0.5) : vec2(1.5, -0.25);
    colour = vec4(texture(shadowMap, vec3(uv, 0.75)));
}
)");
    // Pixel centres lie at x = 0.5 and x = 1.5, so the shader's test against 1.0 gives each of the
    // two columns its own lookup.
    const ZORVA::Testing::ColorTarget target(2, 1);
    const ZORVA::Testing::FullScreenQuad quad;
    glDisable(GL_DEPTH_TEST);
    program.use();
    // Unit 5 has to match the binding in the shader's layout qualifier, since the test sets no
    // sampler uniform.
    glBindTextureUnit(5, map.depthTexture);
    quad.draw();
    // 0.75 is not at most 0.5, so the lookup gives 0. The shader spreads that one number over all
    // four channels, alpha included, which is why the whole pixel is 0, and 255 in the lit column.
    EXPECT_EQ(target.pixel(0, 0), glm::u8vec4(0));
    EXPECT_EQ(target.pixel(1, 0), glm::u8vec4(255));
}

TEST_F(RenderTargetTest, IncompleteShadowMapLogsItsStatusOnceAndDoesNotThrow)
{
    ZORVA::Testing::LogCapture log("logger");
    std::unique_ptr<ShadowMap> map;
    // A size of 0 x 0 makes the depth attachment incomplete. The pointer is declared outside the
    // macro so that the map is still there, and still bound, for the checks that follow.
    EXPECT_NO_THROW(map = std::make_unique<ShadowMap>(0, 0));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(boundFramebuffer(), map->framebuffer);
    // The status is asked from the driver and built into the expected message, because which
    // incomplete status a driver reports may differ. The query works on the bound framebuffer,
    // hence the binding check before it.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    ASSERT_NE(status, GL_FRAMEBUFFER_COMPLETE);
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0].level, spdlog::level::err);
    EXPECT_EQ(log.messages()[0].text, "ZORVA::ENGINE::ShadowMap >> Shadow map creation failed! (Status "
                                          + std::to_string(static_cast<unsigned>(status)) + ")");
}

namespace {

// The constructor call is wrapped in a function because the table below is filled during static
// initialisation, before any test runs. The target must be made only inside the test body.
struct FailureCase {
    const char* name;
    std::function<void()> make;
    std::string message;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class TargetFailureTest : public RenderTargetTest, public ::testing::WithParamInterface<FailureCase> {
};

// Has to stay above the table: objects of one source file are initialised in order, and the table
// copies this string.
const std::string postProcessingFailure =
    "ZORVA::ENGINE::PostProcessingTarget >> Post processing render target creation failed.";

// HiZRenderTarget is expected to throw the same text as PostProcessingTarget, so the message alone
// doesn't tell which of the two failed.
const FailureCase failureCases[] = {
    {"PostProcessingTarget", [] { PostProcessingTarget target(0, 0, 1); }, postProcessingFailure},
    {"DeferredRenderTarget", [] { DeferredRenderTarget target(0, 0, 1); },
     "ZORVA::ENGINE::DeferredRenderTarget >> Deferred render target creation failed."},
    {"HiZRenderTarget", [] { HiZRenderTarget target(0, 0, 1); }, postProcessingFailure},
};

} // namespace

TEST_P(TargetFailureTest, IncompleteFramebufferThrowsItsTextAndLeavesNothingBehind)
{
    const std::vector<std::unique_ptr<ZORVA::Testing::LogCapture>> logs = ZORVA::Testing::LogCapture::both();
    try {
        GetParam().make();
        // FAIL() records the failure and returns from the test, so a constructor that doesn't
        // throw ends here and the checks below are skipped.
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().message);
    }
    // When a constructor throws, the destructor of that class doesn't run. The objects made up to
    // that point must therefore be released some other way, which this check covers.
    EXPECT_TRUE(noTargetObjectsExist());
    // Only an incomplete multisample status is also logged.
    for (const auto& log : logs) {
        EXPECT_THAT(log->texts(), IsEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(RenderTarget, TargetFailureTest, ::testing::ValuesIn(failureCases),
                         ZORVA::Testing::CaseName());

namespace {

// The OpenGL names that one target made, recorded while it lives.
struct TargetNames {
    // These are copied numbers, not owners, so they can still be queried after the target is gone.
    GLuint framebuffer = 0;
    std::vector<GLuint> textures;
    std::vector<GLuint> renderbuffers;
};

// The factory fills in the names while it still knows the concrete type; the test itself only sees
// a RenderTarget pointer and can't reach the texture fields.
struct DestructionCase {
    const char* name;
    std::function<std::unique_ptr<RenderTarget>(TargetNames&)> make;
    friend void PrintTo(const DestructionCase& c, std::ostream* os) { *os << c.name; }
};

class TargetDestructionTest : public RenderTargetTest, public ::testing::WithParamInterface<DestructionCase> {
};

// A new target type needs a row here, with each object it creates listed in the names. The shadow
// map has no renderbuffer, so its last list is empty.
const DestructionCase destructionCases[] = {
    {"PostProcessingTarget",
     [](TargetNames& names) -> std::unique_ptr<RenderTarget> {
         auto target = std::make_unique<PostProcessingTarget>(16, 8, 1);
         names = {target->framebuffer, {target->texture0, target->texture1}, {target->depthStencilBuffer}};
         return target;
     }},
    {"DeferredRenderTarget",
     [](TargetNames& names) -> std::unique_ptr<RenderTarget> {
         auto target = std::make_unique<DeferredRenderTarget>(16, 8, 1);
         names = {target->framebuffer,
                  {target->gPosition, target->gNormal, target->gAlbedoRoughness, target->gEmissionMetallic,
                   target->gLinearDepth},
                  {target->depthStencilBuffer}};
         return target;
     }},
    {"HiZRenderTarget",
     [](TargetNames& names) -> std::unique_ptr<RenderTarget> {
         auto target = std::make_unique<HiZRenderTarget>(16, 8, 1);
         names = {target->framebuffer, {target->hiZTexture, target->reflectionTexture}, {target->depthStencilBuffer}};
         return target;
     }},
    {"ShadowMap",
     [](TargetNames& names) -> std::unique_ptr<RenderTarget> {
         auto target = std::make_unique<ShadowMap>(16, 8);
         names = {target->framebuffer, {target->depthTexture}, {}};
         return target;
     }},
};

// The glIs* queries are true only for a name that currently belongs to an object of that kind, so
// one function serves both before and after the destruction.
void expectNamesExist(const TargetNames& names, GLboolean exist)
{
    EXPECT_EQ(glIsFramebuffer(names.framebuffer), exist) << "framebuffer " << names.framebuffer;
    for (const GLuint texture : names.textures) {
        EXPECT_EQ(glIsTexture(texture), exist) << "texture " << texture;
    }
    for (const GLuint renderbuffer : names.renderbuffers) {
        EXPECT_EQ(glIsRenderbuffer(renderbuffer), exist) << "renderbuffer " << renderbuffer;
    }
}

} // namespace

// Targets are rebuilt on every resize: whatever one keeps after its destruction piles up.
TEST_P(TargetDestructionTest, DestructionDeletesItsFramebufferTexturesAndRenderbuffer)
{
    TargetNames names;
    std::unique_ptr<RenderTarget> target = GetParam().make(names);
    {
        SCOPED_TRACE("while it lives");
        // Without this first check the test could pass for the wrong reason: a name of 0, or one
        // recorded wrongly, also counts as not existing afterwards.
        expectNamesExist(names, GL_TRUE);
    }

    // The target is deleted through a RenderTarget pointer, so the derived cleanup depends on the
    // base class having a virtual destructor.
    target.reset();

    SCOPED_TRACE("after its destruction");
    expectNamesExist(names, GL_FALSE);
    // Catches objects that the target made but the case didn't list in its names.
    EXPECT_TRUE(noTargetObjectsExist());
}

INSTANTIATE_TEST_SUITE_P(RenderTarget, TargetDestructionTest, ::testing::ValuesIn(destructionCases),
                         ZORVA::Testing::CaseName());

TEST_F(RenderTargetTest, IncompleteMultisampleStatusLogsBrokenSamplingBeforeTheThrow)
{
    ZORVA::Testing::LogCapture console("console");
    // The status is handed in as a value, so no multisampled framebuffer has to be built to test
    // this path. With a complete status the function returns without logging, and the text goes
    // unused.
    EXPECT_NO_THROW(ZORVA::Engine::requireCompleteFramebuffer(GL_FRAMEBUFFER_COMPLETE, "unused"));
    EXPECT_THAT(console.texts(), IsEmpty());

    EXPECT_THROW(ZORVA::Engine::requireCompleteFramebuffer(GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE, "failed"),
                 std::runtime_error);
    ASSERT_EQ(console.messages().size(), 1u);
    EXPECT_EQ(console.messages()[0].text, "broken sampling");
    EXPECT_EQ(console.messages()[0].level, spdlog::level::debug);

    // Empties the capture so that the last check sees only what the second failure logs, which
    // must be nothing.
    console.clear();
    try {
        ZORVA::Engine::requireCompleteFramebuffer(GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT, "failed");
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "failed");
    }
    EXPECT_THAT(console.texts(), IsEmpty());
}

TEST_F(RenderTargetTest, BlitDepthCopiesTheSourceRectangleIntoAnotherTarget)
{
    DeferredRenderTarget source(40, 30, 1);
    PostProcessingTarget destination(40, 30, 1);
    source.use();
    glClearDepth(0.25);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Back to the default, so that only the source was cleared to 0.25 and later clears are not
    // affected.
    glClearDepth(1.0);

    // OpenGL copies depth only between buffers of the same depth format. Both targets use
    // GL_DEPTH24_STENCIL8, so changing the format of one alone would make the blit fail.
    source.blitDepth(destination);
    // Both bindings are checked before depthAt(), which rebinds the read side. The blit leaves the
    // two sides on different framebuffers, so a pass that draws next writes into the destination.
    EXPECT_EQ(boundFramebuffer(GL_READ_FRAMEBUFFER_BINDING), source.framebuffer);
    EXPECT_EQ(boundFramebuffer(GL_DRAW_FRAMEBUFFER_BINDING), destination.framebuffer);
    EXPECT_FLOAT_EQ(depthAt(destination.framebuffer, 0, 0), 0.25f);
    // (39, 29) is the last pixel of the 40 x 30 target. Together with (0, 0) it shows that the
    // copy reaches both opposite corners.
    EXPECT_FLOAT_EQ(depthAt(destination.framebuffer, 39, 29), 0.25f);
}

TEST_F(RenderTargetTest, BlitDepthIntoTheWindowLeavesTheSourceReadAndTheWindowDrawBound)
{
    // The test window is 64 x 64.
    DeferredRenderTarget source(64, 64, 1);
    source.use();
    glClearDepth(0.5);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);

    // Framebuffer 0 is the window. The source was given the window's size, so the copied rectangle
    // covers all of it.
    source.blitDepth(0);
    EXPECT_EQ(boundFramebuffer(GL_READ_FRAMEBUFFER_BINDING), source.framebuffer);
    EXPECT_EQ(boundFramebuffer(GL_DRAW_FRAMEBUFFER_BINDING), 0u);
    // The tolerance is needed because 0.5 has no exact value in a normalised integer depth buffer.
    // With 24 bits one step is about 6e-8, well inside 1e-6.
    EXPECT_NEAR(depthAt(0, 10, 10), 0.5f, 1e-6f);
}
