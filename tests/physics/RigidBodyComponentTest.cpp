/*
 * Checks the Bullet bodies that createBox and createSphere return, from shape, start pose and
 * inertia to static and kinematic state. The helpers compare vectors axis by axis and read the
 * pose from both the body and its motion state. The last test builds a real world, brings two
 * components into contact and destroys them one after the other, to see that bodies and contacts
 * leave with them.
 */
#include "components/RigidBodyComponent.hpp"

#include <gtest/gtest.h>

using namespace ZORVA::Engine;

namespace {
    void expectVector(const btVector3& actual, const btVector3& expected, double tolerance = 1e-12)
    {
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(actual[axis], expected[axis], tolerance) << "axis " << axis;
        }
    }

    void expectStartPose(const RigidBodyComponent& component, const btVector3& origin)
    {
        const btTransform& pose = component.body->getWorldTransform();
        expectVector(pose.getOrigin(), origin);
        const btQuaternion rotation = pose.getRotation();
        // Exact comparison works here because an identity rotation converts to a quaternion
        // without rounding.
        EXPECT_DOUBLE_EQ(rotation.w(), 1.0);
        EXPECT_DOUBLE_EQ(rotation.x(), 0.0);
        EXPECT_DOUBLE_EQ(rotation.y(), 0.0);
        EXPECT_DOUBLE_EQ(rotation.z(), 0.0);
        btTransform motion;
        component.motionState->getWorldTransform(motion);
        expectVector(motion.getOrigin(), origin);
    }
} // namespace

TEST(RigidBodyComponent, BoxTakesHalfExtentsStartPoseAndBoxInertia)
{
    const auto component = createBox(2, 4, 6, 1, {0, 5, 0}, false);
    ASSERT_TRUE(component->body && component->motionState && component->shape);
    EXPECT_EQ(component->body->getMotionState(), component->motionState.get());
    EXPECT_EQ(component->body->getCollisionShape(), component->shape.get());

    ASSERT_EQ(component->shape->getShapeType(), BOX_SHAPE_PROXYTYPE);
    // The edges 2, 4, 6 come back halved. Bullet stores a box's half extents less its margin, and
    // this getter adds the margin back.
    expectVector(static_cast<btBoxShape*>(component->shape.get())->getHalfExtentsWithMargin(), {1, 2, 3});
    expectStartPose(*component, {0, 5, 0});

    // A box of mass m and edges a, b, c: m/12 (b² + c², a² + c², a² + b²).
    expectVector(component->body->getLocalInertia(), {52.0 / 12.0, 40.0 / 12.0, 20.0 / 12.0}, 1e-9);
    EXPECT_DOUBLE_EQ(component->body->getInvMass(), 1.0);
    EXPECT_FALSE(component->body->isStaticOrKinematicObject());
    EXPECT_EQ(component->collisionGroup, -1);
    EXPECT_EQ(component->collisionMask, -1);
    EXPECT_EQ(component->body->getUserIndex(), -1);
    EXPECT_EQ(component->world, nullptr);
}

TEST(RigidBodyComponent, SphereTakesRadiusStartPoseAndSphereInertia)
{
    // Mass 2 and radius 0.5 give 2/5 · 2 · 0.25 = 0.2 on each axis.
    const auto component = createSphere(0.5f, 2, {1, 2, 3}, false);
    ASSERT_EQ(component->shape->getShapeType(), SPHERE_SHAPE_PROXYTYPE);
    EXPECT_DOUBLE_EQ(static_cast<btSphereShape*>(component->shape.get())->getRadius(), 0.5);
    expectStartPose(*component, {1, 2, 3});
    // 2/5 m r².
    expectVector(component->body->getLocalInertia(), {0.2, 0.2, 0.2}, 1e-9);
    EXPECT_FALSE(component->body->isStaticOrKinematicObject());
}

TEST(RigidBodyComponent, MassZeroMakesStaticBodiesWithoutInertia)
{
    const std::shared_ptr<RigidBodyComponent> components[] = {createBox(1, 1, 1, 0, {0, 0, 0}, false),
                                                              createSphere(1, 0, {0, 0, 0}, false)};
    for (const auto& component : components) {
        EXPECT_TRUE(component->body->isStaticObject());
        EXPECT_TRUE(component->body->getCollisionFlags() & btCollisionObject::CF_STATIC_OBJECT);
        EXPECT_FALSE(component->body->isKinematicObject());
        EXPECT_DOUBLE_EQ(component->body->getInvMass(), 0.0);
        // Bullet stores the inverse inertia and reports 0 for an axis whose inverse is 0, so
        // torque cannot turn these bodies.
        expectVector(component->body->getLocalInertia(), {0, 0, 0});
    }
}

TEST(RigidBodyComponent, KinematicBodiesNeverDeactivate)
{
    const std::shared_ptr<RigidBodyComponent> components[] = {createBox(1, 1, 1, 1, {0, 0, 0}, true),
                                                              createSphere(1, 0, {0, 0, 0}, true)};
    for (const auto& component : components) {
        EXPECT_TRUE(component->body->isKinematicObject());
        // Bullet stops reading the motion state of a kinematic body that has fallen asleep, so
        // later moves would go unseen.
        EXPECT_EQ(component->body->getActivationState(), DISABLE_DEACTIVATION);
        EXPECT_TRUE(component->body->isActive());
    }
    EXPECT_EQ(createBox(1, 1, 1, 1, {0, 0, 0}, false)->body->getActivationState(), ACTIVE_TAG);
}

TEST(RigidBodyComponent, DestroyingAComponentTakesItsBodyOutOfItsWorld)
{
    // Locals die in reverse order: the components go before the world they point to, and the world
    // before the parts it was built from, even when an ASSERT returns early.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);

    auto kept = createSphere(1, 1, {0, 0, 0}, false);
    auto dropped = createSphere(1, 1, {0.5f, 0, 0}, false);
    // The braced list holds copies of both pointers until the loop ends, so the reset further down
    // drops the last owner.
    for (const auto& component : {kept, dropped}) {
        world.addRigidBody(component->body.get());
        component->world = &world;
    }
    // Radius 1 with centres 0.5 apart overlaps, so one step creates a contact manifold. Without
    // one, the later count of 0 would prove nothing.
    world.stepSimulation(1.0 / 60.0);
    ASSERT_GT(dispatcher.getNumManifolds(), 0);

    dropped.reset();

    ASSERT_EQ(world.getNumCollisionObjects(), 1);
    EXPECT_EQ(world.getCollisionObjectArray()[0], kept->body.get());
    EXPECT_EQ(dispatcher.getNumManifolds(), 0);
    // Stepping again must touch no freed body (AddressSanitizer watches).
    world.stepSimulation(1.0 / 60.0);

    kept.reset();
    EXPECT_EQ(world.getNumCollisionObjects(), 0);
}
