#pragma once
// Which entity this one hangs from. The transform system caches the parent's global matrix
// here for the current frame once it has been computed.

#include "EntityID.hpp"

#include <glm/glm.hpp>

namespace ZORVA::Engine {

class ParentComponent {
public:
    explicit ParentComponent(EntityID parentId)
        : parent(parentId)
    {
    }

    EntityID parent;
    bool computed = false;
    glm::mat4 parentMatrix{1.0f};
};

} // namespace ZORVA::Engine
