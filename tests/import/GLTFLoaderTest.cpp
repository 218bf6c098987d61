// The importer's walk over a file: the node hierarchy and its transforms, the adapter, broken
// indices and hierarchies, parsing, the model cache and nested imports.

#include "SceneImport.hpp"

#include "EntityManager.hpp"
#include "SystemManager.hpp"
#include "components/AABBComponent.hpp"
#include "components/CameraComponent.hpp"
#include "components/LightComponent.hpp"
#include "components/ParentComponent.hpp"
#include "components/TransformComponent.hpp"
#include "components/VisualComponent.hpp"
#include "resource-loader/ModelLoaderAdapter.hpp"
#include "systems/TransformSystem.hpp"

#include "GLTFModels.hpp"
#include "GlmPrinters.hpp"

#include <gmock/gmock.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

namespace Loader = ZORVA::Engine::GLTFLoader;
using namespace ZORVA::Testing::Import;
using nlohmann::json;
using ZORVA::Engine::AABBComponent;
using ZORVA::Engine::CameraComponent;
using ZORVA::Engine::Entity;
using ZORVA::Engine::LightComponent;
using ZORVA::Engine::ParentComponent;
using ZORVA::Engine::Resources;
using ZORVA::Engine::TagComponent;
using ZORVA::Engine::TransformComponent;
using ZORVA::Engine::VisualComponent;
using ZORVA::RenderCore::PBRMaterial;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The nodes are listed so that Finger, a direct child of Root, comes after Hand, a grandchild. The
// expected order therefore shows a depth-first walk: a whole branch is finished before the next
// child of the same parent starts, and the second root comes last.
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
    // Root lists Arm first and Finger second. Siblings keep the order of this list, with Arm's
    // subtree placed between them.
    document.addChild(root, finger);
    const std::string path = write();

    const Entities entities = Loader::loadModel(path);

    ASSERT_THAT(namesOf(entities), ElementsAre("Root", "Arm", "Hand", "Finger", "Other"));
    // Roots carry no ParentComponent at all, so a reader must test for the component instead of
    // looking for a null parent in it.
    EXPECT_FALSE(entities[0]->hasComponent<ParentComponent>());
    EXPECT_EQ(entities[1]->component<ParentComponent>()->parent, entities[0]->id);
    EXPECT_EQ(entities[2]->component<ParentComponent>()->parent, entities[1]->id);
    EXPECT_EQ(entities[3]->component<ParentComponent>()->parent, entities[0]->id);
    // The import only records who the parent is; the computed flag is still false when the
    // entities are handed over.
    EXPECT_FALSE(entities[2]->component<ParentComponent>()->computed);
    EXPECT_FALSE(entities[4]->hasComponent<ParentComponent>());
    for (std::size_t i = 1; i < entities.size(); ++i) {
        EXPECT_GT(entities[i]->id, entities[i - 1]->id) << "entities are made in result order";
    }

    // A key starts with the names of the node's ancestors, not with its own name. Root's mesh is
    // thus filed under the bare path, Arm's under "path->Root" and Hand's under "path->Root->Arm".
    const std::vector<std::string> prefixes = {path, path + "->Root", path + "->Root->Arm"};
    for (std::size_t i = 0; i < prefixes.size(); ++i) {
        SCOPED_TRACE(prefixes[i]);
        const VisualComponent* visual = entities[i]->component<VisualComponent>();
        ASSERT_EQ(visual->meshes.size(), 1u);
        // After the prefix come the primitive's index, the mesh's name and the mesh's index in the
        // file, so "::mesh::0::Shape::0" is primitive 0 of mesh 0. The material key has no
        // primitive index, only name and material index.
        EXPECT_EQ(visual->meshes[0], cachedMesh(prefixes[i] + "::mesh::0::Shape::0"));
        EXPECT_EQ(visual->materials[0], cachedMaterial(prefixes[i] + "::material::Paint::0"));
    }
    // One glTF mesh used under three different parents is cached three times, because the prefix
    // is part of the key. The count also needs a cache that is empty when the test starts.
    EXPECT_EQ(Resources::meshes.size(), 3u);
    EXPECT_NE(entities[0]->component<VisualComponent>()->meshes[0], entities[1]->component<VisualComponent>()->meshes[0]);
    EXPECT_FALSE(entities[3]->hasComponent<VisualComponent>());
    EXPECT_FALSE(entities[3]->hasComponent<AABBComponent>());
}

// Three ways to place a node are read side by side: separate parts, a matrix, and a part with too
// few numbers. None of them may stop the others from being imported.
TEST_F(SceneImport, TranslationRotationAndScaleLandInTheTransform)
{
    document.addNode({{"name", "Moved"},
                      {"translation", {1, 2, 3}},
                      {"rotation", asymmetricRotation},
                      {"scale", {4, 5, 6}}},
                     true);
    // The numbers are column-major, so the translation 7, 8, 9 sits in the last four and not at
    // the end of each row.
    document.addNode({{"name", "Matrix"}, {"matrix", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1}}}, true);
    document.addNode({{"name", "Short"}, {"translation", {1, 2}}}, true);

    const Entities entities = Loader::loadModel(write());

    ASSERT_EQ(entities.size(), 3u);
    const TransformComponent* moved = entities[0]->component<TransformComponent>();
    EXPECT_EQ(moved->position, glm::vec3(1, 2, 3));
    EXPECT_EQ(moved->scale, glm::vec3(4, 5, 6));
    // glTF stores a rotation as x, y, z, w, while the glm::quat constructor takes w first.
    // Checking each component by name, with values that differ, exposes a reader that mixes up the
    // two orders.
    EXPECT_FLOAT_EQ(moved->rotation.x, asymmetricRotation[0]);
    EXPECT_FLOAT_EQ(moved->rotation.y, asymmetricRotation[1]);
    EXPECT_FLOAT_EQ(moved->rotation.z, asymmetricRotation[2]);
    EXPECT_FLOAT_EQ(moved->rotation.w, asymmetricRotation[3]);
    EXPECT_EQ(moved->localMatrix, glm::mat4(1.0f)) << "matrices are the transform system's";

    const TransformComponent* matrix = entities[1]->component<TransformComponent>();
    EXPECT_EQ(matrix->position, glm::vec3(7, 8, 9));
    // Here the constructor's order applies: w is 1 and x, y, z are 0, which is the identity
    // rotation.
    EXPECT_EQ(matrix->rotation, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(matrix->scale, glm::vec3(1.0f));

    // A translation of the wrong length is dropped as a whole. The position is not (1, 2, 0) but
    // stays at zero, and the log names the node by index and name.
    EXPECT_EQ(entities[2]->component<TransformComponent>()->position, glm::vec3(0.0f));
    EXPECT_TRUE(logged({"scene.gltf", "node 2 (\"Short\") has a translation of 2 numbers"}));
}

namespace {

// The 16 numbers of a glTF "matrix" (column-major) for translate * rotate * scale.
std::vector<double> nodeMatrix(const glm::dvec3& translation, const glm::dquat& rotation, const glm::dvec3& scale)
{
    // Read from the right: a point is scaled first, then rotated, then moved. This is the order
    // glTF prescribes for separate parts, so a matrix built this way must equal its twin from
    // trs().
    const glm::dmat4 matrix = glm::translate(glm::dmat4(1.0), translation) * glm::mat4_cast(rotation) *
                              glm::scale(glm::dmat4(1.0), scale);
    std::vector<double> numbers;
    // glm indexes a matrix by column first, so running over the columns in the outer loop writes
    // column-major numbers. The translation ends up at positions 12 to 14.
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            numbers.push_back(matrix[column][row]);
        }
    }
    return numbers;
}

// Gives only the three transform properties of a node; the caller adds name and camera to the
// returned object. The rotation is written with w last, as glTF wants it, whatever order glm uses
// in memory.
json trs(const glm::dvec3& translation, const glm::dquat& rotation, const glm::dvec3& scale)
{
    return {{"translation", {translation.x, translation.y, translation.z}},
            {"rotation", {rotation.x, rotation.y, rotation.z, rotation.w}},
            {"scale", {scale.x, scale.y, scale.z}}};
}

} // namespace

TEST_F(SceneImport, MatrixNodesGiveTheGlobalMatricesOfTheirTranslationRotationScaleTwins)
{
    // A root in centimetres turned and moved, and a child with a camera, turned, moved and
    // scaled unevenly: once as matrices, once as translation, rotation and scale.
    const glm::dvec3 rootTranslation(1, 2, 3);
    const glm::dquat rootRotation = glm::angleAxis(glm::radians(-90.0), glm::dvec3(1, 0, 0));
    // The uneven scale matters: above a child turned about a slanted axis it shears the child's
    // global matrix. Such a matrix can't be split into parts again, so the twins are compared by
    // their whole global matrices.
    const glm::dvec3 rootScale(0.01, 0.02, 0.01);
    const glm::dvec3 childTranslation(40, -50, 60);
    const glm::dquat childRotation = glm::angleAxis(glm::radians(30.0), glm::normalize(glm::dvec3(1, 1, 0)));
    const glm::dvec3 childScale(2, 3, 0.5);
    document.append("cameras", {{"type", "perspective"}, {"perspective", {{"yfov", 0.7}, {"znear", 0.1}, {"zfar", 100}}}});
    json root = trs(rootTranslation, rootRotation, rootScale);
    root["name"] = "Root";
    json child = trs(childTranslation, childRotation, childScale);
    child["name"] = "Eye";
    child["camera"] = 0;
    // C++ does not fix which of the two addNode calls runs first, so these nodes may get indices 0
    // and 1 either way round. That does no harm, because addChild works with the returned indices
    // and the checks below go by the walk's order.
    document.addChild(document.addNode(root, true), document.addNode(child));
    const int matrixRoot = document.addNode({{"name", "Root"}, {"matrix", nodeMatrix(rootTranslation, rootRotation, rootScale)}}, true);
    const int matrixChild = document.addNode(
        {{"name", "Eye"}, {"camera", 0}, {"matrix", nodeMatrix(childTranslation, childRotation, childScale)}});
    document.addChild(matrixRoot, matrixChild);

    const Entities entities = Loader::loadModel(write());
    // The importer leaves the matrices alone, so globalMatrix and worldPosition mean nothing until
    // the transform system has processed the entities. It has to be registered before it can be
    // fetched and run.
    ZORVA::Engine::Runtime::getSystemManager().registerSystem<ZORVA::Engine::TransformSystem>();
    ZORVA::Engine::Runtime::getEntityManager().addEntities(entities);
    ZORVA::Engine::Runtime::getSystemManager().getSystem<ZORVA::Engine::TransformSystem>()->process(0);

    ASSERT_THAT(namesOf(entities), ElementsAre("Root", "Eye", "Root", "Eye"));
    // The result holds the root and child built from parts at 0 and 1, and those built from
    // matrices at 2 and 3. Adding 2 therefore leads from a node to its twin.
    for (std::size_t twin = 0; twin < 2; ++twin) {
        SCOPED_TRACE(twin == 0 ? "root" : "child");
        const TransformComponent* fromParts = entities[twin]->component<TransformComponent>();
        const TransformComponent* fromMatrix = entities[twin + 2]->component<TransformComponent>();
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 4; ++row) {
                // The tolerance is relative for large entries and absolute for small ones: an
                // entry of 50 may differ by 0.0005, an entry of 0.01 still by 0.00001. A purely
                // relative limit would fail on entries that are zero apart from rounding.
                const float scale = std::max(1.0f, std::abs(fromParts->globalMatrix[column][row]));
                EXPECT_NEAR(fromMatrix->globalMatrix[column][row], fromParts->globalMatrix[column][row], 1e-5f * scale)
                    << "column " << column << ", row " << row;
            }
        }
        EXPECT_NEAR(glm::length(fromMatrix->scale - fromParts->scale), 0.0f, 1e-6f);
        // A quaternion and its negation describe the same rotation, and taking a matrix apart may
        // give either. The absolute value of the dot product is 1 in both cases.
        EXPECT_NEAR(std::abs(glm::dot(fromMatrix->rotation, fromParts->rotation)), 1.0f, 1e-6f);
        EXPECT_NEAR(glm::length(fromMatrix->position - fromParts->position), 0.0f, 1e-5f);
    }
    // The camera sits where its twin does, not at the root's origin.
    EXPECT_NEAR(glm::length(entities[3]->component<TransformComponent>()->worldPosition -
                            entities[1]->component<TransformComponent>()->worldPosition), 0.0f, 1e-5f);
    // Two cameras that both wrongly stayed at the root's origin would pass the comparison above.
    // The child's offset (40, -50, 60), scaled by the root to (0.4, -1.0, 0.6), is about 1.23
    // long, and the root's rotation keeps that length, so 0.5 is a limit with room to spare.
    EXPECT_GT(glm::length(entities[3]->component<TransformComponent>()->worldPosition - glm::vec3(1, 2, 3)), 0.5f);
    // The camera is a supported one and both matrices can be taken apart, so neither gives a
    // reason for a message.
    EXPECT_THAT(log.texts(), IsEmpty());
}

// A matrix that can't be expressed as position, rotation and scale must cost the node its
// transform, not the import its node. Exactly one warning tells about it.
TEST_F(SceneImport, MatrixThatIsNoTranslationRotationAndScaleWarnsAndGivesTheIdentity)
{
    struct Case {
        const char* name;
        std::vector<double> matrix;
    };
    // Each matrix fails for another reason. In the first, column 1 is (0.5, 1, 0) and not
    // perpendicular to column 0. The second has a bottom row other than 0, 0, 0, 1. The third has
    // an empty y column, which leaves no direction to take a rotation from. The fourth holds 1e39,
    // above the largest float of about 3.4e38.
    const std::vector<Case> cases = {
        {"sheared", {1, 0, 0, 0, 0.5, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1}},
        {"projective", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -1, 0, 0, 0, 0}},
        {"zero scale", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1}},
        {"beyond float", {1e39, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh document keeps the bent node at index 0, which the expected message names. Nodes
        // of earlier cases would shift it and add entities.
        document = ZORVA::Testing::GLTFDocument();
        document.addNode({{"name", "Bent"}, {"matrix", test.matrix}}, true);
        // Parsed models are cached by path, so each case asks for a file name of its own;
        // otherwise a later case could be answered with an earlier model.
        const std::string path = write(test.name);
        // The check below expects exactly one message, so whatever the previous round logged has
        // to go first.
        log.clear();

        const Entities entities = Loader::loadModel(path);

        ASSERT_EQ(entities.size(), 1u);
        const TransformComponent* transform = entities[0]->component<TransformComponent>();
        // The first, third and fourth matrix hold a readable translation of 7, 8, 9, yet it is
        // dropped as well: the transform is taken whole or not at all.
        EXPECT_EQ(transform->position, glm::vec3(0.0f));
        EXPECT_EQ(transform->rotation, glm::quat(1, 0, 0, 0));
        EXPECT_EQ(transform->scale, glm::vec3(1.0f));
        ASSERT_EQ(log.messages().size(), 1u) << ::testing::PrintToString(log.texts());
        EXPECT_EQ(log.messages()[0].level, spdlog::level::warn);
        EXPECT_THAT(log.texts()[0], HasSubstr(path + ": node 0 (\"Bent\") has a matrix that is no translation, rotation and scale"));
        EXPECT_THAT(log.texts()[0], HasSubstr("it gets the identity transform"));
    }
}

TEST_F(SceneImport, MatrixOfTheWrongLengthIsLoggedAndNotRead)
{
    // Both properties are given on purpose, with a translation that is valid. A position of (4, 5,
    // 6) in the result would mean that the reader fell back to it when the matrix could not be
    // used.
    document.addNode({{"name", "Short"}, {"matrix", {1, 0, 0}}, {"translation", {4, 5, 6}}}, true);
    const std::string path = write();

    const Entities entities = Loader::loadModel(path);

    ASSERT_EQ(entities.size(), 1u);
    // The matrix stands in place of the translation, which is therefore not read either.
    EXPECT_EQ(entities[0]->component<TransformComponent>()->position, glm::vec3(0.0f));
    EXPECT_TRUE(logged({path, "node 0 (\"Short\") has a matrix of 3 numbers instead of 16; it is not read."}));
}

// What decides is the place below a joint together with having a mesh. The joint itself, a child
// without a mesh, and the same mesh outside the skeleton all keep their own translations.
TEST_F(SceneImport, MeshBelowASkinJointKeepsTheIdentityTransform)
{
    const int shape = document.addTriangleMesh("Shape");
    const int joint = document.addNode({{"name", "Joint"}, {"translation", {1, 0, 0}}}, true);
    const int skinned = document.addNode({{"name", "Skinned"}, {"mesh", shape}, {"translation", {0, 2, 0}}});
    const int empty = document.addNode({{"name", "Empty"}, {"translation", {0, 3, 0}}});
    document.addChild(joint, skinned);
    document.addChild(joint, empty);
    // Uses the same mesh as the skinned node, so a difference between the two can only come from
    // their places in the hierarchy.
    document.addNode({{"name", "Free"}, {"mesh", shape}, {"translation", {0, 4, 0}}}, true);
    // No node names this skin. Being listed here as a joint is enough to make node 0 count as one
    // for the nodes below it.
    document.append("skins", {{"joints", {joint}}});

    const Entities entities = Loader::loadModel(write());

    ASSERT_THAT(namesOf(entities), ElementsAre("Joint", "Skinned", "Empty", "Free"));
    EXPECT_EQ(entities[0]->component<TransformComponent>()->position, glm::vec3(1, 0, 0));
    EXPECT_EQ(entities[1]->component<TransformComponent>()->position, glm::vec3(0.0f));
    EXPECT_EQ(entities[2]->component<TransformComponent>()->position, glm::vec3(0, 3, 0)) << "no mesh, not skinned";
    EXPECT_EQ(entities[3]->component<TransformComponent>()->position, glm::vec3(0, 4, 0));
}

// The adapter is asked once for each node the walk reaches, and its answer steers the walk: true
// removes the node and keeps the walk from going down to its children.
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
        // The walk passes a null parent for a root. For other nodes the parent's entity is already
        // built, so its tag can be read here.
        bool processNode(std::shared_ptr<Entity> entity, std::shared_ptr<Entity> parent, const tinygltf::Node& node,
                         const tinygltf::Model& model) override
        {
            seen.push_back(node.name);
            parents.push_back(parent ? parent->component<TagComponent>()->name : "");
            EXPECT_EQ(entity->component<TagComponent>()->name, node.name);
            EXPECT_TRUE(entity->hasComponent<TransformComponent>()) << "components are built before the call";
            // The adapter gets the whole parsed model, including the node that will never be
            // visited, and not just the part imported so far.
            EXPECT_EQ(model.nodes.size(), 4u);
            // True means drop. An adapter that only wants to look at the nodes has to return
            // false, or the import comes back empty.
            return node.name == "Dropped";
        }
        std::vector<std::string> seen;
        std::vector<std::string> parents;
    } adapter;

    const Entities entities = Loader::loadModel(&adapter, write());

    EXPECT_THAT(namesOf(entities), ElementsAre("Root", "Kept"));
    // Dropped was offered and then refused, while Below was never offered at all. Kept shows that
    // the walk goes on with the next sibling.
    EXPECT_THAT(adapter.seen, ElementsAre("Root", "Dropped", "Kept"));
    EXPECT_THAT(adapter.parents, ElementsAre("", "Root", "Root"));
}

// Without a check for ancestors this walk would never end. Middle leads back to Top, and Self
// leads to itself, so both a longer loop and the shortest one are covered.
TEST_F(SceneImport, NodeThatIsItsOwnAncestorIsImportedOnce)
{
    const int top = document.addNode({{"name", "Top"}}, true);
    const int middle = document.addNode({{"name", "Middle"}});
    const int self = document.addNode({{"name", "Self"}});
    document.addChild(top, middle);
    document.addChild(middle, top);
    // Listed after the link back to Top, so Self is reached only if the walk skips the bad link
    // and carries on with Middle's remaining children.
    document.addChild(middle, self);
    document.addChild(self, self);

    const Entities entities = Loader::loadModel(write());

    EXPECT_THAT(namesOf(entities), ElementsAre("Top", "Middle", "Self"));
    // The message names the node that would have been entered again, here node 0, and not the
    // parent that lists it.
    EXPECT_TRUE(logged({"scene.gltf", "node 0 (\"Top\") is its own ancestor"}));
    EXPECT_TRUE(logged({"scene.gltf", "node 2 (\"Self\") is its own ancestor"}));
}

// A node can have only one parent here, so a listing after the first is logged and skipped. The
// file repeats a node under the same parent, under another parent, and as a root of the scene.
TEST_F(SceneImport, SharedChildAndDiamondAreImportedOnlyAtTheirFirstListing)
{
    const int top = document.addNode({{"name", "Top"}}, true);
    const int a = document.addNode({{"name", "A"}});
    const int b = document.addNode({{"name", "B"}});
    const int shared = document.addNode({{"name", "Shared"}});
    document.addChild(top, a);
    document.addChild(top, b);
    document.addChild(a, shared);
    document.addChild(a, shared); // twice under one parent
    document.addChild(b, shared); // and under a second one
    // A diamond: Bottom (with its own child) under both Left and Right.
    const int diamond = document.addNode({{"name", "Diamond"}}, true);
    const int left = document.addNode({{"name", "Left"}});
    const int right = document.addNode({{"name", "Right"}});
    const int bottom = document.addNode({{"name", "Bottom"}});
    const int tip = document.addNode({{"name", "Tip"}});
    document.addChild(diamond, left);
    document.addChild(diamond, right);
    document.addChild(left, bottom);
    document.addChild(right, bottom);
    document.addChild(bottom, tip);
    // Appended after Top and Diamond, so the walk gets to this listing last. That is why its
    // message closes the expected log.
    document.json["scenes"][0]["nodes"].push_back(shared); // a root as well
    const std::string path = write();

    const Entities entities = Loader::loadModel(path);

    // Positions in the result follow the walk and not the node indices: Bottom is node 7 in the
    // file but entity 6 here, because Right, node 6, comes after Left's whole branch.
    ASSERT_THAT(namesOf(entities), ElementsAre("Top", "A", "Shared", "B", "Diamond", "Left", "Bottom", "Tip", "Right"));
    EXPECT_EQ(entities[2]->component<ParentComponent>()->parent, entities[1]->id) << "Shared stays under A";
    EXPECT_EQ(entities[6]->component<ParentComponent>()->parent, entities[5]->id) << "Bottom stays under Left";
    EXPECT_EQ(entities[7]->component<ParentComponent>()->parent, entities[6]->id);
    // The messages come in walk order. Tip is missing from them although its parent is listed
    // twice: a repeated listing is not descended into, so the nodes below it are not met a second
    // time.
    EXPECT_THAT(log.texts(), ElementsAre(
        path + ": node 3 (\"Shared\") is listed again, as a child of node 1 (\"A\"); a node has one parent, so only its first listing is imported.",
        path + ": node 3 (\"Shared\") is listed again, as a child of node 2 (\"B\"); a node has one parent, so only its first listing is imported.",
        path + ": node 7 (\"Bottom\") is listed again, as a child of node 6 (\"Right\"); a node has one parent, so only its first listing is imported.",
        path + ": node 3 (\"Shared\") is listed again, in scene 0; a node has one parent, so only its first listing is imported."));
}

TEST_F(SceneImport, ChildListedTwiceOnEveryLevelIsNotImportedOncePerPath)
{
    // Each node lists the next one twice: 2^16 paths lead to the last node.
    constexpr int levels = 16;
    // The loop runs up to and including the last level, which makes 17 nodes with Level0 as the
    // only root. Imported once per path they would become 131071 entities.
    for (int i = 0; i <= levels; ++i) {
        document.addNode({{"name", "Level" + std::to_string(i)}}, i == 0);
        if (i > 0) {
            document.addChild(i - 1, i);
            document.addChild(i - 1, i);
        }
    }

    const Entities entities = Loader::loadModel(write());

    ASSERT_EQ(entities.size(), static_cast<std::size_t>(levels + 1));
    EXPECT_EQ(namesOf(entities).back(), "Level16");
    // One message per repeated listing: 16 parents each name their child twice. More messages
    // would mean that the walk had entered a node again before noticing the repeat.
    EXPECT_EQ(log.texts().size(), static_cast<std::size_t>(levels));
}

// A chain of 100000 nodes, each the only child of the one before. A walk calling itself for each
// level would need as many stack frames, so the importer has to keep its pending nodes in memory
// of its own.
TEST_F(SceneImport, DeepHierarchyImportsWithoutExhaustingTheStack)
{
    constexpr int depth = 100000;
    for (int i = 0; i < depth; ++i) {
        // The nodes have no names, which keeps the file small and shows that a name is not
        // required. Only the first is a root.
        document.addNode(json::object(), i == 0);
        if (i > 0) {
            document.addChild(i - 1, i);
        }
    }

    const Entities entities = Loader::loadModel(write());

    ASSERT_EQ(entities.size(), static_cast<std::size_t>(depth));
    // The last entity must hang under the one just before it, which shows that the chain was
    // followed to its end with the right parents.
    EXPECT_EQ(entities.back()->component<ParentComponent>()->parent, entities[depth - 2]->id);
}

// A wrong index may cost only the thing it names. The rest of the file must still be imported, and
// the log must say which file, which object and which index is at fault.
TEST_F(SceneImport, IndicesOutsideTheirListsAreLoggedWithThePathAndSkipped)
{
    // One way to break a working file: breakIt edits the document, message lists the fragments
    // that a log entry must contain, and check looks at what is left of the import.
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
             // With no mesh to refer to, the node gets neither of the two components that describe
             // one, but it stays in the hierarchy so that Child keeps its parent.
             EXPECT_FALSE(e[0]->hasComponent<VisualComponent>());
             EXPECT_FALSE(e[0]->hasComponent<AABBComponent>());
         }},
        {"material", [](auto& d) { d.json["meshes"][0]["primitives"][0]["material"] = 7; },
         {"primitive 0 of mesh 0 names material 7, which does not exist"},
         [](const Entities& e) {
             // A primitive whose material is missing is still drawn, with the same shared default
             // that primitives without a material get.
             EXPECT_EQ(e[1]->component<VisualComponent>()->materials[0],
                       cachedMaterial("ZORVA::ENGINE::DEFAULT_VISUAL_COMPONENT_MATERIAL"));
         }},
        {"position accessor", [](auto& d) { d.json["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = 99; },
         {"primitive 0 of mesh 0 reads POSITION from accessor 99, which does not exist"},
         [](const Entities& e) {
             // This differs from a missing mesh: mesh 0 exists, so both components are made, but
             // its only primitive can't be built. That leaves an empty mesh list and an empty box.
             EXPECT_THAT(e[1]->component<VisualComponent>()->meshes, IsEmpty());
             EXPECT_TRUE(e[1]->component<AABBComponent>()->aabb.isEmpty());
         }},
        {"camera", [](auto& d) { d.json["nodes"][1]["camera"] = 3; }, {"node 1 (\"Child\") names camera 3, which does not exist (the file has 0 of them)"},
         [](const Entities& e) { EXPECT_FALSE(e[1]->hasComponent<CameraComponent>()); }},
        {"skin joint", [](auto& d) { d.append("skins", {{"joints", {42}}}); }, {"skin 0 names joint 42, which does not exist"},
         [](const Entities& e) { EXPECT_EQ(e.size(), 2u); }},
        {"light", [](auto& d) {
             // Lights take two parts of the file: the node's extension holds only an index, while
             // the light itself is described in the extension at the top of the document.
             d.json["nodes"][0]["extensions"] = {{"KHR_lights_punctual", {{"light", 4}}}};
             // Calling json::array states outright that this is a list with one light in it, so
             // index 4 lies outside a list that does exist.
             d.json["extensions"] = {{"KHR_lights_punctual", {{"lights", json::array({{{"type", "point"}}})}}}};
         },
         {"node 0 (\"Root\") names light 4, which does not exist (the file has 1 lights)"},
         [](const Entities& e) { EXPECT_FALSE(e[0]->hasComponent<LightComponent>()); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Every case starts from the same intact file: Root is node 0 without a mesh, and Child is
        // node 1 with mesh 0 and its one primitive. The indices in the cases above rely on this.
        ZORVA::Testing::GLTFDocument broken;
        const int shape = broken.addTriangleMesh("Shape");
        const int root = broken.addNode({{"name", "Root"}}, true);
        broken.addChild(root, broken.addNode({{"name", "Child"}, {"mesh", shape}}));
        test.breakIt(broken);
        const std::string path = broken.write(directory, test.name);
        log.clear();

        const Entities entities = Loader::loadModel(path);

        // No case may lose one of the two valid nodes. The assertion also has to come before
        // check, which reads entities 0 and 1 without looking at the size.
        ASSERT_GE(entities.size(), 2u);
        std::vector<std::string> fragments = test.message;
        // Adding the path to the fragments makes every case demand that its message names the
        // file, without repeating this in the table.
        fragments.insert(fragments.begin(), path);
        EXPECT_TRUE(logged(fragments)) << ::testing::PrintToString(log.texts());
        test.check(entities);
    }
}

TEST_F(SceneImport, SecondImportComesFromTheCacheWithTheSameMeshesAndMaterials)
{
    const int paint = document.addMaterial("Paint");
    const int shape = document.addTriangleMesh("Shape", {paint});
    // A camera of an unsupported kind logs an error each time its node is built. It serves as a
    // counter here: the second import must build the nodes again even though the file is not
    // parsed again.
    document.append("cameras", {{"type", "orthographic"}, {"orthographic", {{"xmag", 1}, {"ymag", 1}, {"znear", 0.1}, {"zfar", 10}}}});
    document.addNode({{"name", "Root"}, {"mesh", shape}, {"camera", 0}}, true);
    const std::string path = write();

    const Entities first = Loader::loadModel(path);
    // With both the file and its buffer gone, a second import can succeed only from the model kept
    // in memory.
    std::filesystem::remove_all(directory.path() / "scene.gltf");
    std::filesystem::remove_all(directory.path() / "scene.bin");
    const Entities second = Loader::loadModel(path);

    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u) << "the file is not read again";
    EXPECT_NE(first[0]->id, second[0]->id);
    // These are addresses. Each import makes its own entities and components, so moving one
    // instance does not move the other.
    EXPECT_NE(first[0]->component<TransformComponent>(), second[0]->component<TransformComponent>());
    const VisualComponent* a = first[0]->component<VisualComponent>();
    const VisualComponent* b = second[0]->component<VisualComponent>();
    // Here too pointers are compared: equal vectors mean that both instances share the very same
    // mesh objects, not merely equal copies.
    EXPECT_EQ(a->meshes, b->meshes);
    EXPECT_EQ(a->materials, b->materials);
    EXPECT_EQ(Resources::models.count(path), 1u);
    // One error per import. A third message would come from the cache or the parser, and a single
    // one would mean that the nodes were not processed anew.
    const std::vector<std::string> expectedErrors(2, "Orthographic cameras are currently not supported.");
    EXPECT_EQ(log.texts(), expectedErrors) << "the cache lookup logs nothing; the node messages come again";
}

TEST_F(SceneImport, CachedModelKeepsNoImagePixelsAndItsTexturesStay)
{
    const std::string path = ZORVA::Testing::testDataPath("gltf/BoxTextured/BoxTextured.gltf");

    const Entities first = Loader::loadModel(path);
    const Entities second = Loader::loadModel(path);

    ASSERT_EQ(Resources::models.count(path), 1u);
    // A reference into the cache, so the checks see what is really kept and not a copy.
    const tinygltf::Model& cached = Resources::models.at(path);
    ASSERT_EQ(cached.images.size(), 1u);
    // Pixels are the largest part of a parsed file and are not needed once the texture exists. The
    // image's entry itself stays, so the indices of images remain valid.
    EXPECT_THAT(cached.images[0].image, IsEmpty());
    EXPECT_GT(cached.buffers[0].data.size(), 0u) << "meshes of new keys can still be built";
    ASSERT_EQ(second.size(), 2u);
    const auto material = std::static_pointer_cast<PBRMaterial>(second[1]->component<VisualComponent>()->materials[0]);
    ASSERT_NE(material->albedoTexture, nullptr);
    // The kept model has no pixels to build a texture from, so the second import must end up with
    // the very texture made by the first.
    EXPECT_EQ(material->albedoTexture,
              std::static_pointer_cast<PBRMaterial>(first[1]->component<VisualComponent>()->materials[0])->albedoTexture);
}

TEST_F(SceneImport, FilesThatDoNotParseAreRefusedAndNotCached)
{
    // The length is passed explicitly because the data contains zero bytes; without it the string
    // would end at the first of them.
    const std::string binary = directory.write("scene.glb", std::string("glTF\x02\x00\x00\x00\x0c\x00\x00\x00", 12));
    // Works on a copy, so that the fixture's document keeps its scenes.
    json withoutScenes = document.json;
    withoutScenes.erase("scenes");
    const std::string noScenes = directory.write("noscenes.gltf", withoutScenes.dump());
    // Only a path is made here; nothing is written to it, which gives the case of a file that
    // can't be opened.
    const std::string missing = directory.file("missing.gltf");

    const std::vector<std::pair<std::string, std::string>> cases = {
        {binary, "parse error"}, {noScenes, "\"scenes\" object not found"}, {missing, "File open error"}};
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        log.clear();
        EXPECT_THAT(Loader::loadModel(path), IsEmpty());
        // The parser's reason and the path share one message, so a refused file shows up once in
        // the log and not as several lines.
        ASSERT_EQ(log.texts().size(), 1u);
        EXPECT_THAT(log.texts()[0], HasSubstr("Could not load ASCII model " + path + " ("));
        EXPECT_THAT(log.texts()[0], HasSubstr(reason));
        EXPECT_EQ(log.messages()[0].level, spdlog::level::err);
        // A failed parse leaves no entry behind. If it did, later imports would be answered from
        // the cache even after the file had been repaired.
        EXPECT_EQ(Resources::models.count(path), 0u);
    }
}

// A missing image is a warning and not an error: the node, its mesh and its material still arrive,
// and the model is cached like any other.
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
    // Only the first message is checked, because building the material with the unreadable image
    // may log more after the parser is done.
    EXPECT_EQ(log.messages()[0].level, spdlog::level::warn);
    EXPECT_THAT(log.texts()[0], HasSubstr("Warning during loading of ASCII model " + path + " ("));
    EXPECT_THAT(log.texts()[0], HasSubstr("Failed to load external 'uri' for image[0]"));
    EXPECT_EQ(Resources::models.count(path), 1u);
}

// The list of scenes is still there; only the property that chooses one is removed. The importer
// does not fall back to scene 0. It returns nothing, without a message, but keeps the parsed
// model.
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
            // This runs while the outer import of the same path is still walking its nodes, as an
            // adapter that resolves references to other files would do. The inner call has to
            // return at once with nothing.
            nested = Loader::loadModel(this, path);
            ++calls;
            return false;
        }
        std::string path;
        Entities nested;
        int calls = 0;
    } adapter;
    // A local struct can't use the test's variables, so the path is handed over as a member, and
    // this must happen before the import starts.
    adapter.path = path;

    const Entities entities = Loader::loadModel(&adapter, path);

    EXPECT_EQ(entities.size(), 1u);
    // A nested import that got as far as its first node would call the adapter again, so a count
    // of 1 shows that the refusal comes before any node is processed.
    EXPECT_EQ(adapter.calls, 1);
    EXPECT_THAT(adapter.nested, IsEmpty());
    EXPECT_TRUE(logged({"Model " + path + " is being imported already"}));
    // The mark that a path is being imported must be removed at the end, or the file could be
    // loaded only once per run.
    EXPECT_THAT(Loader::loadModel(path), ::testing::SizeIs(1)) << "the guard ends with the import";
}


TEST_F(SceneImport, FileThatInstancesItselfUnderAnotherSpellingOfItsPathStops)
{
    document.addNode({{"name", "Root"}}, true);
    const std::string path = write();
    // Each level names the file relative to the directory of the path it was imported by, as
    // an "INSTANCE::" node naming "./scene.gltf" does: the spelling grows with every level.
    struct Nesting : ZORVA::Engine::ModelLoaderAdapter {
        bool processNode(std::shared_ptr<Entity>, std::shared_ptr<Entity>, const tinygltf::Node&,
                         const tinygltf::Model&) override
        {
            // The limit is there for the failing case: if the nested import were not recognised,
            // the recursion would end after 19 levels with a failed check below, and not run on
            // until the stack is used up.
            if (spellings.size() < 20) {
                // Each step inserts one more dot: "dir/scene.gltf" becomes "dir/./scene.gltf",
                // then "dir/././scene.gltf". All name the same file, but no two are equal as
                // strings.
                spellings.push_back((std::filesystem::path(spellings.back()).parent_path() / "." / "scene.gltf").string());
                nested.push_back(Loader::loadModel(this, spellings.back()));
            }
            return false;
        }
        std::vector<std::string> spellings;
        std::vector<Entities> nested;
    } adapter;
    // The first call of processNode reads the last spelling, so the list must hold the original
    // path before the import begins.
    adapter.spellings.push_back(path);

    const Entities entities = Loader::loadModel(&adapter, path);

    EXPECT_EQ(entities.size(), 1u);
    ASSERT_EQ(adapter.nested.size(), 1u) << "the nested import is refused at once";
    EXPECT_THAT(adapter.nested[0], IsEmpty());
    // Confirms that the test is worth something: the spellings differ, so comparing the plain
    // strings would not have found the running import.
    EXPECT_NE(adapter.spellings[1], path);
    // The message quotes the path as the nested call gave it, and not the spelling under which the
    // outer import was started.
    EXPECT_TRUE(logged({"Model " + adapter.spellings[1] + " is being imported already"}));
}
