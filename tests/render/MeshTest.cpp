/*
 * Exercises Mesh against a live OpenGL context, building meshes from glTF primitives, point pairs,
 * polylines or arrays filled by hand. The CPU arrays are compared with what is read back from the
 * GL buffers, with the enabled attributes of the vertex array and, in several tests, with pixels
 * drawn into a small target. Tests share a fixture that supplies the drawing helpers and a log
 * capture, so rejected input can be checked by its message as well as by the empty mesh it leaves.
 * Later tests cover editing the arrays and uploading again, OBJ output, and ownership of the GL
 * names across moves and destruction.
 */
#include "systems/render-engine/meshes/Mesh.hpp"

#include "components/MeshComponent.hpp"
#include "resource-loader/GLTFLoader.hpp"

#include "GLContext.hpp"
#include "GLTFModels.hpp"
#include "GlmPrinters.hpp"
#include "LogCapture.hpp"
#include "Runtime.hpp"
#include "TestDrawing.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <gmock/gmock.h>

#include <functional>

using namespace gl;
using ZORVA::RenderCore::Mesh;
using ZORVA::Testing::ColorTarget;
using ZORVA::Testing::GLTFModelBuilder;
using ZORVA::Testing::loadSampleModel;
using ZORVA::Testing::readBufferAs;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr int floatComponent = TINYGLTF_COMPONENT_TYPE_FLOAT;

// Members are built in declaration order and destroyed in reverse, so the log capture begins after
// the runtime exists and ends before it is torn down.
class MeshTest : public ZORVA::Testing::GLTest {
protected:
    static bool attributeEnabled(const Mesh& mesh, GLuint location)
    {
        return ZORVA::Testing::vertexAttributeEnabled(mesh.vao, location);
    }

    // Element i is the state of attribute location i. The expectations below fix the layout: 0
    // positions, 1 normals, 2 texture coordinates, 3 tangents.
    static std::vector<bool> enabledAttributes(const Mesh& mesh)
    {
        return {attributeEnabled(mesh, 0), attributeEnabled(mesh, 1), attributeEnabled(mesh, 2), attributeEnabled(mesh, 3)};
    }

    // Draws the mesh's triangles in white into the target, the unit square [0, 1]^2 of the
    // mesh's xy plane filling the target.
    static void drawTriangles(const Mesh& mesh, const ColorTarget& target)
    {
        const ZORVA::Testing::TestProgram program = ZORVA::Testing::flatColorProgram();
        // The scale applies first, then the translation: (0, 0) goes to (-1, -1), (0.5, 0.5) to
        // (0, 0) and (1, 1) to (1, 1), so the unit square covers clip space exactly.
        program.set("transform", glm::translate(glm::mat4(1.0f), glm::vec3(-1, -1, 0)) * glm::scale(glm::mat4(1.0f), glm::vec3(2, 2, 1)));
        program.set("color", glm::vec4(1.0f));
        target.bind();
        program.use();
        // With depth testing and culling off, neither earlier depth values nor the winding of a
        // triangle can decide whether a pixel is covered.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(mesh.vao);
        // The null pointer is an offset of zero into the element buffer recorded in the vertex
        // array. The count comes from the CPU array, so an empty mesh issues a draw of zero
        // indices, and the type requires 32-bit indices in the buffer.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices.size()), GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
    }

    // The lower-left half of an 8 x 8 target, below the diagonal from (1, 0) to (0, 1).
    static void expectLowerLeftTriangle(const ColorTarget& target)
    {
        // A pixel (x, y) has its centre inside when (x + 0.5) + (y + 0.5) < 8: (5, 1) gives 7 and
        // is covered, (4, 4) gives 9 and is not.
        EXPECT_EQ(target.pixel(1, 1).a, 255);
        EXPECT_EQ(target.pixel(5, 1).a, 255);
        EXPECT_EQ(target.pixel(1, 5).a, 255);
        EXPECT_EQ(target.pixel(6, 6).a, 0);
        EXPECT_EQ(target.pixel(4, 4).a, 0);
        // 28 pixel centres lie strictly inside and 8 more fall exactly on the diagonal, where the
        // rasterizer's edge rule decides. Both 28 and 36 are within the tolerance.
        EXPECT_NEAR(target.coveredPixels(), 32, 4);
    }

    ZORVA::Engine::Runtime runtime;
    ZORVA::Testing::LogCapture log{"logger"};
};

} // namespace

TEST_F(MeshTest, DefaultMeshHasNamesAndNoData)
{
    // A default mesh already owns its GL names, so arrays can be filled later and uploaded without
    // a separate creation step.
    const Mesh mesh;
    EXPECT_NE(mesh.vao, 0u);
    const GLuint buffers[] = {mesh.positionBuffer, mesh.indexBuffer, mesh.normalBuffer, mesh.uvBuffer, mesh.tangentBuffer};
    for (GLuint buffer : buffers) {
        EXPECT_NE(buffer, 0u);
    }
    EXPECT_TRUE(mesh.positions.empty());
    EXPECT_TRUE(mesh.indices.empty());
    ZORVA::Engine::MeshComponent component;
    // A fatal assertion, because the next line dereferences the pointer.
    ASSERT_NE(component.mesh, nullptr);
    EXPECT_TRUE(component.mesh->positions.empty());
}

TEST_F(MeshTest, PrimitiveWithOnlyPositionsDrawsItsTriangleWithAttributeZeroOnly)
{
    const tinygltf::Model model = loadSampleModel("gltf/Triangle/Triangle.gltf");
    const Mesh mesh(model.meshes[0].primitives[0], model);
    EXPECT_THAT(mesh.positions, ElementsAre(glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)));
    EXPECT_THAT(mesh.indices, ElementsAre(0u, 1u, 2u));
    EXPECT_THAT(enabledAttributes(mesh), ElementsAre(true, false, false, false));
    // Reading three tightly packed elements back shows that the upload matches the CPU array, not
    // merely that the array was parsed correctly.
    EXPECT_EQ(readBufferAs<glm::vec3>(mesh.positionBuffer, 3), mesh.positions);
    EXPECT_EQ(readBufferAs<std::uint32_t>(mesh.indexBuffer, 3), mesh.indices);

    const ColorTarget target(8, 8);
    drawTriangles(mesh, target);
    expectLowerLeftTriangle(target);
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(MeshTest, PrimitiveWithoutIndicesDrawsItsVerticesInOrder)
{
    const tinygltf::Model model = loadSampleModel("gltf/TriangleWithoutIndices/TriangleWithoutIndices.gltf");
    // tinygltf marks a primitive without indices with -1. Checking it first makes sure the sample
    // really takes the path where Mesh generates 0, 1, 2 itself, which lets such a primitive go
    // through the same indexed draw.
    ASSERT_EQ(model.meshes[0].primitives[0].indices, -1);
    const Mesh mesh(model.meshes[0].primitives[0], model);
    EXPECT_THAT(mesh.indices, ElementsAre(0u, 1u, 2u));
    EXPECT_EQ(readBufferAs<std::uint32_t>(mesh.indexBuffer, 3), mesh.indices);

    const ColorTarget target(8, 8);
    drawTriangles(mesh, target);
    expectLowerLeftTriangle(target);
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(MeshTest, UnsignedByteIndicesDrawOneTriangle)
{
    GLTFModelBuilder builder;
    const int positions = builder.addData(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}, floatComponent, TINYGLTF_TYPE_VEC3, 3);
    // One-byte indices have to be widened to 32 bits, since the draw reads them as
    // GL_UNSIGNED_INT. Uploaded unchanged, the three bytes would not even fill one index.
    const int indices = builder.addData(std::vector<std::uint8_t>{0, 1, 2}, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_SCALAR);
    const int primitive = builder.addPrimitive({{"POSITION", positions}}, indices);
    const Mesh mesh(builder.primitive(primitive), builder.model);
    EXPECT_THAT(mesh.indices, ElementsAre(0u, 1u, 2u));

    const ColorTarget target(8, 8);
    drawTriangles(mesh, target);
    expectLowerLeftTriangle(target);
}

TEST_F(MeshTest, InterleavedAndStridedBoxesKeepTheirGeometry)
{
    // Both files hold the same box in different buffer layouts, so the same expectations apply: 6
    // faces of 4 corners give 24 vertices, and 6 faces of 2 triangles give 36 indices. A stride
    // that was ignored would mix normals into the positions.
    for (const char* path : {"gltf/Box/Box.gltf", "gltf/BoxInterleaved/BoxInterleaved.gltf"}) {
        SCOPED_TRACE(path);
        const tinygltf::Model model = loadSampleModel(path);
        const Mesh mesh(model.meshes[0].primitives[0], model);
        ASSERT_EQ(mesh.positions.size(), 24u);
        ASSERT_EQ(mesh.normals.size(), 24u);
        EXPECT_EQ(mesh.indices.size(), 36u);
        EXPECT_EQ(mesh.positions[0], glm::vec3(-0.5f, -0.5f, 0.5f));
        EXPECT_EQ(mesh.normals[0], glm::vec3(0, 0, 1));
        EXPECT_THAT(enabledAttributes(mesh), ElementsAre(true, true, false, false));
        EXPECT_EQ(readBufferAs<glm::vec3>(mesh.normalBuffer, 24), mesh.normals);
        EXPECT_EQ(readBufferAs<glm::vec3>(mesh.positionBuffer, 24), mesh.positions);
    }
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(MeshTest, TexturedBoxUploadsItsTextureCoordinates)
{
    const tinygltf::Model model = loadSampleModel("gltf/BoxTextured/BoxTextured.gltf");
    const Mesh mesh(model.meshes[0].primitives[0], model);
    ASSERT_EQ(mesh.uvs.size(), 24u);
    // Coordinates outside [0, 1] are kept as stored, neither wrapped nor clamped.
    EXPECT_EQ(mesh.uvs[0], glm::vec2(6, 0));
    EXPECT_THAT(enabledAttributes(mesh), ElementsAre(true, true, true, false));
    EXPECT_EQ(readBufferAs<glm::vec2>(mesh.uvBuffer, 24), mesh.uvs);
}

TEST_F(MeshTest, TangentsDropTheirHandedness)
{
    GLTFModelBuilder builder;
    const int positions = builder.addData(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}, floatComponent, TINYGLTF_TYPE_VEC3, 3);
    // Each glTF tangent has four floats, the last being the handedness sign. Mesh keeps the first
    // three, so {0, 0, 1, -1} becomes (0, 0, 1); the source must still be stepped four floats at a
    // time.
    const int tangents = builder.addData(std::vector<float>{1, 0, 0, -1, 0, 1, 0, 1, 0, 0, 1, -1}, floatComponent, TINYGLTF_TYPE_VEC4, 4);
    const int primitive = builder.addPrimitive({{"POSITION", positions}, {"TANGENT", tangents}}, -1);
    const Mesh mesh(builder.primitive(primitive), builder.model);
    EXPECT_THAT(mesh.tangents, ElementsAre(glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)));
    EXPECT_THAT(enabledAttributes(mesh), ElementsAre(true, false, false, true));
    EXPECT_EQ(readBufferAs<glm::vec3>(mesh.tangentBuffer, 3), mesh.tangents);
}

TEST_F(MeshTest, OtherAttributesAreIgnored)
{
    GLTFModelBuilder builder;
    const int positions = builder.addData(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}, floatComponent, TINYGLTF_TYPE_VEC3, 3);
    const int colors = builder.addData(std::vector<float>{1, 0, 0, 1, 0, 0, 1, 0, 0}, floatComponent, TINYGLTF_TYPE_VEC3, 3);
    const int uvs = builder.addData(std::vector<float>{0, 0, 1, 0, 0, 1}, floatComponent, TINYGLTF_TYPE_VEC2, 2);
    // COLOR_0 has the same vec3 float format as a normal, and TEXCOORD_1 that of TEXCOORD_0, so
    // attributes must be matched by their full name and not by type or prefix.
    const int primitive = builder.addPrimitive({{"POSITION", positions}, {"COLOR_0", colors}, {"TEXCOORD_1", uvs}}, -1);
    const Mesh mesh(builder.primitive(primitive), builder.model);
    EXPECT_EQ(mesh.positions.size(), 3u);
    EXPECT_TRUE(mesh.normals.empty());
    EXPECT_TRUE(mesh.uvs.empty());
    EXPECT_TRUE(mesh.tangents.empty());
}

TEST_F(MeshTest, LinePrimitiveLogsAndGivesAnEmptyMesh)
{
    tinygltf::Model model = loadSampleModel("gltf/Triangle/Triangle.gltf");
    // The model is otherwise valid, so the mode alone causes the rejection. Mesh reports it in the
    // log and constructs normally, with no geometry.
    model.meshes[0].primitives[0].mode = TINYGLTF_MODE_LINE;
    const Mesh mesh(model.meshes[0].primitives[0], model);
    EXPECT_TRUE(mesh.positions.empty());
    EXPECT_TRUE(mesh.indices.empty());
    EXPECT_THAT(log.texts(), ElementsAre("Requested primitive mode not supported."));

    const ColorTarget target(8, 8);
    drawTriangles(mesh, target);
    EXPECT_EQ(target.coveredPixels(), 0);
}

namespace {

// One way of making a valid model inconsistent, together with the log message it must produce. The
// name becomes part of the test's name, so it must be unique and use only characters that
// GoogleTest accepts there.
struct InconsistentCase {
    const char* name;
    // Breaks the textured box's primitive (accessor 0 indices, 1 normals, 2 positions, 3 uvs).
    std::function<void(tinygltf::Model&)> breakModel;
    // Compared with the last message logged, so reading a broken accessor may log something before
    // it.
    const char* message;
};

// The intact box has 24 of each attribute and valid indices 0 to 23, so 24 is the smallest index
// out of range. Byte 768 follows 24 vertices of 12 + 12 + 8 bytes, where the index data starts.
// Where normals and texture coordinates both disagree with the positions, the final message names
// NORMAL. Positions that cannot be read count as 0 elements.
const InconsistentCase inconsistentCases[] = {
    {"FewerNormalsThanPositions", [](tinygltf::Model& m) { m.accessors[1].count = 23; },
     "Primitive attribute NORMAL has 23 elements but POSITION has 24; the primitive is left empty."},
    {"FewerPositionsThanNormals", [](tinygltf::Model& m) { m.accessors[2].count = 20; },
     "Primitive attribute NORMAL has 24 elements but POSITION has 20; the primitive is left empty."},
    {"FewerUvsThanPositions", [](tinygltf::Model& m) { m.accessors[3].count = 12; },
     "Primitive attribute TEXCOORD_0 has 12 elements but POSITION has 24; the primitive is left empty."},
    // as integer-out-of-bounds.gltf: indices beyond the vertices
    {"IndexPastTheVertices", [](tinygltf::Model& m) { m.buffers[0].data[768] = 24; },
     "Primitive index 24 points past its 24 vertices; the primitive is left empty."},
    // as invalid-buffer-view-index.gltf: the positions cannot be read, the indices can
    {"PositionsThatCannotBeRead", [](tinygltf::Model& m) { m.accessors[2].bufferView = 9; },
     "Primitive attribute NORMAL has 24 elements but POSITION has 0; the primitive is left empty."},
};

// Combines the fixture's helpers and log capture with GetParam(), so each case gets a fresh
// fixture.
class InconsistentPrimitive : public MeshTest, public ::testing::WithParamInterface<InconsistentCase> {};

} // namespace

TEST_P(InconsistentPrimitive, LogsAndGivesAnEmptyMesh)
{
    tinygltf::Model model = loadSampleModel("gltf/BoxTextured/BoxTextured.gltf");
    // The model is loaded anew for each case, so one case's damage cannot reach another.
    GetParam().breakModel(model);
    const Mesh mesh(model.meshes[0].primitives[0], model);
    EXPECT_TRUE(mesh.positions.empty());
    EXPECT_TRUE(mesh.indices.empty());
    EXPECT_TRUE(mesh.normals.empty());
    EXPECT_TRUE(mesh.uvs.empty());
    // Location 0 stays enabled even though the mesh is empty; the optional attributes are off
    // because their arrays were cleared.
    EXPECT_THAT(enabledAttributes(mesh), ElementsAre(true, false, false, false));
    // Fatal, because calling back() on an empty container is undefined.
    ASSERT_FALSE(log.texts().empty());
    EXPECT_EQ(log.texts().back(), GetParam().message);

    const ColorTarget target(8, 8);
    drawTriangles(mesh, target);
    EXPECT_EQ(target.coveredPixels(), 0);
}

INSTANTIATE_TEST_SUITE_P(MeshTest, InconsistentPrimitive, ::testing::ValuesIn(inconsistentCases),
                         [](const ::testing::TestParamInfo<InconsistentCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(MeshTest, LineListHasTwoPointsAndTwoIndicesPerPair)
{
    // Pair i becomes points 2i and 2i + 1 with matching indices, so the second pair supplies
    // vertices 2 and 3. This is the layout that GL_LINES expects.
    const Mesh mesh(std::vector<std::pair<glm::vec3, glm::vec3>>{{{0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {0, 1, 1}}});
    EXPECT_THAT(mesh.positions, ElementsAre(glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 1, 1)));
    EXPECT_THAT(mesh.indices, ElementsAre(0u, 1u, 2u, 3u));
    EXPECT_EQ(readBufferAs<glm::vec3>(mesh.positionBuffer, 4), mesh.positions);
    EXPECT_EQ(readBufferAs<std::uint32_t>(mesh.indexBuffer, 4), mesh.indices);
    EXPECT_THAT(enabledAttributes(mesh), ElementsAre(true, false, false, false));
}

TEST_F(MeshTest, PolylineDrawsItsOpenSegmentsOnly)
{
    // Pixel centres of a 16 x 16 target: column or row i lies at (i + 0.5) / 8 - 1.
    const auto centre = [](int i) { return (static_cast<float>(i) + 0.5f) / 8.0f - 1.0f; };
    // The corners sit on pixel centres, for example centre(3) = 3.5 / 8 - 1 = -0.5625, so the
    // horizontal and vertical segments run through the middle of their pixels instead of along an
    // edge between two.
    const Mesh mesh(std::vector<glm::vec3>{{centre(2), centre(3), 0}, {centre(13), centre(3), 0}, {centre(13), centre(12), 0}});
    // GL_LINES consumes indices in pairs: (0, 1) and (1, 2) are segments, while the trailing 0 has
    // no partner and is dropped. Adding another index after it would draw an extra segment.
    EXPECT_THAT(mesh.indices, ElementsAre(0u, 1u, 1u, 2u, 0u));

    const ColorTarget target(16, 16);
    const ZORVA::Testing::TestProgram program = ZORVA::Testing::flatColorProgram();
    // The points are already in clip space, so no mapping is needed.
    program.set("transform", glm::mat4(1.0f));
    program.set("color", glm::vec4(1.0f));
    program.use();
    glBindVertexArray(mesh.vao);
    glDrawElements(GL_LINES, static_cast<GLsizei>(mesh.indices.size()), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);

    EXPECT_EQ(target.pixel(7, 3).a, 255);  // on the first segment
    EXPECT_EQ(target.pixel(13, 8).a, 255); // on the second segment
    // The line from (13, 12) back to (2, 3) would pass x = 7 at about y = 7.1, which is in this
    // pixel.
    EXPECT_EQ(target.pixel(7, 7).a, 0);    // on the closing diagonal, which is not drawn
    EXPECT_EQ(target.pixel(7, 12).a, 0);
}

TEST_F(MeshTest, PolylineOfOneOrNoPointsHasTheSingleIndexZero)
{
    EXPECT_THAT(Mesh(std::vector<glm::vec3>{{1, 2, 3}}).indices, ElementsAre(0u));
    const Mesh empty{std::vector<glm::vec3>{}};
    EXPECT_TRUE(empty.positions.empty());
    // The trailing 0 is present even without points, so a non-empty index array does not prove
    // that vertex 0 exists. As a lone index it forms no line.
    EXPECT_THAT(empty.indices, ElementsAre(0u));
}

TEST_F(MeshTest, ResizeTangentsMatchesThePositions)
{
    Mesh mesh;
    mesh.positions.assign(24, glm::vec3(1.0f));
    // Growing from nothing fills the new tangents with zeros.
    mesh.resizeTangents();
    EXPECT_EQ(mesh.tangents, std::vector<glm::vec3>(24, glm::vec3(0.0f)));

    mesh.tangents.assign(30, glm::vec3(2.0f));
    // Shrinking from 30 to 24 keeps the values already there, so callers that need zeroed tangents
    // must clear them first.
    mesh.resizeTangents();
    EXPECT_EQ(mesh.tangents, std::vector<glm::vec3>(24, glm::vec3(2.0f)));
}

TEST_F(MeshTest, WriteObjWritesVerticesNormalsAndOneBasedFaces)
{
    Mesh mesh;
    mesh.positions = {{0, 0, 0}, {1.5f, 0, 0}, {0, 1, -0.25f}};
    mesh.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh.indices = {0, 1, 2, 2, 1}; // a trailing partial triple is no face
    const ZORVA::Testing::TemporaryFile file("mesh.obj");
    // The file is written from the CPU arrays; no upload is needed beforehand. OBJ counts vertices
    // from one, so indices 0, 1, 2 become "f 1 2 3", and the remaining 2, 1 are left out.
    mesh.writeObj(file.path());
    EXPECT_EQ(file.contents(), "v 0 0 0\nv 1.5 0 0\nv 0 1 -0.25\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\nf 1 2 3\n");
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(MeshTest, WriteObjToAnUnwritablePathIsLogged)
{
    Mesh mesh;
    // A failure to open the file is only logged. No exception reaches the caller, which therefore
    // has to watch the log to notice it.
    mesh.writeObj("/nonexistent-directory/mesh.obj");
    EXPECT_THAT(log.texts(), ElementsAre("Could not open /nonexistent-directory/mesh.obj to write the mesh."));
}

TEST_F(MeshTest, ReuploadDisablesAnAttributeWhoseArrayWasEmptied)
{
    Mesh mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.normals = mesh.positions;
    mesh.indices = {0, 1, 2};
    // Changes to the arrays reach the GPU and the attribute state only through this call.
    mesh.uploadBuffers();
    EXPECT_THAT(enabledAttributes(mesh), ElementsAre(true, true, false, false));
    mesh.normals.clear();
    mesh.uvs = {{0, 0}, {1, 0}, {0, 1}};
    // The second upload must work in both directions: enable location 2 for the new coordinates
    // and disable location 1. Left enabled, location 1 would keep feeding the old normals to the
    // shader.
    mesh.uploadBuffers();
    EXPECT_THAT(enabledAttributes(mesh), ElementsAre(true, false, true, false));
    GLint elementBuffer = 0;
    // The element buffer binding is part of the vertex array's state, and indexed draws take their
    // indices from it, so it has to survive a repeated upload.
    glGetVertexArrayiv(mesh.vao, GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    EXPECT_EQ(static_cast<GLuint>(elementBuffer), mesh.indexBuffer);
}

TEST_F(MeshTest, MovedMeshTakesTheNamesAndDeletesThemOnce)
{
    auto source = std::make_unique<Mesh>(std::vector<std::pair<glm::vec3, glm::vec3>>{{{0, 0, 0}, {1, 0, 0}}});
    const GLuint vao = source->vao;
    const GLuint positionBuffer = source->positionBuffer;
    auto moved = std::make_unique<Mesh>(std::move(*source));
    EXPECT_EQ(moved->vao, vao);
    EXPECT_EQ(moved->positions.size(), 2u);
    // The moved-from mesh holds zeros, and GL silently ignores zero when deleting, so its
    // destructor cannot free the names that were handed over.
    EXPECT_EQ(source->vao, 0u);
    EXPECT_EQ(source->positionBuffer, 0u);
    // The source is destroyed while the new owner lives; the names must still be valid afterwards.
    source.reset();
    EXPECT_EQ(glIsVertexArray(vao), GL_TRUE);
    EXPECT_EQ(glIsBuffer(positionBuffer), GL_TRUE);

    Mesh assigned;
    const GLuint replacedVao = assigned.vao;
    assigned = std::move(*moved);
    EXPECT_EQ(assigned.vao, vao);
    // Assignment has to delete the target's previous names at once. Merely swapping them would
    // keep this vertex array alive in the moved-from mesh, which still exists here.
    EXPECT_EQ(glIsVertexArray(replacedVao), GL_FALSE);
    moved.reset();
    EXPECT_EQ(glIsBuffer(positionBuffer), GL_TRUE);
}

TEST_F(MeshTest, DestructorDeletesTheNames)
{
    GLuint vao = 0;
    GLuint indexBuffer = 0;
    {
        // The inner scope ends the mesh's life before the final checks, so its names are copied
        // out first.
        const Mesh mesh(std::vector<glm::vec3>{{0, 0, 0}, {1, 1, 1}});
        vao = mesh.vao;
        indexBuffer = mesh.indexBuffer;
        // Shows that the object existed. A name that was generated but never bound also reports
        // false, and then the checks after the scope would prove nothing.
        ASSERT_EQ(glIsVertexArray(vao), GL_TRUE);
    }
    EXPECT_EQ(glIsVertexArray(vao), GL_FALSE);
    EXPECT_EQ(glIsBuffer(indexBuffer), GL_FALSE);
}
