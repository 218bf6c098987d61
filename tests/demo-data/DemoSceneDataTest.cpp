// The demo's configuration and scenes as the engine reads them: every file imports without a
// message, the tags the demo reads are there, and the scenes hold what the demo shows.

#include "DemoScene.hpp"

#include "Entity.hpp"
#include "EntityManager.hpp"
#include "Resources.hpp"
#include "Runtime.hpp"
#include "Signatures.hpp"
#include "SystemManager.hpp"
#include "components/AABBComponent.hpp"
#include "components/AnimationComponent.hpp"
#include "components/CameraComponent.hpp"
#include "components/LightComponent.hpp"
#include "components/ParentComponent.hpp"
#include "components/TagComponent.hpp"
#include "components/TransformComponent.hpp"
#include "components/VisualComponent.hpp"
#include "resource-loader/GLTFLoader.hpp"
#include "systems/TransformSystem.hpp"
#include "systems/render-engine/lights/DirectionalLight.hpp"
#include "systems/render-engine/lights/PointLight.hpp"
#include "systems/render-engine/lights/SpotLight.hpp"
#include "systems/render-engine/materials/PBRMaterial.hpp"
#include "systems/render-engine/meshes/Mesh.hpp"

#include "GLContext.hpp"
#include "GlmPrinters.hpp"
#include "LogCapture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <set>
#include <typeindex>

using namespace ZORVA::Engine;
namespace DemoData = ZORVA::Testing::DemoData;
using ZORVA::RenderCore::PBRMaterial;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The captures are built with the fixture, before the test body runs, so they also hold messages
// logged while a test loads the world. Nothing clears them in between: a later check of texts()
// covers everything since the start of the test.
class DemoSceneData : public ZORVA::Testing::CachedResourcesTest {
protected:
    Runtime runtime;
    ZORVA::Testing::LogCapture log{"logger"};
    // The adapter's warnings: a tag it could not use.
    ZORVA::Testing::LogCapture console{"console"};
};

// Every (entity, mesh, material) the world draws.
struct Primitive {
    // The three pointers own nothing, so the DemoWorld must outlive the list.
    const Entity* entity;
    const ZORVA::RenderCore::Mesh* mesh;
    const PBRMaterial* material;
};

// Flattens the world to one entry per mesh, so an entity with three meshes appears three times.
// Entities without a VisualComponent are skipped.
std::vector<Primitive> primitives(const DemoData::DemoWorld& world)
{
    std::vector<Primitive> result;
    for (const auto& entity : world.entities) {
        if (const auto* visual = entity->findComponent<VisualComponent>()) {
            // Mesh i is drawn with material i, so a visual needs at least as many materials as
            // meshes. The cast gives null for a material that is not a PBRMaterial, which the
            // material test checks for.
            for (std::size_t i = 0; i < visual->meshes.size(); ++i) {
                result.push_back({entity.get(), visual->meshes[i].get(),
                                  dynamic_cast<const PBRMaterial*>(visual->materials[i].get())});
            }
        }
    }
    return result;
}

std::string nameOf(const Entity& entity)
{
    return entity.component<TagComponent>()->name;
}

} // namespace

TEST_F(DemoSceneData, ConfigurationOpensA1024By768WindowAndListsScenesThatExist)
{
    const nlohmann::json config = Resources::loadConfig(DemoData::configPath, false);

    ASSERT_TRUE(config.is_object());
    ASSERT_TRUE(config["window"].is_object());
    EXPECT_EQ(config["window"]["width"], 1024);
    EXPECT_EQ(config["window"]["height"], 768);
    EXPECT_EQ(config["window"]["fullscreen"], false);
    ASSERT_TRUE(config["scenes"].is_array());
    // An empty list would let the loop below pass without checking a single scene.
    ASSERT_FALSE(config["scenes"].empty());
    for (const auto& scene : config["scenes"]) {
        // Stops the test before the conversion to std::string, which throws when the value is not
        // a string.
        ASSERT_TRUE(scene.is_object() && scene.contains("path") && scene["path"].is_string()) << scene.dump();
        const std::string path = scene["path"];
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
        // The extension includes its dot and is compared exactly, so a binary ".glb" file fails.
        EXPECT_EQ(std::filesystem::path(path).extension(), ".gltf") << path << ": only text glTF files load";
    }
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(DemoSceneData, EverySceneAndEveryInstancedFileImportsWithoutAMessage)
{
    const auto world = DemoData::loadDemoWorld();

    ASSERT_FALSE(world->entities.empty());
    EXPECT_THAT(console.texts(), IsEmpty());
    EXPECT_THAT(log.texts(), IsEmpty());
    // Keeps the loop over the instanced files from passing because it has nothing to visit.
    ASSERT_FALSE(world->instancedFiles.empty());
    // Each instanced file also on its own, as a first import of it.
    Resources::models.clear();
    // The paths are copies held by the world, so they stay usable after the model cache has been
    // emptied. With the cache empty, each file has to be read anew.
    for (const std::string& path : world->instancedFiles) {
        SCOPED_TRACE(path);
        // No adapter is passed, so the prop file has to import by itself, without the demo's
        // handling of tags.
        const auto entities = GLTFLoader::loadModel(path);
        ASSERT_FALSE(entities.empty());
        // The first entity returned must itself be drawable, so a prop whose first node is an
        // empty group fails.
        EXPECT_TRUE(entities.front()->hasComponent<VisualComponent>());
    }
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(DemoSceneData, ThreeCameraFlightsFollowEachOtherOnTheSharedTimeline)
{
    // getEntities throws for a signature that was never registered, so this has to come before the
    // lookup at the end of the test.
    Runtime::getEntityManager().addSignature<CameraSignature>();
    const auto world = DemoData::loadDemoWorld();
    const auto& cameras = world->adapter.cameras;
    EntityManager& entities = Runtime::getEntityManager();

    std::vector<int> numbers;
    for (const auto& [number, entry] : cameras) {
        numbers.push_back(number);
    }
    // Fixes the set of numbers and also their order of iteration. The loop below depends on that
    // order, because it carries the end of each flight over to the next camera.
    ASSERT_THAT(numbers, ElementsAre(1, 2, 3));
    float previousEnd = 0.0f;
    for (const auto& [number, entry] : cameras) {
        SCOPED_TRACE("CAMERA::" + std::to_string(number));
        // Both ids are optional and are dereferenced below, so an incomplete entry has to stop the
        // test here.
        ASSERT_TRUE(entry.camera.has_value());
        ASSERT_TRUE(entry.animated.has_value());
        const Entity* camera = entities.getEntity(*entry.camera);
        const Entity* animated = entities.getEntity(*entry.animated);
        ASSERT_NE(camera, nullptr);
        ASSERT_NE(animated, nullptr);
        // The camera is the animated node or hangs right below it.
        if (animated != camera) {
            ASSERT_TRUE(camera->hasComponent<ParentComponent>());
            EXPECT_EQ(camera->component<ParentComponent>()->parent, animated->id);
        }

        const auto* lens = camera->component<CameraComponent>();
        EXPECT_NEAR(lens->aspect, 1024.0 / 768.0, 1e-9);
        EXPECT_GT(lens->zNear, 0.0);
        EXPECT_GT(lens->zFar, lens->zNear);
        EXPECT_LE(lens->zFar, 1000.0) << "a tight far plane keeps the shadow cascades sharp";
        EXPECT_GT(lens->fovY, 0.3);
        EXPECT_LT(lens->fovY, 1.5);

        const auto& animations = animated->component<TransformAnimationComponent>()->animations;
        // Exactly one animation is allowed, so front() below is certain to be the flight.
        ASSERT_EQ(animations.size(), 1u);
        // The duration is the flight's end on the shared timeline, not its length, as the last key
        // frames show. If the previous flight ended at 8 s, this one must end at 13 s or later and
        // have its first keys at 8 s or earlier. For camera 1 the previous end is 0.
        const TransformAnimation& flight = animations.front();
        ASSERT_FALSE(flight.translation.keyFrames.empty());
        ASSERT_FALSE(flight.rotation.keyFrames.empty());
        // Shown from the end of the previous flight to its own end, for a while, moving all along.
        EXPECT_GE(flight.duration, previousEnd + 5.0f);
        // The small allowance absorbs rounding in key times stored as floats.
        EXPECT_LE(flight.translation.keyFrames.front().time, previousEnd + 1e-4f);
        EXPECT_LE(flight.rotation.keyFrames.front().time, previousEnd + 1e-4f);
        // Both tracks must reach the end, otherwise the camera would stop moving or turning before
        // its flight is over.
        EXPECT_FLOAT_EQ(flight.translation.keyFrames.back().time, flight.duration);
        EXPECT_FLOAT_EQ(flight.rotation.keyFrames.back().time, flight.duration);
        previousEnd = flight.duration;
    }
    // The first camera entity is what the renderer falls back to after the film: camera 1.
    const auto* signature = entities.getEntities<CameraSignature>();
    ASSERT_FALSE(signature->entities.empty());
    // The list follows the order of registration, so camera 1's entity must be registered before
    // those of the other cameras. Reordering scenes or nodes can break this even when the flights
    // stay the same.
    EXPECT_EQ(signature->entities.front()->id, *cameras.at(1).camera);
}

TEST_F(DemoSceneData, InstanceNodesImportOnePropFileTwice)
{
    const auto world = DemoData::loadDemoWorld();

    // Every node tagged as an instance hangs an instanced file, and both hang the same one.
    std::vector<EntityID> tagged;
    // These ids come from the node names, while instanceNodes was worked out from the parents of
    // the instanced entities. Equality therefore means that every tagged node received a file and
    // that no file hangs elsewhere. The order may differ between the two lists.
    for (const Entity* node : DemoData::taggedWith(*world, world->adapter.instanceTag)) {
        tagged.push_back(node->id);
    }
    ASSERT_EQ(world->instanceNodes.size(), 2u);
    EXPECT_THAT(world->instanceNodes, ::testing::UnorderedElementsAreArray(tagged));
    // Two nodes but one file: instancedFiles comes from the model cache, which has one entry per
    // path.
    ASSERT_EQ(world->instancedFiles.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_regular_file(world->instancedFiles[0])) << world->instancedFiles[0];
    // Both copies are there, each below its own node, drawn from the same meshes.
    const auto& instanceNodes = world->instanceNodes;
    std::map<EntityID, std::size_t> drawnBelow;
    std::set<const ZORVA::RenderCore::Mesh*> meshes;
    for (const auto& entity : world->instanced) {
        if (const auto* parent = entity->findComponent<ParentComponent>()) {
            if (std::find(instanceNodes.begin(), instanceNodes.end(), parent->parent) != instanceNodes.end()) {
                // Adding 0 still creates the entry, so a node whose roots draw nothing is counted
                // in the size but fails the check for at least one. Only entities directly below
                // the node are counted here, not deeper ones.
                drawnBelow[parent->parent] += entity->hasComponent<VisualComponent>() ? 1 : 0;
            }
        }
        if (const auto* visual = entity->findComponent<VisualComponent>()) {
            for (const auto& mesh : visual->meshes) {
                meshes.insert(mesh.get());
            }
        }
    }
    // With exactly two entries, begin() and rbegin() are the two different nodes, which the
    // comparisons below need.
    ASSERT_EQ(drawnBelow.size(), 2u);
    EXPECT_GE(drawnBelow.begin()->second, 1u);
    EXPECT_EQ(drawnBelow.begin()->second, drawnBelow.rbegin()->second);
    std::size_t drawnPrimitives = 0;
    for (const auto& entity : world->instanced) {
        if (const auto* visual = entity->findComponent<VisualComponent>()) {
            drawnPrimitives += visual->meshes.size();
        }
    }
    // Three meshes shared by both copies give 3 distinct meshes and 6 drawn primitives, and 3 * 2
    // = 6. Had each copy its own meshes, there would be 6 distinct ones and 12 would not equal 6.
    // A prop that draws one mesh at two of its nodes would also break the equation.
    EXPECT_EQ(meshes.size() * 2, drawnPrimitives);
}

TEST_F(DemoSceneData, LightsArePointAndSpotLightsAndATaggedLightButNoSun)
{
    const auto world = DemoData::loadDemoWorld();

    // Each tagged node carries the demo's point light.
    const std::vector<Entity*> tagged = DemoData::taggedWith(*world, world->adapter.lightTag);
    EXPECT_FALSE(tagged.empty());
    for (const Entity* entity : tagged) {
        const auto* light = entity->findComponent<LightComponent>();
        // findComponent returns null when the component is missing, so this guards the access to
        // the type below.
        ASSERT_NE(light, nullptr) << nameOf(*entity);
        EXPECT_EQ(light->type, std::type_index(typeid(ZORVA::RenderCore::PointLight))) << nameOf(*entity);
    }
    // The scene's own lights, beside the tagged ones.
    std::set<std::type_index> types;
    for (const auto& entity : world->entities) {
        if (const auto* light = entity->findComponent<LightComponent>()) {
            SCOPED_TRACE(nameOf(*entity));
            // The tagged nodes are point lights already and would satisfy the point light check on
            // their own, so only the other lights are collected.
            if (std::find(tagged.begin(), tagged.end(), entity.get()) == tagged.end()) {
                types.insert(light->type);
            }
            // The demo adds the sun; a directional light in a scene would take its place.
            EXPECT_EQ(light->light->directional, 0);
            // The brightest channel decides: (0, 0.2, 0) passes, while a black light would have no
            // effect and fails.
            EXPECT_GT(std::max({light->light->diffuse.r, light->light->diffuse.g, light->light->diffuse.b}), 0.0f);
        }
    }
    // A set counts a type as 0 or 1, so this asks for at least one such light, not for exactly
    // one.
    EXPECT_EQ(types.count(std::type_index(typeid(ZORVA::RenderCore::PointLight))), 1u);
    EXPECT_EQ(types.count(std::type_index(typeid(ZORVA::RenderCore::SpotLight))), 1u);
    EXPECT_EQ(types.count(std::type_index(typeid(ZORVA::RenderCore::DirectionalLight))), 0u);
}

TEST_F(DemoSceneData, MaterialsHoldAnEmissiveSurfaceAndAReflectiveFloor)
{
    const auto world = DemoData::loadDemoWorld();

    bool emissive = false;
    const Entity* reflective = nullptr;
    for (const Primitive& primitive : primitives(*world)) {
        // Null here means that the material has another type than PBRMaterial, and its fields
        // could not be read.
        ASSERT_NE(primitive.material, nullptr) << nameOf(*primitive.entity);
        // One strong channel is enough: (0.1, 0.6, 0) counts as emissive and (0.4, 0.4, 0.4) does
        // not.
        emissive = emissive || std::max({primitive.material->emission.r, primitive.material->emission.g,
                                         primitive.material->emission.b}) >= 0.5f;
        if (primitive.material->reflection > 0.0f) {
            reflective = primitive.entity;
        }
    }
    EXPECT_TRUE(emissive);
    ASSERT_NE(reflective, nullptr);
    EXPECT_EQ(nameOf(*reflective), "Floor");
    // Compares the entity itself and not just its name, because findByName returns the first
    // entity called "Floor".
    EXPECT_EQ(reflective, DemoData::findByName(*world, "Floor"));
}

TEST_F(DemoSceneData, MeshesAreClosedTowardsTheViewerWithNormalsAndTextureCoordinates)
{
    const auto world = DemoData::loadDemoWorld();

    std::set<const ZORVA::RenderCore::Mesh*> checked;
    for (const Primitive& primitive : primitives(*world)) {
        const auto& mesh = *primitive.mesh;
        // Instanced copies share their meshes, so a mesh already in the set is skipped and each
        // one is checked once.
        if (!checked.insert(&mesh).second) {
            continue;
        }
        SCOPED_TRACE(nameOf(*primitive.entity));
        ASSERT_FALSE(mesh.positions.empty());
        ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
        ASSERT_EQ(mesh.uvs.size(), mesh.positions.size());
        // Whole triangles only, which also keeps i + 1 and i + 2 within the indices in the loop
        // below.
        ASSERT_EQ(mesh.indices.size() % 3, 0u);
        for (const glm::vec3& normal : mesh.normals) {
            ASSERT_NEAR(glm::length(normal), 1.0f, 1e-4f);
        }
        // Faces culled as back faces would be holes: every triangle winds counter-clockwise seen
        // from the side its normals face.
        for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
            const std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
            // For corners (0,0,0), (1,0,0), (0,1,0) the cross product is (0,0,1). With three
            // normals along +Z the dot product is 3 and the triangle passes; with two corners
            // swapped it is -3. A triangle without area gives 0 and fails as well, because the
            // comparison is strict.
            const glm::vec3 face = glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
            ASSERT_GT(glm::dot(face, mesh.normals[a] + mesh.normals[b] + mesh.normals[c]), 0.0f) << "triangle " << i / 3;
        }
    }
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(DemoSceneData, ContentStandsOnTheFloorWithinAFewTensOfMetres)
{
    // getSystem throws for a type that was not registered. The system then runs one frame of zero
    // length before any box is read.
    Runtime::getSystemManager().registerSystem<TransformSystem>();
    const auto world = DemoData::loadDemoWorld();
    Runtime::getSystemManager().getSystem<TransformSystem>()->process(0);

    const Entity* floor = DemoData::findByName(*world, "Floor");
    ASSERT_NE(floor, nullptr);
    const auto& ground = floor->component<AABBComponent>()->aabb;
    // Lowest and highest y are both 0, so the floor is a flat plane and the heights below can be
    // compared with 0.
    EXPECT_FLOAT_EQ(ground.min.y, 0.0f);
    EXPECT_FLOAT_EQ(ground.max.y, 0.0f);
    std::size_t onTheGround = 0;
    for (const Primitive& primitive : primitives(*world)) {
        // The floor touches y = 0 itself and would otherwise raise the count of things standing on
        // it.
        if (primitive.entity == floor) {
            continue;
        }
        SCOPED_TRACE(nameOf(*primitive.entity));
        const auto& box = primitive.entity->component<AABBComponent>()->aabb;
        // Above the floor and over it, the far side within 15 metres of the middle.
        EXPECT_GE(box.min.y, -1e-3f);
        EXPECT_LE(box.max.y, 10.0f);
        // Axes 0 and 2 are x and z. The tighter of the floor's edge and the 15 metre limit applies
        // on each side: a floor from -10 to 25 allows boxes from -10 to 15.
        for (int axis : {0, 2}) {
            EXPECT_GE(box.min[axis], std::max(ground.min[axis], -15.0f));
            EXPECT_LE(box.max[axis], std::min(ground.max[axis], 15.0f));
        }
        // A bottom at 0.0005 counts as standing, one at 0.002 as raised. Primitives are counted,
        // so an entity with two meshes adds two.
        onTheGround += std::abs(box.min.y) < 1e-3f ? 1 : 0;
    }
    // Not everything has to stand on the floor; objects may also hang or rest on others, as long
    // as three primitives touch it.
    EXPECT_GE(onTheGround, 3u);
    EXPECT_LE(ground.max.x - ground.min.x, 60.0f);
    EXPECT_GE(ground.max.x - ground.min.x, 30.0f);
}
