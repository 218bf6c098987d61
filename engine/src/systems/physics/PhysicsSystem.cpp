/*
 * Steps a Bullet world and keeps it in line with the entities. Entity events put bodies into the
 * world or take them out; process then steps the world, exchanges poses with the transforms and
 * refills the collision components. Each substep calls back into internalTick, which runs the tick
 * listeners and the debug drawing. A registered body carries its entity id as user index and its
 * component as user pointer, and the component's world pointer records that the body is in a
 * world.
 */
#include "systems/physics/PhysicsSystem.hpp"

#include "Entity.hpp"
#include "EntityManager.hpp"
#include "EventManager.hpp"
#include "Events.hpp"
#include "Logger.hpp"
#include "Runtime.hpp"
#include "systems/physics/BulletDebugDrawer.hpp"

#include <algorithm>

namespace ZORVA::Engine {

namespace {
    // Upper limit of fixed steps per frame. Bullet drops the time beyond 4 * fixedTimeStep, so
    // after a long stall the simulation falls behind instead of making the next frame longer
    // still.
    constexpr int maxSubSteps = 4;

    glm::vec3 toVec3(const btVector3& vector)
    {
        return {static_cast<float>(vector.x()), static_cast<float>(vector.y()), static_cast<float>(vector.z())};
    }

    Entity* entityOfBody(const btCollisionObject* object)
    {
        // Bullet's user index is -1 until onEntityAdded sets it, so a negative value means that no
        // entity was registered for the object.
        const int index = object->getUserIndex();
        return index < 0 ? nullptr : Runtime::getEntityManager().getEntity(static_cast<EntityID>(index));
    }
} // namespace

PhysicsSystem::PhysicsSystem()
{
    EntityManager& entityManager = Runtime::getEntityManager();
    entityManager.addSignature<RigidBodySignature>();
    entityManager.addSignature<CollisionSignature>();

    // The world and the dispatcher keep plain pointers to the parts passed to them and do not own
    // them, so these parts have to outlive both.
    broadphase = std::make_unique<btDbvtBroadphase>();
    collisionConfiguration = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(collisionConfiguration.get());
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      collisionConfiguration.get());
    world->setGravity(btVector3(0.0, -9.81, 0.0));

    // Bullet needs this callback to keep the overlap lists of ghost objects up to date.
    ghostPairCallback = std::make_unique<btGhostPairCallback>();
    world->getBroadphase()->getOverlappingPairCache()->setInternalGhostPairCallback(ghostPairCallback.get());

    // The false asks for a call after each substep rather than before it, and `this` becomes the
    // world user info that tickCallback reads back.
    world->setInternalTickCallback(&PhysicsSystem::tickCallback, this, false);

    debugDrawer = std::make_unique<BulletDebugDrawer>();
    world->setDebugDrawer(debugDrawer.get());
    debugDrawer->setDebugMode(btIDebugDraw::DBG_DrawWireframe | btIDebugDraw::DBG_DrawConstraints);

    // The subscriptions share this pointer cell instead of capturing `this`: the destructor sets
    // it to null, and a handler called after that does nothing.
    eventTarget = std::make_shared<PhysicsSystem*>(this);
    EventManager& eventManager = Runtime::getEventManager();
    eventManager.event<RuntimeEvents::EntityAdded>().subscribe([target = eventTarget](EntityID id) {
        if (*target != nullptr) {
            (*target)->onEntityAdded(id);
        }
    });
    eventManager.event<RuntimeEvents::EntityRemoved>().subscribe([target = eventTarget](EntityID id) {
        if (*target != nullptr) {
            (*target)->onEntityRemoved(id);
        }
    });
}

PhysicsSystem::~PhysicsSystem()
{
    *eventTarget = nullptr;

    // Listeners are told first, while the world and its bodies still exist.
    for (const std::type_index& type : tickListenerOrder) {
        tickListeners.at(type)->onShutdown(*this);
    }
    tickListeners.clear();
    tickListenerOrder.clear();

    // Walk the world's own objects rather than the entities: an entity may already be gone
    // (its component then took its body out), and what is left in the world must leave it
    // before the world and the components are deleted.
    btCollisionObjectArray& objects = world->getCollisionObjectArray();
    // Backwards, because removing an object shrinks the array and may move its last element into
    // the gap; the indices still to be visited stay valid.
    for (int i = objects.size() - 1; i >= 0; --i) {
        btCollisionObject* object = objects[i];
        if (btRigidBody* body = btRigidBody::upcast(object)) {
            if (auto* component = static_cast<RigidBodyComponent*>(body->getUserPointer())) {
                component->world = nullptr;
            }
            world->removeRigidBody(body);
        } else {
            world->removeCollisionObject(object);
        }
    }
    bodies.clear();
}

void PhysicsSystem::process(std::int64_t frameTime)
{
    const float seconds = static_cast<float>(frameTime) / 1000000.0f;
    // Runs zero to maxSubSteps fixed steps. Bullet saves up a frame shorter than fixedTimeStep for
    // later calls, so internalTick may not run at all in a short frame.
    world->stepSimulation(static_cast<double>(seconds), maxSubSteps, fixedTimeStep);

    for (Entity* entity : Runtime::getEntityManager().getEntities<RigidBodySignature>()->entities) {
        btRigidBody* body = entity->component<RigidBodyComponent>()->body.get();
        if (body == nullptr) {
            continue;
        }
        TransformComponent* transform = entity->component<TransformComponent>();
        // Static and kinematic bodies follow their entity, while dynamic bodies drive it. Poses
        // written to Bullet here come after this frame's step and so take effect in the next one.
        if (body->isStaticOrKinematicObject()) {
            const glm::vec3& position = transform->position;
            const glm::quat& rotation = transform->rotation;
            // Bullet's quaternion takes w last, glm's constructor below takes it first.
            const btTransform pose(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w),
                                   btVector3(position.x, position.y, position.z));
            // Bullet fetches a kinematic body's pose from its motion state at each step and
            // derives its velocity from the change, so such a body needs a motion state.
            if (body->isKinematicObject()) {
                body->getMotionState()->setWorldTransform(pose);
            } else {
                body->setWorldTransform(pose);
            }
        } else {
            // The quaternion is copied as it is: a detour through Euler angles breaks near a yaw of 90 degrees.
            const btTransform& pose = body->getWorldTransform();
            const btQuaternion rotation = pose.getRotation();
            transform->position = toVec3(pose.getOrigin());
            transform->rotation = glm::quat(static_cast<float>(rotation.w()), static_cast<float>(rotation.x()),
                                            static_cast<float>(rotation.y()), static_cast<float>(rotation.z()));
        }
    }

    // gatherCollisions only appends, so the results of the previous frame have to go first.
    for (Entity* entity : Runtime::getEntityManager().getEntities<CollisionSignature>()->entities) {
        CollisionComponent* collision = entity->component<CollisionComponent>();
        collision->contactPoints.clear();
        collision->contactNormals.clear();
        collision->collidingEntities.clear();
    }

    gatherCollisions();
}

void PhysicsSystem::toggleDebug()
{
    debugDrawing = !debugDrawing;
    if (debugDrawing) {
        debugDrawer->addDebugEntities();
    } else {
        debugDrawer->removeDebugEntities();
    }
}

void PhysicsSystem::tickCallback(btDynamicsWorld* world, btScalar timeStep)
{
    auto* system = static_cast<PhysicsSystem*>(world->getWorldUserInfo());
    // Seconds to whole microseconds, fraction cut off: a step of 1/60 s becomes 16666.
    system->internalTick(static_cast<std::int64_t>(timeStep * 1000000.0));
}

void PhysicsSystem::internalTick(std::int64_t microseconds)
{
    // Cleared before the listeners run, so lines that a listener draws are uploaded together with
    // those of debugDrawWorld.
    if (debugDrawing) {
        debugDrawer->clearMeshes();
    }
    for (const std::type_index& type : tickListenerOrder) {
        // at() throws for a type without an entry, so the order list and the map must hold the
        // same types.
        tickListeners.at(type)->onTick(microseconds);
    }
    if (debugDrawing) {
        world->debugDrawWorld();
        debugDrawer->uploadMeshes();
    }
}

void PhysicsSystem::gatherCollisions()
{
    // The manifolds are those of the latest substep; in a frame without a substep the earlier ones
    // are reported again.
    const int manifoldCount = dispatcher->getNumManifolds();
    for (int i = 0; i < manifoldCount; ++i) {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        Entity* entityA = entityOfBody(manifold->getBody0());
        Entity* entityB = entityOfBody(manifold->getBody1());
        if (entityA == nullptr || entityB == nullptr) {
            continue;
        }
        CollisionComponent* collisionA = entityA->findComponent<CollisionComponent>();
        CollisionComponent* collisionB = entityB->findComponent<CollisionComponent>();
        for (int j = 0; j < manifold->getNumContacts(); ++j) {
            const btManifoldPoint& point = manifold->getContactPoint(j);
            // Manifolds also keep points where the bodies are merely close. Only penetration
            // counts: a distance of -0.01 is recorded, 0 or 0.02 is not.
            if (point.getDistance() >= 0.0) {
                continue;
            }
            // Bullet's normal on B points from B towards A.
            if (collisionA != nullptr) {
                // The three lists grow together, so one index describes one contact. An entity
                // touched at four points is therefore listed four times.
                collisionA->contactPoints.push_back(toVec3(point.getPositionWorldOnA()));
                collisionA->contactNormals.push_back(toVec3(-point.m_normalWorldOnB));
                collisionA->collidingEntities.push_back(entityB->id);
            }
            if (collisionB != nullptr) {
                collisionB->contactPoints.push_back(toVec3(point.getPositionWorldOnB()));
                collisionB->contactNormals.push_back(toVec3(point.m_normalWorldOnB));
                collisionB->collidingEntities.push_back(entityA->id);
            }
        }
    }
}

void PhysicsSystem::onEntityAdded(EntityID id)
{
    Entity* entity = Runtime::getEntityManager().getEntity(id);
    if (entity == nullptr) {
        return;
    }
    RigidBodyComponent* component = entity->findComponent<RigidBodyComponent>();
    if (component == nullptr) {
        return;
    }
    btRigidBody* body = component->body.get();
    if (body == nullptr) {
        ZORVA_LOG_ERROR("logger", "Entity {} has a RigidBodyComponent without a body; it takes no part in the simulation.", id);
        return;
    }
    // A body in a world twice (a component shared by two entities) corrupts Bullet's lists.
    if (component->world != nullptr) {
        ZORVA_LOG_ERROR("logger", "Entity {} shares a rigid body that is already in a physics world; it takes no part in the simulation.", id);
        return;
    }

    // Being listed here is what lets onEntityRemoved act on the entity; the rejected cases above
    // never get this far.
    bodies.push_back(entity);
    // entityOfBody turns this index back into the id, so ids have to fit the non-negative 32-bit
    // range.
    body->setUserIndex(static_cast<std::int32_t>(id));
    body->setUserPointer(component);
    body->activate(true);
    world->addRigidBody(body, component->collisionGroup, component->collisionMask);
    component->world = world.get();
}

void PhysicsSystem::onEntityRemoved(EntityID id)
{
    Entity* entity = Runtime::getEntityManager().getEntity(id);
    if (entity == nullptr) {
        return;
    }
    // An entity that was refused for sharing a body is not listed, so its removal leaves the first
    // owner's body in the world.
    const auto listed = std::find(bodies.begin(), bodies.end(), entity);
    if (listed == bodies.end()) {
        return;
    }
    bodies.erase(listed);
    // The component may have been replaced since registration; only a body of this world leaves it.
    RigidBodyComponent* component = entity->findComponent<RigidBodyComponent>();
    if (component != nullptr && component->body && component->world == world.get()) {
        world->removeRigidBody(component->body.get());
        component->world = nullptr;
    }
}

} // namespace ZORVA::Engine
