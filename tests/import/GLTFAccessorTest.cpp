/*
 * Checks readAccessorData, which turns one accessor of a glTF model into a vector of indices,
 * floats, glm vectors or quaternions. The models are sample files or small ones put together with
 * GLTFModelBuilder, and each test captures the log next to the result. A good read leaves the log
 * empty. An element that cannot be converted gives a message and zeros in the full element count,
 * while an accessor that reaches outside its data gives a message and an empty result. Integer
 * conversions and broken models are table-driven, one row for each case.
 */
#include "resource-loader/GLTFLoader.hpp"

#include "GLTFModels.hpp"
#include "GlmPrinters.hpp"
#include "LogCapture.hpp"
#include "Runtime.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>

using ZORVA::Engine::GLTFLoader::readAccessorData;
using ZORVA::Testing::GLTFModelBuilder;
using ZORVA::Testing::loadSampleModel;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Component types and element types are both plain ints and stand next to each other in the
// builder's calls, component type first. Swapping them would still compile.
constexpr int unsignedByte = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
constexpr int unsignedShort = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
constexpr int floatComponent = TINYGLTF_COMPONENT_TYPE_FLOAT;
constexpr int doubleComponent = TINYGLTF_COMPONENT_TYPE_DOUBLE;
constexpr int scalar = TINYGLTF_TYPE_SCALAR;
constexpr int vec2 = TINYGLTF_TYPE_VEC2;
constexpr int vec3 = TINYGLTF_TYPE_VEC3;
constexpr int vec4 = TINYGLTF_TYPE_VEC4;

// The 24 vertices of the sample box (Box, BoxInterleaved, BoxTextured), as its buffers hold them.
constexpr float h = 0.5f;
// Each of the 6 faces has 4 vertices of its own, because a corner needs a different normal for
// each of the three faces that meet there. Entry i belongs to entry i of boxNormals.
const std::vector<glm::vec3> boxPositions = {
    {-h, -h, h}, {h, -h, h},  {-h, h, h},  {h, h, h},   {h, -h, h},   {-h, -h, h}, {h, -h, -h},  {-h, -h, -h},
    {h, h, h},   {h, -h, h},  {h, h, -h},  {h, -h, -h}, {-h, h, h},   {h, h, h},   {-h, h, -h},  {h, h, -h},
    {-h, -h, h}, {-h, h, h},  {-h, -h, -h}, {-h, h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, -h, -h}, {h, h, -h},
};
// One normal for each run of four vertices: vertices 8 to 11, for example, all have x = 0.5 and
// the normal (1, 0, 0).
const std::vector<glm::vec3> boxNormals = {
    {0, 0, 1},  {0, 0, 1},  {0, 0, 1},  {0, 0, 1},  {0, -1, 0}, {0, -1, 0}, {0, -1, 0}, {0, -1, 0},
    {1, 0, 0},  {1, 0, 0},  {1, 0, 0},  {1, 0, 0},  {0, 1, 0},  {0, 1, 0},  {0, 1, 0},  {0, 1, 0},
    {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1},
};
// Two triangles per face. With b as the first vertex of the face, they are b, b+1, b+2 and b+3,
// b+2, b+1, which makes 36 indices in all.
const std::vector<std::uint32_t> boxIndices = {0,  1,  2,  3,  2,  1,  4,  5,  6,  7,  6,  5,
                                               8,  9,  10, 11, 10, 9,  12, 13, 14, 15, 14, 13,
                                               16, 17, 18, 19, 18, 17, 20, 21, 22, 23, 22, 21};

// The captured log starts empty for each test, so a check on log.texts() covers all the messages
// of that test and no others.
class AccessorReader : public ::testing::Test {
protected:
    ZORVA::Engine::Runtime runtime;
    ZORVA::Testing::LogCapture log{"logger"};
};

} // namespace

TEST_F(AccessorReader, UnsignedShortIndicesWidenToUint32)
{
    const tinygltf::Model triangle = loadSampleModel("gltf/Triangle/Triangle.gltf");
    // The source elements are 2 bytes and the target elements 4, so they have to be converted one
    // at a time; a block copy would merge two indices into one.
    EXPECT_THAT(readAccessorData<std::uint32_t>(0, triangle), ElementsAre(0u, 1u, 2u));

    const tinygltf::Model box = loadSampleModel("gltf/Box/Box.gltf");
    EXPECT_EQ(readAccessorData<std::uint32_t>(0, box), boxIndices);
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(AccessorReader, UnsignedByteIndicesZeroExtendWithoutSignExtension)
{
    GLTFModelBuilder builder;
    // 255 and 128 have their top bit set. Read as signed bytes they would widen to 4294967295 and
    // 4294967168.
    const int indices = builder.addData(std::vector<std::uint8_t>{5, 255, 0, 128}, unsignedByte, scalar);
    EXPECT_THAT(readAccessorData<std::uint32_t>(indices, builder.model), ElementsAre(5u, 255u, 0u, 128u));

    const tinygltf::Model quads = loadSampleModel("gltf/TextureCoordinateTest/TextureCoordinateTest.gltf");
    // Guards the sample file: with another component type the read below would no longer cover
    // byte indices.
    ASSERT_EQ(quads.accessors[12].componentType, unsignedByte);
    EXPECT_THAT(readAccessorData<std::uint32_t>(0, quads), ElementsAre(0u, 1u, 2u, 3u, 1u, 0u));
    EXPECT_THAT(readAccessorData<std::uint32_t>(12, quads), ElementsAre(0u, 1u, 2u, 0u, 3u, 1u));
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(AccessorReader, Vec3PositionsOfTheSampleTriangle)
{
    const tinygltf::Model triangle = loadSampleModel("gltf/Triangle/Triangle.gltf");
    // Accessor 0 of this sample holds the indices, accessor 1 the positions.
    EXPECT_THAT(readAccessorData<glm::vec3>(1, triangle),
                ElementsAre(glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)));
}

TEST_F(AccessorReader, StrideEqualToTheElementReadsEveryElement)
{
    // Box's vertex buffer view declares a byte stride of 12, the size of one VEC3.
    const tinygltf::Model box = loadSampleModel("gltf/Box/Box.gltf");
    // Makes sure that the sample really declares a stride. With 0, meaning tightly packed, the
    // test would pass without covering this case.
    ASSERT_EQ(box.bufferViews[1].byteStride, 12u);
    // Accessor 1 holds the normals and accessor 2 the positions, here and in the interleaved box.
    EXPECT_EQ(readAccessorData<glm::vec3>(1, box), boxNormals);
    EXPECT_EQ(readAccessorData<glm::vec3>(2, box), boxPositions);
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(AccessorReader, StridedVec3ReadsEveryElement)
{
    // Normals at offset 0 and positions at offset 12 of each 24-byte vertex.
    const tinygltf::Model box = loadSampleModel("gltf/BoxInterleaved/BoxInterleaved.gltf");
    // Twice the size of one VEC3, so a reader that ignored the stride would return normals and
    // positions in turn.
    ASSERT_EQ(box.bufferViews[1].byteStride, 24u);
    EXPECT_EQ(readAccessorData<glm::vec3>(1, box), boxNormals);
    EXPECT_EQ(readAccessorData<glm::vec3>(2, box), boxPositions);
    EXPECT_EQ(readAccessorData<std::uint32_t>(0, box), boxIndices);
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(AccessorReader, StridedElementsSmallerThanTheTargetTakeOnlyTheirOwnBytes)
{
    // Vertices of 20 bytes: a position, then a texture coordinate.
    GLTFModelBuilder builder;
    // Two vertices of five floats, 40 bytes in all.
    const std::vector<float> vertices = {1, 2, 3, 0.25f, 0.5f, 4, 5, 6, 0.75f, 1.0f};
    const int view = builder.addView(vertices, 20);
    // Offset 12 skips the position, so the two elements start at bytes 12 and 32 and the second
    // ends exactly at the end of the buffer. Copying 12 bytes for each vec3 would put the next
    // position's 4 into the first element and run 4 bytes past the buffer for the second.
    const int uvs = builder.addAccessor(view, floatComponent, vec2, 2, 12);
    EXPECT_THAT(readAccessorData<glm::vec2>(uvs, builder.model),
                ElementsAre(glm::vec2(0.25f, 0.5f), glm::vec2(0.75f, 1.0f)));
    // Widened into vec3: the third component must stay 0, not take the next vertex's bytes.
    EXPECT_THAT(readAccessorData<glm::vec3>(uvs, builder.model),
                ElementsAre(glm::vec3(0.25f, 0.5f, 0), glm::vec3(0.75f, 1.0f, 0)));
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(AccessorReader, Vec2TextureCoordinatesOfTheTexturedBox)
{
    const tinygltf::Model box = loadSampleModel("gltf/BoxTextured/BoxTextured.gltf");
    const std::vector<glm::vec2> uvs = readAccessorData<glm::vec2>(3, box);
    ASSERT_EQ(uvs.size(), 24u);
    // Coordinates above 1 must arrive unchanged; repeating the texture is not the reader's
    // business.
    EXPECT_EQ(uvs[0], glm::vec2(6.0f, 0.0f));
    EXPECT_EQ(uvs[1], glm::vec2(5.0f, 0.0f));
    EXPECT_EQ(uvs[4], glm::vec2(4.0f, 0.0f));
    EXPECT_NEAR(uvs[2].y, 1.0f, 1e-6f);
}

TEST_F(AccessorReader, KeyframeTimesAndQuaternionsKeepTheGLTFOrder)
{
    const tinygltf::Model animated = loadSampleModel("gltf/AnimatedTriangle/AnimatedTriangle.gltf");
    EXPECT_THAT(readAccessorData<float>(2, animated), ElementsAre(0.0f, 0.25f, 0.5f, 0.75f, 1.0f));

    // glTF stores a quaternion as x, y, z, w, while the glm::quat constructor takes w first. The
    // checks therefore go by component name.
    const std::vector<glm::quat> rotations = readAccessorData<glm::quat>(3, animated);
    ASSERT_EQ(rotations.size(), 5u);
    // The first key is no rotation, stored as 0, 0, 0, 1. Taking the first number for w would give
    // w = 0 and z = 1 here.
    EXPECT_EQ(rotations[0].w, 1.0f);
    EXPECT_EQ(rotations[0].z, 0.0f);
    EXPECT_FLOAT_EQ(rotations[1].z, 0.707f);
    EXPECT_FLOAT_EQ(rotations[1].w, 0.707f);
    EXPECT_EQ(rotations[2].z, 1.0f);
    EXPECT_EQ(rotations[2].w, 0.0f);
    // The negative w must survive: the reader may not replace q by the equivalent -q, as that
    // would change what lies between two keys.
    EXPECT_FLOAT_EQ(rotations[3].w, -0.707f);
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(AccessorReader, Vec4ReadsAllFourComponents)
{
    GLTFModelBuilder builder;
    // The last argument is the number of components per element, so eight floats make two
    // elements. The w of a tangent is a sign, so -1 has to come through.
    const int tangents = builder.addData(std::vector<float>{1, 0, 0, -1, 0, 1, 0, 1}, floatComponent, vec4, 4);
    EXPECT_THAT(readAccessorData<glm::vec4>(tangents, builder.model),
                ElementsAre(glm::vec4(1, 0, 0, -1), glm::vec4(0, 1, 0, 1)));
}

// A source with fewer floats than the target is accepted without a message, and the missing
// components are 0. That goes for w too: a position widened to vec4 gets w = 0, not 1.
TEST_F(AccessorReader, NarrowerFloatSourcesFillTheLeadingComponents)
{
    GLTFModelBuilder builder;
    const int positions = builder.addData(std::vector<float>{1, 2, 3, 4, 5, 6}, floatComponent, vec3, 3);
    const int uvs = builder.addData(std::vector<float>{7, 8, 9, 10}, floatComponent, vec2, 2);
    EXPECT_THAT(readAccessorData<glm::vec4>(positions, builder.model),
                ElementsAre(glm::vec4(1, 2, 3, 0), glm::vec4(4, 5, 6, 0)));
    EXPECT_THAT(readAccessorData<glm::vec3>(uvs, builder.model), ElementsAre(glm::vec3(7, 8, 0), glm::vec3(9, 10, 0)));
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(AccessorReader, AccessorOffsetCountsFromItsBufferViewsOffset)
{
    GLTFModelBuilder builder;
    std::vector<float> values(64);
    // Each float equals its own index, so a value that is read tells where it came from.
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<float>(i);
    }
    const int view = builder.addView(values);
    // The view is moved 100 bytes into the buffer and shortened by the same amount, so that it
    // still ends at byte 256 where the buffer ends.
    builder.model.bufferViews[static_cast<std::size_t>(view)].byteOffset = 100;
    builder.model.bufferViews[static_cast<std::size_t>(view)].byteLength = 64 * 4 - 100;
    // The accessor starts 24 bytes into the view, so the two offsets add up to 100 + 24 = 124, and
    // 124 / 4 = 31.
    const int accessor = builder.addAccessor(view, floatComponent, vec3, 2, 24);
    // Byte 124 of the buffer is float 31.
    EXPECT_THAT(readAccessorData<glm::vec3>(accessor, builder.model),
                ElementsAre(glm::vec3(31, 32, 33), glm::vec3(34, 35, 36)));
}

TEST_F(AccessorReader, EmptyAccessorGivesNothingSilently)
{
    GLTFModelBuilder builder;
    const int view = builder.addView(std::vector<float>{1, 2, 3});
    // A count of 0 is valid. The result is empty as it is for a broken accessor, so the log is
    // what tells the two apart.
    const int accessor = builder.addAccessor(view, floatComponent, vec3, 0);
    EXPECT_THAT(readAccessorData<glm::vec3>(accessor, builder.model), IsEmpty());
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(AccessorReader, SparseAccessorTakesItsSubstitutedValues)
{
    const tinygltf::Model model = loadSampleModel("gltf/SimpleSparseAccessor/SimpleSparseAccessor.gltf");
    const std::vector<glm::vec3> positions = readAccessorData<glm::vec3>(1, model);
    ASSERT_EQ(positions.size(), 14u);
    for (int i = 0; i < 14; ++i) {
        // The dense data is a grid of two rows with seven vertices each: x is i % 7 and y is i /
        // 7.
        glm::vec3 expected(static_cast<float>(i % 7), static_cast<float>(i / 7), 0);
        // Vertices 8, 10 and 12 lie in the second row, where the dense data has y = 1. The sparse
        // part moves them up to y = 2, 3 and 4; the other vertices must keep their dense values.
        if (i == 8) {
            expected = {1, 2, 0};
        } else if (i == 10) {
            expected = {3, 3, 0};
        } else if (i == 12) {
            expected = {5, 4, 0};
        }
        EXPECT_EQ(positions[static_cast<std::size_t>(i)], expected) << "vertex " << i;
    }
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(AccessorReader, StrideSmallerThanTheElementWarnsAndGivesNothing)
{
    GLTFModelBuilder builder;
    // A stride of 8 is less than the 12 bytes of a VEC3, so the elements would overlap. The reader
    // refuses these with an empty result, not with zeros.
    const int view = builder.addView(std::vector<float>{1, 2, 3, 4, 5, 6}, 8);
    const int accessor = builder.addAccessor(view, floatComponent, vec3, 2);
    EXPECT_THAT(readAccessorData<glm::vec3>(accessor, builder.model), IsEmpty());
    EXPECT_THAT(log.texts(), ElementsAre("Stride in GLTF data is currently not supported!"));
}

// When the source element is larger than the target nothing is cut off or narrowed. The result
// keeps the element count but holds zeros, so a caller cannot detect the failure from the size.
TEST_F(AccessorReader, SourceLargerThanTheTargetLogsTheConversionAndGivesZeros)
{
    GLTFModelBuilder builder;
    const int quads = builder.addData(std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}, floatComponent, vec4, 4);
    // Two elements of 16 bytes against a target of 12.
    EXPECT_THAT(readAccessorData<glm::vec3>(quads, builder.model), ElementsAre(glm::vec3(0), glm::vec3(0)));
    // Doubles are refused for the same reason, 8 bytes against 4, although each could be rounded
    // to a float.
    const int doubles = builder.addData(std::vector<double>{1.5, 2.5, 3.5}, doubleComponent, scalar);
    EXPECT_THAT(readAccessorData<float>(doubles, builder.model), ElementsAre(0.0f, 0.0f, 0.0f));
    EXPECT_THAT(log.texts(), ElementsAre("This conversion is not supported! (source size: 16, target size: 12)",
                                         "This conversion is not supported! (source size: 8, target size: 4)"));
}

TEST_F(AccessorReader, UnknownComponentTypeLogsAndGivesZeros)
{
    GLTFModelBuilder builder;
    // 5127 is not a component type that glTF defines. The 65 in the message is the scalar type
    // passed here.
    const int accessor = builder.addData(std::vector<float>{1, 2, 3}, 5127, scalar);
    EXPECT_THAT(readAccessorData<float>(accessor, builder.model), ElementsAre(0.0f, 0.0f, 0.0f));
    EXPECT_THAT(log.texts(), ElementsAre("Accessor 0 has the unknown component type 5127 or type 65."));
}

namespace {

constexpr int signedByte = TINYGLTF_COMPONENT_TYPE_BYTE;
constexpr int signedShort = TINYGLTF_COMPONENT_TYPE_SHORT;
constexpr int signedInt = TINYGLTF_COMPONENT_TYPE_INT;
constexpr int unsignedInt = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;

// One row of integer data with the floats it should become. The components are read in pairs, so
// their number has to be even.
struct IntegerCase {
    const char* name;
    int componentType;
    // With this set the integers are scaled to 0..1 or -1..1; without it they become floats of the
    // same value.
    bool normalized;
    std::vector<long long> components; // read as VEC2 pairs
    std::vector<glm::vec2> expected;
};

// Normalized values are divided by the largest value of their type: 51 / 255 = 0.2 and 64 / 127
// for the signed byte. The rows without it keep the number, so 255 stays 255.0. 70000 and -70000
// do not fit 16 bits, which shows that 32-bit sources are read in full, and 16777216 is 2 to the
// 24th, up to which a float holds every integer exactly.
const IntegerCase integerCases[] = {
    {"NormalizedUnsignedByte", unsignedByte, true, {0, 255, 128, 51}, {{0.0f, 1.0f}, {128.0f / 255.0f, 0.2f}}},
    {"NormalizedUnsignedShort", unsignedShort, true, {0, 65535, 32768, 13107}, {{0.0f, 1.0f}, {32768.0f / 65535.0f, 0.2f}}},
    // The most negative value is clamped to -1, so -128 and -127 read alike.
    {"NormalizedByte", signedByte, true, {-128, -127, 127, 64}, {{-1.0f, -1.0f}, {1.0f, 64.0f / 127.0f}}},
    {"NormalizedShort", signedShort, true, {-32768, -32767, 32767, 0}, {{-1.0f, -1.0f}, {1.0f, 0.0f}}},
    {"UnsignedByte", unsignedByte, false, {0, 255, 7, 1}, {{0.0f, 255.0f}, {7.0f, 1.0f}}},
    {"UnsignedShort", unsignedShort, false, {65535, 2, 300, 0}, {{65535.0f, 2.0f}, {300.0f, 0.0f}}},
    {"Byte", signedByte, false, {-128, 127, -1, 0}, {{-128.0f, 127.0f}, {-1.0f, 0.0f}}},
    {"Short", signedShort, false, {-32768, 32767, -300, 5}, {{-32768.0f, 32767.0f}, {-300.0f, 5.0f}}},
    {"UnsignedInt", unsignedInt, false, {70000, 1, 0, 16777216}, {{70000.0f, 1.0f}, {0.0f, 16777216.0f}}},
    {"Int", signedInt, false, {-70000, 5, 0, -1}, {{-70000.0f, 5.0f}, {0.0f, -1.0f}}},
};

class IntegerComponents : public AccessorReader, public ::testing::WithParamInterface<IntegerCase> {};

} // namespace

// Writes the row's integers in their own component type, then reads the same accessor into vec2
// and into vec4.
TEST_P(IntegerComponents, ReadIntoFloatsAsGLTFDefines)
{
    const IntegerCase& test = GetParam();
    GLTFModelBuilder builder;
    // Packs the numbers to bytes of the given component type, so the same table column serves 1-,
    // 2- and 4-byte sources.
    const int view = builder.addViewBytes(ZORVA::Testing::packComponents(test.componentType, test.components));
    // Four components make two VEC2 elements.
    const int accessor = builder.addAccessor(view, test.componentType, vec2, test.components.size() / 2);
    builder.model.accessors[static_cast<std::size_t>(accessor)].normalized = test.normalized;

    // Exact comparison is possible because each expected value is the float nearest to a single
    // quotient.
    EXPECT_EQ(readAccessorData<glm::vec2>(accessor, builder.model), test.expected);
    // Into a wider target the integers fill the leading components, the rest stays 0.
    const std::vector<glm::vec4> wide = readAccessorData<glm::vec4>(accessor, builder.model);
    // ASSERT because the next line indexes the second element.
    ASSERT_EQ(wide.size(), test.expected.size());
    EXPECT_EQ(wide[1], glm::vec4(test.expected[1], 0.0f, 0.0f));
    EXPECT_THAT(log.texts(), IsEmpty());
}

// The lambda turns the row's name into part of the test name, so names must be unique within the
// table and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AccessorReader, IntegerComponents, ::testing::ValuesIn(integerCases),
                         [](const ::testing::TestParamInfo<IntegerCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(AccessorReader, NormalizedShortRotationsReadAsQuaternionComponents)
{
    GLTFModelBuilder builder;
    // Two quaternions in x, y, z, w order. 23170 / 32767 is about 0.7071, so the first is a
    // quarter turn about z; the second is -1 on y, a half turn.
    const int view = builder.addViewBytes(ZORVA::Testing::packComponents(signedShort, {0, 0, 23170, 23170, 0, -32767, 0, 0}));
    const int accessor = builder.addAccessor(view, signedShort, vec4, 2);
    // Without this flag the components would arrive as 23170.0 instead of fractions of 1.
    builder.model.accessors[static_cast<std::size_t>(accessor)].normalized = true;

    const std::vector<glm::quat> rotations = readAccessorData<glm::quat>(accessor, builder.model);

    ASSERT_EQ(rotations.size(), 2u);
    EXPECT_EQ(rotations[0].x, 0.0f);
    EXPECT_EQ(rotations[0].z, 23170.0f / 32767.0f);
    EXPECT_EQ(rotations[0].w, 23170.0f / 32767.0f);
    EXPECT_EQ(rotations[1].y, -1.0f);
    EXPECT_EQ(rotations[1].w, 0.0f);
}

// The dense data is all zero and the sparse part replaces element 1. The accessor's component type
// and normalized flag must apply to the substituted bytes too.
TEST_F(AccessorReader, SparseIntegerValuesAreConvertedLikeTheDenseOnes)
{
    GLTFModelBuilder builder;
    const int dense = builder.addViewBytes(ZORVA::Testing::packComponents(unsignedByte, {0, 0, 0, 0}));
    const int indices = builder.addViewBytes(ZORVA::Testing::packComponents(unsignedShort, {1}));
    const int values = builder.addViewBytes(ZORVA::Testing::packComponents(unsignedByte, {255, 51}));
    const int accessor = builder.addAccessor(dense, unsignedByte, vec2, 2);
    auto& sparse = builder.model.accessors[static_cast<std::size_t>(accessor)];
    sparse.normalized = true;
    sparse.sparse.isSparse = true;
    sparse.sparse.count = 1;
    // The two tinygltf structs order their fields differently: indices take byte offset, view and
    // component type, while values take the view first and then the byte offset.
    sparse.sparse.indices = {0, indices, unsignedShort};
    sparse.sparse.values = {values, 0};

    // Element 0 keeps its dense zeros; element 1 becomes 255 / 255 = 1 and 51 / 255 = 0.2.
    EXPECT_THAT(readAccessorData<glm::vec2>(accessor, builder.model), ElementsAre(glm::vec2(0.0f), glm::vec2(1.0f, 0.2f)));
    EXPECT_THAT(log.texts(), IsEmpty());
}

// Four bytes would fit into the 8 bytes of a vec2, so comparing sizes is not enough for integers:
// the components have to be counted, since each becomes a float of its own.
TEST_F(AccessorReader, MoreIntegerComponentsThanTheTargetLogsAndGivesZeros)
{
    GLTFModelBuilder builder;
    const int view = builder.addViewBytes(ZORVA::Testing::packComponents(unsignedByte, {1, 2, 3, 4}));
    const int accessor = builder.addAccessor(view, unsignedByte, vec4, 1);

    EXPECT_THAT(readAccessorData<glm::vec2>(accessor, builder.model), ElementsAre(glm::vec2(0.0f)));
    EXPECT_THAT(log.texts(), ElementsAre("Accessor 0 has 4 integer components per element, more than the 2 floats it is read into."));
}

namespace {

// One way of breaking the sample triangle, and the message the reader must log for it.
struct BrokenCase {
    const char* name;
    // Breaks the sample triangle (accessor 0: three indices in view 0, accessor 1: three
    // positions in view 1; one buffer of 44 bytes).
    std::function<void(tinygltf::Model&)> breakModel;
    // The index handed to the reader. The first two rows leave the model intact and use a bad
    // index instead.
    int accessor;
    // The full text of the one message expected.
    const char* message;
};

// Messages below print this as 18446744073709551615, so the table assumes a 64-bit size_t.
const std::size_t sizeMax = std::numeric_limits<std::size_t>::max();

// Each row must be stopped by a bounds or index check. Four positions need 4 * 12 = 48 bytes of a
// view that holds 36. The overflow rows are chosen so that a careless sum wraps: in
// OffsetThatOverflows, sizeMax - 8 plus 36 bytes wraps round to 27, which would look as if it
// fitted into 36. The checks therefore have to compare without letting the arithmetic overflow.
const BrokenCase brokenCases[] = {
    {"AccessorIndexPastTheList", [](tinygltf::Model&) {}, 5, "Accessor 5 does not exist (the model has 2)."},
    {"NegativeAccessorIndex", [](tinygltf::Model&) {}, -1, "Accessor -1 does not exist (the model has 2)."},
    // as invalid-buffer-view-index.gltf and invalid-primitive-indices.gltf
    {"BufferViewIndexPastTheList", [](tinygltf::Model& m) { m.accessors[0].bufferView = 2; }, 0,
     "Accessor 0 names buffer view 2, which does not exist (the model has 2)."},
    {"NoBufferView", [](tinygltf::Model& m) { m.accessors[1].bufferView = -1; }, 1,
     "Accessor 1 has no buffer view; accessors without one are not supported."},
    // as invalid-buffer-index.gltf
    {"BufferIndexPastTheList", [](tinygltf::Model& m) { m.bufferViews[1].buffer = 1; }, 1,
     "Accessor 1: buffer view 1 names buffer 1, which does not exist (the model has 1)."},
    // as integer-out-of-bounds.gltf
    {"BufferViewLengthPastTheBuffer", [](tinygltf::Model& m) { m.bufferViews[0].byteLength = sizeMax; }, 0,
     "Accessor 0: buffer view 0 (18446744073709551615 bytes from byte 0) lies outside buffer 0 of 44 bytes."},
    {"BufferViewOffsetPastTheBuffer", [](tinygltf::Model& m) { m.bufferViews[1].byteOffset = 40; }, 1,
     "Accessor 1: buffer view 1 (36 bytes from byte 40) lies outside buffer 0 of 44 bytes."},
    {"CountPastTheBufferView", [](tinygltf::Model& m) { m.accessors[1].count = 4; }, 1,
     "Accessor 1 reads 4 elements, 12 bytes apart, from byte 0 of buffer view 1, which holds 36 bytes."},
    {"OffsetPastTheBufferView", [](tinygltf::Model& m) { m.accessors[1].byteOffset = 4; }, 1,
     "Accessor 1 reads 3 elements, 12 bytes apart, from byte 4 of buffer view 1, which holds 36 bytes."},
    {"OffsetThatOverflows", [](tinygltf::Model& m) { m.accessors[1].byteOffset = sizeMax - 8; }, 1,
     "Accessor 1 reads 3 elements, 12 bytes apart, from byte 18446744073709551607 of buffer view 1, which holds 36 bytes."},
    {"CountThatOverflows", [](tinygltf::Model& m) { m.accessors[1].count = sizeMax / 4; }, 1,
     "Accessor 1 reads 4611686018427387903 elements, 12 bytes apart, from byte 0 of buffer view 1, which holds 36 bytes."},
    {"StrideThatOverflows",
     [](tinygltf::Model& m) {
         // The third element would start at twice this stride, 2 below the wrap of 64 bits; adding
         // its 12 bytes gives 10, which would seem to fit the view.
         m.bufferViews[1].byteStride = sizeMax / 2;
     },
     1, "Accessor 1 reads 3 elements, 9223372036854775807 bytes apart, from byte 0 of buffer view 1, which holds 36 bytes."},
    {"UnknownTypeWithAHugeCount",
     [](tinygltf::Model& m) {
         // A type without a known element size is counted as 1 byte in the message, so the check
         // still has something to measure the count against.
         m.accessors[1].type = 99;
         // Has to be refused before a result of this many elements is allocated.
         m.accessors[1].count = sizeMax;
     },
     1, "Accessor 1 reads 18446744073709551615 elements, 1 bytes apart, from byte 0 of buffer view 1, which holds 36 bytes."},
    {"SparseIndexPastTheCount",
     [](tinygltf::Model& m) {
         auto& sparse = m.accessors[1].sparse;
         sparse.isSparse = true;
         sparse.count = 1;
         sparse.indices = {0, 0, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT}; // the index 1, then ...
         sparse.values = {1, 0};
         // Overwrites the low byte of the first index in view 0, which the sparse part uses as its
         // own index list. glTF data is little-endian, so the 2-byte value becomes 7, beyond the
         // last valid index of 2.
         m.buffers[0].data[0] = 7; // ... made 7
     },
     1, "Accessor 1 has the sparse index 7, outside its 3 elements."},
    {"SparseValuesPastTheirBufferView",
     [](tinygltf::Model& m) {
         auto& sparse = m.accessors[1].sparse;
         sparse.isSparse = true;
         // Two 2-byte indices take 4 of the 6 bytes in view 0, so the indices fit and the values
         // are what breaks the limit.
         sparse.count = 2;
         sparse.indices = {0, 0, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT};
         sparse.values = {0, 0}; // two VEC3 values need 24 bytes, view 0 holds 6
     },
     1, "Accessor 1 reads its 2 sparse indices or values outside their buffer views."},
    {"SparseIndicesOfAFloatType",
     [](tinygltf::Model& m) {
         auto& sparse = m.accessors[1].sparse;
         sparse.isSparse = true;
         sparse.count = 1;
         // One 4-byte value fits the 6 bytes of view 0, so the bounds check would let it through;
         // the type itself has to be rejected.
         sparse.indices = {0, 0, TINYGLTF_COMPONENT_TYPE_FLOAT};
         sparse.values = {1, 0};
     },
     1, "Accessor 1 has sparse indices of component type 5126, which is not an unsigned integer."},
    {"SparseViewPastTheList",
     [](tinygltf::Model& m) {
         auto& sparse = m.accessors[1].sparse;
         sparse.isSparse = true;
         sparse.count = 1;
         // The indices' view is the missing one here. It is reported with the wording used for a
         // missing main view.
         sparse.indices = {0, 9, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT};
         sparse.values = {1, 0};
     },
     1, "Accessor 1 names buffer view 9, which does not exist (the model has 2)."},
};

class BrokenAccessor : public AccessorReader, public ::testing::WithParamInterface<BrokenCase> {};

} // namespace

TEST_P(BrokenAccessor, LogsTheViolationAndGivesNothing)
{
    // Loaded anew for each case, so the damage done by one row does not reach the next.
    tinygltf::Model model = loadSampleModel("gltf/Triangle/Triangle.gltf");
    GetParam().breakModel(model);
    // Asks for vec3 even where the row breaks accessor 0, which holds scalar indices. The
    // violation is found before any conversion, so the target type makes no difference.
    EXPECT_THAT(readAccessorData<glm::vec3>(GetParam().accessor, model), IsEmpty());
    // Exactly one message: the reader stops at the first violation.
    EXPECT_THAT(log.texts(), ElementsAre(GetParam().message));
}

// Shares its prefix with the integer suite above. The full test names still differ, as the
// fixture's name is part of them.
INSTANTIATE_TEST_SUITE_P(AccessorReader, BrokenAccessor, ::testing::ValuesIn(brokenCases),
                         [](const ::testing::TestParamInfo<BrokenCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(AccessorReader, NamedAccessorIsNamedInItsMessage)
{
    tinygltf::Model model = loadSampleModel("gltf/Triangle/Triangle.gltf");
    // The sample's accessors have no names, so the table above covers messages with the index
    // alone. A name is added in quotes after the index.
    model.accessors[1].name = "positions";
    // The same damage as in CountPastTheBufferView, so the name is the one difference between the
    // two messages.
    model.accessors[1].count = 4;
    EXPECT_THAT(readAccessorData<glm::vec3>(1, model), IsEmpty());
    EXPECT_THAT(log.texts(), ElementsAre("Accessor 1 (\"positions\") reads 4 elements, 12 bytes apart, from byte 0 of "
                                         "buffer view 1, which holds 36 bytes."));
}
