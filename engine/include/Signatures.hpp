#pragma once
// The engine core's signatures over its own components. Signatures over a system's own
// components are declared beside that system.

#include "Signature.hpp"
#include "components/AABBComponent.hpp"
#include "components/CameraComponent.hpp"
#include "components/InputComponent.hpp"
#include "components/ParentComponent.hpp"
#include "components/TransformComponent.hpp"

namespace ZORVA::Engine {

struct TransformSignature : Signature<TransformComponent> {};
struct ParentSignature : Signature<ParentComponent> {};
struct AABBSignature : Signature<TransformComponent, AABBComponent> {};
struct CameraSignature : Signature<CameraComponent, TransformComponent> {};
// Every entity that receives action states (registered by the InputSystem).
struct InputSignature : Signature<InputComponent> {};

} // namespace ZORVA::Engine
