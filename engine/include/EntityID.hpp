#pragma once

#include <cstdint>

namespace ZORVA::Engine {

// Identifies an entity for the whole run; handed out 0, 1, 2, ... by every Entity constructor.
using EntityID = std::uint64_t;

} // namespace ZORVA::Engine
