/*
 * Collects the lines Bullet draws into one mesh per colour, each held by its own debug entity.
 * PhysicsSystem clears the meshes at the start of a tick, lets Bullet fill them through drawLine
 * and then uploads them. The list here shares ownership of the entities, so they survive being
 * taken out of the entity manager and are reused when drawing is switched on again.
 */
#include "systems/physics/BulletDebugDrawer.hpp"

#include "EntityManager.hpp"
#include "Logger.hpp"
#include "Runtime.hpp"
#include "components/PhysicsDebugComponent.hpp"

namespace ZORVA::Engine {

namespace {
    // These messages go to the logger without a source location.
    void warn(const char* message)
    {
        // Without such a logger the message is dropped.
        if (const std::shared_ptr<spdlog::logger> logger = findLogger("logger")) {
            logger->warn(message);
        }
    }

    glm::vec3 toVec3(const btVector3& vector)
    {
        return {static_cast<float>(vector.x()), static_cast<float>(vector.y()), static_cast<float>(vector.z())};
    }
} // namespace

BulletDebugDrawer::~BulletDebugDrawer() = default;

void BulletDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color)
{
    const glm::vec3 c = toVec3(color);
    PhysicsDebugComponent* target = nullptr;
    for (const std::shared_ptr<Entity>& entity : debugEntities) {
        PhysicsDebugComponent* debug = entity->component<PhysicsDebugComponent>();
        // Exact float equality: a NaN colour matches no entity.
        if (debug->color.x == c.x && debug->color.y == c.y && debug->color.z == c.z) {
            target = debug;
            break;
        }
    }
    // The first line of a new colour creates its entity, which has its component and colour before
    // the entity manager receives it. Ten red lines and one green line end up in two entities.
    if (target == nullptr) {
        auto entity = std::make_shared<Entity>();
        debugEntities.push_back(entity);
        entity->add<PhysicsDebugComponent>();
        target = entity->component<PhysicsDebugComponent>();
        target->color = c;
        Runtime::getEntityManager().addEntity(entity);
    }
    target->mesh.addLine(toVec3(from), toVec3(to));
}

void BulletDebugDrawer::drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&)
{
    warn("ZORVA::ENGINE::BulletDebugDrawer::drawContactPoint(...) not implemented");
}

void BulletDebugDrawer::reportErrorWarning(const char* warningString)
{
    if (const std::shared_ptr<spdlog::logger> logger = findLogger("logger")) {
        // Bullet's text is a value, never a format string.
        logger->warn("ZORVA::ENGINE::BulletDebugDrawer :: {}", warningString != nullptr ? warningString : "");
    }
}

void BulletDebugDrawer::draw3dText(const btVector3&, const char*)
{
    warn("ZORVA::ENGINE::BulletDebugDrawer::draw3dText(...) not implemented");
}

void BulletDebugDrawer::setDebugMode(int mode)
{
    debugMode = mode;
}

int BulletDebugDrawer::getDebugMode() const
{
    return debugMode;
}

void BulletDebugDrawer::addDebugEntities()
{
    for (const std::shared_ptr<Entity>& entity : debugEntities) {
        Runtime::getEntityManager().addEntity(entity);
    }
}

void BulletDebugDrawer::removeDebugEntities()
{
    // Only the manager's registration ends here; debugEntities keeps the entities and their meshes
    // for the next addDebugEntities.
    for (const std::shared_ptr<Entity>& entity : debugEntities) {
        Runtime::getEntityManager().removeEntity(entity->id);
    }
}

void BulletDebugDrawer::clearMeshes()
{
    // drawLine only appends, so lines of an earlier tick would stay without this. A colour that is
    // not drawn again keeps its entity with an empty mesh.
    for (const std::shared_ptr<Entity>& entity : debugEntities) {
        entity->component<PhysicsDebugComponent>()->mesh.clear();
    }
}

void BulletDebugDrawer::uploadMeshes()
{
    for (const std::shared_ptr<Entity>& entity : debugEntities) {
        entity->component<PhysicsDebugComponent>()->mesh.upload();
    }
}

} // namespace ZORVA::Engine
