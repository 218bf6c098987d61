#include "systems/render-engine/text/TextRenderer.hpp"

#include "systems/render-engine/text/Glyph.hpp"

#include "GLContext.hpp"
#include "GlmPrinters.hpp"
#include "RenderHarness.hpp"
#include "TestDrawing.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <gmock/gmock.h>

#include <vector>

using namespace gl;
using ZORVA::RenderCore::Glyph;
using ZORVA::RenderCore::GlyphTable;
using ZORVA::RenderCore::Shader;
using ZORVA::RenderCore::TextRenderer;
using ZORVA::Testing::ColorTarget;

namespace {

class TextRendererTest : public ZORVA::Testing::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        renderer = std::make_unique<TextRenderer>();
    }

    void TearDown() override
    {
        if (!bitmaps.empty()) {
            glDeleteTextures(static_cast<GLsizei>(bitmaps.size()), bitmaps.data());
        }
        renderer.reset();
        GLTest::TearDown();
    }

    // A width x height single-channel bitmap, rows given top first as the glyph rasteriser
    // delivers them; sampled without filtering.
    GLuint bitmap(int width, int height, const std::vector<std::uint8_t>& rows)
    {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, rows.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        bitmaps.push_back(texture);
        return texture;
    }

    static Glyph& define(GlyphTable& table, char character, glm::ivec2 size, glm::ivec2 bearing, std::uint32_t advance,
                         GLuint texture = 0)
    {
        Glyph& glyph = table[character];
        glyph.size = size;
        glyph.bearing = bearing;
        glyph.advance = advance;
        glyph.texture = texture;
        return glyph;
    }

    // A 16 x 16 target where one unit of model space is one pixel and the origin is the corner
    // between pixels 7 and 8 on both axes; no blending, so a pixel's alpha is the glyph coverage.
    void drawInto(const ColorTarget& target, const std::string& text, GlyphTable& table)
    {
        ZORVA::Testing::UniformBlocks blocks;
        blocks.setCamera(glm::mat4(1.0f), glm::ortho(-8.0f, 8.0f, -8.0f, 8.0f, -1.0f, 1.0f), glm::vec3(0.0f));
        target.bind();
        target.clear();
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        renderer->renderText(text, table, glm::vec3(1.0f, 0.5f, 0.25f), glm::mat4(1.0f));
    }

    std::unique_ptr<TextRenderer> renderer;
    std::vector<GLuint> bitmaps;
};

TEST_F(TextRendererTest, EmptyTableMeasuresNothingAndGainsDefaultGlyphs)
{
    GlyphTable table;
    EXPECT_EQ(renderer->measureText("ab", table), glm::vec2(0.0f));
    ASSERT_EQ(table.size(), 2u);
    for (char character : {'a', 'b'}) {
        const Glyph& glyph = table.at(character);
        EXPECT_EQ(glyph.texture, 0u);
        EXPECT_EQ(glyph.size, glm::ivec2(0));
        EXPECT_EQ(glyph.bearing, glm::ivec2(0));
        EXPECT_EQ(glyph.advance, 0u);
        EXPECT_EQ(glyph.shader, nullptr);
        EXPECT_EQ(glyph.polygonMode, GL_FILL);
    }
}

TEST_F(TextRendererTest, WidthSumsWholePixelAdvancesAndHeightIsTheTallestBitmap)
{
    GlyphTable table;
    define(table, 'a', {9, 7}, {0, 7}, 640);
    define(table, 'b', {10, 12}, {1, 9}, 704);
    define(table, 'c', {3, 2}, {0, 1}, 100); // 1 pixel and a bit
    EXPECT_EQ(renderer->measureText("ab", table), glm::vec2(21.0f, 12.0f));
    EXPECT_EQ(renderer->measureText("abc", table), glm::vec2(22.0f, 12.0f));
    EXPECT_EQ(renderer->measureText("", table), glm::vec2(0.0f));
}

TEST_F(TextRendererTest, EmptyStringDrawsNothingButMakesTheProgramCurrentWithItsUniforms)
{
    Shader::currentProgram = -1;
    glUseProgram(0);
    GlyphTable table;
    const ColorTarget target(16, 16);
    drawInto(target, "", table);

    EXPECT_EQ(Shader::currentProgram, static_cast<std::int64_t>(renderer->textShader.program));
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), renderer->textShader.program);
    glm::vec3 colour(0.0f);
    glGetUniformfv(renderer->textShader.program, renderer->textColorLocation, &colour.x);
    EXPECT_EQ(colour, glm::vec3(1.0f, 0.5f, 0.25f));
    EXPECT_EQ(target.coveredPixels(), 0);
}

TEST_F(TextRendererTest, OneGlyphIsCentredOnTheOriginWithItsFirstRowOnTop)
{
    // A 4 x 4 bitmap whose top row is fully covered and the rest empty.
    GlyphTable table;
    const std::vector<std::uint8_t> rows = {255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    define(table, 'T', {4, 4}, {0, 4}, 4 << 6, bitmap(4, 4, rows));
    const ColorTarget target(16, 16);
    drawInto(target, "T", table);

    // The quad spans -2..2 on both axes: pixels 6 to 9. The text colour fills it, the bitmap's
    // red channel gives the alpha.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const glm::u8vec4 pixel = target.pixel(x, y);
            const bool inside = x >= 6 && x <= 9 && y >= 6 && y <= 9;
            if (!inside) {
                EXPECT_EQ(pixel, glm::u8vec4(0)) << x << ", " << y;
                continue;
            }
            EXPECT_EQ(glm::u8vec3(pixel), glm::u8vec3(255, 128, 64)) << x << ", " << y;
            EXPECT_EQ(pixel.a, y == 9 ? 255 : 0) << x << ", " << y;
        }
    }
    GLint vertexArray = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    EXPECT_EQ(vertexArray, 0);
    GLint texture = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    EXPECT_EQ(texture, 0);
}

TEST_F(TextRendererTest, GlyphsFollowThePenByTheirAdvanceAndBearing)
{
    // "ab": both 2 x 2 and fully covered, advancing 3 pixels; 'b' starts 1 pixel right of its
    // pen and hangs 1 pixel below the baseline. Width 6, height 2: the pen starts at -3.
    GlyphTable table;
    const std::vector<std::uint8_t> full(4, 255);
    define(table, 'a', {2, 2}, {0, 2}, 3 << 6, bitmap(2, 2, full));
    define(table, 'b', {2, 2}, {1, 1}, 3 << 6, bitmap(2, 2, full));
    const ColorTarget target(16, 16);
    drawInto(target, "ab", table);

    // 'a': x -3..-1, y -1..1 (pixels 5, 6 by 7, 8); 'b': x 1..3, y -2..0 (pixels 9, 10 by 6, 7).
    std::vector<glm::ivec2> covered;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            if (target.pixel(x, y).a == 255) {
                covered.emplace_back(x, y);
            }
        }
    }
    EXPECT_THAT(covered, ::testing::UnorderedElementsAre(glm::ivec2(5, 7), glm::ivec2(6, 7), glm::ivec2(5, 8),
                                                          glm::ivec2(6, 8), glm::ivec2(9, 6), glm::ivec2(10, 6),
                                                          glm::ivec2(9, 7), glm::ivec2(10, 7)));
}

} // namespace
