#include "Entity.hpp"

#include "EntityManager.hpp"
#include "Runtime.hpp"

namespace ZORVA::Engine {

namespace {
    // One counter for the process; plain increment, entities are made on the engine thread only.
    EntityID nextEntityId = 0;
} // namespace

Entity::Entity()
    : id(nextEntityId++)
{
}

void Entity::notifyEntityModified()
{
    Runtime::getEntityManager().updateEntity(id);
}

} // namespace ZORVA::Engine
