// Meshes and materials of the imported nodes: cache keys, bounding boxes, material textures.

#include "SceneImport.hpp"

#include "components/AABBComponent.hpp"
#include "components/VisualComponent.hpp"

#include "GlmPrinters.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Loader = ZORVA::Engine::GLTFLoader;
using namespace ZORVA::Testing::Import;
using nlohmann::json;
using ZORVA::Engine::AABBComponent;
using ZORVA::Engine::Resources;
using ZORVA::Engine::VisualComponent;
using ZORVA::RenderCore::PBRMaterial;

// Names in glTF are optional and need not be unique, so two meshes both called "Shape", or both
// without a name, must not be taken for each other in the cache. The index in the key keeps them
// apart.
TEST_F(SceneImport, MeshesAndMaterialsAreSharedByGLTFObjectWhateverTheirNames)
{
    const int red = document.addMaterial("Paint", {1, 0, 0, 1});
    const int green = document.addMaterial("Paint", {0, 1, 0, 1});
    const int blue = document.addMaterial("", {0, 0, 1, 1});
    const int white = document.addMaterial("", {1, 1, 1, 1});
    // Each list entry makes one primitive with that material, and -1 makes one without any. The
    // last argument shifts the triangle along x, so that every mesh can be recognised by its first
    // vertex.
    const int first = document.addTriangleMesh("Shape", {red, -1, green}, 0.0f);
    const int second = document.addTriangleMesh("Shape", {green}, 5.0f);
    const int unnamed = document.addTriangleMesh("", {blue}, 10.0f);
    const int otherUnnamed = document.addTriangleMesh("", {white}, 15.0f);
    const int parent = document.addNode({{"name", "Parent"}}, true);
    // Nodes C and E use the same unnamed mesh under the same parent, which is the one case in
    // which sharing is expected.
    for (const auto& [name, mesh] : std::vector<std::pair<std::string, int>>{
             {"A", first}, {"B", second}, {"C", unnamed}, {"D", otherUnnamed}, {"E", unnamed}}) {
        document.addChild(parent, document.addNode({{"name", name}, {"mesh", mesh}}));
    }
    const std::string path = write();

    const Entities entities = Loader::loadModel(path);

    ASSERT_THAT(namesOf(entities), ::testing::ElementsAre("Parent", "A", "B", "C", "D", "E"));
    const auto visual = [&](std::size_t i) { return entities[i]->component<VisualComponent>(); };
    // The importer stores materials by a general type; the cast gives access to the colours. at()
    // throws on a missing primitive instead of reading past the end.
    const auto material = [&](std::size_t i, std::size_t p) { return std::static_pointer_cast<PBRMaterial>(visual(i)->materials.at(p)); };
    const std::string prefix = path + "->Parent";
    ASSERT_EQ(visual(1)->meshes.size(), 3u);
    EXPECT_EQ(visual(1)->meshes[2], cachedMesh(prefix + "::mesh::2::Shape::0"));
    // An empty name leaves its place in the key empty, hence the four colons in a row. The 2 after
    // them is the mesh's index and the only thing that tells it from mesh 3.
    EXPECT_EQ(visual(3)->meshes.at(0), cachedMesh(prefix + "::mesh::0::::2"));
    EXPECT_EQ(material(1, 0), cachedMaterial(prefix + "::material::Paint::0"));
    EXPECT_EQ(material(3, 0), cachedMaterial(prefix + "::material::::2"));

    // Meshes and materials of one name, or of none, stay apart: each draws its own geometry and colour.
    EXPECT_NE(visual(2)->meshes.at(0), visual(1)->meshes[0]);
    // The shift of 5 belongs to the second "Shape". A cache that went by name alone would return
    // the first one here, whose first vertex is at x = 0.
    EXPECT_EQ(visual(2)->meshes[0]->positions.at(0), glm::vec3(5, 0, 0));
    EXPECT_NE(visual(3)->meshes[0], visual(4)->meshes.at(0));
    EXPECT_EQ(visual(3)->meshes[0]->positions.at(0), glm::vec3(10, 0, 0));
    EXPECT_EQ(visual(4)->meshes[0]->positions.at(0), glm::vec3(15, 0, 0));
    EXPECT_EQ(material(1, 0)->albedo, glm::vec3(1, 0, 0));
    EXPECT_EQ(material(1, 2)->albedo, glm::vec3(0, 1, 0));
    EXPECT_EQ(material(3, 0)->albedo, glm::vec3(0, 0, 1));
    EXPECT_EQ(material(4, 0)->albedo, glm::vec3(1, 1, 1));

    // One glTF mesh or material under one parent is one cached object.
    EXPECT_EQ(visual(5)->meshes.at(0), visual(3)->meshes[0]);
    EXPECT_EQ(material(5, 0), material(3, 0));
    // B's only primitive and A's third both name material 1 under the same parent, so they share
    // one object even though their meshes differ.
    EXPECT_EQ(material(2, 0), material(1, 2));
    const auto fallback = cachedMaterial("ZORVA::ENGINE::DEFAULT_VISUAL_COMPONENT_MATERIAL");
    // Looked up by its key, the default could come back null. The assertion stops the test before
    // its colour is read.
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(visual(1)->materials[1], fallback);
    EXPECT_EQ(fallback->albedo, glm::vec3(0.8f));
    // A brings three primitives and B, C and D one each, which makes six. E adds none, because its
    // key is already taken by C.
    EXPECT_EQ(Resources::meshes.size(), 6u);
}

// The box belongs to the node's whole mesh, so it has to grow over all of its primitives and not
// just hold the first or the last.
TEST_F(SceneImport, MeshBoxSpansEveryPrimitiveAndStaysEmptyWithoutPositions)
{
    const int shape = document.addTriangleMesh("Shape", {-1, -1}, 0.0f);
    // The second primitive moved to x = 4..5.
    const int moved = document.addFloats({4, 0, 0, 5, 0, 0, 4, 1, 0}, "VEC3");
    // Only the positions of the second primitive are exchanged. The first still covers x = 0 to 1,
    // so a correct box runs from 0 to 5.
    document.json["meshes"][0]["primitives"][1]["attributes"]["POSITION"] = moved;
    const int lines = document.addTriangleMesh("Lines");
    // Mode 1 means separate lines in glTF, while the importer builds triangles. The vertices are
    // there, but they must not reach the box.
    document.json["meshes"][lines]["primitives"][0]["mode"] = 1;
    document.addNode({{"mesh", shape}}, true);
    document.addNode({{"mesh", lines}}, true);

    const Entities entities = Loader::loadModel(write());

    ASSERT_EQ(entities.size(), 2u);
    const auto& box = entities[0]->component<AABBComponent>()->aabb;
    EXPECT_EQ(box.min, glm::vec3(0, 0, 0));
    EXPECT_EQ(box.max, glm::vec3(5, 1, 0));
    ASSERT_EQ(box.corners.size(), 8u);
    // Pins down the order of the corners, on which users of the array may rely: number 2 has the
    // largest x and the smallest y.
    EXPECT_EQ(box.corners[2], glm::vec3(5, 0, 0));
    // Lines are not drawn: no positions, so no box to cull or fit shadows by.
    const auto& empty = entities[1]->component<AABBComponent>()->aabb;
    EXPECT_TRUE(empty.isEmpty());
    // An empty box starts with its minimum at plus infinity, so that the first point added always
    // becomes the new minimum. A box at zero would wrongly include the origin.
    EXPECT_TRUE(std::isinf(empty.min.x) && empty.min.x > 0.0f);
    // The primitive keeps its entry in the list although it has nothing to draw, unlike one whose
    // position accessor does not exist.
    EXPECT_EQ(entities[1]->component<VisualComponent>()->meshes.size(), 1u);
}

TEST_F(SceneImport, TextureAndImageIndicesOutsideTheirListsGiveNoTexture)
{
    // The texture itself exists, but the image it names does not, as the file has no images at
    // all. This breaks the second step of the lookup from material to texture to image.
    document.append("textures", {{"source", 9}});
    const int badImage = document.append("materials", {{"name", "BadImage"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}});
    // Here the first step fails already: the file has one texture, and the material asks for
    // number 4.
    const int badTexture = document.append("materials", {{"name", "BadTexture"}, {"normalTexture", {{"index", 4}}}});
    document.addNode({{"name", "Root"}, {"mesh", document.addTriangleMesh("Shape", {badImage, badTexture})}}, true);
    const std::string path = write();

    const Entities entities = Loader::loadModel(path);

    ASSERT_EQ(entities.size(), 1u);
    const VisualComponent* visual = entities[0]->component<VisualComponent>();
    ASSERT_EQ(visual->materials.size(), 2u);
    // Both materials are still made. A null texture is how a material says that it has none, so
    // nothing else marks the failure apart from the log.
    EXPECT_EQ(std::static_pointer_cast<PBRMaterial>(visual->materials[0])->albedoTexture, nullptr);
    EXPECT_EQ(std::static_pointer_cast<PBRMaterial>(visual->materials[1])->normalTexture, nullptr);
    EXPECT_TRUE(logged({path, "names image 9"}));
    EXPECT_TRUE(logged({path, "names texture 4"}));
}


// Integers may stand for fractions or for plain numbers, and the accessor's normalized flag
// decides which. Mistaking one for the other would stretch or shrink the texture on the surface.
TEST_F(SceneImport, IntegerTextureCoordinatesReachTheMeshAsGLTFDefinesThem)
{
    struct Case {
        const char* name;
        int componentType;
        bool normalized;
        std::vector<long long> components;
        std::vector<glm::vec2> expected;
    };
    // Normalized values are divided by the largest value of their type: 51 / 255 and 13107 / 65535
    // both give 0.2. Without the flag, 2 and 3 stay 2.0 and 3.0, outside the range from 0 to 1.
    // Six components make three pairs, one for each corner of the triangle.
    const std::vector<Case> cases = {
        {"normalized unsigned byte", TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, true, {0, 255, 51, 0, 255, 255},
         {{0.0f, 1.0f}, {0.2f, 0.0f}, {1.0f, 1.0f}}},
        {"normalized unsigned short", TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, true, {0, 65535, 13107, 0, 65535, 65535},
         {{0.0f, 1.0f}, {0.2f, 0.0f}, {1.0f, 1.0f}}},
        {"unsigned byte", TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, false, {0, 2, 3, 0, 1, 1}, {{0.0f, 2.0f}, {3.0f, 0.0f}, {1.0f, 1.0f}}},
    };
    // One primitive per case, all in the same mesh and without a material, so a case's index is
    // also the index of its primitive and of the imported mesh.
    const int shape = document.addTriangleMesh("Shape", std::vector<int>(cases.size(), -1));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        document.json["meshes"][shape]["primitives"][i]["attributes"]["TEXCOORD_0"] =
            document.addIntegers(cases[i].components, cases[i].componentType, "VEC2", cases[i].normalized);
    }
    document.addNode({{"name", "Textured"}, {"mesh", shape}}, true);

    const Entities entities = Loader::loadModel(write());

    ASSERT_EQ(entities.size(), 1u);
    const VisualComponent* visual = entities[0]->component<VisualComponent>();
    ASSERT_EQ(visual->meshes.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // The comparison is exact. It holds because 51 / 255 is mathematically 0.2, so a single
        // float division rounds to 0.2f; multiplying by a rounded 1 / 255 might miss it by the
        // last digit.
        EXPECT_EQ(visual->meshes[i]->uvs, cases[i].expected);
    }
    EXPECT_THAT(log.texts(), ::testing::IsEmpty());
}

// All three texture slots refer to the same missing image. The factors are values of their own in
// the file and must survive, so that the surface keeps its colour and glow without the textures.
TEST_F(SceneImport, UnreadableImageLeavesItsSlotEmptyAndTheFactorStands)
{
    document.append("images", {{"uri", "missing.png"}});
    document.append("textures", {{"source", 0}});
    // Every factor differs from the others and from white and black, so a factor left at a default
    // or stored in the wrong place would be noticed.
    const int paint = document.append("materials", {{"name", "Paint"},
                                                    {"pbrMetallicRoughness", {{"baseColorFactor", {0.5, 0.25, 1.0, 1.0}},
                                                                              {"baseColorTexture", {{"index", 0}}},
                                                                              {"metallicRoughnessTexture", {{"index", 0}}}}},
                                                    {"emissiveFactor", {0.1, 0.2, 0.3}},
                                                    {"emissiveTexture", {{"index", 0}}}});
    document.addNode({{"name", "Root"}, {"mesh", document.addTriangleMesh("Shape", {paint})}}, true);
    const std::string path = write();

    const Entities entities = Loader::loadModel(path);

    ASSERT_EQ(entities.size(), 1u);
    const auto material = std::static_pointer_cast<PBRMaterial>(entities[0]->component<VisualComponent>()->materials.at(0));
    EXPECT_EQ(material->albedoTexture, nullptr);
    EXPECT_EQ(material->metallicRoughnessTexture, nullptr);
    EXPECT_EQ(material->emissionTexture, nullptr);
    EXPECT_EQ(material->albedo, glm::vec3(0.5f, 0.25f, 1.0f));
    EXPECT_EQ(material->emission, glm::vec3(0.1f, 0.2f, 0.3f));
    EXPECT_TRUE(logged({path, "Failed to load external 'uri' for image[0]"}));
    // tinygltf leaves the image without pixels or components; the texture reports that once
    // per colour space (sRGB for colour and emission, linear for metallic-roughness).
    const std::vector<std::string> texts = log.texts();
    // Three slots but two messages, since base colour and emission share the sRGB texture. A count
    // of 3 would mean that the failed texture was built anew for each slot.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "unknown image format"), 2);
}
