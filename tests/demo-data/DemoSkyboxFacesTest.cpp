// The demo's six skybox faces loaded as the demo loads them: a complete cube map of small
// square faces that shows a sky above, ground below and no seam where two faces meet.

#include "DemoScene.hpp"

#include "Resources.hpp"
#include "Runtime.hpp"
#include "systems/render-engine/textures/SkyboxTexture.hpp"

#include "GLContext.hpp"
#include "LogCapture.hpp"
#include "TestDrawing.hpp"

#include <glbinding/gl/gl.h>
#include <glm/glm.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

using namespace gl;
using ZORVA::Engine::Resources;
namespace DemoData = ZORVA::Testing::DemoData;
using ::testing::IsEmpty;

namespace {

constexpr int faceCount = 6;

// The direction of face coordinates (s, t), each -1..1, s to the right and t down the face
// image: OpenGL's cube-map face table, faces in the order +X, -X, +Y, -Y, +Z, -Z.
glm::vec3 direction(int face, float s, float t)
{
    switch (face) {
    case 0: return {1.0f, -t, -s};
    case 1: return {-1.0f, -t, s};
    case 2: return {s, 1.0f, t};
    case 3: return {s, -1.0f, -t};
    case 4: return {s, -t, 1.0f};
    default: return {-s, -t, -1.0f};
    }
}

// The face and face coordinates a direction samples (the inverse of direction()).
struct FacePoint {
    int face;
    float s;
    float t;
};

FacePoint facePoint(const glm::vec3& d)
{
    const glm::vec3 a = glm::abs(d);
    if (a.x >= a.y && a.x >= a.z) {
        return d.x > 0.0f ? FacePoint{0, -d.z / a.x, -d.y / a.x} : FacePoint{1, d.z / a.x, -d.y / a.x};
    }
    if (a.y >= a.z) {
        return d.y > 0.0f ? FacePoint{2, d.x / a.y, d.z / a.y} : FacePoint{3, d.x / a.y, -d.z / a.y};
    }
    return d.z > 0.0f ? FacePoint{4, d.x / a.z, -d.y / a.z} : FacePoint{5, -d.x / a.z, -d.y / a.z};
}

class DemoSkyboxFaces : public ZORVA::Testing::CachedResourcesTest {
protected:
    void SetUp() override
    {
        CachedResourcesTest::SetUp();
        cube = Resources::loadSkyboxTexture("clouds1", DemoData::skyboxFaces);
        ASSERT_NE(cube, nullptr);
        glBindTexture(GL_TEXTURE_CUBE_MAP, cube->id);
        glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_TEXTURE_WIDTH, &size);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        ASSERT_GT(size, 0);
        for (int face = 0; face < faceCount; ++face) {
            faces[static_cast<std::size_t>(face)] = ZORVA::Testing::readCubeFaceRGBA8(cube->id, face, 0);
        }
    }

    // The texel under face coordinates (s, t), rows from the top of the face image.
    glm::vec3 texel(int face, float s, float t) const
    {
        const auto index = [this](float coordinate) {
            return std::clamp(static_cast<int>((coordinate + 1.0f) / 2.0f * static_cast<float>(size)), 0, size - 1);
        };
        const auto& pixels = faces[static_cast<std::size_t>(face)];
        const std::size_t at = (static_cast<std::size_t>(index(t)) * static_cast<std::size_t>(size) + static_cast<std::size_t>(index(s))) * 4;
        return glm::vec3(pixels[at], pixels[at + 1], pixels[at + 2]);
    }

    // The mean colour of the face's rows between two t coordinates.
    glm::vec3 mean(int face, float fromT, float toT) const
    {
        glm::vec3 sum(0.0f);
        int count = 0;
        for (int row = 0; row < size; ++row) {
            const float t = (static_cast<float>(row) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
            if (t < fromT || t > toT) {
                continue;
            }
            for (int column = 0; column < size; ++column) {
                sum += texel(face, (static_cast<float>(column) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f, t);
                ++count;
            }
        }
        return sum / static_cast<float>(count);
    }

    static float luminance(const glm::vec3& colour)
    {
        return glm::dot(colour, glm::vec3(0.2126f, 0.7152f, 0.0722f));
    }

    ZORVA::Engine::Runtime runtime;
    ZORVA::Testing::LogCapture log{"logger"};
    std::shared_ptr<ZORVA::RenderCore::SkyboxTexture> cube;
    GLint size = 0;
    std::array<std::vector<std::uint8_t>, faceCount> faces;
};

} // namespace

TEST_F(DemoSkyboxFaces, SixSmallSquareFacesMakeACompleteCubeMapWithoutAMessage)
{
    EXPECT_THAT(log.texts(), IsEmpty()) << "a face that does not load or an incomplete cube map is logged";
    EXPECT_GE(size, 64);
    EXPECT_LE(size, 256);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube->id);
    for (int face = 0; face < faceCount; ++face) {
        const auto target = static_cast<GLenum>(static_cast<unsigned>(GL_TEXTURE_CUBE_MAP_POSITIVE_X) + static_cast<unsigned>(face));
        GLint width = 0;
        GLint height = 0;
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, size) << "face " << face;
        EXPECT_EQ(height, size) << "face " << face;
    }
    // Mipmaps exist only for a complete cube map: the last level is 1 x 1.
    GLint last = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, static_cast<GLint>(std::log2(size)), GL_TEXTURE_WIDTH, &last);
    EXPECT_EQ(last, 1);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);

    std::uintmax_t bytes = 0;
    for (const std::string& path : DemoData::skyboxFaces) {
        bytes += std::filesystem::file_size(path);
    }
    EXPECT_LT(bytes, 512u * 1024u);
}

TEST_F(DemoSkyboxFaces, SkyAboveIsBlueAndBrighterThanTheGroundBelow)
{
    const glm::vec3 up = mean(2, -1.0f, 1.0f);
    const glm::vec3 down = mean(3, -1.0f, 1.0f);
    EXPECT_GT(luminance(up), luminance(down) + 60.0f);
    EXPECT_GT(up.b, up.r + 40.0f);
    // Every side: blue sky over the horizon, darker ground under it.
    for (int face : {0, 1, 4, 5}) {
        SCOPED_TRACE(face);
        const glm::vec3 sky = mean(face, -1.0f, -0.1f);
        const glm::vec3 ground = mean(face, 0.1f, 1.0f);
        EXPECT_GT(sky.b, sky.r + 20.0f);
        EXPECT_GT(luminance(sky), luminance(ground) + 60.0f);
        EXPECT_GT(luminance(ground), luminance(down) - 10.0f) << "the ground darkens downwards";
    }
}

TEST_F(DemoSkyboxFaces, NeighbouringFacesMeetWithoutASeam)
{
    // Each border texel against the texel just across the edge, on the neighbouring face.
    const float step = 2.0f / static_cast<float>(size);
    float largest = 0.0f;
    float total = 0.0f;
    int count = 0;
    for (int face = 0; face < faceCount; ++face) {
        for (int i = 0; i < size; ++i) {
            const float along = -1.0f + (static_cast<float>(i) + 0.5f) * step;
            const float inside = 1.0f - 0.5f * step;
            const float across = 1.0f + 0.5f * step;
            const std::array<std::array<float, 4>, 4> edges = {{{inside, along, across, along},
                                                                {-inside, along, -across, along},
                                                                {along, inside, along, across},
                                                                {along, -inside, along, -across}}};
            for (const auto& edge : edges) {
                const FacePoint neighbour = facePoint(direction(face, edge[2], edge[3]));
                EXPECT_NE(neighbour.face, face);
                const glm::vec3 difference = glm::abs(texel(face, edge[0], edge[1]) - texel(neighbour.face, neighbour.s, neighbour.t));
                const float worst = std::max({difference.r, difference.g, difference.b});
                largest = std::max(largest, worst);
                total += worst;
                ++count;
            }
        }
    }
    // Neighbouring texels differ only by the sky's own gradients and cloud edges.
    EXPECT_LT(total / static_cast<float>(count), 2.5f);
    EXPECT_LT(largest, 32.0f);
}
