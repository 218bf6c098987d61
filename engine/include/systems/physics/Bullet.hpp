#pragma once
// The one way the engine includes Bullet. The engine links Bullet's double-precision libraries,
// so every translation unit must see btScalar as double: a mismatch would silently give Bullet
// objects of the wrong layout.

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <type_traits>

static_assert(std::is_same_v<btScalar, double>,
              "Bullet must be built and included with BT_USE_DOUBLE_PRECISION (pkg-config bullet-float64).");
