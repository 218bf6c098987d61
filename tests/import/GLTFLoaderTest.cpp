#include "resource-loader/GLTFLoader.hpp"

#include "Entity.hpp"
#include "Resources.hpp"
#include "Runtime.hpp"
#include "components/AABBComponent.hpp"
#include "components/AnimationComponent.hpp"
#include "components/CameraComponent.hpp"
#include "components/LightComponent.hpp"
#include "components/ParentComponent.hpp"
#include "components/TagComponent.hpp"
#include "components/TransformComponent.hpp"
#include "components/VisualComponent.hpp"
#include "resource-loader/ModelLoaderAdapter.hpp"
#include "systems/render-engine/lights/DirectionalLight.hpp"
#include "systems/render-engine/lights/PointLight.hpp"
#include "systems/render-engine/lights/SpotLight.hpp"
#include "systems/render-engine/materials/PBRMaterial.hpp"
#include "systems/render-engine/meshes/Mesh.hpp"

#include "GLContext.hpp"
#include "GLTFDocument.hpp"
#include "GLTFModels.hpp"
#include "GlmPrinters.hpp"
#include "LogCapture.hpp"
#include "TemporaryDirectory.hpp"

#include <SDL2/SDL_video.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <typeindex>

namespace Loader = ZORVA::Engine::GLTFLoader;
using ZORVA::Engine::AABBComponent;
using ZORVA::Engine::CameraComponent;
using ZORVA::Engine::Entity;
using ZORVA::Engine::LightComponent;
using ZORVA::Engine::ParentComponent;
using ZORVA::Engine::Resources;
using ZORVA::Engine::TagComponent;
using ZORVA::Engine::TransformAnimation;
using ZORVA::Engine::TransformAnimationComponent;
using ZORVA::Engine::TransformComponent;
using ZORVA::Engine::VisualComponent;
using ZORVA::RenderCore::DirectionalLight;
using ZORVA::RenderCore::Mesh;
using ZORVA::RenderCore::PBRMaterial;
using ZORVA::RenderCore::PointLight;
using ZORVA::RenderCore::SpotLight;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

using Entities = std::vector<std::shared_ptr<Entity>>;

std::vector<std::string> namesOf(const Entities& entities)
{
    std::vector<std::string> names;
    for (const auto& entity : entities) {
        names.push_back(entity->component<TagComponent>()->name);
    }
    return names;
}

std::shared_ptr<Mesh> cachedMesh(const std::string& key)
{
    const auto found = Resources::meshes.find({std::type_index(typeid(Mesh)), key});
    return found == Resources::meshes.end() ? nullptr : std::static_pointer_cast<Mesh>(found->second);
}

std::shared_ptr<PBRMaterial> cachedMaterial(const std::string& key)
{
    const auto found = Resources::materials.find({std::type_index(typeid(PBRMaterial)), key});
    return found == Resources::materials.end() ? nullptr : std::static_pointer_cast<PBRMaterial>(found->second);
}

// A unit quaternion with four different components, given in glTF's order x, y, z, w.
const std::vector<float> asymmetricRotation = {0.18257419f, 0.36514837f, 0.54772256f, 0.73029674f};

class SceneImport : public ZORVA::Testing::CachedResourcesTest {
protected:
    std::string write(const std::string& name = "scene") { return document.write(directory, name); }

    // Whether some message on "logger" contains every fragment.
    bool logged(const std::vector<std::string>& fragments) const
    {
        for (const std::string& text : log.texts()) {
            bool all = true;
            for (const std::string& fragment : fragments) {
                all = all && text.find(fragment) != std::string::npos;
            }
            if (all) {
                return true;
            }
        }
        return false;
    }

    // A document whose root node 0 carries light 0 of the "KHR_lights_punctual" extension.
    std::string writeLight(const json& light, const json& node = json::object(), const std::string& name = "scene")
    {
        json lit = node;
        lit["name"] = "Lamp";
        lit["extensions"] = {{"KHR_lights_punctual", {{"light", 0}}}};
        document.addNode(lit, true);
        document.json["extensions"] = {{"KHR_lights_punctual", {{"lights", json::array({light})}}}};
        return write(name);
    }

    ZORVA::Engine::Runtime runtime;
    ZORVA::Testing::LogCapture log{"logger"};
    ZORVA::Testing::TemporaryDirectory directory;
    ZORVA::Testing::GLTFDocument document;
};

} // namespace

TEST_F(SceneImport, HierarchyComesParentsFirstWithKeysFromTheNodePath)
{
    const int paint = document.addMaterial("Paint");
    const int shape = document.addTriangleMesh("Shape", {paint});
    const int root = document.addNode({{"name", "Root"}, {"mesh", shape}}, true);
    const int arm = document.addNode({{"name", "Arm"}, {"mesh", shape}});
    const int hand = document.addNode({{"name", "Hand"}, {"mesh", shape}});
    const int finger = document.addNode({{"name", "Finger"}});
    document.addNode({{"name", "Other"}}, true);
    document.addChild(root, arm);
    document.addChild(arm, hand);
    document.addChild(root, finger);
    const std::string path = write();

    const Entities entities = Loader::loadModel(path);

    ASSERT_THAT(namesOf(entities), ElementsAre("Root", "Arm", "Hand", "Finger", "Other"));
    EXPECT_FALSE(entities[0]->hasComponent<ParentComponent>());
    EXPECT_EQ(entities[1]->component<ParentComponent>()->parent, entities[0]->id);
    EXPECT_EQ(entities[2]->component<ParentComponent>()->parent, entities[1]->id);
    EXPECT_EQ(entities[3]->component<ParentComponent>()->parent, entities[0]->id);
    EXPECT_FALSE(entities[2]->component<ParentComponent>()->computed);
    EXPECT_FALSE(entities[4]->hasComponent<ParentComponent>());
    for (std::size_t i = 1; i < entities.size(); ++i) {
        EXPECT_GT(entities[i]->id, entities[i - 1]->id) << "entities are made in result order";
    }

    const std::vector<std::string> prefixes = {path, path + "->Root", path + "->Root->Arm"};
    for (std::size_t i = 0; i < prefixes.size(); ++i) {
        SCOPED_TRACE(prefixes[i]);
        const VisualComponent* visual = entities[i]->component<VisualComponent>();
        ASSERT_EQ(visual->meshes.size(), 1u);
        EXPECT_EQ(visual->meshes[0], cachedMesh(prefixes[i] + "::mesh::0::Shape"));
        EXPECT_EQ(visual->materials[0], cachedMaterial(prefixes[i] + "::material::Paint"));
    }
    EXPECT_EQ(Resources::meshes.size(), 3u);
    EXPECT_NE(entities[0]->component<VisualComponent>()->meshes[0], entities[1]->component<VisualComponent>()->meshes[0]);
    EXPECT_FALSE(entities[3]->hasComponent<VisualComponent>());
    EXPECT_FALSE(entities[3]->hasComponent<AABBComponent>());
}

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

TEST_F(SceneImport, TranslationRotationAndScaleLandInTheTransform)
{
    document.addNode({{"name", "Moved"},
                      {"translation", {1, 2, 3}},
                      {"rotation", asymmetricRotation},
                      {"scale", {4, 5, 6}}},
                     true);
    document.addNode({{"name", "Matrix"}, {"matrix", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1}}}, true);
    document.addNode({{"name", "Short"}, {"translation", {1, 2}}}, true);

    const Entities entities = Loader::loadModel(write());

    ASSERT_EQ(entities.size(), 3u);
    const TransformComponent* moved = entities[0]->component<TransformComponent>();
    EXPECT_EQ(moved->position, glm::vec3(1, 2, 3));
    EXPECT_EQ(moved->scale, glm::vec3(4, 5, 6));
    EXPECT_FLOAT_EQ(moved->rotation.x, asymmetricRotation[0]);
    EXPECT_FLOAT_EQ(moved->rotation.y, asymmetricRotation[1]);
    EXPECT_FLOAT_EQ(moved->rotation.z, asymmetricRotation[2]);
    EXPECT_FLOAT_EQ(moved->rotation.w, asymmetricRotation[3]);
    EXPECT_EQ(moved->localMatrix, glm::mat4(1.0f)) << "matrices are the transform system's";

    const TransformComponent* matrix = entities[1]->component<TransformComponent>();
    EXPECT_EQ(matrix->position, glm::vec3(0.0f)) << "a node matrix is not read";
    EXPECT_EQ(matrix->rotation, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(matrix->scale, glm::vec3(1.0f));

    EXPECT_EQ(entities[2]->component<TransformComponent>()->position, glm::vec3(0.0f));
    EXPECT_TRUE(logged({"scene.gltf", "node 2 (\"Short\") has a translation of 2 numbers"}));
}

TEST_F(SceneImport, MeshBelowASkinJointKeepsTheIdentityTransform)
{
    const int shape = document.addTriangleMesh("Shape");
    const int joint = document.addNode({{"name", "Joint"}, {"translation", {1, 0, 0}}}, true);
    const int skinned = document.addNode({{"name", "Skinned"}, {"mesh", shape}, {"translation", {0, 2, 0}}});
    const int empty = document.addNode({{"name", "Empty"}, {"translation", {0, 3, 0}}});
    document.addChild(joint, skinned);
    document.addChild(joint, empty);
    document.addNode({{"name", "Free"}, {"mesh", shape}, {"translation", {0, 4, 0}}}, true);
    document.append("skins", {{"joints", {joint}}});

    const Entities entities = Loader::loadModel(write());

    ASSERT_THAT(namesOf(entities), ElementsAre("Joint", "Skinned", "Empty", "Free"));
    EXPECT_EQ(entities[0]->component<TransformComponent>()->position, glm::vec3(1, 0, 0));
    EXPECT_EQ(entities[1]->component<TransformComponent>()->position, glm::vec3(0.0f));
    EXPECT_EQ(entities[2]->component<TransformComponent>()->position, glm::vec3(0, 3, 0)) << "no mesh, not skinned";
    EXPECT_EQ(entities[3]->component<TransformComponent>()->position, glm::vec3(0, 4, 0));
}

TEST_F(SceneImport, AdapterDropsANodeWithItsSubtree)
{
    const int root = document.addNode({{"name", "Root"}}, true);
    const int dropped = document.addNode({{"name", "Dropped"}});
    const int below = document.addNode({{"name", "Below"}});
    const int kept = document.addNode({{"name", "Kept"}});
    document.addChild(root, dropped);
    document.addChild(dropped, below);
    document.addChild(root, kept);

    struct Recorder : ZORVA::Engine::ModelLoaderAdapter {
        bool processNode(std::shared_ptr<Entity> entity, std::shared_ptr<Entity> parent, const tinygltf::Node& node,
                         const tinygltf::Model& model) override
        {
            seen.push_back(node.name);
            parents.push_back(parent ? parent->component<TagComponent>()->name : "");
            EXPECT_EQ(entity->component<TagComponent>()->name, node.name);
            EXPECT_TRUE(entity->hasComponent<TransformComponent>()) << "components are built before the call";
            EXPECT_EQ(model.nodes.size(), 4u);
            return node.name == "Dropped";
        }
        std::vector<std::string> seen;
        std::vector<std::string> parents;
    } adapter;

    const Entities entities = Loader::loadModel(&adapter, write());

    EXPECT_THAT(namesOf(entities), ElementsAre("Root", "Kept"));
    EXPECT_THAT(adapter.seen, ElementsAre("Root", "Dropped", "Kept"));
    EXPECT_THAT(adapter.parents, ElementsAre("", "Root", "Root"));
}

TEST_F(SceneImport, NodeThatIsItsOwnAncestorIsImportedOnce)
{
    const int top = document.addNode({{"name", "Top"}}, true);
    const int middle = document.addNode({{"name", "Middle"}});
    const int self = document.addNode({{"name", "Self"}});
    document.addChild(top, middle);
    document.addChild(middle, top);
    document.addChild(middle, self);
    document.addChild(self, self);

    const Entities entities = Loader::loadModel(write());

    EXPECT_THAT(namesOf(entities), ElementsAre("Top", "Middle", "Self"));
    EXPECT_TRUE(logged({"scene.gltf", "node 0 (\"Top\") is its own ancestor"}));
    EXPECT_TRUE(logged({"scene.gltf", "node 2 (\"Self\") is its own ancestor"}));
}

TEST_F(SceneImport, DeepHierarchyImportsWithoutExhaustingTheStack)
{
    constexpr int depth = 100000;
    for (int i = 0; i < depth; ++i) {
        document.addNode(json::object(), i == 0);
        if (i > 0) {
            document.addChild(i - 1, i);
        }
    }

    const Entities entities = Loader::loadModel(write());

    ASSERT_EQ(entities.size(), static_cast<std::size_t>(depth));
    EXPECT_EQ(entities.back()->component<ParentComponent>()->parent, entities[depth - 2]->id);
}

TEST_F(SceneImport, IndicesOutsideTheirListsAreLoggedWithThePathAndSkipped)
{
    struct Case {
        const char* name;
        std::function<void(ZORVA::Testing::GLTFDocument&)> breakIt;
        std::vector<std::string> message;
        std::function<void(const Entities&)> check;
    };
    const std::vector<Case> cases = {
        {"scene root", [](auto& d) { d.json["scenes"][0]["nodes"].push_back(9); },
         {"scene 0 lists node 9, which does not exist"},
         [](const Entities& e) { EXPECT_EQ(e.size(), 2u); }},
        {"child", [](auto& d) { d.addChild(0, 9); }, {"node 0 (\"Root\") lists child 9, which does not exist"},
         [](const Entities& e) { EXPECT_EQ(e.size(), 2u); }},
        {"mesh", [](auto& d) { d.json["nodes"][0]["mesh"] = 5; }, {"node 0 (\"Root\") names mesh 5, which does not exist"},
         [](const Entities& e) {
             EXPECT_FALSE(e[0]->hasComponent<VisualComponent>());
             EXPECT_FALSE(e[0]->hasComponent<AABBComponent>());
         }},
        {"material", [](auto& d) { d.json["meshes"][0]["primitives"][0]["material"] = 7; },
         {"primitive 0 of mesh 0 names material 7, which does not exist"},
         [](const Entities& e) {
             EXPECT_EQ(e[1]->component<VisualComponent>()->materials[0],
                       cachedMaterial("ZORVA::ENGINE::DEFAULT_VISUAL_COMPONENT_MATERIAL"));
         }},
        {"position accessor", [](auto& d) { d.json["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = 99; },
         {"primitive 0 of mesh 0 reads POSITION from accessor 99, which does not exist"},
         [](const Entities& e) {
             EXPECT_THAT(e[1]->component<VisualComponent>()->meshes, IsEmpty());
             EXPECT_TRUE(e[1]->component<AABBComponent>()->aabb.isEmpty());
         }},
        {"camera", [](auto& d) { d.json["nodes"][1]["camera"] = 3; }, {"node 1 (\"Child\") names camera 3, which does not exist (the file has 0 of them)"},
         [](const Entities& e) { EXPECT_FALSE(e[1]->hasComponent<CameraComponent>()); }},
        {"skin joint", [](auto& d) { d.append("skins", {{"joints", {42}}}); }, {"skin 0 names joint 42, which does not exist"},
         [](const Entities& e) { EXPECT_EQ(e.size(), 2u); }},
        {"light", [](auto& d) {
             d.json["nodes"][0]["extensions"] = {{"KHR_lights_punctual", {{"light", 4}}}};
             d.json["extensions"] = {{"KHR_lights_punctual", {{"lights", json::array({{{"type", "point"}}})}}}};
         },
         {"node 0 (\"Root\") names light 4, which does not exist (the file has 1 lights)"},
         [](const Entities& e) { EXPECT_FALSE(e[0]->hasComponent<LightComponent>()); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ZORVA::Testing::GLTFDocument broken;
        const int shape = broken.addTriangleMesh("Shape");
        const int root = broken.addNode({{"name", "Root"}}, true);
        broken.addChild(root, broken.addNode({{"name", "Child"}, {"mesh", shape}}));
        test.breakIt(broken);
        const std::string path = broken.write(directory, test.name);
        log.clear();

        const Entities entities = Loader::loadModel(path);

        ASSERT_GE(entities.size(), 2u);
        std::vector<std::string> fragments = test.message;
        fragments.insert(fragments.begin(), path);
        EXPECT_TRUE(logged(fragments)) << ::testing::PrintToString(log.texts());
        test.check(entities);
    }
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

TEST_F(SceneImport, SecondImportComesFromTheCacheWithTheSameMeshesAndMaterials)
{
    const int paint = document.addMaterial("Paint");
    const int shape = document.addTriangleMesh("Shape", {paint});
    document.append("cameras", {{"type", "orthographic"}, {"orthographic", {{"xmag", 1}, {"ymag", 1}, {"znear", 0.1}, {"zfar", 10}}}});
    document.addNode({{"name", "Root"}, {"mesh", shape}, {"camera", 0}}, true);
    const std::string path = write();

    const Entities first = Loader::loadModel(path);
    std::filesystem::remove_all(directory.path() / "scene.gltf");
    std::filesystem::remove_all(directory.path() / "scene.bin");
    const Entities second = Loader::loadModel(path);

    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u) << "the file is not read again";
    EXPECT_NE(first[0]->id, second[0]->id);
    EXPECT_NE(first[0]->component<TransformComponent>(), second[0]->component<TransformComponent>());
    const VisualComponent* a = first[0]->component<VisualComponent>();
    const VisualComponent* b = second[0]->component<VisualComponent>();
    EXPECT_EQ(a->meshes, b->meshes);
    EXPECT_EQ(a->materials, b->materials);
    EXPECT_EQ(Resources::models.count(path), 1u);
    const std::vector<std::string> expectedErrors(2, "Orthographic cameras are currently not supported.");
    EXPECT_EQ(log.texts(), expectedErrors) << "the cache lookup logs nothing; the node messages come again";
}

TEST_F(SceneImport, CachedModelKeepsNoImagePixelsAndItsTexturesStay)
{
    const std::string path = ZORVA::Testing::testDataPath("gltf/BoxTextured/BoxTextured.gltf");

    const Entities first = Loader::loadModel(path);
    const Entities second = Loader::loadModel(path);

    ASSERT_EQ(Resources::models.count(path), 1u);
    const tinygltf::Model& cached = Resources::models.at(path);
    ASSERT_EQ(cached.images.size(), 1u);
    EXPECT_THAT(cached.images[0].image, IsEmpty());
    EXPECT_GT(cached.buffers[0].data.size(), 0u) << "meshes of new keys can still be built";
    ASSERT_EQ(second.size(), 2u);
    const auto material = std::static_pointer_cast<PBRMaterial>(second[1]->component<VisualComponent>()->materials[0]);
    ASSERT_NE(material->albedoTexture, nullptr);
    EXPECT_EQ(material->albedoTexture,
              std::static_pointer_cast<PBRMaterial>(first[1]->component<VisualComponent>()->materials[0])->albedoTexture);
}

TEST_F(SceneImport, FilesThatDoNotParseAreRefusedAndNotCached)
{
    const std::string binary = directory.write("scene.glb", std::string("glTF\x02\x00\x00\x00\x0c\x00\x00\x00", 12));
    json withoutScenes = document.json;
    withoutScenes.erase("scenes");
    const std::string noScenes = directory.write("noscenes.gltf", withoutScenes.dump());
    const std::string missing = directory.file("missing.gltf");

    const std::vector<std::pair<std::string, std::string>> cases = {
        {binary, "parse error"}, {noScenes, "\"scenes\" object not found"}, {missing, "File open error"}};
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        log.clear();
        EXPECT_THAT(Loader::loadModel(path), IsEmpty());
        ASSERT_EQ(log.texts().size(), 1u);
        EXPECT_THAT(log.texts()[0], HasSubstr("Could not load ASCII model " + path + " ("));
        EXPECT_THAT(log.texts()[0], HasSubstr(reason));
        EXPECT_EQ(log.messages()[0].level, spdlog::level::err);
        EXPECT_EQ(Resources::models.count(path), 0u);
    }
}

TEST_F(SceneImport, ParserWarningsAreLoggedAndTheImportGoesOn)
{
    document.append("images", {{"uri", "missing.png"}});
    document.append("textures", {{"source", 0}});
    const int paint = document.append("materials", {{"name", "Paint"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}});
    document.addNode({{"name", "Root"}, {"mesh", document.addTriangleMesh("Shape", {paint})}}, true);
    const std::string path = write();

    const Entities entities = Loader::loadModel(path);

    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0]->component<VisualComponent>()->materials.size(), 1u);
    ASSERT_FALSE(log.messages().empty());
    EXPECT_EQ(log.messages()[0].level, spdlog::level::warn);
    EXPECT_THAT(log.texts()[0], HasSubstr("Warning during loading of ASCII model " + path + " ("));
    EXPECT_THAT(log.texts()[0], HasSubstr("Failed to load external 'uri' for image[0]"));
    EXPECT_EQ(Resources::models.count(path), 1u);
}

TEST_F(SceneImport, FileWithoutDefaultSceneImportsNothing)
{
    document.addNode({{"name", "Root"}}, true);
    document.json.erase("scene");
    const std::string path = write();

    EXPECT_THAT(Loader::loadModel(path), IsEmpty());
    EXPECT_THAT(log.texts(), IsEmpty());
    EXPECT_EQ(Resources::models.count(path), 1u);
}

TEST_F(SceneImport, FileThatInstancesItselfIsNotImportedAgain)
{
    document.addNode({{"name", "Root"}}, true);
    const std::string path = write();
    struct Nesting : ZORVA::Engine::ModelLoaderAdapter {
        bool processNode(std::shared_ptr<Entity>, std::shared_ptr<Entity>, const tinygltf::Node&,
                         const tinygltf::Model&) override
        {
            nested = Loader::loadModel(this, path);
            ++calls;
            return false;
        }
        std::string path;
        Entities nested;
        int calls = 0;
    } adapter;
    adapter.path = path;

    const Entities entities = Loader::loadModel(&adapter, path);

    EXPECT_EQ(entities.size(), 1u);
    EXPECT_EQ(adapter.calls, 1);
    EXPECT_THAT(adapter.nested, IsEmpty());
    EXPECT_TRUE(logged({"Model " + path + " is being imported already"}));
    EXPECT_THAT(Loader::loadModel(path), ::testing::SizeIs(1)) << "the guard ends with the import";
}

TEST_F(SceneImport, PerspectiveCameraTakesTheFileValues)
{
    document.append("cameras", {{"type", "perspective"},
                                {"perspective", {{"aspectRatio", 1.5}, {"yfov", 0.7}, {"zfar", 100}, {"znear", 0.01}}}});
    document.addNode({{"camera", 0}}, true);

    const Entities entities = Loader::loadModel(write());

    ASSERT_EQ(entities.size(), 1u);
    const CameraComponent* camera = entities[0]->component<CameraComponent>();
    const CameraComponent expected(0.7, 0.01, 100.0, 1.5);
    EXPECT_DOUBLE_EQ(camera->fovY, 0.7);
    EXPECT_DOUBLE_EQ(camera->aspect, 1.5);
    EXPECT_DOUBLE_EQ(camera->zNear, 0.01);
    EXPECT_DOUBLE_EQ(camera->zFar, 100.0);
    EXPECT_EQ(camera->projection, expected.projection);
    EXPECT_FALSE(camera->active);
}

TEST_F(SceneImport, CameraWithoutAspectOrFarPlaneUsesTheWindowAndAFiniteFarPlane)
{
    SDL_SetWindowSize(glContext->window(), 200, 100);
    document.append("cameras", {{"type", "perspective"}, {"perspective", {{"yfov", 0.8}, {"znear", 0.1}}}});
    document.addNode({{"camera", 0}}, true);

    const Entities entities = Loader::loadModel(write());

    ASSERT_EQ(entities.size(), 1u);
    const CameraComponent* camera = entities[0]->component<CameraComponent>();
    EXPECT_DOUBLE_EQ(camera->aspect, 2.0);
    EXPECT_DOUBLE_EQ(camera->zFar, Loader::missingFarPlane);
    EXPECT_EQ(camera->projection, CameraComponent(0.8, 0.1, Loader::missingFarPlane, 2.0).projection);
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            EXPECT_TRUE(std::isfinite(camera->projection[column][row]));
        }
    }
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(SceneImport, OrthographicCameraIsRefusedAndTheNodeStays)
{
    document.append("cameras", {{"type", "orthographic"}, {"orthographic", {{"xmag", 1}, {"ymag", 1}, {"znear", 0.1}, {"zfar", 10}}}});
    document.addNode({{"name", "Ortho"}, {"camera", 0}}, true);

    const Entities entities = Loader::loadModel(write());

    ASSERT_EQ(entities.size(), 1u);
    EXPECT_FALSE(entities[0]->hasComponent<CameraComponent>());
    EXPECT_THAT(log.texts(), ElementsAre("Orthographic cameras are currently not supported."));
    EXPECT_EQ(log.messages()[0].level, spdlog::level::err);
}

TEST_F(SceneImport, PunctualLightsFollowTheirTable)
{
    const float k = 683.002f;
    const float pi = 3.1415927f;
    struct Case {
        const char* name;
        json light;
        std::type_index type;
        glm::vec4 diffuse;
        float coneAngle;
        float coneBlend;
    };
    const std::vector<Case> cases = {
        {"point", {{"type", "point"}, {"color", {1, 1, 1}}, {"intensity", 1}}, typeid(PointLight),
         glm::vec4(k / pi, k / pi, k / pi, 0.0f), 360.0f, 0.0f},
        {"spot", {{"type", "spot"}, {"color", {1, 1, 1}}, {"intensity", 1}, {"spot", {{"outerConeAngle", 0.5}, {"innerConeAngle", 0.25}}}},
         typeid(SpotLight), glm::vec4(k / pi, k / pi, k / pi, 0.0f), 57.29577951308232f, 0.5f},
        {"spot without angles", {{"type", "spot"}, {"color", {1, 1, 1}}, {"intensity", 1}, {"spot", json::object()}}, typeid(SpotLight),
         glm::vec4(k / pi, k / pi, k / pi, 0.0f), 0.0f, 0.0f},
        {"directional", {{"type", "directional"}, {"color", {1, 1, 1}}, {"intensity", 1}}, typeid(DirectionalLight),
         glm::vec4(k, k, k, 0.0f), 360.0f, 0.0f},
        {"intensity 2.5", {{"type", "directional"}, {"color", {1.0, 0.5, 0}}, {"intensity", 2.5}}, typeid(DirectionalLight),
         glm::vec4(2.5f * k, 0.5f * (2.5f * k), 0.0f, 0.0f), 360.0f, 0.0f},
        {"integer colour", {{"type", "directional"}, {"color", {2, 0, 1}}, {"intensity", 1}}, typeid(DirectionalLight),
         glm::vec4(2.0f * k, 0.0f, k, 0.0f), 360.0f, 0.0f},
        {"no intensity", {{"type", "point"}, {"color", {1, 1, 1}}}, typeid(PointLight), glm::vec4(0.0f), 360.0f, 0.0f},
        {"no colour", {{"type", "point"}, {"intensity", 3}}, typeid(PointLight), glm::vec4(0.0f), 360.0f, 0.0f},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        document = ZORVA::Testing::GLTFDocument();
        const Entities entities = Loader::loadModel(writeLight(test.light, json::object(), test.name));
        ASSERT_EQ(entities.size(), 1u);
        const LightComponent* component = entities[0]->component<LightComponent>();
        EXPECT_EQ(component->type, test.type);
        const auto& light = *component->light;
        EXPECT_FLOAT_EQ(light.diffuse.r, test.diffuse.r);
        EXPECT_FLOAT_EQ(light.diffuse.g, test.diffuse.g);
        EXPECT_FLOAT_EQ(light.diffuse.b, test.diffuse.b);
        EXPECT_EQ(light.diffuse.a, 0.0f);
        EXPECT_FLOAT_EQ(light.coneAngle, test.coneAngle);
        EXPECT_FLOAT_EQ(light.coneBlend, test.coneBlend);
        if (test.type == typeid(DirectionalLight)) {
            EXPECT_EQ(light.directional, 1);
            EXPECT_EQ(light.specular, glm::vec4(1.0f)) << "the constructor's";
            EXPECT_FALSE(entities[0]->hasComponent<AABBComponent>());
        } else {
            const float constructorColour = test.type == typeid(PointLight) ? 10.0f : 1.0f;
            EXPECT_EQ(light.specular, glm::vec4(glm::vec3(constructorColour), 1.0f)) << "the constructor's";
            const float r = static_cast<const PointLight&>(light).getRange(glm::vec3(100.0f));
            const auto& box = entities[0]->component<AABBComponent>()->aabb;
            EXPECT_EQ(box.min, glm::vec3(-r));
            EXPECT_EQ(box.max, glm::vec3(r));
            EXPECT_EQ(box.corners.size(), 8u);
        }
    }
}

TEST_F(SceneImport, PointLightRangeBoxReplacesTheMeshBox)
{
    const int shape = document.addTriangleMesh("Shape", {-1}, 100.0f);
    const std::string path = writeLight({{"type", "point"}, {"color", {1, 1, 1}}, {"intensity", 1}}, {{"mesh", shape}});

    const Entities entities = Loader::loadModel(path);

    ASSERT_EQ(entities.size(), 1u);
    const float r = std::sqrt((683.002f / 3.1415927f) / 3.0f);
    const auto& box = entities[0]->component<AABBComponent>()->aabb;
    EXPECT_NEAR(box.max.x, r, 1e-4f);
    EXPECT_NEAR(box.min.y, -r, 1e-4f);
    EXPECT_EQ(entities[0]->component<VisualComponent>()->meshes.size(), 1u);
}

TEST_F(SceneImport, DirectionalLightShinesAlongItsNodesWorldMinusZ)
{
    const float half = std::sqrt(0.5f);
    // Parent: 90 degrees about z; lamp: 90 degrees about y. -Z turns to -X under the lamp's own
    // rotation, and -X to -Y under the parent's.
    const int parent = document.addNode({{"name", "Arm"}, {"rotation", {0, 0, half, half}}}, true);
    const std::string path = writeLight({{"type", "directional"}, {"intensity", 1}}, {{"rotation", {0, half, 0, half}}});
    document.json["scenes"][0]["nodes"] = {parent};
    document.addChild(parent, 1);
    document.addNode({{"name", "Plain"}, {"extensions", {{"KHR_lights_punctual", {{"light", 0}}}}}}, true);
    write();

    const Entities entities = Loader::loadModel(path);

    ASSERT_THAT(namesOf(entities), ElementsAre("Arm", "Lamp", "Plain"));
    const glm::vec4 direction = entities[1]->component<LightComponent>()->light->direction;
    EXPECT_NEAR(direction.x, 0.0f, 1e-6f);
    EXPECT_NEAR(direction.y, -1.0f, 1e-6f);
    EXPECT_NEAR(direction.z, 0.0f, 1e-6f);
    EXPECT_EQ(entities[2]->component<LightComponent>()->light->direction, glm::vec4(0, 0, -1, 1));
}

TEST_F(SceneImport, LightExtensionNeedsBothTheNodeAndTheFile)
{
    const json point = {{"type", "point"}, {"color", {1, 1, 1}}, {"intensity", 1}};
    document.json["extensions"] = {{"KHR_lights", {{"lights", json::array({point})}}}};
    document.addNode({{"name", "Legacy"}, {"extensions", {{"KHR_lights", {{"light", 0}}}}}}, true);
    document.addNode({{"name", "Unknown"}, {"extensions", {{"KHR_lights_punctual", {{"light", 0}}}}}}, true);
    const std::string path = write();

    const Entities entities = Loader::loadModel(path);

    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[0]->component<LightComponent>()->type, std::type_index(typeid(PointLight)));
    EXPECT_FALSE(entities[1]->hasComponent<LightComponent>()) << "the file holds no KHR_lights_punctual";
    EXPECT_FALSE(entities[1]->hasComponent<AABBComponent>());
}

TEST_F(SceneImport, LightOfAnUnknownTypeIsLeftOut)
{
    const std::string path = writeLight({{"type", "area"}, {"color", {1, 1, 1}}, {"intensity", 1}});

    const Entities entities = Loader::loadModel(path);

    ASSERT_EQ(entities.size(), 1u);
    EXPECT_FALSE(entities[0]->hasComponent<LightComponent>());
    EXPECT_FALSE(entities[0]->hasComponent<AABBComponent>());
    EXPECT_TRUE(logged({path, "node 0 (\"Lamp\") has a light of type \"area\""}));
}

namespace {

json sampler(int input, int output, const std::string& interpolation)
{
    return {{"input", input}, {"output", output}, {"interpolation", interpolation}};
}

json channel(int samplerIndex, int node, const std::string& path)
{
    return {{"sampler", samplerIndex}, {"target", {{"node", node}, {"path", path}}}};
}

template <typename T>
T valueOf(const ZORVA::Engine::KeyFrame<T>& key)
{
    return std::get<T>(key.value);
}

} // namespace

TEST_F(SceneImport, AnimationChannelsBecomeTracksOfTheNodesTheyTarget)
{
    const int times = document.addFloats({0, 1, 2}, "SCALAR");
    const int splineTimes = document.addFloats({0, 1, 3}, "SCALAR");
    const int translations = document.addFloats({0, 0, 0, 2, 4, 6, 4, 8, 12}, "VEC3");
    std::vector<float> rotations = {0, 0, 0, 1};
    rotations.insert(rotations.end(), asymmetricRotation.begin(), asymmetricRotation.end());
    rotations.insert(rotations.end(), {0, 0, 0, 1});
    const int rotationValues = document.addFloats(rotations, "VEC4");
    // Cubic-spline scale keys with zero tangents: 1, 3, 5 on every axis.
    const int scales = document.addFloats({0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 3, 3, 3, 0, 0, 0, 0, 0, 0, 5, 5, 5, 0, 0, 0}, "VEC3");
    const int walker = document.addNode({{"name", "Walker"}}, true);
    const int hopper = document.addNode({{"name", "Hopper"}}, true);
    document.addNode({{"name", "Still"}}, true);
    document.append("animations", {{"name", "Walk"},
                                   {"samplers", {sampler(times, translations, "LINEAR"), sampler(times, rotationValues, "STEP"),
                                                 sampler(splineTimes, scales, "CUBICSPLINE")}},
                                   {"channels", {channel(0, walker, "translation"), channel(1, walker, "rotation"),
                                                 channel(2, walker, "scale")}}});
    document.append("animations", {{"name", "Hop"},
                                   {"samplers", {sampler(times, translations, "LINEAR")}},
                                   {"channels", {channel(0, hopper, "translation")}}});

    const Entities entities = Loader::loadModel(write());

    ASSERT_EQ(entities.size(), 3u);
    const auto* walk = entities[0]->component<TransformAnimationComponent>();
    ASSERT_EQ(walk->animations.size(), 1u);
    const TransformAnimation& animation = walk->animations[0];
    EXPECT_EQ(animation.name, "Walk");
    EXPECT_FLOAT_EQ(animation.duration, 3.0f) << "the latest last key of the node's channels";
    EXPECT_FALSE(animation.playing);
    EXPECT_EQ(animation.playMode, 0);
    EXPECT_EQ(animation.time, 0.0f);

    const auto& translation = animation.translation;
    ASSERT_EQ(translation.keyFrames.size(), 3u);
    EXPECT_EQ(translation.keyFrames[1].time, 1.0f);
    EXPECT_EQ(valueOf(translation.keyFrames[2]), glm::vec3(4, 8, 12));
    EXPECT_EQ(translation.interpolation(translation.keyFrames[0], translation.keyFrames[1], 0.25f), glm::vec3(0.5f, 1.0f, 1.5f));

    const auto& rotation = animation.rotation;
    ASSERT_EQ(rotation.keyFrames.size(), 3u);
    const glm::quat key = valueOf(rotation.keyFrames[1]);
    EXPECT_FLOAT_EQ(key.x, asymmetricRotation[0]);
    EXPECT_FLOAT_EQ(key.y, asymmetricRotation[1]);
    EXPECT_FLOAT_EQ(key.z, asymmetricRotation[2]);
    EXPECT_FLOAT_EQ(key.w, asymmetricRotation[3]);
    EXPECT_EQ(rotation.interpolation(rotation.keyFrames[1], rotation.keyFrames[2], 0.9f), key) << "step";

    const auto& scale = animation.scale;
    ASSERT_EQ(scale.keyFrames.size(), 3u);
    ASSERT_TRUE(scale.holdsCubicSplineKeys());
    // Zero tangents: smoothstep, 3t^2 - 2t^3 = 0.15625 at t = 0.25.
    const glm::vec3 blended = scale.interpolation(scale.keyFrames[0], scale.keyFrames[1], 0.25f);
    EXPECT_FLOAT_EQ(blended.x, 1.0f + 2.0f * 0.15625f);

    const auto* hop = entities[1]->component<TransformAnimationComponent>();
    ASSERT_EQ(hop->animations.size(), 1u);
    EXPECT_EQ(hop->animations[0].name, "Hop");
    EXPECT_FLOAT_EQ(hop->animations[0].duration, 2.0f);
    EXPECT_THAT(hop->animations[0].rotation.keyFrames, IsEmpty());
    EXPECT_FALSE(entities[2]->hasComponent<TransformAnimationComponent>());
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(SceneImport, InterpolationNameSelectsTheRule)
{
    using ZORVA::Engine::KeyFrame;
    const KeyFrame<glm::vec3> from{0.0f, glm::vec3(0.0f)};
    const KeyFrame<glm::vec3> to{1.0f, glm::vec3(2.0f)};
    const glm::quat identity(1, 0, 0, 0);
    const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    const KeyFrame<glm::quat> start{0.0f, identity};
    const KeyFrame<glm::quat> end{1.0f, turned};
    struct Case {
        const char* name;
        float vector;  // x at t = 0.25 between 0 and 2
        glm::quat quaternion; // at t = 0.5
    };
    const glm::quat half = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1));
    const std::vector<Case> cases = {
        {"LINEAR", 0.5f, half},
        {"CUBICSPLINE", 2.0f * 0.15625f, half},
        {"STEP", 0.0f, identity},
        {"linear", 0.0f, identity},
        {"", 0.0f, identity},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Loader::Interpolations functions = Loader::selectInterpolation(test.name);
        EXPECT_FLOAT_EQ(functions.vector(from, to, 0.25f).x, test.vector);
        const glm::quat q = functions.quaternion(start, end, 0.5f);
        EXPECT_NEAR(std::abs(glm::dot(q, test.quaternion)), 1.0f, 1e-6f);
    }
}

TEST_F(SceneImport, WeightsChannelWarnsAndStillCountsForTheNode)
{
    const int times = document.addFloats({0, 1}, "SCALAR");
    const int weights = document.addFloats({0, 1}, "SCALAR");
    const int node = document.addNode({{"name", "Morph"}}, true);
    document.append("animations", {{"name", "Blend"}, {"samplers", {sampler(times, weights, "LINEAR")}},
                                   {"channels", {channel(0, node, "weights")}}});

    const Entities entities = Loader::loadModel(write());

    ASSERT_EQ(entities.size(), 1u);
    const auto* component = entities[0]->component<TransformAnimationComponent>();
    ASSERT_EQ(component->animations.size(), 1u);
    const TransformAnimation& animation = component->animations[0];
    EXPECT_EQ(animation.duration, 0.0f);
    EXPECT_THAT(animation.translation.keyFrames, IsEmpty());
    EXPECT_THAT(animation.rotation.keyFrames, IsEmpty());
    EXPECT_THAT(animation.scale.keyFrames, IsEmpty());
    EXPECT_THAT(log.texts(), ElementsAre("Vertex skinning is currently not implemented"));
    EXPECT_EQ(log.messages()[0].level, spdlog::level::warn);
}

TEST_F(SceneImport, KeysThatDoNotSuitTheirSamplerLeaveAnEmptyTrack)
{
    struct Case {
        const char* name;
        std::vector<float> values;
        const char* interpolation;
    };
    const std::vector<Case> cases = {
        {"plain keys under CUBICSPLINE", {0, 0, 0, 1, 1, 1}, "CUBICSPLINE"},
        {"spline keys under LINEAR", std::vector<float>(18, 1.0f), "LINEAR"},
        {"spline keys under STEP", std::vector<float>(18, 1.0f), "STEP"},
        {"neither count", std::vector<float>(12, 1.0f), "LINEAR"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        document = ZORVA::Testing::GLTFDocument();
        const int times = document.addFloats({0.5f, 1.5f}, "SCALAR");
        const int values = document.addFloats(test.values, "VEC3");
        const int node = document.addNode({{"name", "Broken"}, {"translation", {7, 7, 7}}}, true);
        document.append("animations", {{"name", "Broken"}, {"samplers", {sampler(times, values, test.interpolation)}},
                                       {"channels", {channel(0, node, "translation")}}});
        log.clear();

        const Entities entities = Loader::loadModel(write(test.name));

        ASSERT_EQ(entities.size(), 1u);
        const TransformAnimation& animation = entities[0]->component<TransformAnimationComponent>()->animations.at(0);
        EXPECT_THAT(animation.translation.keyFrames, IsEmpty());
        EXPECT_FLOAT_EQ(animation.duration, 1.5f);
        EXPECT_THAT(log.texts(), ElementsAre("broken animation input!"));
        EXPECT_EQ(log.messages()[0].level, spdlog::level::err);
    }
}

TEST_F(SceneImport, ChannelsWithBadIndicesAreLoggedAndSkipped)
{
    struct Case {
        const char* name;
        std::function<void(json& animation, int times, int values)> breakIt;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"target node", [](json& a, int, int) { a["channels"][0]["target"]["node"] = 9; },
         "channel 0 of animation 0 targets node 9, which does not exist"},
        {"sampler", [](json& a, int, int) { a["channels"][0]["sampler"] = 4; },
         "channel 0 of animation 0 uses sampler 4, which does not exist"},
        {"input accessor", [](json& a, int, int values) { a["samplers"][0] = sampler(77, values, "LINEAR"); },
         "sampler 0 of animation 0 reads accessors 77 and"},
        {"output accessor", [](json& a, int times, int) { a["samplers"][0] = sampler(times, 78, "LINEAR"); },
         "sampler 0 of animation 0 reads accessors"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        document = ZORVA::Testing::GLTFDocument();
        const int times = document.addFloats({0, 1}, "SCALAR");
        const int values = document.addFloats({0, 0, 0, 1, 1, 1}, "VEC3");
        const int node = document.addNode({{"name", "Target"}}, true);
        json animation = {{"samplers", {sampler(times, values, "LINEAR")}}, {"channels", {channel(0, node, "translation")}}};
        test.breakIt(animation, times, values);
        document.append("animations", animation);
        const std::string path = write(test.name);
        log.clear();

        const Entities entities = Loader::loadModel(path);

        ASSERT_EQ(entities.size(), 1u);
        EXPECT_FALSE(entities[0]->hasComponent<TransformAnimationComponent>());
        EXPECT_TRUE(logged({path, test.message})) << ::testing::PrintToString(log.texts());
    }
}

TEST_F(SceneImport, IntegerKeyframesAreRefused)
{
    const int times = document.addFloats({0, 1}, "SCALAR");
    const int rotations = document.append("accessors", {{"bufferView", 0}, {"componentType", 5123}, {"count", 1}, {"type", "VEC4"}});
    const int node = document.addNode({{"name", "Turner"}}, true);
    document.append("animations", {{"samplers", {sampler(times, rotations, "LINEAR")}}, {"channels", {channel(0, node, "rotation")}}});
    const std::string path = write();

    const Entities entities = Loader::loadModel(path);

    ASSERT_EQ(entities.size(), 1u);
    EXPECT_FALSE(entities[0]->hasComponent<TransformAnimationComponent>());
    EXPECT_TRUE(logged({path, "sampler 0 of animation 0 has keyframes that are not floats"}));
}
