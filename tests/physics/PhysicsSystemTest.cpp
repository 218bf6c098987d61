/*
 * Steps PhysicsSystem with chosen frame times and checks what passes between the entities'
 * components and the Bullet world. Registering an entity enters its body into the world; process
 * then runs fixed substeps and exchanges poses, from the body to the transform for dynamic bodies
 * and the other way for static and kinematic ones, and gathers contacts into CollisionComponents.
 * Listeners hear each substep, and debug lines are rebuilt with it when switched on. Further tests
 * cover the ways a body leaves the world: removal of its entity, replacement, destruction of the
 * system and the Runtime's shut-down.
 */
#include "systems/physics/PhysicsSystem.hpp"

#include "EntityManager.hpp"
#include "Runtime.hpp"
#include "SystemManager.hpp"
#include "components/CollisionComponent.hpp"
#include "components/PhysicsDebugComponent.hpp"
#include "components/RigidBodyComponent.hpp"
#include "components/TransformComponent.hpp"
#include "systems/physics/BulletDebugDrawer.hpp"

#include "GLContext.hpp"
#include "LogCapture.hpp"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace ZORVA::Engine;

namespace {
    // The surplus of a third of a microsecond per frame adds up to 200 us over the longest run
    // here, 600 frames, far from the 16667 us that would cause a second substep in a frame.
    constexpr std::int64_t oneStep = 16667; // just over 1/60 s: one substep per frame

    EntityManager& entities() { return Runtime::getEntityManager(); }

    // Builds the entity complete but unregistered, because the system looks for the body at
    // registration. The position goes to the transform alone: it moves a static or kinematic body,
    // while a dynamic one starts where its create function put it and overwrites the transform.
    std::shared_ptr<Entity> makeBodyEntity(std::shared_ptr<RigidBodyComponent> body, const glm::vec3& position,
                                           bool collisions = false)
    {
        auto entity = std::make_shared<Entity>();
        entity->add<TransformComponent>();
        entity->component<TransformComponent>()->position = position;
        entity->add(std::move(body));
        if (collisions) {
            entity->add<CollisionComponent>();
        }
        return entity;
    }

    btRigidBody* bodyOf(const std::shared_ptr<Entity>& entity)
    {
        return entity->component<RigidBodyComponent>()->body.get();
    }

    template <typename Base>
    class PhysicsFixture : public Base {
    protected:
        std::shared_ptr<Entity> addBody(std::shared_ptr<RigidBodyComponent> body, const glm::vec3& position,
                                        bool collisions = false)
        {
            auto entity = makeBodyEntity(std::move(body), position, collisions);
            entities().addEntity(entity);
            return entity;
        }

        void run(int frames, std::int64_t frameTime = oneStep)
        {
            for (int i = 0; i < frames; ++i) {
                physics->process(frameTime);
            }
        }

        // Declared before the system, which registers signatures and subscribes to events through
        // the Runtime's managers and, going first in reverse order, still finds them when it is
        // destroyed.
        Runtime runtime;
        std::unique_ptr<PhysicsSystem> physics = std::make_unique<PhysicsSystem>();
    };

    class PhysicsSystemTest : public PhysicsFixture<::testing::Test> {};

    // Debug lines are OpenGL meshes: they must go while the context exists.
    class PhysicsSystemDebugTest : public PhysicsFixture<ZORVA::Testing::GLTest> {
    protected:
        void TearDown() override
        {
            // The system holds the line entities through its drawer and the entity manager holds
            // the registered ones; both shares must go for the meshes to be destroyed before the
            // context.
            physics.reset();
            entities().clearEntities();
            GLTest::TearDown();
        }
    };

    class CountingListener : public PhysicsTickListener {
    public:
        void onTick(std::int64_t microseconds) override { ticks.push_back(microseconds); }
        void onShutdown(PhysicsSystem& system) override { shutDownWith = &system; }
        std::vector<std::int64_t> ticks;
        PhysicsSystem* shutDownWith = nullptr;
    };

    // Writes what it hears to a journal, under its number.
    template <int N>
    class JournalListener : public PhysicsTickListener {
    public:
        // The number is a template argument so that listeners with different numbers are different
        // types: the system refuses a second listener of a type it already has. The journal is
        // kept by reference and must outlive the system, whose destruction still writes to it.
        explicit JournalListener(std::vector<std::string>& journal)
            : journal(journal)
        {
        }
        void onTick(std::int64_t) override { journal.push_back(std::to_string(N) + " tick"); }
        void onShutdown(PhysicsSystem&) override { journal.push_back(std::to_string(N) + " shutdown"); }
        std::vector<std::string>& journal;
    };
} // namespace

TEST_F(PhysicsSystemTest, ConstructionSetsUpGravitySignaturesAndDebugDrawer)
{
    const btVector3 gravity = physics->world->getGravity();
    EXPECT_DOUBLE_EQ(gravity.x(), 0.0);
    EXPECT_DOUBLE_EQ(gravity.y(), -9.81);
    EXPECT_DOUBLE_EQ(gravity.z(), 0.0);
    EXPECT_DOUBLE_EQ(physics->fixedTimeStep, 0.016666666666666666);
    EXPECT_EQ(physics->world->getWorldUserInfo(), physics.get());
    EXPECT_EQ(physics->world->getDebugDrawer(), physics->debugDrawer.get());
    // 2049 is 2048 + 1: DBG_DrawConstraints and DBG_DrawWireframe.
    EXPECT_EQ(physics->debugDrawer->getDebugMode(), 2049);
    EXPECT_FALSE(physics->debugDrawing);
    EXPECT_NO_THROW(entities().getEntities<RigidBodySignature>());
    EXPECT_NO_THROW(entities().getEntities<CollisionSignature>());
}

TEST_F(PhysicsSystemTest, TickListenerSeesOneCallPerFixedSubstep)
{
    struct Case {
        std::vector<std::int64_t> frames;
        std::vector<std::size_t> ticksAfterEachFrame;
    };
    // The counts are running totals. Frames of 10000 us add up to 10000, 20000, 30000 and 40000; a
    // step is due at 16667 and 33333, which gives 0, 1, 1, 2. In 100000 us six steps would fit,
    // but one frame runs at most four.
    const Case cases[] = {
        {{10000, 10000, 10000, 10000}, {0, 1, 1, 2}},
        {{100000}, {4}},
        // The time beyond four substeps is dropped, not carried into the next frames.
        {{100000, 10000, 10000}, {4, 4, 5}},
        {{oneStep, oneStep, oneStep}, {1, 2, 3}},
        {{0, 0}, {0, 0}},
    };
    for (const Case& testCase : cases) {
        // A new system per case, so that time left over from the last one cannot bring a substep
        // forward.
        physics = std::make_unique<PhysicsSystem>();
        auto listener = std::make_shared<CountingListener>();
        physics->addTickListener(listener);
        for (std::size_t frame = 0; frame < testCase.frames.size(); ++frame) {
            physics->process(testCase.frames[frame]);
            EXPECT_EQ(listener->ticks.size(), testCase.ticksAfterEachFrame[frame])
                << "case starting with " << testCase.frames[0] << ", frame " << frame;
        }
        for (const std::int64_t microseconds : listener->ticks) {
            // A step of 1/60 s is 16666.67 us, cut to whole microseconds.
            EXPECT_EQ(microseconds, 16666);
        }
    }
}

TEST_F(PhysicsSystemTest, TickListenersRunInRegistrationOrderAndHearTheShutDown)
{
    std::vector<std::string> journal;
    auto counting = std::make_shared<CountingListener>();
    physics->addTickListener(std::make_shared<JournalListener<2>>(journal));
    physics->addTickListener(counting);
    physics->addTickListener(std::make_shared<JournalListener<1>>(journal));
    // The type decides, not the object: a second JournalListener<2> is refused, and the single "2
    // tick" below shows that it was not added.
    EXPECT_THROW(physics->addTickListener(std::make_shared<JournalListener<2>>(journal)), std::invalid_argument);

    physics->process(oneStep);
    EXPECT_EQ(journal, (std::vector<std::string>{"2 tick", "1 tick"}));
    EXPECT_EQ(counting->ticks.size(), 1u);

    PhysicsSystem* system = physics.get();
    physics.reset();
    EXPECT_EQ(counting->shutDownWith, system);
    EXPECT_EQ(journal, (std::vector<std::string>{"2 tick", "1 tick", "2 shutdown", "1 shutdown"}));
}

TEST_F(PhysicsSystemTest, RegistrationPutsTheBodyIntoTheWorldUnderItsEntityId)
{
    auto plain = std::make_shared<Entity>();
    entities().addEntity(plain);
    auto entity = addBody(createBox(1, 1, 1, 1, {0, 0, 0}, false), {0, 0, 0});

    ASSERT_EQ(physics->bodies, std::vector<Entity*>{entity.get()});
    ASSERT_EQ(physics->world->getNumCollisionObjects(), 1);
    EXPECT_EQ(physics->world->getCollisionObjectArray()[0], bodyOf(entity));
    EXPECT_EQ(bodyOf(entity)->getUserIndex(), static_cast<int>(entity->id));
    EXPECT_EQ(entity->component<RigidBodyComponent>()->world, physics->world.get());
    EXPECT_TRUE(bodyOf(entity)->isActive());
}

TEST_F(PhysicsSystemTest, DynamicBoxFallsOntoAStaticBoxAndRestsOnTop)
{
    auto ground = addBody(createBox(10, 1, 10, 0, {0, 0, 0}, false), {0, 0, 0});
    // The body starts at a height of 5 and the transform at 0. For a dynamic body the body wins:
    // after one step the transform holds 5 - 9.81 / 3600, about 4.997.
    auto box = addBody(createBox(1, 1, 1, 1, {0, 5, 0}, false), {0, 0, 0});
    TransformComponent* transform = box->component<TransformComponent>();
    // Scale has no counterpart in the body and has to survive the exchange. It does not reach the
    // collision shape either: a box 3 high would come to rest at 2.0, not 1.0.
    transform->scale = glm::vec3(3.0f);

    physics->process(oneStep);
    float previous = transform->position.y;
    EXPECT_LT(previous, 5.0f);
    EXPECT_GT(previous, 4.9f);
    // After 41 steps the box has fallen about 2.35, to 2.65, and is still above its resting height
    // of 1.0, so every one of these frames must lower it.
    for (int frame = 0; frame < 40; ++frame) {
        physics->process(oneStep);
        EXPECT_LT(transform->position.y, previous) << "frame " << frame;
        previous = transform->position.y;
    }

    run(300);
    // The ground's top is at 0.5 and the box is 1 high.
    EXPECT_NEAR(transform->position.y, 1.0f, 0.05f);
    EXPECT_NEAR(transform->position.x, 0.0f, 1e-3f);
    EXPECT_NEAR(transform->position.z, 0.0f, 1e-3f);
    EXPECT_NEAR(bodyOf(box)->getLinearVelocity().length(), 0.0, 1e-2);
    EXPECT_EQ(transform->scale, glm::vec3(3.0f));

    const btVector3 origin = bodyOf(box)->getWorldTransform().getOrigin();
    // Exact equality, since the transform is meant to be the body's own pose cast to float, not
    // one interpolated between steps.
    EXPECT_EQ(transform->position, glm::vec3(static_cast<float>(origin.x()), static_cast<float>(origin.y()),
                                             static_cast<float>(origin.z())));
    EXPECT_EQ(ground->component<TransformComponent>()->position, glm::vec3(0.0f));
}

TEST_F(PhysicsSystemTest, DynamicBodyRotationIsCopiedExactlyNearAYawOfNinetyDegrees)
{
    auto entity = addBody(createBox(1, 2, 3, 1, {0, 0, 0}, false), {0, 0, 0});
    // At a yaw of 90 degrees Euler angles lose an axis, so a rotation copied by way of them could
    // go wrong in the first three turns; the last is an ordinary one for comparison.
    const glm::quat turns[] = {
        glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)) * glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0)),
        glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 1, 0)) * glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1)),
        glm::angleAxis(glm::radians(89.9f), glm::vec3(0, 1, 0)) * glm::angleAxis(glm::radians(60.0f), glm::vec3(1, 0, 0)),
        glm::angleAxis(glm::radians(20.0f), glm::normalize(glm::vec3(1, 2, 3))),
    };
    for (const glm::quat& turn : turns) {
        btTransform pose(btQuaternion(turn.x, turn.y, turn.z, turn.w), btVector3(1, 2, 3));
        bodyOf(entity)->setWorldTransform(pose);
        // No substep runs in a frame of 0 us: only the exchange.
        physics->process(0);
        // Compared as matrices because a quaternion and its negative describe the same rotation.
        const glm::mat3 expected = glm::mat3_cast(turn);
        const glm::mat3 actual = glm::mat3_cast(entity->component<TransformComponent>()->rotation);
        for (int column = 0; column < 3; ++column) {
            for (int row = 0; row < 3; ++row) {
                EXPECT_NEAR(actual[column][row], expected[column][row], 1e-5f) << column << "," << row;
            }
        }
        EXPECT_EQ(entity->component<TransformComponent>()->position, glm::vec3(1, 2, 3));
    }
}

TEST_F(PhysicsSystemTest, StaticBodyFollowsItsTransformAtOnceAndKinematicBodyAfterTheNextStep)
{
    // Both bodies are created at the origin with their transforms elsewhere, so a match with the
    // transform must come from the exchange.
    auto ground = addBody(createBox(1, 1, 1, 0, {0, 0, 0}, false), {0, -2, 0});
    auto mover = addBody(createSphere(1, 1, {0, 0, 0}, true), {4, 0, 0});
    const glm::quat turn = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1));
    ground->component<TransformComponent>()->rotation = turn;
    ground->component<TransformComponent>()->scale = glm::vec3(5.0f);

    physics->process(0);
    const btTransform& groundPose = bodyOf(ground)->getWorldTransform();
    EXPECT_DOUBLE_EQ(groundPose.getOrigin().y(), -2.0);
    EXPECT_NEAR(groundPose.getRotation().z(), turn.z, 1e-7);
    EXPECT_NEAR(groundPose.getRotation().w(), turn.w, 1e-7);
    // The kinematic body's motion state has the pose; Bullet moves the body in the next step.
    EXPECT_DOUBLE_EQ(bodyOf(mover)->getWorldTransform().getOrigin().x(), 0.0);

    physics->process(oneStep);
    EXPECT_DOUBLE_EQ(bodyOf(mover)->getWorldTransform().getOrigin().x(), 4.0);
    // Neither gravity nor the exchange moves bodies driven by their transforms.
    EXPECT_EQ(mover->component<TransformComponent>()->position, glm::vec3(4, 0, 0));
    EXPECT_EQ(ground->component<TransformComponent>()->position, glm::vec3(0, -2, 0));
}

TEST_F(PhysicsSystemTest, KinematicBodyStaysAwakeWhileADynamicBodyFallsAsleep)
{
    addBody(createBox(10, 1, 10, 0, {0, 0, 0}, false), {0, 0, 0});
    // Ground top 0.5 plus half the box's height gives 1.0: the box starts at rest, and the 10
    // seconds of the run are ample for Bullet to put it to sleep.
    auto resting = addBody(createBox(1, 1, 1, 1, {0, 1, 0}, false), {0, 0, 0});
    auto kinematic = addBody(createBox(1, 1, 1, 1, {5, 5, 0}, true), {5, 5, 0});

    run(600);

    EXPECT_FALSE(bodyOf(resting)->isActive());
    EXPECT_TRUE(bodyOf(kinematic)->isActive());
    // Bullet stops reading the motion state of a sleeping kinematic body, which would then ignore
    // its transform.
    EXPECT_EQ(bodyOf(kinematic)->getActivationState(), DISABLE_DEACTIVATION);
}

TEST_F(PhysicsSystemTest, ContactsReachEveryCollisionComponentWithNormalsTowardsTheOtherBody)
{
    struct Case {
        bool firstCollects;
        bool secondCollects;
    };
    // Leaving out one component at a time shows that an entity without one does not cost the other
    // its contacts. The spheres have radius 1 and centres 1.5 apart, so they overlap by 0.5; being
    // kinematic, they are not pushed apart.
    for (const Case testCase : {Case{true, true}, Case{true, false}, Case{false, true}}) {
        auto first = addBody(createSphere(1, 1, {0, 0, 0}, true), {0, 0, 0}, testCase.firstCollects);
        auto second = addBody(createSphere(1, 1, {1.5f, 0, 0}, true), {1.5f, 0, 0}, testCase.secondCollects);
        const std::shared_ptr<Entity> pair[2] = {first, second};

        run(2);

        for (int own = 0; own < 2; ++own) {
            const auto& entity = pair[own];
            const auto& other = pair[1 - own];
            CollisionComponent* collision = entity->findComponent<CollisionComponent>();
            if (collision == nullptr) {
                continue;
            }
            const glm::vec3 ownCentre = entity->component<TransformComponent>()->position;
            const glm::vec3 towardsOther = glm::normalize(other->component<TransformComponent>()->position - ownCentre);
            ASSERT_FALSE(collision->contactPoints.empty()) << "entity " << own;
            ASSERT_EQ(collision->contactNormals.size(), collision->contactPoints.size());
            ASSERT_EQ(collision->collidingEntities.size(), collision->contactPoints.size());
            for (std::size_t i = 0; i < collision->contactPoints.size(); ++i) {
                EXPECT_EQ(collision->collidingEntities[i], other->id);
                // The first entity's normals point along +x and its points lie at x = 1; the
                // second's normals point along -x, with points at 1.5 - 1 = 0.5.
                EXPECT_NEAR(glm::dot(collision->contactNormals[i], towardsOther), 1.0f, 1e-5f);
                // The point lies on this entity's own sphere.
                EXPECT_NEAR(glm::length(collision->contactPoints[i] - ownCentre), 1.0f, 1e-4f);
            }
        }

        // Apart: the kinematic body reaches its new place in the next step, the lists empty then.
        second->component<TransformComponent>()->position = {5, 0, 0};
        run(2);
        for (const auto& entity : pair) {
            if (CollisionComponent* collision = entity->findComponent<CollisionComponent>()) {
                EXPECT_TRUE(collision->contactPoints.empty());
                EXPECT_TRUE(collision->contactNormals.empty());
                EXPECT_TRUE(collision->collidingEntities.empty());
            }
        }
        entities().removeEntity(first->id);
        entities().removeEntity(second->id);
    }
}

TEST_F(PhysicsSystemTest, ContactsAreGatheredAfreshEveryFrame)
{
    auto ground = addBody(createBox(10, 1, 10, 0, {0, 0, 0}, false), {0, 0, 0}, true);
    // The box's bottom is at 0.4 and the ground's top at 0.5, so they overlap from the start and
    // there are contacts in the very first frame.
    auto box = addBody(createBox(1, 1, 1, 1, {0, 0.9f, 0}, false), {0, 0, 0}, true);
    for (int frame = 0; frame < 3; ++frame) {
        run(1);
        std::size_t penetrating = 0;
        for (int i = 0; i < physics->dispatcher->getNumManifolds(); ++i) {
            const btPersistentManifold* manifold = physics->dispatcher->getManifoldByIndexInternal(i);
            for (int j = 0; j < manifold->getNumContacts(); ++j) {
                // A manifold also keeps points that are a little apart; a negative distance marks
                // those that really penetrate, and these are the ones the components should hold.
                penetrating += manifold->getContactPoint(j).getDistance() < 0.0 ? 1 : 0;
            }
        }
        ASSERT_GT(penetrating, 0u) << "frame " << frame;
        // This frame's points only, never appended to the last frame's.
        EXPECT_EQ(ground->component<CollisionComponent>()->contactPoints.size(), penetrating) << "frame " << frame;
        EXPECT_EQ(box->component<CollisionComponent>()->contactPoints.size(), penetrating) << "frame " << frame;
        for (const glm::vec3& normal : box->component<CollisionComponent>()->contactNormals) {
            EXPECT_NEAR(normal.y, -1.0f, 1e-4f);
        }
        for (const glm::vec3& normal : ground->component<CollisionComponent>()->contactNormals) {
            EXPECT_NEAR(normal.y, 1.0f, 1e-4f);
        }
    }
}

TEST_F(PhysicsSystemTest, RemovingAnEntityTakesOnlyItsBodyOutOfTheWorld)
{
    auto first = addBody(createSphere(1, 1, {0, 0, 0}, false), {0, 0, 0});
    auto second = addBody(createSphere(1, 1, {3, 0, 0}, false), {0, 0, 0});
    auto third = addBody(createSphere(1, 1, {6, 0, 0}, false), {0, 0, 0});
    run(1);

    entities().removeEntity(second->id);

    EXPECT_EQ(physics->bodies, (std::vector<Entity*>{first.get(), third.get()}));
    ASSERT_EQ(physics->world->getNumCollisionObjects(), 2);
    EXPECT_EQ(second->component<RigidBodyComponent>()->world, nullptr);
    // A null handle shows that Bullet's broadphase has let go of the body too, not just the
    // engine's list.
    EXPECT_EQ(bodyOf(second)->getBroadphaseHandle(), nullptr);
    run(1);

    // Entities without a body in the world change nothing.
    auto plain = std::make_shared<Entity>();
    entities().addEntity(plain);
    entities().removeEntity(plain->id);
    // The second entity is already out of the manager; removing it again must not disturb the
    // other two.
    entities().removeEntity(second->id);
    EXPECT_EQ(physics->bodies.size(), 2u);
    EXPECT_EQ(physics->world->getNumCollisionObjects(), 2);
}

TEST_F(PhysicsSystemTest, ABodyAddedAfterRegistrationIsNotPickedUp)
{
    auto entity = std::make_shared<Entity>();
    entity->add<TransformComponent>();
    entities().addEntity(entity);
    // Registration has already passed without finding a body, so this one stays outside for both
    // frames.
    entity->add(createSphere(1, 1, {0, 0, 0}, false));
    run(2);
    EXPECT_TRUE(physics->bodies.empty());
    EXPECT_EQ(physics->world->getNumCollisionObjects(), 0);
    entities().removeEntity(entity->id);
}

TEST_F(PhysicsSystemTest, ReplacingOrDroppingARegisteredBodyTakesItOutOfTheWorld)
{
    // Spheres of radius 1 only 0.5 apart, so that Bullet holds a contact manifold between them
    // which must disappear along with the bodies.
    auto replaced = addBody(createSphere(1, 1, {0, 0, 0}, false), {0, 0, 0});
    auto dropped = addBody(createSphere(1, 1, {0.5f, 0, 0}, false), {0, 0, 0});
    run(1);
    ASSERT_EQ(physics->world->getNumCollisionObjects(), 2);

    // Nobody else holds the old component, so the replacement frees its body at a time when the
    // entity is still registered. The body has to leave the world before that.
    replaced->add(createSphere(2, 1, {0, 0, 0}, false));
    dropped->components.erase(std::type_index(typeid(RigidBodyComponent)));
    entities().updateEntity(dropped->id);

    // Zero and not one: the new sphere is not entered in place of the old.
    EXPECT_EQ(physics->world->getNumCollisionObjects(), 0);
    EXPECT_EQ(physics->dispatcher->getNumManifolds(), 0);
    // Steps and removals touch no freed body (AddressSanitizer watches).
    run(3);
    entities().removeEntity(replaced->id);
    entities().removeEntity(dropped->id);
    EXPECT_TRUE(physics->bodies.empty());
}

TEST_F(PhysicsSystemTest, ABodySharedByTwoEntitiesEntersTheWorldOnce)
{
    ZORVA::Testing::LogCapture capture("logger");
    auto body = createSphere(1, 1, {0, 0, 0}, false);
    auto first = addBody(body, {0, 0, 0});
    // Hands the same component to a second entity. The first keeps the body, and the second is
    // left out with a message.
    auto second = addBody(body, {0, 0, 0});

    EXPECT_EQ(physics->world->getNumCollisionObjects(), 1);
    EXPECT_EQ(physics->bodies, std::vector<Entity*>{first.get()});
    EXPECT_TRUE(capture.contains("Entity " + std::to_string(second->id) +
                                 " shares a rigid body that is already in a physics world; it takes no part in the simulation."));
    // The second entity's component says that it is in a world, but the body is there on the
    // first's behalf, so this removal must leave it.
    entities().removeEntity(second->id);
    EXPECT_EQ(physics->world->getNumCollisionObjects(), 1);
    entities().removeEntity(first->id);
    EXPECT_EQ(physics->world->getNumCollisionObjects(), 0);
}

TEST_F(PhysicsSystemTest, AComponentWithoutABodyIsLoggedAndLeftOut)
{
    ZORVA::Testing::LogCapture capture("logger");
    auto entity = addBody(std::make_shared<RigidBodyComponent>(), {0, 0, 0});
    run(2);
    EXPECT_TRUE(physics->bodies.empty());
    EXPECT_TRUE(capture.contains("Entity " + std::to_string(entity->id) +
                                 " has a RigidBodyComponent without a body; it takes no part in the simulation."));
}

TEST_F(PhysicsSystemTest, DestructionTakesEveryBodyOutOfTheWorldAndIgnoresLaterEvents)
{
    auto first = addBody(createSphere(1, 1, {0, 0, 0}, false), {0, 0, 0});
    auto second = addBody(createBox(1, 1, 1, 0, {0, -2, 0}, false), {0, -2, 0});
    run(5);

    physics.reset();

    for (const auto& entity : {first, second}) {
        // The components outlive the world here, so a pointer left in them would dangle.
        EXPECT_EQ(entity->component<RigidBodyComponent>()->world, nullptr);
        EXPECT_EQ(bodyOf(entity)->getBroadphaseHandle(), nullptr);
    }
    // The event channels outlive the system: a later registration and removal reach nothing.
    auto late = makeBodyEntity(createSphere(1, 1, {0, 0, 0}, false), {0, 0, 0});
    entities().addEntity(late);
    entities().removeEntity(late->id);
    entities().removeEntity(first->id);
    EXPECT_EQ(late->component<RigidBodyComponent>()->world, nullptr);
}

TEST_F(PhysicsSystemDebugTest, DebugSwitchRegistersAndUnregistersTheSameLineEntities)
{
    addBody(createBox(2, 2, 2, 0, {0, 0, 0}, false), {0, 0, 0});
    run(2);
    EXPECT_TRUE(physics->debugDrawer->debugEntities.empty());

    physics->toggleDebug();
    EXPECT_TRUE(physics->debugDrawing);
    run(1);
    ASSERT_FALSE(physics->debugDrawer->debugEntities.empty());
    std::vector<EntityID> ids;
    for (const auto& entity : physics->debugDrawer->debugEntities) {
        ids.push_back(entity->id);
        EXPECT_EQ(entities().getEntity(entity->id), entity.get());
        EXPECT_FALSE(entity->component<PhysicsDebugComponent>()->mesh.indices.empty());
    }
    // A copy, not a reference, or the comparisons below would compare the mesh with itself.
    const auto lines = physics->debugDrawer->debugEntities[0]->component<PhysicsDebugComponent>()->mesh.positions;

    // A frame without a substep leaves the lines as they were.
    physics->process(0);
    EXPECT_EQ(physics->debugDrawer->debugEntities[0]->component<PhysicsDebugComponent>()->mesh.positions, lines);

    physics->toggleDebug();
    EXPECT_FALSE(physics->debugDrawing);
    // The drawer keeps its list while the entities are unregistered, which is how the next toggle
    // can bring back the same ones with the same ids.
    for (const auto& entity : physics->debugDrawer->debugEntities) {
        EXPECT_EQ(entities().getEntity(entity->id), nullptr);
    }
    // Off: the world is no longer drawn, the entities keep their last lines.
    run(2);
    EXPECT_EQ(physics->debugDrawer->debugEntities[0]->component<PhysicsDebugComponent>()->mesh.positions, lines);

    physics->toggleDebug();
    ASSERT_EQ(physics->debugDrawer->debugEntities.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(physics->debugDrawer->debugEntities[i]->id, ids[i]);
        EXPECT_NE(entities().getEntity(ids[i]), nullptr);
    }
}

TEST_F(PhysicsSystemDebugTest, DebugLinesAreRebuiltEverySubstepFromTheWorldAfterIt)
{
    auto box = addBody(createBox(2, 2, 2, 1, {0, 10, 0}, false), {0, 0, 0});
    physics->toggleDebug();
    // Three substeps in one frame: the lines of the last one only, not three boxes' worth.
    physics->process(50000);
    std::size_t lineCount = 0;
    float highest = -1e9f;
    for (const auto& entity : physics->debugDrawer->debugEntities) {
        const auto& mesh = entity->component<PhysicsDebugComponent>()->mesh;
        lineCount += mesh.indices.size() / 2;
        for (const glm::vec3& position : mesh.positions) {
            highest = std::max(highest, position.y);
        }
    }
    // Two indices per line and 12 edges per box; three boxes would give 36.
    EXPECT_EQ(lineCount, 12u);
    // The top lies half the box's height above its centre. Lines drawn before the third substep
    // would be higher by that step's fall, 3 * 9.81 / 3600 or about 0.008, which the tolerance of
    // 0.0001 exposes.
    EXPECT_NEAR(highest, box->component<TransformComponent>()->position.y + 1.0f, 1e-4f);

    // What the render system will draw: the uploaded buffers hold the same lines.
    for (const auto& entity : physics->debugDrawer->debugEntities) {
        const auto& mesh = entity->component<PhysicsDebugComponent>()->mesh;
        EXPECT_EQ(ZORVA::Testing::readBufferAs<glm::vec3>(mesh.positionBuffer, mesh.positions.size()), mesh.positions);
        EXPECT_EQ(ZORVA::Testing::readBufferAs<std::uint32_t>(mesh.indexBuffer, mesh.indices.size()), mesh.indices);
    }
}

// Supplies only the context; the test builds a Runtime of its own in each round to watch it being
// destroyed.
class PhysicsShutDown : public ZORVA::Testing::GLTest {};

TEST_F(PhysicsShutDown, RuntimeReleasesTheSystemWithBodiesStillRegistered)
{
    struct StandInWindowSystem : System {
        void process(std::int64_t) override {}
    };
    // Once behind a stand-in window system, once registered first (the shut-down then holds the
    // physics system back until the entities and their bodies are gone).
    for (const bool physicsFirst : {false, true}) {
        // Declared outside the Runtime's scope to keep one body component alive past the
        // shut-down, so its state can be examined afterwards.
        std::shared_ptr<RigidBodyComponent> outliving;
        {
            Runtime runtime;
            if (!physicsFirst) {
                Runtime::getSystemManager().registerSystem<StandInWindowSystem>();
            }
            Runtime::getSystemManager().registerSystem<PhysicsSystem>();
            // These local pointers are declared after the Runtime and so go before it; at the
            // shut-down the entity manager is what holds the entities.
            auto ground = makeBodyEntity(createBox(10, 1, 10, 0, {0, 0, 0}, false), {0, 0, 0}, true);
            auto box = makeBodyEntity(createBox(1, 1, 1, 1, {0, 0.9f, 0}, false), {0, 0, 0}, true);
            outliving = std::static_pointer_cast<RigidBodyComponent>(
                box->components.at(std::type_index(typeid(RigidBodyComponent))));
            Runtime::getEntityManager().addEntities({ground, box});
            Runtime::getSystemManager().getSystem<PhysicsSystem>()->toggleDebug();
            for (int frame = 0; frame < 3; ++frame) {
                Runtime::getSystemManager().updateSystems(oneStep);
            }
            // Makes sure the world still has live contacts when it is torn down.
            ASSERT_FALSE(box->component<CollisionComponent>()->contactPoints.empty());
        }
        ASSERT_TRUE(outliving);
        // Null means the body was taken out before the world was destroyed; otherwise the
        // component would keep a dangling pointer.
        EXPECT_EQ(outliving->world, nullptr) << (physicsFirst ? "physics first" : "behind a window system");
        EXPECT_EQ(outliving->body->getBroadphaseHandle(), nullptr);
    }
}
