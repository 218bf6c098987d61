/*
 * Checks how the transform system turns local position, rotation and scale into world matrices and
 * fields, and what it derives from them for bounding boxes and camera frustums. The tests build
 * entities, register them with the runtime's entity manager, run frames and then read the
 * components back. Hierarchies are linked by entity id, so a parent may be registered after its
 * child or be missing. The last tests cover removal, where the system takes descendants out along
 * with their parent, and parent cycles. The managers are reached through static Runtime accessors,
 * so a Runtime has to exist before any of them is used.
 */
#include "systems/TransformSystem.hpp"

#include "EntityManager.hpp"
#include "Events.hpp"
#include "Runtime.hpp"
#include "SystemManager.hpp"
#include "components/AABBComponent.hpp"
#include "components/CameraComponent.hpp"
#include "components/ParentComponent.hpp"

#include "LogCapture.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZORVA::Engine;

namespace {
    void expectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f)
    {
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(actual[axis], expected[axis], tolerance) << "axis " << axis;
        }
    }

    // Same rotation: q and -q both qualify.
    void expectSameRotation(const glm::quat& actual, const glm::quat& expected)
    {
        // For unit quaternions the dot product is the cosine of half the angle between the
        // rotations; this tolerance admits about half a degree. Neither argument may be
        // unnormalised, or the value says nothing about the angle.
        EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5f);
    }

    void expectMatrixNear(const glm::mat4& actual, const glm::mat4& expected, float tolerance = 1e-4f)
    {
        // GLM indexes the column first, so the translation is in [3][0] to [3][2] of a failure
        // message.
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                EXPECT_NEAR(actual[c][r], expected[c][r], tolerance) << "[" << c << "][" << r << "]";
            }
        }
    }

    class TransformSystemTest : public ::testing::Test {
    protected:
        // The runtime member already exists here, as googletest constructs the fixture before
        // calling SetUp. The system is registered before a test adds entities or subscribes to
        // events, which the removal tests rely on.
        void SetUp() override
        {
            Runtime::getSystemManager().registerSystem<TransformSystem>();
            system = Runtime::getSystemManager().getSystem<TransformSystem>();
        }

        // GLM takes w first, so the default rotation is the identity. The entity is not registered
        // yet: a test can still add components and then choose the registration order through add.
        std::shared_ptr<Entity> makeNode(const glm::vec3& position, const glm::quat& rotation = glm::quat(1, 0, 0, 0),
                                         const glm::vec3& scale = glm::vec3(1.0f))
        {
            auto entity = std::make_shared<Entity>();
            entity->add<TransformComponent>();
            auto* transform = entity->component<TransformComponent>();
            transform->position = position;
            transform->rotation = rotation;
            transform->scale = scale;
            return entity;
        }

        // Only the id of the parent is stored, so the parent need not be registered at this point.
        std::shared_ptr<Entity> makeChild(const Entity& parent, const glm::vec3& position,
                                          const glm::quat& rotation = glm::quat(1, 0, 0, 0),
                                          const glm::vec3& scale = glm::vec3(1.0f))
        {
            auto entity = makeNode(position, rotation, scale);
            entity->add<ParentComponent>(parent.id);
            return entity;
        }

        // Registers in the order of the list, which lets a test put children before their parents.
        static void add(std::initializer_list<std::shared_ptr<Entity>> entities)
        {
            for (const auto& entity : entities) {
                Runtime::getEntityManager().addEntity(entity);
            }
        }

        // One update with a time step of zero; the results checked here do not come from elapsed
        // time.
        void frame() { system->process(0); }

        Runtime runtime;
        TransformSystem* system = nullptr;
    };

    // Takes +X to -Z and -Z to -X. Applied twice it is half a turn about Y.
    const glm::quat quarterAboutY = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
} // namespace

TEST_F(TransformSystemTest, RootGetsItsLocalMatrixAndWorldFieldsEqualTheLocalOnes)
{
    auto root = makeNode({1, 2, 3}, quarterAboutY, glm::vec3(2.0f));
    add({root});
    auto* transform = root->component<TransformComponent>();
    // A marker value, 7 on the diagonal, that no computation here would produce, so a write to a
    // root's parent matrix would be noticed.
    transform->parentMatrix = glm::mat4(7.0f);
    frame();

    // Scale first, then rotation, then translation, read from right to left. In another order the
    // scale of 2 would also stretch the position, or the rotation would swing it around the
    // origin.
    const glm::mat4 expected = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)) * glm::mat4_cast(quarterAboutY) *
                               glm::scale(glm::mat4(1.0f), glm::vec3(2.0f));
    expectMatrixNear(transform->localMatrix, expected);
    EXPECT_EQ(transform->globalMatrix, transform->localMatrix);
    EXPECT_EQ(transform->worldPosition, transform->position);
    EXPECT_EQ(transform->worldRotation, transform->rotation);
    EXPECT_EQ(transform->worldScale, transform->scale);
    EXPECT_EQ(transform->parentMatrix, glm::mat4(7.0f)) << "a root's parent matrix is left alone";
}

TEST_F(TransformSystemTest, ChildFollowsItsParentWhateverTheListOrder)
{
    auto root = makeNode({10, 0, 0});
    auto child = makeChild(*root, {0, 5, 0});
    // Child registered first: it is first in every list.
    add({child, root});
    frame();

    const auto* transform = child->component<TransformComponent>();
    expectNear(transform->worldPosition, {10, 5, 0});
    // The transform component is compared with the parent's local matrix and the parent component
    // with its global one. The two are equal for a root, so this test does not tell them apart.
    EXPECT_EQ(transform->parentMatrix, root->component<TransformComponent>()->localMatrix);
    EXPECT_EQ(child->component<ParentComponent>()->parentMatrix, root->component<TransformComponent>()->globalMatrix);
    EXPECT_TRUE(child->component<ParentComponent>()->computed);
}

TEST_F(TransformSystemTest, ThreeLevelChainComposesRotationAndScale)
{
    auto root = makeNode({10, 0, 0}, quarterAboutY, glm::vec3(2.0f));
    auto child = makeChild(*root, {0, 0, -1}, quarterAboutY);
    // The uneven scale sits on the leaf, where it acts before any rotation. Above a rotated child
    // it could shear the result, and position, rotation and scale could no longer describe the
    // matrix.
    auto grandchild = makeChild(*child, {1, 0, 0}, glm::quat(1, 0, 0, 0), glm::vec3(0.5f, 1.0f, 3.0f));
    // Neither parent-first nor child-first, so a plain pass over the list in either direction
    // would meet some node before its parent.
    add({grandchild, root, child});
    frame();

    // Root turns -Z into -X and doubles: the child sits at (8, 0, 0), turned half a turn.
    const auto* childTransform = child->component<TransformComponent>();
    expectNear(childTransform->worldPosition, {8, 0, 0});
    expectSameRotation(childTransform->worldRotation, quarterAboutY * quarterAboutY);
    expectNear(childTransform->worldScale, glm::vec3(2.0f));

    // Half a turn about Y maps +X to -X: the grandchild is 2 units further along -X.
    const auto* leaf = grandchild->component<TransformComponent>();
    expectNear(leaf->worldPosition, {6, 0, 0});
    expectSameRotation(leaf->worldRotation, quarterAboutY * quarterAboutY);
    expectNear(leaf->worldScale, {1.0f, 2.0f, 6.0f});
    expectMatrixNear(leaf->globalMatrix, root->component<TransformComponent>()->localMatrix *
                                             childTransform->localMatrix * leaf->localMatrix);
}

TEST_F(TransformSystemTest, SmallScalesAlongAChainStillGiveWorldFields)
{
    // Three centimetre conversions: the 3x3 determinant is 1e-18, far below float epsilon.
    auto root = makeNode({0, 0, 0}, glm::quat(1, 0, 0, 0), glm::vec3(0.01f));
    // Scaled once by the root: 100 * 0.01 = 1 along X. The leaf below is scaled twice: 100 * 0.01
    // * 0.01 = 0.01 along Y.
    auto middle = makeChild(*root, {100, 0, 0}, glm::quat(1, 0, 0, 0), glm::vec3(0.01f));
    auto leaf = makeChild(*middle, {0, 100, 0}, quarterAboutY, glm::vec3(0.01f));
    add({root, middle, leaf});
    frame();

    const auto* transform = leaf->component<TransformComponent>();
    expectNear(transform->worldPosition, {1.0f, 0.01f, 0.0f}, 1e-6f);
    expectSameRotation(transform->worldRotation, quarterAboutY);
    // The tolerance must be far below the expected 1e-6; the default of 1e-4 would accept a scale
    // of zero.
    expectNear(transform->worldScale, glm::vec3(1e-6f), 1e-10f);
}

TEST_F(TransformSystemTest, MirroringScaleIsKeptInTheWorldScale)
{
    auto root = makeNode({0, 0, 0}, glm::quat(1, 0, 0, 0), glm::vec3(-1.0f, 1.0f, 1.0f));
    auto child = makeChild(*root, {2, 0, 0});
    add({root, child});
    frame();
    const auto* transform = child->component<TransformComponent>();
    expectNear(transform->worldPosition, {-2, 0, 0});
    // The matrix is compared instead of the fields because a mirroring has several valid splits:
    // scale (-1, 1, 1) without rotation equals scale (-1, -1, -1) with half a turn about X.
    const glm::mat4 rebuilt = glm::translate(glm::mat4(1.0f), transform->worldPosition) *
                              glm::mat4_cast(transform->worldRotation) * glm::scale(glm::mat4(1.0f), transform->worldScale);
    expectMatrixNear(rebuilt, transform->globalMatrix);
}

TEST_F(TransformSystemTest, SingularMatrixKeepsTheLocalWorldFields)
{
    // The zero in Y flattens everything below the root, so the child's matrix has determinant 0
    // and no rotation can be recovered from it.
    auto root = makeNode({0, 0, 0}, glm::quat(1, 0, 0, 0), glm::vec3(1.0f, 0.0f, 1.0f));
    auto child = makeChild(*root, {1, 2, 3}, quarterAboutY);
    add({root, child});
    frame();
    const auto* transform = child->component<TransformComponent>();
    // The world position and rotation fall back to the local values exactly. The global matrix is
    // still the true product, so its translation has y = 2 * 0 = 0 while worldPosition keeps 2.
    EXPECT_EQ(transform->worldPosition, glm::vec3(1, 2, 3));
    EXPECT_EQ(transform->worldRotation, quarterAboutY);
    expectNear(glm::vec3(transform->globalMatrix[3]), {1, 0, 3});
}

TEST_F(TransformSystemTest, UnregisteredParentContributesTheIdentity)
{
    auto orphan = makeNode({4, 5, 6});
    // An id that none of the registered entities has, so the parent lookup finds nothing and the
    // node must behave like a root.
    orphan->add<ParentComponent>(987654);
    add({orphan});
    frame();
    const auto* transform = orphan->component<TransformComponent>();
    EXPECT_EQ(transform->globalMatrix, transform->localMatrix);
    EXPECT_EQ(orphan->component<ParentComponent>()->parentMatrix, glm::mat4(1.0f));
    expectNear(transform->worldPosition, {4, 5, 6});
}

TEST_F(TransformSystemTest, ParentWithoutTransformPassesItsParentsMatrixOn)
{
    auto root = makeNode({3, 0, 0});
    // Has a parent but no transform of its own. The chain must not stop here: the leaf ends at (3,
    // 0, 0) + (0, 1, 0).
    auto group = std::make_shared<Entity>();
    group->add<ParentComponent>(root->id);
    auto leaf = makeChild(*group, {0, 1, 0});
    add({root, group, leaf});
    frame();
    expectNear(leaf->component<TransformComponent>()->worldPosition, {3, 1, 0});
}

TEST_F(TransformSystemTest, BoundingBoxesMoveToWorldSpaceFromModelCorners)
{
    auto entity = makeNode({10, 0, 0});
    entity->add<AABBComponent>();
    entity->component<AABBComponent>()->aabb =
        ZORVA::RenderCore::AABB(std::vector<glm::vec3>{{-1, -1, -1}, {1, 1, 1}});
    add({entity});
    // Two frames on purpose. If the second one started from the box already moved, x would run
    // from 19 to 21 instead of 9 to 11.
    frame();
    frame();
    const auto& box = entity->component<AABBComponent>()->aabb;
    EXPECT_EQ(box.min, glm::vec3(9, -1, -1));
    EXPECT_EQ(box.max, glm::vec3(11, 1, 1));
}

TEST_F(TransformSystemTest, CameraRotationIsNormalisedAfterThisFramesPlanes)
{
    struct Case {
        glm::quat stored;
        glm::quat normalised;
    };
    const glm::quat identity(1, 0, 0, 0);
    // A zero quaternion has no direction and becomes the identity; the others are divided by their
    // length. The first two give the identity matrix whether normalised or not, so it is the third
    // that shows which rotation the planes were built from: unnormalised, its matrix is not a
    // rotation at all.
    const Case cases[] = {
        {glm::quat(0, 0, 0, 0), identity},
        {glm::quat(2, 0, 0, 0), identity},
        {quarterAboutY * 2.0f, quarterAboutY},
    };
    for (const Case& entry : cases) {
        auto camera = makeNode({1, 2, 3}, entry.stored);
        camera->add<CameraComponent>(1.5707963267948966, 0.1, 100.0, 1.0);
        add({camera});
        frame();
        const auto* transform = camera->component<TransformComponent>();
        // No absolute value here, unlike expectSameRotation: normalising must keep the sign of the
        // quaternion too.
        EXPECT_NEAR(glm::dot(transform->rotation, entry.normalised), 1.0f, 1e-6f);
        EXPECT_NEAR(glm::length(transform->rotation), 1.0f, 1e-6f);
        // This frame's planes came from the matrix of the rotation as stored.
        auto& frustum = camera->component<CameraComponent>()->frustum;
        // Built from the camera's own angles and distances, so a difference in the planes can come
        // only from the matrix.
        ZORVA::RenderCore::Frustum reference(frustum.fovX, frustum.fovY, frustum.zNear, frustum.zFar);
        reference.updatePlanes(glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)) * glm::mat4_cast(entry.stored));
        for (int i = 0; i < 6; ++i) {
            expectNear(frustum.planes[i].normal, reference.planes[i].normal);
            expectNear(frustum.planes[i].point, reference.planes[i].point);
        }
        // Leaves the entity manager empty for the next case, so that a single camera is registered
        // in each frame.
        Runtime::getEntityManager().removeEntity(camera->id);
    }
}

TEST_F(TransformSystemTest, CameraFrustumFollowsTheGlobalMatrix)
{
    auto rig = makeNode({0, 0, 50});
    auto camera = makeChild(*rig, {0, 0, 0});
    camera->add<CameraComponent>(1.5707963267948966, 0.1, 100.0, 1.0);
    add({rig, camera});
    frame();
    const auto& frustum = camera->component<CameraComponent>()->frustum;
    // The camera looks along -Z, so the near plane lies at 50 - 0.1. With the local matrix alone
    // it would lie at -0.1, and the box ahead, at z from 10 to 12, would be behind the camera.
    expectNear(frustum.planes[0].point, {0, 0, 49.9f});
    ZORVA::RenderCore::AABB behind(std::vector<glm::vec3>{{-1, -1, 51}, {1, 1, 53}});
    ZORVA::RenderCore::AABB ahead(std::vector<glm::vec3>{{-1, -1, 10}, {1, 1, 12}});
    EXPECT_FALSE(frustum.intersects(behind));
    EXPECT_TRUE(frustum.intersects(ahead));
}

TEST_F(TransformSystemTest, RemovingARootRemovesItsSubtreeDepthFirst)
{
    auto root = makeNode({0, 0, 0});
    auto child = makeChild(*root, {1, 0, 0});
    auto grandchild = makeChild(*child, {1, 0, 0});
    auto sibling = makeChild(*root, {2, 0, 0});
    auto stranger = makeNode({5, 0, 0});
    add({root, child, grandchild, sibling, stranger});
    // Subscribed after the system: sees each announcement once the removals it caused are done.
    std::vector<EntityID> completed;
    Runtime::getEventManager().event<RuntimeEvents::EntityRemoved>().subscribe(
        [&](EntityID id) { completed.push_back(id); });

    Runtime::getEntityManager().removeEntity(root->id);

    // The system's handler removes the children before this later subscriber is called, so an id
    // arrives here after its whole subtree: grandchild, child, sibling in registration order, then
    // the root.
    EXPECT_EQ(completed, (std::vector<EntityID>{grandchild->id, child->id, sibling->id, root->id}));
    // Stops the test on a wrong count, as the next line reads element 0.
    ASSERT_EQ(Runtime::getEntityManager().entities.size(), 1u);
    EXPECT_EQ(Runtime::getEntityManager().entities[0], stranger);
}

TEST(TransformSystemRemoval, ChildrenAreAnnouncedAfterTheirParent)
{
    // No fixture here: its SetUp would register the system before the test could subscribe, and
    // the order of subscription is what this test depends on.
    Runtime runtime;
    // Subscribed before the system: sees every announcement as it starts.
    std::vector<EntityID> announced;
    Runtime::getEventManager().event<RuntimeEvents::EntityRemoved>().subscribe(
        [&](EntityID id) { announced.push_back(id); });
    Runtime::getSystemManager().registerSystem<TransformSystem>();
    auto root = std::make_shared<Entity>();
    auto child = std::make_shared<Entity>();
    child->add<ParentComponent>(root->id);
    auto grandchild = std::make_shared<Entity>();
    grandchild->add<ParentComponent>(child->id);
    // The entities have no transform component, so the parent component alone is enough for a
    // removal to reach the descendants.
    Runtime::getEntityManager().addEntities({root, child, grandchild});

    Runtime::getEntityManager().removeEntity(root->id);

    // The same nested removals as in the previous test, seen from the other side: an id is noted
    // before the system reacts to it and removes its children.
    EXPECT_EQ(announced, (std::vector<EntityID>{root->id, child->id, grandchild->id}));
    EXPECT_TRUE(Runtime::getEntityManager().entities.empty());
}

TEST_F(TransformSystemTest, ParentCycleIsReportedOnceAndBroken)
{
    // Has to exist before the first frame, which is where the cycle is reported.
    ZORVA::Testing::LogCapture logger("logger");
    auto a = makeNode({1, 0, 0});
    auto b = makeNode({0, 1, 0});
    a->add<ParentComponent>(b->id);
    b->add<ParentComponent>(a->id);
    add({a, b});

    frame();
    // The cycle is still in the components, so a second frame meets it again and must not log a
    // second message.
    frame();

    ASSERT_EQ(logger.messages().size(), 1u);
    EXPECT_EQ(logger.texts()[0],
              "The parent chain of entity " + std::to_string(b->id) + " leads back to itself; treating it as a root.");
    // Walking up from a, b closed the loop and became the root.
    expectNear(b->component<TransformComponent>()->worldPosition, {0, 1, 0});
    // With b as the root, a is an ordinary child: (0, 1, 0) + (1, 0, 0).
    expectNear(a->component<TransformComponent>()->worldPosition, {1, 1, 0});

    // Each entity is the child of the other, so removing a leads to b and from there back to a.
    // The removal has to end, with both entities gone.
    Runtime::getEntityManager().removeEntity(a->id);
    EXPECT_TRUE(Runtime::getEntityManager().entities.empty());
}
