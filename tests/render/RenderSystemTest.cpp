// The render system on a real engine: which camera and sun a frame takes, the command lists it
// builds (batches into single and instanced draws, culling, shadow casters, lights, particles,
// the debug list), the post-processing chain its switches select, its two event handlers, and
// whole frames read back from the engine's own window.

#include "systems/RenderSystem.hpp"

#include "CaseName.hpp"
#include "GLContext.hpp"
#include "GlmPrinters.hpp"
#include "LogCapture.hpp"
#include "TestDrawing.hpp"

#include "EntityManager.hpp"
#include "EventManager.hpp"
#include "Events.hpp"
#include "Runtime.hpp"
#include "SystemManager.hpp"
#include "components/AABBComponent.hpp"
#include "components/CameraComponent.hpp"
#include "components/MaterialComponent.hpp"
#include "systems/TransformSystem.hpp"
#include "systems/WindowSystem.hpp"
#include "systems/render-engine/lights/DirectionalLight.hpp"
#include "systems/render-engine/lights/PointLight.hpp"
#include "systems/render-engine/lights/SpotLight.hpp"
#include "systems/render-engine/materials/PBRMaterial.hpp"
#include "systems/render-engine/meshes/BoxMeshComponent.hpp"
#include "systems/render-engine/meshes/Plane.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gmock/gmock.h>

#include <SDL2/SDL_video.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

using namespace gl;
using namespace ZORVA::Engine;
using ZORVA::RenderCore::AABB;
using ZORVA::RenderCore::DirectionalLight;
using ZORVA::RenderCore::Light;
using ZORVA::RenderCore::Material;
using ZORVA::RenderCore::Mesh;
using ZORVA::RenderCore::PBRMaterial;
using ZORVA::RenderCore::Plane;
using ZORVA::RenderCore::PointLight;
using ZORVA::RenderCore::Shader;
using ZORVA::RenderCore::SpotLight;
using ZORVA::Testing::LogCapture;

namespace {

// A third of pi, in radians. The cameras take their opening angle in this unit, while the light
// and camera rotations below go through glm::radians or are already radians.
constexpr double sixtyDegrees = 1.0471975803375244;

glm::mat4 translation(const glm::vec3& offset)
{
    return glm::translate(glm::mat4(1.0f), offset);
}

// A unit box around the origin, in model space.
AABB unitBox()
{
    return AABB(std::vector<glm::vec3>{glm::vec3(-0.5f), glm::vec3(0.5f)});
}

// The entity is returned without being handed to the entity manager, so a test must add it before
// the transform system can see it. The position and rotation set here are inputs; the global
// matrix that the renderer reads follows from them in the next transform pass.
std::shared_ptr<Entity> placed(const glm::vec3& position, const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f))
{
    auto entity = std::make_shared<Entity>();
    entity->add<TransformComponent>();
    entity->component<TransformComponent>()->position = position;
    entity->component<TransformComponent>()->rotation = rotation;
    return entity;
}

// A camera looking down -Z from position (60 degrees across, near 0.1, far 100).
std::shared_ptr<Entity> cameraAt(const glm::vec3& position, bool active, int width = 64, int height = 48)
{
    auto entity = placed(position);
    entity->add<CameraComponent>(sixtyDegrees, 0.1, 100.0, width, height);
    // The flag is set for both values rather than left at its default, because the choice of
    // camera depends on it. The default size of 64 x 48 matches the engine that the fixture
    // builds.
    entity->component<CameraComponent>()->active = active;
    return entity;
}

// An entity drawing mesh with material (none when null), with a box when given one.
std::shared_ptr<Entity> drawn(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material,
                              const glm::vec3& position, const AABB* box)
{
    auto entity = placed(position);
    entity->add<MeshComponent>();
    entity->component<MeshComponent>()->mesh = mesh;
    // A null material leaves the entity without a MaterialComponent, instead of giving it one that
    // holds null. The test of the default material depends on this shape.
    if (material != nullptr) {
        entity->add<MaterialComponent>();
        entity->component<MaterialComponent>()->material = material;
    }
    // The box comes as a pointer so that three cases stay apart: null adds no AABBComponent, an
    // empty AABB adds one with no extent, and a real box makes the entity cullable. The box is
    // copied, so one local can serve several entities.
    if (box != nullptr) {
        entity->add<AABBComponent>();
        entity->component<AABBComponent>()->aabb = *box;
    }
    return entity;
}

// The template argument picks the light class through createLightComponent. The box matters for
// point and spot lights, which the light list can cull. The light's own position and direction are
// not set here: for point and spot lights the render system writes them from the transform while
// it builds its light list.
template <typename L>
std::shared_ptr<Entity> lit(const glm::vec3& position, const AABB* box = nullptr,
                            const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f))
{
    auto entity = placed(position, rotation);
    entity->add<LightComponent>(createLightComponent<L>());
    if (box != nullptr) {
        entity->add<AABBComponent>();
        entity->component<AABBComponent>()->aabb = *box;
    }
    return entity;
}

// Returns a reference to the light inside the component, so writes through it change what the next
// frame uses, and its address can be compared with the light pointers in the commands.
Light& lightOf(const std::shared_ptr<Entity>& entity)
{
    return *entity->component<LightComponent>()->light;
}

// RenderCommand is a variant, and get_if gives null for commands of another kind, so these are
// skipped. Matches are copied in list order, which lets tests compare positions with the order in
// which entities were added. The copies also outlive a temporary list passed straight from a
// render method, though the meshes and materials they point to stay with their owners.
template <typename Command>
std::vector<Command> commandsOf(const std::vector<RenderCommand>& list)
{
    std::vector<Command> found;
    for (const RenderCommand& command : list) {
        if (const auto* typed = std::get_if<Command>(&command)) {
            found.push_back(*typed);
        }
    }
    return found;
}

// A Runtime with the transform system and a render system on a 64 x 48 engine, on the test's
// own context; entities, systems and caches go before the context.
class RenderSystemTest : public ZORVA::Testing::CachedResourcesTest {
protected:
    void SetUp() override
    {
        // The base goes first because the engine, the planes and the material come after it and
        // need its OpenGL context. The Runtime is then made before its static getters are used.
        CachedResourcesTest::SetUp();
        runtime = std::make_unique<Runtime>();
        SystemManager& systems = Runtime::getSystemManager();
        systems.registerSystem<TransformSystem>();
        systems.registerSystem<RenderSystem>(std::make_shared<RenderEngine>(64, 48));
        // A plain pointer to a system that the manager holds. It must not be used once TearDown
        // has reset the runtime.
        renderSystem = systems.getSystem<RenderSystem>();
        mesh = std::make_shared<Plane>(1.0f, 1.0f);
        otherMesh = std::make_shared<Plane>(2.0f, 2.0f);
        material = std::make_shared<PBRMaterial>(glm::vec3(0.5f), 0.0f, 0.5f);
    }

    void TearDown() override
    {
        // Released in the reverse order of SetUp. The test's own references to meshes and material
        // go first and the runtime with its entities and systems next, so that GL objects are
        // deleted while the base class still has its context.
        material.reset();
        otherMesh.reset();
        mesh.reset();
        runtime.reset();
        CachedResourcesTest::TearDown();
    }

    static void add(const std::shared_ptr<Entity>& entity) { Runtime::getEntityManager().addEntity(entity); }
    // Steps the transform system by zero time. It has to run again after a test changes a
    // position, because culling, model matrices and the camera's view come from the updated
    // transforms and not from the fields the test wrote.
    static void updateTransforms() { Runtime::getSystemManager().getSystem<TransformSystem>()->process(0); }

    // Transforms brought up to date, then the batches collected from this camera's view.
    void collectFrom(const std::shared_ptr<Entity>& camera)
    {
        updateTransforms();
        // The camera is set by hand, which bypasses the choice that process() makes. The
        // collecting step can then be tested without drawing a frame, and renderGeometry()
        // afterwards turns the batches into commands.
        renderSystem->camera = camera.get();
        renderSystem->collectInstances();
    }

    std::unique_ptr<Runtime> runtime;
    RenderSystem* renderSystem = nullptr;
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Mesh> otherMesh;
    std::shared_ptr<Material> material;
};

} // namespace

// Three cameras and three lights stay in place while the active flags change from frame to frame.
// This shows that the choice is made from the current flags and the order of adding, not kept from
// an earlier frame.
TEST_F(RenderSystemTest, FrameTakesTheFirstActiveCameraElseTheFirstAndTheFirstDirectionalLightAsSun)
{
    const auto first = cameraAt(glm::vec3(0.0f), false);
    const auto second = cameraAt(glm::vec3(1.0f), false);
    const auto third = cameraAt(glm::vec3(2.0f), false);
    for (const auto& camera : {first, second, third}) {
        add(camera);
    }
    // A light without a transform can be the sun; a light that is not directional cannot.
    auto plain = std::make_shared<Entity>();
    // Added before the real suns, so a search that took the first light of whatever kind would
    // stop here and fail the test.
    plain->add<LightComponent>();
    auto untransformedSun = std::make_shared<Entity>();
    untransformedSun->add<LightComponent>(createLightComponent<DirectionalLight>());
    const auto laterSun = lit<DirectionalLight>(glm::vec3(0.0f));
    for (const auto& light : {plain, untransformedSun, laterSun}) {
        add(light);
    }
    updateTransforms();

    // For flags false, true, true the second camera wins although the third is active too. With no
    // flag set, the first camera is the fallback, so a frame still has a view.
    const struct {
        std::vector<bool> active;
        const Entity* expected;
    } cases[] = {
        {{false, false, false}, first.get()},
        {{false, true, true}, second.get()},
        {{true, false, true}, first.get()},
        {{false, false, true}, third.get()},
    };
    for (const auto& frame : cases) {
        SCOPED_TRACE(::testing::PrintToString(frame.active));
        const std::shared_ptr<Entity> cameras[] = {first, second, third};
        for (std::size_t i = 0; i < 3; ++i) {
            cameras[i]->component<CameraComponent>()->active = frame.active[i];
        }
        renderSystem->process(16000);
        EXPECT_EQ(renderSystem->camera, frame.expected);
        // The expected sun is the same in each case: changing the camera must not change the
        // light. It also has no transform, so a choice that went through transforms would miss it.
        EXPECT_EQ(renderSystem->sun, untransformedSun.get());
    }

    // Chosen anew each frame: without its flag the first one is no sun any more.
    lightOf(untransformedSun).directional = 0;
    // The sun is now the next light in order whose flag is set, since the plain light is still
    // passed over.
    renderSystem->process(16000);
    EXPECT_EQ(renderSystem->sun, laterSun.get());
}

// A batch is keyed by the pair of mesh and material. The two entities that share both end up in
// one instanced draw, while the third differs in its mesh alone and gets a single draw.
TEST_F(RenderSystemTest, BatchesOfOneAreSingleDrawsOfTwoOneInstancedDrawAndEmptiedOnesAddNothing)
{
    const AABB box = unitBox();
    const auto camera = cameraAt(glm::vec3(0.0f), true);
    const auto pairA = drawn(mesh, material, glm::vec3(-1.0f, 0.0f, -5.0f), &box);
    const auto pairB = drawn(mesh, material, glm::vec3(1.0f, 0.0f, -5.0f), &box);
    const auto alone = drawn(otherMesh, material, glm::vec3(0.0f, 1.0f, -5.0f), &box);
    for (const auto& entity : {camera, pairA, pairB, alone}) {
        add(entity);
    }
    collectFrom(camera);
    std::vector<RenderCommand> list = renderSystem->renderGeometry();

    // The checks below index the fixed opening of the list, so a shorter list has to end the test
    // here. The opening is target, face culling, depth test, clear and camera.
    ASSERT_GE(list.size(), 5u);
    ASSERT_TRUE(std::holds_alternative<BindTargetCommand>(list[0]));
    EXPECT_EQ(std::get<BindTargetCommand>(list[0]).target, renderSystem->engine->gBuffer.get());
    ASSERT_TRUE(std::holds_alternative<StateCommand>(list[1]));
    EXPECT_EQ(std::get<StateCommand>(list[1]).state, StateCommand::faceCulling);
    EXPECT_TRUE(std::get<StateCommand>(list[1]).enabled);
    ASSERT_TRUE(std::holds_alternative<StateCommand>(list[2]));
    EXPECT_EQ(std::get<StateCommand>(list[2]).state, StateCommand::depthTest);
    EXPECT_TRUE(std::get<StateCommand>(list[2]).enabled);
    ASSERT_TRUE(std::holds_alternative<ClearCommand>(list[3]));
    const ClearCommand clear = std::get<ClearCommand>(list[3]);
    EXPECT_TRUE(clear.color && clear.depth && !clear.stencil && !clear.accumulation);
    ASSERT_TRUE(std::holds_alternative<CameraCommand>(list[4]));
    const CameraCommand view = std::get<CameraCommand>(list[4]);
    // The view is the inverse of the camera's global matrix. This camera stands unrotated at the
    // origin, so the inverse is the identity and can be compared exactly.
    EXPECT_EQ(view.view, glm::mat4(1.0f));
    EXPECT_EQ(view.projection, camera->component<CameraComponent>()->getProjection());
    EXPECT_EQ(view.position, glm::vec3(0.0f));

    const auto singles = commandsOf<DrawMaterialCommand>(list);
    const auto instanced = commandsOf<DrawInstancedMaterialCommand>(list);
    // Five opening commands, one single draw and one instanced draw make seven, so no further
    // command hides between them.
    EXPECT_EQ(list.size(), 7u);
    ASSERT_EQ(singles.size(), 1u);
    EXPECT_EQ(singles[0].mesh, otherMesh.get());
    EXPECT_EQ(singles[0].material, material.get());
    EXPECT_EQ(singles[0].model, translation(glm::vec3(0.0f, 1.0f, -5.0f)));
    ASSERT_EQ(instanced.size(), 1u);
    EXPECT_EQ(instanced[0].mesh, mesh.get());
    // ElementsAre also fixes the order: instances follow the order in which the entities were
    // added, pairA before pairB.
    EXPECT_THAT(instanced[0].transforms, ::testing::ElementsAre(translation(glm::vec3(-1.0f, 0.0f, -5.0f)),
                                                                translation(glm::vec3(1.0f, 0.0f, -5.0f))));

    // Next frame both of the pair are out of view: their batch stays, empty, and draws nothing.
    pairA->component<TransformComponent>()->position.z = 5.0f;
    // The camera looks down -Z, so z = 5 puts both boxes behind it. The change takes effect
    // through the transform pass inside collectFrom.
    pairB->component<TransformComponent>()->position.z = 5.0f;
    collectFrom(camera);
    list = renderSystem->renderGeometry();
    // Seven less the instanced draw. An empty batch must give no command at all, not an instanced
    // draw with zero transforms.
    EXPECT_EQ(list.size(), 6u);
    EXPECT_EQ(commandsOf<DrawMaterialCommand>(list).size(), 1u);
    EXPECT_TRUE(commandsOf<DrawInstancedMaterialCommand>(list).empty());
    // Batches are emptied between frames but their keys stay, so a count of batches is not a count
    // of draws.
    ASSERT_EQ(renderSystem->batches.size(), 2u);
    EXPECT_TRUE(renderSystem->batches.at({mesh.get(), material.get()}).empty());
    // Lists shorter than the hint leave it as it was.
    EXPECT_EQ(renderSystem->geometryReserve, 100u);
}

// A VisualComponent holds several primitives behind one transform and one box. Each primitive
// joins the batch of its own mesh and material, so one entity can appear in several batches, and a
// batch can mix visual primitives with plain mesh entities.
TEST_F(RenderSystemTest, VisualPrimitivesShareTheEntitysBoxAndBatchWithEqualMeshesAndMaterials)
{
    const AABB box = unitBox();
    const auto camera = cameraAt(glm::vec3(0.0f), true);
    auto visual = placed(glm::vec3(0.0f, 0.0f, -5.0f));
    visual->add<VisualComponent>();
    visual->component<VisualComponent>()->addPrimitive(mesh, material);
    visual->component<VisualComponent>()->addPrimitive(otherMesh, material);
    visual->add<AABBComponent>();
    visual->component<AABBComponent>()->aabb = box;
    // The same mesh and material as the visual's first primitive: one batch of two.
    const auto plain = drawn(mesh, material, glm::vec3(0.0f, 0.0f, -6.0f), &box);
    for (const auto& entity : {camera, visual, plain}) {
        add(entity);
    }
    collectFrom(camera);
    // One instance comes from the visual's first primitive and one from the plain entity. The
    // second primitive has another mesh and stays alone in its batch.
    EXPECT_EQ(renderSystem->batches.at({mesh.get(), material.get()}).size(), 2u);
    EXPECT_EQ(renderSystem->batches.at({otherMesh.get(), material.get()}).size(), 1u);

    // Out of view, all its primitives go with the one box.
    visual->component<TransformComponent>()->position.z = 5.0f;
    collectFrom(camera);
    // The plain entity at z = -6 is still seen, so the shared batch drops from two to one instead
    // of being emptied.
    EXPECT_EQ(renderSystem->batches.at({mesh.get(), material.get()}).size(), 1u);
    EXPECT_TRUE(renderSystem->batches.at({otherMesh.get(), material.get()}).empty());
}

TEST_F(RenderSystemTest, VisualPrimitiveWithoutAMeshIsSkipped)
{
    const AABB box = unitBox();
    const auto camera = cameraAt(glm::vec3(0.0f), true);
    auto visual = placed(glm::vec3(0.0f, 0.0f, -5.0f));
    visual->add<VisualComponent>();
    // addPrimitive refuses a null mesh, but the lists are the component's own to change.
    visual->component<VisualComponent>()->meshes.push_back(nullptr);
    // Meshes and materials are parallel lists matched by index. A material is pushed beside the
    // null mesh so that the valid primitive added next has index 1 in both.
    visual->component<VisualComponent>()->materials.push_back(material);
    visual->component<VisualComponent>()->addPrimitive(mesh, material);
    visual->add<AABBComponent>();
    visual->component<AABBComponent>()->aabb = box;
    for (const auto& entity : {camera, visual}) {
        add(entity);
    }
    collectFrom(camera);

    // Asked with count(), since at() would throw for a missing key. The null mesh must not even
    // open an empty batch, and the primitive after it must still be collected.
    EXPECT_EQ(renderSystem->batches.count({nullptr, material.get()}), 0u);
    EXPECT_EQ(renderSystem->batches.at({mesh.get(), material.get()}).size(), 1u);
    const auto draws = commandsOf<DrawMaterialCommand>(renderSystem->renderGeometry());
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].mesh, mesh.get());
    // A complete frame is run as well, so that the passes after geometry also meet the entity with
    // the null mesh.
    renderSystem->process(16000);
}

// The absence of a box works in opposite ways for the two uses: the entity is drawn from whatever
// view, yet it registers in no cascade. An empty box counts as no box, so it must not be tested as
// if it were a point.
TEST_F(RenderSystemTest, NoMaterialMeansTheDefaultAndNoBoxOrAnEmptyOneMeansNeverCulledAndNoShadow)
{
    const AABB box = unitBox();
    const AABB empty; // a mesh without positions
    const auto camera = cameraAt(glm::vec3(0.0f), true);
    // Has a box but no material, and stands in view at z = -5. The other two stand behind the
    // camera at z = 5, where a usable box would have them culled.
    const auto withoutMaterial = drawn(mesh, nullptr, glm::vec3(0.0f, 0.0f, -5.0f), &box);
    const auto behindWithoutBox = drawn(otherMesh, material, glm::vec3(0.0f, 0.0f, 5.0f), nullptr);
    auto emptyMesh = std::make_shared<Plane>(3.0f, 3.0f);
    const auto behindWithEmptyBox = drawn(emptyMesh, material, glm::vec3(0.0f, 0.0f, 5.0f), &empty);
    const auto sun = lit<DirectionalLight>(glm::vec3(0.0f));
    lightOf(sun).direction = glm::vec4(0.0f, -1.0f, -0.5f, 1.0f);
    for (const auto& entity : {camera, withoutMaterial, behindWithoutBox, behindWithEmptyBox, sun}) {
        add(entity);
    }
    updateTransforms();
    // The cascades are fitted before collecting, because collectInstances sorts casters into the
    // volumes of the current fit. In the other order there would be no volumes to test the boxes
    // against.
    renderSystem->shadowMapper->update(camera->component<CameraComponent>(), &lightOf(sun));
    collectFrom(camera);

    const auto draws = commandsOf<DrawMaterialCommand>(renderSystem->renderGeometry());
    ASSERT_EQ(draws.size(), 3u);
    // Finds a draw by its mesh, so the test does not depend on the order in which batches are
    // turned into commands.
    const auto drawOf = [&draws](const Mesh* drawnMesh) {
        for (const DrawMaterialCommand& draw : draws) {
            if (draw.mesh == drawnMesh) {
                return draw;
            }
        }
        // ADD_FAILURE records the failure without leaving the lambda, which must still return a
        // command. The empty one makes the caller's comparison fail rather than read a missing
        // element.
        ADD_FAILURE() << "no draw of that mesh";
        return DrawMaterialCommand{};
    };
    // The command carries the null material on. The list builder does not put a default in its
    // place, so code that reads these commands has to expect null.
    EXPECT_EQ(drawOf(mesh.get()).material, nullptr);
    EXPECT_EQ(drawOf(otherMesh.get()).model, translation(glm::vec3(0.0f, 0.0f, 5.0f)));
    EXPECT_EQ(drawOf(emptyMesh.get()).model, translation(glm::vec3(0.0f, 0.0f, 5.0f)));
    // Both culling calls on the entities behind the camera must say false for want of a usable
    // box, while the third entity is inside the view by its box.
    EXPECT_FALSE(renderSystem->isCulled(camera.get(), behindWithEmptyBox.get()));
    EXPECT_FALSE(renderSystem->isCulled(camera.get(), behindWithoutBox.get()));
    EXPECT_FALSE(renderSystem->isCulled(camera.get(), withoutMaterial.get()));
    // Entities are never cameras: without a CameraComponent nothing is culled.
    EXPECT_FALSE(renderSystem->isCulled(withoutMaterial.get(), behindWithoutBox.get()));

    // Only the boxed entity casts; the cascades that see it hold it once.
    int casts = 0;
    for (const auto& cascade : renderSystem->shadowMapper->instances) {
        EXPECT_EQ(cascade.count(otherMesh.get()), 0u);
        EXPECT_EQ(cascade.count(emptyMesh.get()), 0u);
        if (cascade.count(mesh.get()) != 0) {
            EXPECT_EQ(cascade.at(mesh.get()).size(), 1u);
            ++casts;
        }
    }
    // Cascade volumes may overlap, and which of them take the box depends on the fit, so the test
    // asks for at least one instead of an exact number.
    EXPECT_GE(casts, 1);
}

// A caster outside the view can still throw a shadow into it. Camera culling and caster
// registration are therefore separate decisions taken in the same collecting pass, and neither may
// skip the other.
TEST_F(RenderSystemTest, CastersRegisterWhetherOrNotTheCameraSeesThem)
{
    const AABB box = unitBox();
    const auto camera = cameraAt(glm::vec3(0.0f), true);
    // Behind the camera, but between the first slice and the sun shining along -Z: inside the
    // slice's culling volume, which reaches towards the light.
    const auto behind = drawn(mesh, material, glm::vec3(0.0f, 0.0f, 3.0f), &box);
    const auto sun = lit<DirectionalLight>(glm::vec3(0.0f));
    // Light travelling along -Z comes from the +Z side. The box at z = 3 spans 2.5 to 3.5, which
    // is behind the camera but upstream of what the camera sees.
    lightOf(sun).direction = glm::vec4(0.0f, 0.0f, -1.0f, 1.0f);
    for (const auto& entity : {camera, behind, sun}) {
        add(entity);
    }
    updateTransforms();
    renderSystem->shadowMapper->update(camera->component<CameraComponent>(), &lightOf(sun));
    collectFrom(camera);
    // These three checks belong together: the box is culled for the camera, gives no draw, and is
    // still held as a caster in the nearest cascade.
    EXPECT_TRUE(renderSystem->isCulled(camera.get(), behind.get()));
    EXPECT_TRUE(commandsOf<DrawMaterialCommand>(renderSystem->renderGeometry()).empty());
    EXPECT_EQ(renderSystem->shadowMapper->instances[0].count(mesh.get()), 1u);
}

// The list has a fixed frame of eight commands before the lights and two after them. Point and
// spot lights share one kind of command and come first, then the directional ones.
TEST_F(RenderSystemTest, LightListCullsOnlyPointAndSpotLightsAndEveryOtherClassIsDirectional)
{
    const AABB box = unitBox();
    const auto camera = cameraAt(glm::vec3(0.0f), true);
    const auto point = lit<PointLight>(glm::vec3(1.0f, 2.0f, -5.0f), &box);
    const auto hiddenPoint = lit<PointLight>(glm::vec3(0.0f, 0.0f, 5.0f), &box);
    const auto unboxedPoint = lit<PointLight>(glm::vec3(0.0f, 0.0f, 7.0f));
    // A quarter turn about +Y turns the spot's -Z onto -X.
    const auto spot = lit<SpotLight>(glm::vec3(0.0f, 0.0f, -3.0f), &box,
                                     glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
    // A directional light on a node whose mesh box is out of view still shines.
    const auto hiddenSun = lit<DirectionalLight>(glm::vec3(0.0f, 0.0f, 5.0f), &box);
    const auto secondSun = lit<DirectionalLight>(glm::vec3(0.0f));
    const auto plain = lit<Light>(glm::vec3(0.0f));
    for (const auto& entity : {camera, point, hiddenPoint, unboxedPoint, spot, hiddenSun, secondSun, plain}) {
        add(entity);
    }
    const glm::vec4 keptPosition(9.0f, 9.0f, 9.0f, 1.0f);
    // A marker value. Finding it unchanged after the call shows that a culled light is skipped
    // before its position is written from the transform, which would have given (0, 0, 5).
    lightOf(hiddenPoint).position = keptPosition;
    lightOf(point).diffuse = glm::vec4(50.0f, 20.0f, 10.0f, 1.0f);
    updateTransforms();
    renderSystem->camera = camera.get();
    const std::vector<RenderCommand> list = renderSystem->renderLights();

    // Eight opening commands and two closing ones make ten, the least that the fixed indices below
    // need.
    ASSERT_GE(list.size(), 10u);
    EXPECT_EQ(std::get<BindTargetCommand>(list[0]).target, renderSystem->engine->lightingTarget.get());
    EXPECT_EQ(std::get<ClearColorCommand>(list[1]).color, glm::vec4(0.0f));
    EXPECT_TRUE(std::get<ClearCommand>(list[2]).color && std::get<ClearCommand>(list[2]).depth);
    EXPECT_EQ(std::get<BlitDepthCommand>(list[3]).source, renderSystem->engine->gBuffer.get());
    EXPECT_EQ(std::get<BlitDepthCommand>(list[3]).destination, renderSystem->engine->lightingTarget.get());
    // std::get throws when the command at that index is of another kind, so the helper checks the
    // kind as well as returning the state and its switch as a pair.
    const auto state = [&list](std::size_t index) {
        const StateCommand command = std::get<StateCommand>(list[index]);
        return std::make_pair(command.state, command.enabled);
    };
    EXPECT_EQ(state(4), std::make_pair(StateCommand::depthTest, true));
    // The volumes are tested against the depth copied from the G-buffer but do not write their
    // own. Writing it would let one light's volume hide the next, and their contributions have to
    // add up.
    EXPECT_EQ(state(5), std::make_pair(StateCommand::depthWrite, false));
    EXPECT_EQ(state(6), std::make_pair(StateCommand::blending, true));
    EXPECT_EQ(std::get<BlendModeCommand>(list[7]).mode, BlendModeCommand::additive);
    // The two states changed for the lights are put back at the end, so passes that follow can
    // write depth again and draw without blending.
    EXPECT_EQ(state(list.size() - 2), std::make_pair(StateCommand::depthWrite, true));
    EXPECT_EQ(state(list.size() - 1), std::make_pair(StateCommand::blending, false));

    const auto volumes = commandsOf<PointLightCommand>(list);
    // Of the four point and spot lights one is gone: hiddenPoint has a box behind the camera.
    // unboxedPoint stands further behind at z = 7 but has no box, so it stays.
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_EQ(volumes[0].light, &lightOf(point));
    EXPECT_EQ(volumes[1].light, &lightOf(unboxedPoint));
    EXPECT_EQ(volumes[2].light, &lightOf(spot));
    EXPECT_EQ(lightOf(point).position, glm::vec4(1.0f, 2.0f, -5.0f, 1.0f));
    const float range = static_cast<PointLight&>(lightOf(point)).getRange(glm::vec3(100.0f));
    // The volume is the unit shape scaled by the light's range and then moved to the light. With
    // scale applied first, the centre stays at (1, 2, -5) whatever the range is.
    EXPECT_EQ(volumes[0].transform, glm::scale(translation(glm::vec3(1.0f, 2.0f, -5.0f)), glm::vec3(range)));
    EXPECT_EQ(lightOf(hiddenPoint).position, keptPosition);
    EXPECT_EQ(lightOf(spot).position, glm::vec4(0.0f, 0.0f, -3.0f, 1.0f));
    // Turning (0, 0, -1) by 90 degrees about +Y gives (-1, 0, 0). The rotation goes through
    // floating-point sines, so the first three parts are compared with a tolerance, while w is
    // written as exactly 1.
    const glm::vec4 spotDirection = lightOf(spot).direction;
    EXPECT_NEAR(spotDirection.x, -1.0f, 1e-6f);
    EXPECT_NEAR(spotDirection.y, 0.0f, 1e-6f);
    EXPECT_NEAR(spotDirection.z, 0.0f, 1e-6f);
    EXPECT_EQ(spotDirection.w, 1.0f);

    const auto directional = commandsOf<DirectionalLightCommand>(list);
    // hiddenSun is here although its box is out of view, since a directional light has no place
    // that could be culled. The plain Light takes this path as well because it is neither a point
    // nor a spot light.
    ASSERT_EQ(directional.size(), 3u);
    EXPECT_EQ(directional[0].light, &lightOf(hiddenSun));
    EXPECT_EQ(directional[1].light, &lightOf(secondSun));
    EXPECT_EQ(directional[2].light, &lightOf(plain));
    for (const DirectionalLightCommand& command : directional) {
        EXPECT_EQ(command.projection, camera->component<CameraComponent>()->getProjection());
        // Each of these lights gets the mapper's four cascades in order, by the same shadow map
        // objects and not by copies.
        ASSERT_EQ(command.cascades.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(command.cascades[i].shadowMap, renderSystem->shadowMapper->cascades[i].shadowMap);
        }
    }
    // Eight opening commands, three volumes, three directional lights and two closing commands
    // make sixteen.
    EXPECT_EQ(list.size(), 16u);
}

TEST_F(RenderSystemTest, ParticlesDrawOnlyForEmittersWithBothMeshAndMaterial)
{
    auto emitter = placed(glm::vec3(1.0f, 2.0f, 3.0f));
    // Room for eight particles, of which five are marked live below. The different numbers show
    // which of the two reaches the draw.
    emitter->add<MeshParticleComponent>(8u);
    MeshParticleComponent* particles = emitter->component<MeshParticleComponent>();
    particles->mesh = mesh;
    particles->material = material;
    particles->liveCount = 5;
    auto withoutMaterial = placed(glm::vec3(0.0f));
    withoutMaterial->add<MeshParticleComponent>(8u);
    withoutMaterial->component<MeshParticleComponent>()->mesh = mesh;
    auto withoutMesh = placed(glm::vec3(0.0f));
    withoutMesh->add<MeshParticleComponent>(8u);
    withoutMesh->component<MeshParticleComponent>()->material = material;
    // The complete emitter stands between the incomplete ones, so the test fails if an incomplete
    // emitter ends the loop instead of being skipped.
    for (const auto& entity : {withoutMaterial, emitter, withoutMesh}) {
        add(entity);
    }
    updateTransforms();

    const std::vector<RenderCommand> list = renderSystem->renderParticles();
    ASSERT_EQ(list.size(), 1u);
    const DrawBufferInstancedCommand draw = std::get<DrawBufferInstancedCommand>(list[0]);
    EXPECT_EQ(draw.mesh, mesh.get());
    EXPECT_EQ(draw.material, material.get());
    EXPECT_EQ(draw.model, translation(glm::vec3(1.0f, 2.0f, 3.0f)));
    // The instance count is the live count, not the capacity of eight. The transforms are not
    // copied into the command: it names the emitter's own buffer.
    EXPECT_EQ(draw.instanceCount, 5u);
    EXPECT_EQ(draw.buffer, particles->transformBuffer);
}

// The list is built twice, first without a sun and then with one. Cascade volumes need both an
// inactive camera and a sun, while the physics lines need neither.
TEST_F(RenderSystemTest, DebugListDrawsThePhysicsLinesAndTheCascadeVolumesOfInactiveCameras)
{
    const auto active = cameraAt(glm::vec3(0.0f), true);
    const auto inactive = cameraAt(glm::vec3(3.0f, 0.0f, 0.0f), false);
    // This entity has no transform, which is why its wireframe is expected with an identity model
    // matrix.
    auto lines = std::make_shared<Entity>();
    lines->add<PhysicsDebugComponent>();
    lines->component<PhysicsDebugComponent>()->color = glm::vec3(0.0f, 1.0f, 0.0f);
    const auto sun = lit<DirectionalLight>(glm::vec3(0.0f));
    lightOf(sun).direction = glm::vec4(1.0f, -2.0f, -1.0f, 1.0f);
    for (const auto& entity : {active, inactive, lines}) {
        add(entity);
    }
    updateTransforms();
    renderSystem->camera = active.get();
    renderSystem->sun = nullptr;
    std::vector<RenderCommand> list = renderSystem->renderDebugDraw();
    // Depth copy, physics lines, depth test off, depth test on. The last two stay even when no
    // volume is drawn between them.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(std::get<BlitDepthCommand>(list[0]).source, renderSystem->engine->gBuffer.get());
    EXPECT_EQ(std::get<BlitDepthCommand>(list[0]).destination, nullptr);
    const DrawWireframeCommand physics = std::get<DrawWireframeCommand>(list[1]);
    EXPECT_EQ(physics.mesh, &lines->component<PhysicsDebugComponent>()->mesh);
    EXPECT_EQ(physics.model, glm::mat4(1.0f));
    EXPECT_EQ(physics.color, glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_FALSE(std::get<StateCommand>(list[2]).enabled);
    EXPECT_TRUE(std::get<StateCommand>(list[3]).enabled);

    // With a sun, the inactive camera's four culling volumes in magenta, refitted for it.
    add(sun);
    renderSystem->sun = sun.get();
    list = renderSystem->renderDebugDraw();
    ASSERT_EQ(list.size(), 8u);
    // Indices 3 to 6 hold the volumes of cascades 0 to 3, between the commands that switch the
    // depth test off and on. Comparing with the mapper's current volumes works because there is
    // one inactive camera, so its fit is the latest.
    for (std::size_t i = 3; i < 7; ++i) {
        const DrawWireframeCommand volume = std::get<DrawWireframeCommand>(list[i]);
        EXPECT_EQ(volume.mesh->positions, renderSystem->shadowMapper->cullingVolumes[i - 3].debugMesh->positions);
        EXPECT_EQ(volume.color, glm::vec3(1.0f, 0.0f, 1.0f));
    }
    EXPECT_EQ(std::get<StateCommand>(list[7]).state, StateCommand::depthTest);
    EXPECT_TRUE(std::get<StateCommand>(list[7]).enabled);
}

// One mapper is refitted for camera after camera while the commands are executed later. Each
// command must therefore carry lines that the next fit does not overwrite.
TEST_F(RenderSystemTest, EveryInactiveCameraDrawsTheCascadeVolumesOfItsOwnFit)
{
    const auto active = cameraAt(glm::vec3(0.0f), true);
    const auto ahead = cameraAt(glm::vec3(3.0f, 0.0f, 0.0f), false);
    // A quarter turn about +Y makes this camera look along -X, while the other inactive one looks
    // along -Z. Its active flag is left as constructed, and the test counts on that being off.
    auto aside = placed(glm::vec3(-3.0f, 0.0f, 0.0f), glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
    aside->add<CameraComponent>(sixtyDegrees, 0.1, 100.0, 64, 48);
    const auto sun = lit<DirectionalLight>(glm::vec3(0.0f));
    lightOf(sun).direction = glm::vec4(1.0f, -2.0f, -1.0f, 1.0f);
    for (const auto& entity : {active, ahead, aside, sun}) {
        add(entity);
    }
    updateTransforms();
    renderSystem->camera = active.get();
    renderSystem->sun = sun.get();
    const std::vector<DrawWireframeCommand> volumes = commandsOf<DrawWireframeCommand>(renderSystem->renderDebugDraw());

    // Four volumes per inactive camera, in camera order, each with the lines of a fit made for
    // that camera alone; the two cameras look different ways, so their lines differ.
    ASSERT_EQ(volumes.size(), 8u);
    const std::shared_ptr<Entity> inactive[] = {ahead, aside};
    for (std::size_t c = 0; c < 2; ++c) {
        // A fresh mapper for each camera supplies the expected lines, so nothing of an earlier fit
        // can carry over into them.
        ZORVA::RenderCore::CascadedShadowMapper alone;
        alone.update(inactive[c]->component<CameraComponent>(), &lightOf(sun));
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(::testing::Message() << "camera " << c << ", cascade " << i);
            // Four volumes per camera in a flat list: camera 1, cascade 2 is at index 6.
            const Mesh& lines = *volumes[c * 4 + i].mesh;
            const std::vector<glm::vec3>& expected = alone.cullingVolumes[i].debugMesh->positions;
            EXPECT_EQ(lines.positions, expected);
            // The vertex buffer is read back as well. Positions kept in memory could be right
            // while a shared buffer already holds the next camera's lines, and the buffer is what
            // gets drawn.
            EXPECT_EQ(ZORVA::Testing::readBufferAs<glm::vec3>(lines.positionBuffer, expected.size()), expected);
        }
    }
    for (std::size_t i = 0; i < 4; ++i) {
        // Guards the comparison above: if both cameras gave equal lines, mixing up their fits
        // would go unnoticed.
        EXPECT_NE(volumes[i].mesh->positions, volumes[4 + i].mesh->positions) << i;
    }
}

namespace {

// The depth that cascade 0 holds under a world point, through the cascade's current matrices.
float shadowDepthUnder(const RenderSystem& system, const glm::vec3& point)
{
    // Projects the point with the cascade's matrices, maps -1..1 to 0..1 and scales by the
    // resolution. A point in the centre, at (0, 0), lands on half the resolution. The point must
    // lie inside cascade 0, or the texel falls outside the map. The tests read 1 as no caster
    // drawn there and less as a caster.
    const ZORVA::RenderCore::Cascade& cascade = system.shadowMapper->cascades[0];
    const glm::vec4 clip = cascade.projection * cascade.view * glm::vec4(point, 1.0f);
    const glm::vec2 texel = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * cascade.resolution;
    return ZORVA::Testing::readDepthTexel(cascade.shadowMap->depthTexture, static_cast<int>(texel.x),
                                          static_cast<int>(texel.y));
}

// The number of caster matrices the shadow mapper holds over all cascades.
std::size_t registeredCasters(const RenderSystem& system)
{
    // The instances are one map per cascade, from mesh to a list of matrices. A caster that lies
    // in two cascades is counted twice, which does not matter to a test for zero.
    std::size_t count = 0;
    for (const auto& cascade : system.shadowMapper->instances) {
        for (const auto& caster : cascade) {
            count += caster.second.size();
        }
    }
    return count;
}

} // namespace

// The mapper finds its casters by plain mesh pointers, which do not keep a mesh alive. An entry
// left over from an earlier frame could point to a mesh that is gone, so casters must be dropped
// even in frames that make no new fit.
TEST_F(RenderSystemTest, FramesWithoutASunDrawNoCasterSoARemovedOneIsNeverDrawn)
{
    const AABB box = unitBox();
    const auto camera = cameraAt(glm::vec3(0.0f), true);
    auto sun = lit<DirectionalLight>(glm::vec3(0.0f));
    lightOf(sun).direction = glm::vec4(0.0f, -1.0f, -0.5f, 1.0f);
    // The caster's entity is the only owner of its mesh.
    const glm::vec3 removedAt(0.0f, 0.0f, -10.0f);
    auto removed = drawn(std::make_shared<Plane>(1.0f, 1.0f), material, removedAt, &box);
    for (const auto& entity : {camera, sun, removed}) {
        add(entity);
    }
    updateTransforms();
    renderSystem->process(16000);
    // Proves that the caster did reach the shadow map. Without this, the later readings of 1 could
    // come from a caster that was not drawn in the first place.
    ASSERT_LT(shadowDepthUnder(*renderSystem, removedAt), 1.0f);

    // The sun goes, then the caster with its mesh. The cascades keep their last fitting, where
    // the caster still lies, but a frame without a fit draws no caster at all.
    EntityManager& entities = Runtime::getEntityManager();
    entities.removeEntity(sun->id);
    sun.reset();
    entities.removeEntity(removed->id);
    // Taking the entity out of the manager leaves this local reference. Resetting it as well
    // releases the entity and, with it, the last owner of the mesh.
    removed.reset();
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        renderSystem->process(16000);
        // The reading goes through the matrices of the last fit, which still cover the spot. A
        // depth of 1 therefore means that the map was cleared and nothing drawn, not that the
        // point was missed.
        EXPECT_EQ(shadowDepthUnder(*renderSystem, removedAt), 1.0f);
    }

    // With a sun again, that frame's casters and no other.
    const auto back = lit<DirectionalLight>(glm::vec3(0.0f));
    lightOf(back).direction = glm::vec4(0.0f, -1.0f, -0.5f, 1.0f);
    // Three units to the side, so the two one-unit planes span 2.5 to 3.5 and -0.5 to 0.5 in x.
    // The sun's direction has no x part, so neither shadow reaches the other's texel.
    const glm::vec3 addedAt(3.0f, 0.0f, -10.0f);
    const auto added = drawn(mesh, material, addedAt, &box);
    for (const auto& entity : {back, added}) {
        add(entity);
    }
    updateTransforms();
    renderSystem->process(16000);
    EXPECT_LT(shadowDepthUnder(*renderSystem, addedAt), 1.0f);
    // The removed caster must not return with the new sun, as it would if its entry had merely
    // been ignored while no sun was there.
    EXPECT_EQ(shadowDepthUnder(*renderSystem, removedAt), 1.0f);
}

// The debug list fits the mapper again after the frame's shadows are drawn, and that late fit may
// gather casters. They must be gone before a later frame reaches its shadow pass.
TEST_F(RenderSystemTest, TheDebugListsFitsCastNothingInALaterFrameWithoutASun)
{
    const AABB box = unitBox();
    const auto active = cameraAt(glm::vec3(0.0f), true);
    // The inactive camera sees the caster too, so the debug list's fit for it takes the caster.
    const auto inactive = cameraAt(glm::vec3(1.0f, 0.0f, 0.0f), false);
    auto sun = lit<DirectionalLight>(glm::vec3(0.0f));
    lightOf(sun).direction = glm::vec4(0.0f, -1.0f, -0.5f, 1.0f);
    const glm::vec3 casterAt(0.0f, 0.0f, -10.0f);
    const auto caster = drawn(mesh, material, casterAt, &box);
    for (const auto& entity : {active, inactive, sun, caster}) {
        add(entity);
    }
    updateTransforms();
    renderSystem->debugDraw = true;
    renderSystem->process(16000);
    // The mapper is left fitted to the inactive camera, whose volumes take the caster.
    const AABB& casterBox = caster->component<AABBComponent>()->aabb;
    const auto& volumes = renderSystem->shadowMapper->cullingVolumes;
    // The condition that gives the test its meaning: if the inactive camera's volumes missed the
    // box, there would be no leftover casters to look for.
    ASSERT_TRUE(std::any_of(volumes.begin(), volumes.end(),
                            [&casterBox](const ZORVA::RenderCore::Frustum& volume) { return volume.intersects(casterBox); }));

    Runtime::getEntityManager().removeEntity(sun->id);
    sun.reset();
    // Debug drawing is still on here, but without a sun it makes no fit and so cannot register the
    // caster again.
    renderSystem->process(16000);
    EXPECT_EQ(registeredCasters(*renderSystem), 0u);
    EXPECT_EQ(shadowDepthUnder(*renderSystem, casterAt), 1.0f);
}

namespace {

// One setting of the three switches, plus whether the scene has a sun. The sun belongs here
// because the fog pass is left out without one, whatever its switch says.
struct ChainCase {
    const char* name;
    bool reflections;
    bool fog;
    bool motionBlur;
    bool withSun;
};

// GoogleTest finds this through the namespace of ChainCase and prints the name in place of the raw
// bytes of the struct.
void PrintTo(const ChainCase& chain, std::ostream* stream)
{
    *stream << chain.name;
}

class PostProcessingChain : public RenderSystemTest, public ::testing::WithParamInterface<ChainCase> {};

// The binding query answers for the active texture unit, so the unit has to be selected first. It
// stays selected afterwards.
GLuint textureOnUnit(GLenum unit)
{
    glActiveTexture(unit);
    return static_cast<GLuint>(ZORVA::Testing::integerState(GL_TEXTURE_BINDING_2D));
}

} // namespace

// The passes form a chain in which each one reads the texture of the one before. The test follows
// that chain in a variable and compares it with the bindings left after the frame. With everything
// on, the reflections feed the fog, the fog feeds the motion blur, and the blur is presented.
TEST_P(PostProcessingChain, WorkingTextureFollowsTheSwitches)
{
    const ChainCase& chain = GetParam();
    add(cameraAt(glm::vec3(0.0f), true));
    if (chain.withSun) {
        const auto sun = lit<DirectionalLight>(glm::vec3(0.0f));
        lightOf(sun).direction = glm::vec4(1.0f, -2.0f, -1.0f, 1.0f);
        add(sun);
    }
    updateTransforms();
    renderSystem->screenSpaceReflections = chain.reflections;
    renderSystem->fog = chain.fog;
    renderSystem->motionBlur = chain.motionBlur;
    renderSystem->process(0);

    RenderEngine& engine = *renderSystem->engine;
    GLuint working = chain.reflections ? engine.reflectionTarget->texture1 : engine.hdrTarget->texture1;
    // Both conditions are needed. In the case FogWithoutASun the switch is on but the pass is
    // skipped, so the reflection texture goes on unchanged to the presentation.
    if (chain.fog && chain.withSun) {
        // The fog's input stays on image unit 0 unless the motion blur binds the positions there.
        if (!chain.motionBlur) {
            EXPECT_EQ(ZORVA::Testing::indexedBinding(GL_IMAGE_BINDING_NAME, 0), working);
        }
        working = engine.fogTarget->texture1;
    }
    if (chain.motionBlur) {
        // Checked before the variable moves on, since the blur's input is the output of whatever
        // pass ran before it.
        EXPECT_EQ(textureOnUnit(GL_TEXTURE0), working);
        working = engine.motionBlurTarget->texture1;
    }
    // The presentation samples its texture on unit 1.
    EXPECT_EQ(textureOnUnit(GL_TEXTURE1), working);
}

// The cases cover the full chain, the empty chain, motion blur alone, and fog with each of its two
// possible inputs.
INSTANTIATE_TEST_SUITE_P(
    Switches, PostProcessingChain,
    ::testing::Values(ChainCase{"AllOn", true, true, true, true}, ChainCase{"ReflectionsAndFog", true, true, false, true},
                      ChainCase{"FogWithoutReflections", false, true, false, true},
                      ChainCase{"FogWithoutASun", true, true, false, false},
                      ChainCase{"MotionBlurOnly", false, false, true, true},
                      ChainCase{"AllOff", false, false, false, true}),
    ZORVA::Testing::CaseName());

TEST_F(RenderSystemTest, FirstFrameBlursAgainstIdentityAndLaterFramesAgainstThePreviousCamera)
{
    const auto camera = cameraAt(glm::vec3(0.0f, 0.0f, 2.0f), true);
    add(camera);
    updateTransforms();
    RenderEngine& engine = *renderSystem->engine;
    // Reads back what the last frame left in the program. The matrix starts as zeros, so a uniform
    // that is not found leaves a value that matches neither the identity nor a view.
    const auto uniformMatrix = [&engine](const char* name) {
        glm::mat4 value(0.0f);
        glGetUniformfv(engine.motionBlurShader.program, glGetUniformLocation(engine.motionBlurShader.program, name),
                       glm::value_ptr(value));
        return value;
    };
    const auto uniformFloat = [](GLuint program, const char* name) {
        // Starts at -1 for the same reason: the first frame expects 0, which an unset variable
        // could otherwise imitate.
        float value = -1.0f;
        glGetUniformfv(program, glGetUniformLocation(program, name), &value);
        return value;
    };

    renderSystem->process(0);
    EXPECT_EQ(uniformMatrix("previousViewMatrix"), glm::mat4(1.0f));
    EXPECT_EQ(uniformMatrix("previousProjectionMatrix"), glm::mat4(1.0f));
    EXPECT_EQ(uniformFloat(engine.motionBlurShader.program, "deltaTime"), 0.0f);
    EXPECT_EQ(uniformFloat(engine.hdrShader.program, "deltaTime"), 0.0f);
    const glm::mat4 firstView = glm::inverse(camera->component<TransformComponent>()->globalMatrix);
    // Stored at the end of the frame for the next one. The uniforms checked above were set earlier
    // in that frame and so still show the identity.
    EXPECT_EQ(renderSystem->previousView, firstView);

    camera->component<TransformComponent>()->position.x = 1.0f;
    updateTransforms();
    renderSystem->process(25000);
    // The camera has moved to x = 1, yet the uniform holds the view from before the move. That
    // difference is what the blur works from.
    EXPECT_EQ(uniformMatrix("previousViewMatrix"), firstView);
    // The camera's lens did not change between the frames, so its current projection equals the
    // previous one.
    EXPECT_EQ(uniformMatrix("previousProjectionMatrix"), camera->component<CameraComponent>()->getProjection());
    // process() takes microseconds and the shader seconds: 25000 becomes 0.025.
    EXPECT_EQ(uniformFloat(engine.motionBlurShader.program, "deltaTime"), 0.025f);
}

TEST_F(RenderSystemTest, ResolutionResizesEveryTargetAndARefusedSizeChangesNothing)
{
    LogCapture logger("logger");
    RenderEngine& engine = *renderSystem->engine;
    auto& resolution = Runtime::getEventManager().event<WindowEvents::SetResolution>();
    // The event carries unsigned sizes and the engine keeps signed ones. 0xFFFFFFFF turns into -1
    // and 2147483648 into -2147483648, as the messages show, so the check has to look at the
    // converted values. A test for zero on the unsigned values would let both through.
    const struct {
        std::uint32_t width;
        std::uint32_t height;
        const char* message;
    } refused[] = {
        {0, 48, "Window size 0 x 48 refused: width and height must be positive."},
        {64, 0, "Window size 64 x 0 refused: width and height must be positive."},
        {0xFFFFFFFFu, 48, "Window size -1 x 48 refused: width and height must be positive."},
        {64, 2147483648u, "Window size 64 x -2147483648 refused: width and height must be positive."},
    };
    // Kept to compare addresses: an unchanged pointer shows that a refused size did not replace
    // the G-buffer.
    const DeferredRenderTarget* gBuffer = engine.gBuffer.get();
    for (const auto& size : refused) {
        SCOPED_TRACE(size.message);
        logger.clear();
        resolution.emit(size.width, size.height);
        EXPECT_EQ(logger.texts(), std::vector<std::string>{size.message});
        EXPECT_EQ(engine.gBuffer.get(), gBuffer);
        EXPECT_EQ(engine.width, 64);
        EXPECT_EQ(engine.height, 48);
    }

    logger.clear();
    // Differs from the old size in both directions and in its proportions, so swapped or partly
    // applied sizes would show.
    resolution.emit(80u, 30u);
    EXPECT_TRUE(logger.texts().empty());
    EXPECT_EQ(engine.width, 80);
    EXPECT_EQ(engine.height, 30);
    EXPECT_EQ(engine.samples, 1);
    EXPECT_EQ(ZORVA::Testing::textureLevelSize(engine.hdrTarget->texture1), glm::ivec2(80, 30));
    // The glow target has half the window's size in each direction: 80 x 30 gives 40 x 15.
    EXPECT_EQ(ZORVA::Testing::textureLevelSize(engine.glowTarget->texture1), glm::ivec2(40, 15));
}

TEST_F(RenderSystemTest, ReloadShadersRebuildsTheSixProgramsAndTheFrameGoesOn)
{
    RenderEngine& engine = *renderSystem->engine;
    // The programs that the event rebuilds. The other list holds programs that must keep their
    // names, so adding a shader to the reload means moving it between these lists.
    const std::vector<Shader*> reloaded = {&engine.screenSpaceReflectionsShader, &engine.hiZShader,
                                           &engine.blendingShader, &engine.pointLightShader,
                                           &engine.directionalLightShader, &engine.hdrShader};
    const std::vector<Shader*> kept = {&engine.motionBlurShader, &engine.nullShader, &engine.textureDebugShader,
                                       &engine.solidColorShader, &engine.glowShader};
    // The names have to be noted before the event, as the shader objects stay in place and have
    // their program member overwritten.
    std::vector<GLuint> before;
    for (Shader* shader : reloaded) {
        before.push_back(shader->program);
    }
    std::vector<GLuint> keptBefore;
    for (Shader* shader : kept) {
        keptBefore.push_back(shader->program);
    }

    Runtime::getEventManager().event<RenderEvents::ReloadShaders>().emit();

    for (std::size_t i = 0; i < reloaded.size(); ++i) {
        EXPECT_NE(reloaded[i]->program, before[i]) << i;
        // A new name alone would also be seen if the old program were leaked, so its deletion is
        // checked separately.
        EXPECT_EQ(glIsProgram(before[i]), GL_FALSE) << i;
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i]->program, keptBefore[i]) << i;
    }
    // Uniform locations belong to one linked program. The shader caches them, so after a reload
    // they have to be looked up again, or the cascade ends could go to wrong places in the new
    // program.
    EXPECT_EQ(engine.directionalLightShader.cascadeEndLocations[0],
              glGetUniformLocation(engine.directionalLightShader.program, "cascadeEnd[0]"));

    add(cameraAt(glm::vec3(0.0f), true));
    const auto sun = lit<DirectionalLight>(glm::vec3(0.0f));
    lightOf(sun).direction = glm::vec4(1.0f, -2.0f, -1.0f, 1.0f);
    add(sun);
    // With the sun and this light in the scene, the frame runs both of the rebuilt light programs.
    add(lit<PointLight>(glm::vec3(0.0f, 0.0f, -2.0f)));
    updateTransforms();
    renderSystem->process(16000);
}

namespace {

// Whole frames into the engine's own 160 x 120 window: a 2 x 2 x 2 box on a 20 x 20 floor under
// a sun shining down along (1, -2, 1), seen from (0, 3, 9) looking at (0, 1, 0), under a blue sky.
class RenderSystemFrameTest : public ZORVA::Testing::EngineWindowTest {
protected:
    static constexpr int width = 160;
    static constexpr int height = 120;

    void SetUp() override
    {
        EngineWindowTest::SetUp();
        // The window is set to the engine's size before the engine is made, so a position computed
        // for the picture is the same pixel in the window.
        SDL_SetWindowSize(window(), width, height);
        showWindow();
        SystemManager& systems = Runtime::getSystemManager();
        systems.registerSystem<TransformSystem>();
        systems.registerSystem<RenderSystem>(std::make_shared<RenderEngine>(width, height));
        renderSystem = systems.getSystem<RenderSystem>();
    }

    void addScene()
    {
        const auto material = createMaterialComponent(glm::vec3(0.8f), 0.0f, 0.5f)->material;
        // The plane is built in XY facing +Z. Turning it by -90 degrees about X makes it face +Y,
        // so it lies flat as a floor.
        auto floor = placed(glm::vec3(0.0f), glm::angleAxis(glm::radians(-90.0f), glm::vec3(1.0f, 0.0f, 0.0f)));
        floor->add<MeshComponent>();
        floor->component<MeshComponent>()->mesh = std::make_shared<Plane>(20.0f, 20.0f);
        // The bounds are given in the mesh's own space, before the turn: flat in z, not in y.
        const AABB floorBox(std::vector<glm::vec3>{glm::vec3(-10.0f, -10.0f, 0.0f), glm::vec3(10.0f, 10.0f, 0.0f)});
        // The box is two units high, so a centre at y = 1 rests it on the floor.
        auto box = placed(glm::vec3(0.0f, 1.0f, 0.0f));
        box->add<MeshComponent>(createBoxMeshComponent(2.0f, 2.0f, 2.0f));
        const AABB boxBox(std::vector<glm::vec3>{glm::vec3(-1.0f), glm::vec3(1.0f)});
        for (const auto& [entity, bounds] : {std::make_pair(floor, floorBox), std::make_pair(box, boxBox)}) {
            entity->add<MaterialComponent>();
            entity->component<MaterialComponent>()->material = material;
            entity->add<AABBComponent>();
            entity->component<AABBComponent>()->aabb = bounds;
            Runtime::getEntityManager().addEntity(entity);
        }

        const auto sun = lit<DirectionalLight>(glm::vec3(0.0f));
        lightOf(sun).direction = glm::vec4(1.0f, -2.0f, 1.0f, 1.0f);
        lightOf(sun).diffuse = glm::vec4(6000.0f, 6000.0f, 6000.0f, 1.0f);
        lightOf(sun).ambient = glm::vec4(200.0f, 200.0f, 200.0f, 1.0f);
        Runtime::getEntityManager().addEntity(sun);
        renderSystem->skybox = ZORVA::RenderCore::Skybox(glm::vec3(0.1f, 0.2f, 1.0f));
    }

    void addCamera()
    {
        // From (0, 3, 9) to (0, 1, 0) the view drops 2 over a distance of 9. That is about 12.5
        // degrees, negative because a positive turn about X would look up.
        const float pitch = -std::atan(2.0f / 9.0f);
        camera = cameraAt(glm::vec3(0.0f, 3.0f, 9.0f), true, width, height);
        camera->component<TransformComponent>()->rotation = glm::angleAxis(pitch, glm::vec3(1.0f, 0.0f, 0.0f));
        Runtime::getEntityManager().addEntity(camera);
    }

    // The frame loop's order: transforms, render, then the window's swap shows the picture.
    void runFrames(int count)
    {
        for (int i = 0; i < count; ++i) {
            Runtime::getSystemManager().getSystem<TransformSystem>()->process(16667);
            // The first frame passes no elapsed time, as there is no frame before it to measure
            // from.
            renderSystem->process(i == 0 ? 0 : 16667);
            windowSystem().process(16667);
        }
    }

    // Where a world point shows in the window.
    glm::ivec2 pixelOf(const glm::vec3& point) const
    {
        // Reads the camera's global matrix, so addCamera and at least one run of the transform
        // system have to come first.
        const glm::mat4 view = glm::inverse(camera->component<TransformComponent>()->globalMatrix);
        const glm::vec4 clip = camera->component<CameraComponent>()->getProjection() * view * glm::vec4(point, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        // Counted from the lower left corner as in OpenGL: the middle of the picture, (0, 0),
        // gives pixel (80, 60), and larger y is higher up.
        return glm::ivec2((ndc * 0.5f + 0.5f) * glm::vec2(width, height));
    }

    glm::vec3 shown(const glm::ivec2& pixel) const
    {
        // Reads a single pixel of what the window presents, so the frame has to be swapped first.
        // The channels come back as 0 to 255.
        const std::vector<std::uint8_t> rgba = ZORVA::Testing::readPresentedPixelsRGBA8(window(), pixel.x, pixel.y, 1, 1);
        return glm::vec3(rgba[0], rgba[1], rgba[2]);
    }

    RenderSystem* renderSystem = nullptr;
    std::shared_ptr<Entity> camera;
};

// A plain sum without weights, from 0 to 765. It is enough for comparing surfaces that share one
// grey material.
float brightness(const glm::vec3& colour)
{
    return colour.r + colour.g + colour.b;
}

std::string text(const glm::vec3& colour)
{
    return std::to_string(static_cast<int>(colour.r)) + " " + std::to_string(static_cast<int>(colour.g)) + " "
           + std::to_string(static_cast<int>(colour.b));
}

} // namespace

TEST_F(RenderSystemFrameTest, LitBoxOnAFloorCastsItsShadowUnderTheSky)
{
    addScene();
    addCamera();
    runFrames(4);

    // The shadow falls towards +X: the floor beside the box on that side is darker than the
    // floor the camera sees the same way on the other side.
    const glm::vec3 shadowedFloor = shown(pixelOf(glm::vec3(1.3f, 0.0f, 0.4f)));
    const glm::vec3 litFloor = shown(pixelOf(glm::vec3(-1.3f, 0.0f, 0.4f)));
    const glm::vec3 boxTop = shown(pixelOf(glm::vec3(0.0f, 2.0f, 0.0f)));
    // Some ten degrees above the horizon.
    const glm::vec3 sky = shown(glm::ivec2(width / 2, height - 4));
    SCOPED_TRACE("shadowed " + text(shadowedFloor) + ", lit " + text(litFloor) + ", box top " + text(boxTop) + ", sky "
                 + text(sky));
    // Brightness is compared as a ratio instead of against fixed values, so the check does not
    // depend on the exact tone mapping.
    EXPECT_GT(brightness(litFloor), 1.5f * brightness(shadowedFloor));
    // The ambient part of the sun still reaches the shadow, so it must not be completely black.
    EXPECT_GT(brightness(shadowedFloor), 0.0f);
    EXPECT_GT(brightness(boxTop), 1.5f * brightness(shadowedFloor));
    // The grey scene under a blue sky.
    EXPECT_LT(litFloor.b - litFloor.r, 10.0f);
    EXPECT_GT(sky.b, sky.g);
    EXPECT_GT(sky.g, sky.r);
    // The order of the channels could hold for a sky that is almost grey, so a clear distance
    // between blue and red is asked for too.
    EXPECT_GT(sky.b - sky.r, 30.0f);
}

TEST_F(RenderSystemFrameTest, WithoutACameraWarnsEveryFrameAndLeavesTheFrameUntouched)
{
    addScene();
    LogCapture console("console");
    // The window is painted magenta by direct GL calls. No surface or sky in the scene has that
    // colour, so finding it afterwards shows that the render system drew nothing over it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    renderSystem->process(0);
    // The swap brings the painted picture to the window, where the pixels are read.
    windowSystem().process(0);
    for (const glm::ivec2 pixel : {glm::ivec2(0, 0), glm::ivec2(width / 2, height / 2), glm::ivec2(width - 1, height - 1)}) {
        EXPECT_EQ(shown(pixel), glm::vec3(255.0f, 0.0f, 255.0f)) << ::testing::PrintToString(pixel);
    }
    renderSystem->process(0);
    // Two frames give two warnings: the message is not held back after its first use.
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"No active camera found.", "No active camera found."}));
    // Still the starting identity. A frame without a camera stores no view for the next frame's
    // motion blur.
    EXPECT_EQ(renderSystem->previousView, glm::mat4(1.0f));
}
