#pragma once

#include <string>
#include <utility>

namespace ZORVA::Engine {

// The name of the scene node an entity was imported from (may be empty).
class TagComponent {
public:
    explicit TagComponent(std::string nodeName)
        : name(std::move(nodeName))
    {
    }

    std::string name;
};

} // namespace ZORVA::Engine
