/*
 * Checks the generated meshes at three levels: the vertex and index arrays, the copies read back
 * from their GPU buffers, and, for the sphere and plane, the pixels they cover. Winding is tested
 * by comparing each triangle's normal with the direction from the origin to its centroid, which
 * works because these shapes are centred there. The fixture's static helpers do this geometry and
 * the drawing. Bad sizes and a component without a mesh are expected to throw, and the line mesh
 * is followed through filling, uploading, clearing and refilling.
 */
#include "systems/render-engine/meshes/BoxMeshComponent.hpp"
#include "systems/render-engine/meshes/BulletDebugDrawerMesh.hpp"
#include "systems/render-engine/meshes/Plane.hpp"
#include "systems/render-engine/meshes/SkyboxMesh.hpp"
#include "systems/render-engine/meshes/Sphere.hpp"

#include "GLContext.hpp"
#include "GlmPrinters.hpp"
#include "TestDrawing.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <stdexcept>

using namespace gl;
using ZORVA::Engine::BulletDebugDrawerMesh;
using ZORVA::Engine::MeshComponent;
using ZORVA::RenderCore::Mesh;
using ZORVA::RenderCore::Plane;
using ZORVA::RenderCore::SkyboxMesh;
using ZORVA::RenderCore::Sphere;
using ZORVA::Testing::ColorTarget;
using ZORVA::Testing::readBufferAs;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

class PrimitiveMeshTest : public ZORVA::Testing::GLTest {
protected:
    static bool attributeEnabled(const Mesh& mesh, GLuint location)
    {
        return ZORVA::Testing::vertexAttributeEnabled(mesh.vao, location);
    }

    // Draws the triangles with positions taken as normalised device coordinates.
    static void draw(const Mesh& mesh, const ColorTarget& target)
    {
        const ZORVA::Testing::TestProgram program = ZORVA::Testing::flatColorProgram();
        program.set("transform", glm::mat4(1.0f));
        program.set("color", glm::vec4(1.0f));
        target.bind();
        program.use();
        glBindVertexArray(mesh.vao);
        // The null pointer is an offset of zero into the index buffer that the vertex array object
        // remembers, so the mesh must have been uploaded before.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices.size()), GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
        // Tests that want culling enable it before calling draw; switching it off here keeps that
        // state from reaching later draws.
        glDisable(GL_CULL_FACE);
    }

    // The unnormalised normal of triangle t by its winding (counter-clockwise seen from the side
    // it points to).
    static glm::vec3 windingNormal(const Mesh& mesh, std::size_t t)
    {
        // For the plane's first triangle, (-1, 1, 0), (-1, -1, 0), (1, -1, 0), the edges are (0,
        // -2, 0) and (2, -2, 0) and the cross product is (0, 0, 4). The length is twice the
        // triangle's area, so zero means a triangle without area.
        const glm::vec3 a = mesh.positions[mesh.indices[3 * t]];
        const glm::vec3 b = mesh.positions[mesh.indices[3 * t + 1]];
        const glm::vec3 c = mesh.positions[mesh.indices[3 * t + 2]];
        return glm::cross(b - a, c - a);
    }

    // For a convex shape around the origin this point also serves as an outward direction.
    static glm::vec3 centroid(const Mesh& mesh, std::size_t t)
    {
        return (mesh.positions[mesh.indices[3 * t]] + mesh.positions[mesh.indices[3 * t + 1]]
                + mesh.positions[mesh.indices[3 * t + 2]])
            / 3.0f;
    }

    // Both first and count are in triangles, not indices. There is no bounds check, so 3 * (first
    // + count) must not exceed the number of indices.
    static std::vector<glm::uvec3> triangles(const Mesh& mesh, std::size_t first, std::size_t count)
    {
        std::vector<glm::uvec3> result;
        for (std::size_t t = first; t < first + count; ++t) {
            result.emplace_back(mesh.indices[3 * t], mesh.indices[3 * t + 1], mesh.indices[3 * t + 2]);
        }
        return result;
    }
};

// One case of sphere size with the counts it must give: (segments + 1) * (rings + 1) vertices, as
// the seam and the poles repeat vertices, and 6 * segments * rings indices. For 32 and 16 that is
// 33 * 17 = 561 and 6 * 512 = 3072.
struct SphereSize {
    unsigned segments;
    unsigned rings;
    std::size_t vertices;
    std::size_t indices;
};

class SphereSizes : public PrimitiveMeshTest, public ::testing::WithParamInterface<SphereSize> {};

} // namespace

TEST_P(SphereSizes, HaveTheirVertexAndIndexCounts)
{
    const Sphere sphere(1.0f, GetParam().segments, GetParam().rings);
    EXPECT_EQ(sphere.positions.size(), GetParam().vertices);
    EXPECT_EQ(sphere.normals.size(), GetParam().vertices);
    EXPECT_EQ(sphere.uvs.size(), GetParam().vertices);
    // Sphere tangents are present but all zero. The array still has one entry per vertex, and its
    // attribute, location 3, is expected to be enabled below.
    EXPECT_EQ(sphere.tangents, std::vector<glm::vec3>(GetParam().vertices, glm::vec3(0.0f)));
    EXPECT_EQ(sphere.indices.size(), GetParam().indices);
    // Nothing here calls an upload, so matching buffers show that the constructor has already sent
    // the data to the GPU.
    EXPECT_EQ(readBufferAs<std::uint32_t>(sphere.indexBuffer, sphere.indices.size()), sphere.indices);
    EXPECT_EQ(readBufferAs<glm::vec3>(sphere.positionBuffer, sphere.positions.size()), sphere.positions);
    for (GLuint location = 0; location < 4; ++location) {
        EXPECT_TRUE(attributeEnabled(sphere, location)) << "attribute " << location;
    }
}

// The demo's particle, the engine's light volume and the smallest sphere.
INSTANTIATE_TEST_SUITE_P(PrimitiveMeshTest, SphereSizes,
                         ::testing::Values(SphereSize{3, 3, 16, 54}, SphereSize{32, 16, 561, 3072},
                                           SphereSize{16, 8, 153, 768}, SphereSize{4, 3, 20, 72}));

TEST_F(PrimitiveMeshTest, SphereTrianglesFollowTheStripsBandByBand)
{
    // With 3 segments a row has 4 vertices, so the rows start at 0, 4, 8 and 12, and each of the
    // three bands has 6 triangles. In (0, 5, 1) the vertices 0 and 1 both sit on the pole, so that
    // triangle has no area.
    const Sphere sphere(1.0f, 3, 3);
    // Top band, then the first middle band (which starts at triangle 6).
    EXPECT_THAT(triangles(sphere, 0, 2), ElementsAre(glm::uvec3(4, 0, 5), glm::uvec3(0, 5, 1)));
    EXPECT_THAT(triangles(sphere, 6, 2), ElementsAre(glm::uvec3(8, 4, 9), glm::uvec3(5, 9, 4)));
    // Bottom band: strip pairs (12, 8), (13, 9), ... taken backwards.
    EXPECT_THAT(triangles(sphere, 12, 2), ElementsAre(glm::uvec3(13, 8, 12), glm::uvec3(9, 13, 8)));
}

TEST_F(PrimitiveMeshTest, SphereVerticesLieOnTheSphereFromPoleToPole)
{
    const float radius = 2.5f;
    const Sphere sphere(radius, 8, 6);
    // The top pole is compared exactly, the bottom one with a tolerance for the rounding collected
    // on the way down.
    EXPECT_EQ(sphere.positions[0], glm::vec3(0, radius, 0));
    EXPECT_EQ(sphere.normals[0], glm::vec3(0, 1, 0));
    EXPECT_EQ(sphere.uvs[0], glm::vec2(0, 0));
    EXPECT_NEAR(sphere.positions.back().y, -radius, 1e-5f);
    EXPECT_NEAR(sphere.uvs.back().x, 1.0f, 1e-6f);
    EXPECT_NEAR(sphere.uvs.back().y, 1.0f, 1e-6f);
    for (std::size_t k = 0; k < sphere.positions.size(); ++k) {
        EXPECT_NEAR(glm::length(sphere.positions[k]), radius, 1e-5f) << "vertex " << k;
        // Dividing the position by the radius gives the unit outward direction, which the normal
        // must equal.
        EXPECT_NEAR(glm::length(sphere.normals[k] - sphere.positions[k] / radius), 0.0f, 1e-5f) << "vertex " << k;
    }
}

TEST_F(PrimitiveMeshTest, SphereTrianglesWithAreaFaceOutwards)
{
    const Sphere sphere(1.0f, 8, 6);
    std::size_t withArea = 0;
    for (std::size_t t = 0; t < sphere.indices.size() / 3; ++t) {
        const glm::vec3 normal = windingNormal(sphere, t);
        // At the poles a whole row of vertices falls on one point, up to rounding. Such triangles
        // have no usable direction, so they are left out instead of being tested for facing.
        if (glm::length(normal) < 1e-6f) {
            continue;
        }
        ++withArea;
        EXPECT_GT(glm::dot(normal, centroid(sphere, t)), 0.0f) << "triangle " << t;
    }
    // Each pole band loses half its triangles to the pole.
    EXPECT_EQ(withArea, 2u * 8u * 6u - 2u * 8u);
}

TEST_F(PrimitiveMeshTest, SphereCoversADiscOfTheTarget)
{
    const Sphere sphere(1.0f, 32, 16);
    const ColorTarget target(16, 16);
    // Taken as device coordinates, the half with positive z winds counter-clockwise in the window
    // and survives culling. If the winding were mixed, holes would lower the pixel count below.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    draw(sphere, target);
    EXPECT_EQ(target.pixel(8, 8).a, 255);
    EXPECT_EQ(target.pixel(0, 0).a, 0);
    EXPECT_EQ(target.pixel(15, 15).a, 0);
    // pi times 8 squared
    EXPECT_NEAR(target.coveredPixels(), 201, 12);
}

namespace {

// Arguments the sphere constructor must refuse, with the exact text of the exception.
struct BadSphere {
    unsigned segments;
    unsigned rings;
    const char* message;
};

class BadSpheres : public PrimitiveMeshTest, public ::testing::WithParamInterface<BadSphere> {};

} // namespace

TEST_P(BadSpheres, ThrowTheirMessage)
{
    try {
        const Sphere sphere(1.0f, GetParam().segments, GetParam().rings);
        // Reached only if the constructor returns. The try block is written out because the
        // message has to be compared as well as the type.
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

// Two is the largest refused value; the 3 by 3 sphere above is accepted. Where both numbers are
// too small the segments message is expected, so segments have to be checked before rings.
INSTANTIATE_TEST_SUITE_P(PrimitiveMeshTest, BadSpheres,
                         ::testing::Values(BadSphere{2, 8, "Sphere segments have to be greater than two."},
                                           BadSphere{8, 2, "Sphere rings have to be greater than two."},
                                           BadSphere{2, 2, "Sphere segments have to be greater than two."},
                                           BadSphere{0, 0, "Sphere segments have to be greater than two."}));

TEST_F(PrimitiveMeshTest, PlaneIsAQuadFacingPlusZ)
{
    const Plane plane(2.0f, 2.0f);
    // Corners run top left, bottom left, bottom right, top right, each at half the width and
    // height from the centre. Both triangles share the diagonal from 0 to 2 and wind
    // counter-clockwise seen from +Z.
    EXPECT_THAT(plane.positions, ElementsAre(glm::vec3(-1, 1, 0), glm::vec3(-1, -1, 0), glm::vec3(1, -1, 0), glm::vec3(1, 1, 0)));
    EXPECT_THAT(plane.indices, ElementsAre(0u, 1u, 2u, 0u, 2u, 3u));
    EXPECT_EQ(plane.normals, std::vector<glm::vec3>(4, glm::vec3(0, 0, 1)));
    EXPECT_THAT(plane.uvs, ElementsAre(glm::vec2(0, 1), glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(1, 1)));
    EXPECT_EQ(plane.tangents, std::vector<glm::vec3>(4, glm::vec3(0)));
    EXPECT_EQ(plane.width, 2.0f);
    EXPECT_EQ(plane.height, 2.0f);

    // The full-screen quad: with back faces culled it still covers every pixel.
    const ColorTarget target(16, 16);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    draw(plane, target);
    EXPECT_EQ(target.coveredPixels(), 16 * 16);
}

TEST_F(PrimitiveMeshTest, SkyboxMeshFacesInwardsThenRepeatsPlusZOutwards)
{
    // Three different sizes give half extents of 1, 2 and 3, so swapped axes would show in the
    // positions.
    const SkyboxMesh cube(2.0f, 4.0f, 6.0f);
    EXPECT_THAT(cube.positions, ElementsAre(glm::vec3(-1, -2, 3), glm::vec3(1, -2, 3), glm::vec3(1, 2, 3), glm::vec3(-1, 2, 3),
                                            glm::vec3(-1, -2, -3), glm::vec3(1, -2, -3), glm::vec3(1, 2, -3), glm::vec3(-1, 2, -3)));
    // Twelve triangles make the six inward faces. The last two, (0, 1, 2) and (0, 2, 3), use the
    // corners at z = 3 again in the opposite winding, which gives 14 triangles and 42 indices.
    EXPECT_THAT(cube.indices, ElementsAreArray({1u, 0u, 3u, 2u, 1u, 3u, 0u, 4u, 7u, 3u, 0u, 7u, 5u, 1u, 2u, 6u, 5u, 2u, 5u, 4u, 0u,
                                                1u, 5u, 0u, 2u, 3u, 7u, 6u, 2u, 7u, 6u, 7u, 4u, 4u, 5u, 6u, 0u, 1u, 2u, 0u, 2u, 3u}));
    EXPECT_TRUE(cube.normals.empty());
    EXPECT_TRUE(cube.uvs.empty());
    EXPECT_TRUE(cube.tangents.empty());
    for (std::size_t t = 0; t < 14; ++t) {
        const float facing = glm::dot(windingNormal(cube, t), centroid(cube, t));
        if (t < 12) {
            EXPECT_LT(facing, 0.0f) << "triangle " << t << " should face inwards";
        } else {
            EXPECT_GT(facing, 0.0f) << "triangle " << t << " should face outwards";
        }
    }
    EXPECT_TRUE(attributeEnabled(cube, 0));
    // The mesh has no normals, so their attribute must stay disabled instead of reading from a
    // buffer that was not filled.
    EXPECT_FALSE(attributeEnabled(cube, 1));
    EXPECT_EQ(readBufferAs<std::uint32_t>(cube.indexBuffer, 42), cube.indices);
}

TEST_F(PrimitiveMeshTest, BoxHasSixOutwardQuadsWithTangentsAlongU)
{
    MeshComponent component;
    ZORVA::Engine::addBox(component, 2.0f, 4.0f, 6.0f);
    const Mesh& box = *component.mesh;
    // Each of the six faces has four vertices of its own, since a shared corner could not hold
    // three different normals. Two triangles per face give 36 indices.
    ASSERT_EQ(box.positions.size(), 24u);
    ASSERT_EQ(box.indices.size(), 36u);
    ASSERT_EQ(box.normals.size(), 24u);
    ASSERT_EQ(box.uvs.size(), 24u);
    ASSERT_EQ(box.tangents.size(), 24u);
    EXPECT_EQ(box.positions[0], glm::vec3(-1, 2, 3));
    // The second face repeats the pattern of the first with 4 added. The texture coordinates show
    // the corner order as top left, bottom left, top right, bottom right, which differs from
    // Plane, so index patterns cannot be swapped between the two.
    EXPECT_THAT(std::vector<std::uint32_t>(box.indices.begin(), box.indices.begin() + 12),
                ElementsAre(0u, 1u, 3u, 3u, 2u, 0u, 4u, 5u, 7u, 7u, 6u, 4u));
    EXPECT_THAT(std::vector<glm::vec2>(box.uvs.begin(), box.uvs.begin() + 4),
                ElementsAre(glm::vec2(0, 1), glm::vec2(0, 0), glm::vec2(1, 1), glm::vec2(1, 0)));
    // The +X face is the third quad.
    for (std::size_t v = 8; v < 12; ++v) {
        // The tangent is the full edge along which u grows, from z = 3 to z = -3, and is not
        // normalised: its length is the box's depth of 6.
        EXPECT_EQ(box.tangents[v], glm::vec3(0, 0, -6)) << "vertex " << v;
        EXPECT_EQ(box.normals[v], glm::vec3(1, 0, 0)) << "vertex " << v;
    }
    for (std::size_t t = 0; t < 12; ++t) {
        const glm::vec3 faceNormal = box.normals[box.indices[3 * t]];
        EXPECT_GT(glm::dot(windingNormal(box, t), faceNormal), 0.0f) << "triangle " << t;
        // A zero cross product means the two are parallel; with the positive dot product above
        // they point the same way.
        EXPECT_NEAR(glm::length(glm::cross(windingNormal(box, t), faceNormal)), 0.0f, 1e-5f) << "triangle " << t;
        // the face normal points away from the centre
        EXPECT_GT(glm::dot(centroid(box, t), faceNormal), 0.0f) << "triangle " << t;
    }
}

TEST_F(PrimitiveMeshTest, BoxMeshComponentIsUploaded)
{
    const std::shared_ptr<MeshComponent> component = ZORVA::Engine::createBoxMeshComponent(1.0f, 1.0f, 1.0f);
    ASSERT_NE(component, nullptr);
    const Mesh& box = *component->mesh;
    // The component is read back without an upload call here, so createBoxMeshComponent has to do
    // the upload itself.
    EXPECT_EQ(readBufferAs<glm::vec3>(box.positionBuffer, 24), box.positions);
    EXPECT_EQ(readBufferAs<std::uint32_t>(box.indexBuffer, 36), box.indices);
    EXPECT_EQ(readBufferAs<glm::vec3>(box.tangentBuffer, 24), box.tangents);
    EXPECT_EQ(readBufferAs<glm::vec2>(box.uvBuffer, 24), box.uvs);
    for (GLuint location = 0; location < 4; ++location) {
        EXPECT_TRUE(attributeEnabled(box, location)) << "attribute " << location;
    }
}

TEST_F(PrimitiveMeshTest, ComponentWithoutAMeshIsRefused)
{
    MeshComponent component;
    // A default component brings its own mesh, which the box test above relies on, so the empty
    // case has to be made by hand.
    component.mesh.reset();
    EXPECT_THROW(ZORVA::Engine::addBox(component, 1, 1, 1), std::invalid_argument);
    EXPECT_THROW(ZORVA::Engine::uploadMeshComponent(component), std::invalid_argument);
}

TEST_F(PrimitiveMeshTest, DebugDrawerMeshCollectsLinesAndClearsThem)
{
    BulletDebugDrawerMesh lines;
    // Each line adds two vertices and two consecutive indices; end points are not shared between
    // lines.
    lines.addLine({0, 0, 0}, {1, 0, 0});
    lines.addLine({0, 1, 0}, {0, 1, 1});
    EXPECT_THAT(lines.positions, ElementsAre(glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 1, 1)));
    EXPECT_THAT(lines.indices, ElementsAre(0u, 1u, 2u, 3u));
    lines.upload();
    EXPECT_EQ(readBufferAs<glm::vec3>(lines.positionBuffer, 4), lines.positions);
    EXPECT_EQ(readBufferAs<std::uint32_t>(lines.indexBuffer, 4), lines.indices);
    EXPECT_TRUE(attributeEnabled(lines, 0));
    EXPECT_FALSE(attributeEnabled(lines, 1));

    // Clearing must keep the allocation, so that refilling the mesh with a similar number of lines
    // need not allocate again.
    const std::size_t capacity = lines.positions.capacity();
    lines.clear();
    EXPECT_TRUE(lines.positions.empty());
    EXPECT_TRUE(lines.indices.empty());
    EXPECT_EQ(lines.positions.capacity(), capacity);

    lines.addLine({5, 5, 5}, {6, 6, 6});
    // Indices start from 0 again after a clear, so they follow the current vertices and not a
    // running total.
    EXPECT_THAT(lines.indices, ElementsAre(0u, 1u));
    lines.upload();
    // The second upload must replace the earlier data from the start of the buffer, although it is
    // shorter than the first.
    EXPECT_EQ(readBufferAs<glm::vec3>(lines.positionBuffer, 2), lines.positions);
}
