#pragma once
// Bullet's debug-drawing interface for the engine: while the PhysicsSystem's world draws itself,
// every line segment goes into the line mesh of the entity of its colour (one entity with a
// PhysicsDebugComponent per distinct colour, in the order the colours first appear), so that the
// render system draws them like other entities. Owned by the PhysicsSystem, which clears and
// uploads the meshes around each debug draw and (un)registers the entities on toggleDebug.
// The entities are kept for the drawer's whole life, registered or not.

#include "Entity.hpp"
#include "systems/physics/Bullet.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace ZORVA::Engine {

class BulletDebugDrawer : public btIDebugDraw {
public:
    BulletDebugDrawer() = default;
    ~BulletDebugDrawer() override;
    BulletDebugDrawer(const BulletDebugDrawer&) = delete;
    BulletDebugDrawer& operator=(const BulletDebugDrawer&) = delete;

    // Bullet's own helpers (two-colour lines, boxes, spheres, ...) all end in the line below.
    using btIDebugDraw::drawLine;
    // Adds the segment to the mesh of its colour; a new colour makes and registers a new entity.
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance, int lifeTime,
                          const btVector3& color) override;
    void reportErrorWarning(const char* warningString) override;
    void draw3dText(const btVector3& location, const char* textString) override;
    void setDebugMode(int mode) override;
    int getDebugMode() const override;

    // Register, or unregister (keeping them and their lines), every debug entity in list order.
    void addDebugEntities();
    void removeDebugEntities();
    void clearMeshes();
    void uploadMeshes();

    std::int32_t debugMode = 0;                              // Bullet's DBG_* bits
    std::vector<std::shared_ptr<Entity>> debugEntities;      // one per line colour
};

} // namespace ZORVA::Engine
