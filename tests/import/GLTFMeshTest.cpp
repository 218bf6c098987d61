// Meshes and materials of the imported nodes: cache keys, bounding boxes, material textures.

#include "SceneImport.hpp"

#include "components/AABBComponent.hpp"
#include "components/VisualComponent.hpp"

#include "GlmPrinters.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace Loader = ZORVA::Engine::GLTFLoader;
using namespace ZORVA::Testing::Import;
using nlohmann::json;
using ZORVA::Engine::AABBComponent;
using ZORVA::Engine::VisualComponent;
using ZORVA::RenderCore::PBRMaterial;

TEST_F(SceneImport, EqualNamesUnderOnePrefixShareMeshesAndMaterials)
{
    const int red = document.addMaterial("Paint", {1, 0, 0, 1});
    const int green = document.addMaterial("Paint", {0, 1, 0, 1});
    const int first = document.addTriangleMesh("Shape", {red, -1, green}, 0.0f);
    const int second = document.addTriangleMesh("Shape", {green}, 5.0f);
    document.addNode({{"name", "A"}, {"mesh", first}}, true);
    document.addNode({{"name", "B"}, {"mesh", second}}, true);
    const std::string path = write();

    const Entities entities = Loader::loadModel(path);

    ASSERT_EQ(entities.size(), 2u);
    const VisualComponent* a = entities[0]->component<VisualComponent>();
    const VisualComponent* b = entities[1]->component<VisualComponent>();
    ASSERT_EQ(a->meshes.size(), 3u);
    ASSERT_EQ(a->materials.size(), 3u);
    EXPECT_EQ(a->meshes[0], cachedMesh(path + "::mesh::0::Shape"));
    EXPECT_EQ(a->meshes[1], cachedMesh(path + "::mesh::1::Shape"));
    EXPECT_EQ(a->meshes[2], cachedMesh(path + "::mesh::2::Shape"));
    // B's mesh has the same key as A's first primitive: it gets A's geometry, at x = 0.
    ASSERT_EQ(b->meshes.size(), 1u);
    EXPECT_EQ(b->meshes[0], a->meshes[0]);
    EXPECT_EQ(b->meshes[0]->positions[0], glm::vec3(0.0f));

    const auto paint = cachedMaterial(path + "::material::Paint");
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->albedo, glm::vec3(1, 0, 0)) << "the first material of the name decides";
    EXPECT_EQ(a->materials[0], paint);
    EXPECT_EQ(a->materials[2], paint);
    EXPECT_EQ(b->materials[0], paint);
    const auto fallback = cachedMaterial("ZORVA::ENGINE::DEFAULT_VISUAL_COMPONENT_MATERIAL");
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(a->materials[1], fallback);
    EXPECT_EQ(fallback->albedo, glm::vec3(0.8f));
}

TEST_F(SceneImport, MeshBoxSpansEveryPrimitiveAndStaysEmptyWithoutPositions)
{
    const int shape = document.addTriangleMesh("Shape", {-1, -1}, 0.0f);
    // The second primitive moved to x = 4..5.
    const int moved = document.addFloats({4, 0, 0, 5, 0, 0, 4, 1, 0}, "VEC3");
    document.json["meshes"][0]["primitives"][1]["attributes"]["POSITION"] = moved;
    const int lines = document.addTriangleMesh("Lines");
    document.json["meshes"][lines]["primitives"][0]["mode"] = 1;
    document.addNode({{"mesh", shape}}, true);
    document.addNode({{"mesh", lines}}, true);

    const Entities entities = Loader::loadModel(write());

    ASSERT_EQ(entities.size(), 2u);
    const auto& box = entities[0]->component<AABBComponent>()->aabb;
    EXPECT_EQ(box.min, glm::vec3(0, 0, 0));
    EXPECT_EQ(box.max, glm::vec3(5, 1, 0));
    ASSERT_EQ(box.corners.size(), 8u);
    EXPECT_EQ(box.corners[2], glm::vec3(5, 0, 0));
    // Lines are not drawn: no positions, so no box to cull or fit shadows by.
    const auto& empty = entities[1]->component<AABBComponent>()->aabb;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(std::isinf(empty.min.x) && empty.min.x > 0.0f);
    EXPECT_EQ(entities[1]->component<VisualComponent>()->meshes.size(), 1u);
}

TEST_F(SceneImport, TextureAndImageIndicesOutsideTheirListsGiveNoTexture)
{
    document.append("textures", {{"source", 9}});
    const int badImage = document.append("materials", {{"name", "BadImage"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}});
    const int badTexture = document.append("materials", {{"name", "BadTexture"}, {"normalTexture", {{"index", 4}}}});
    document.addNode({{"name", "Root"}, {"mesh", document.addTriangleMesh("Shape", {badImage, badTexture})}}, true);
    const std::string path = write();

    const Entities entities = Loader::loadModel(path);

    ASSERT_EQ(entities.size(), 1u);
    const VisualComponent* visual = entities[0]->component<VisualComponent>();
    ASSERT_EQ(visual->materials.size(), 2u);
    EXPECT_EQ(std::static_pointer_cast<PBRMaterial>(visual->materials[0])->albedoTexture, nullptr);
    EXPECT_EQ(std::static_pointer_cast<PBRMaterial>(visual->materials[1])->normalTexture, nullptr);
    EXPECT_TRUE(logged({path, "names image 9"}));
    EXPECT_TRUE(logged({path, "names texture 4"}));
}


TEST_F(SceneImport, IntegerTextureCoordinatesReachTheMeshAsGLTFDefinesThem)
{
    struct Case {
        const char* name;
        int componentType;
        bool normalized;
        std::vector<long long> components;
        std::vector<glm::vec2> expected;
    };
    const std::vector<Case> cases = {
        {"normalized unsigned byte", TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, true, {0, 255, 51, 0, 255, 255},
         {{0.0f, 1.0f}, {0.2f, 0.0f}, {1.0f, 1.0f}}},
        {"normalized unsigned short", TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, true, {0, 65535, 13107, 0, 65535, 65535},
         {{0.0f, 1.0f}, {0.2f, 0.0f}, {1.0f, 1.0f}}},
        {"unsigned byte", TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, false, {0, 2, 3, 0, 1, 1}, {{0.0f, 2.0f}, {3.0f, 0.0f}, {1.0f, 1.0f}}},
    };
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
        EXPECT_EQ(visual->meshes[i]->uvs, cases[i].expected);
    }
    EXPECT_THAT(log.texts(), ::testing::IsEmpty());
}
