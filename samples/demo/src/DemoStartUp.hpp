#pragma once
// The demo's start-up, run once by main: registers the engine's systems and the demo's input
// mappers in the order that fixes every frame's order, installs the sky, adds a sun and a
// particle emitter, imports the scenes resources/config.json lists through the scene-node tags,
// starts the scene-camera sequence and applies the window configuration. The Runtime must exist
// (constructed first) and outlive this object; after construction Runtime::run plays the demo.
// Everything runs from the repository root: the paths are relative to it.

#include "SceneLoaderAdapter.hpp"

#include "systems/render-engine/Skybox.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace ZORVA::Engine {
class Entity;
}
namespace ZORVA::RenderCore {
class PBRMaterial;
}

// The start-up's step after the scene imports: every animation of TransformAnimationSignature
// loops (play mode 1) and plays; the camera sequence then sets its flights back to playing once.
void playAllAnimationsInALoop();

class DemoStartUp {
public:
    static constexpr const char* defaultConfigPath = "resources/config.json";

    // Reads the configuration at configPath; the tests start the demo on one of their own.
    explicit DemoStartUp(const std::string& configPath = defaultConfigPath);
    // Releases, in this order, the adapter, the configuration, the "ParticleGlow" material and
    // the particle and light entities, then the skybox (which shares its mesh, cube map and
    // program with the render system's copy, so nothing is deleted twice); the runtime's own
    // shut-down comes after.
    ~DemoStartUp();
    DemoStartUp(const DemoStartUp&) = delete;
    DemoStartUp& operator=(const DemoStartUp&) = delete;

    // Members in reverse order of their release. The first registers the systems and input
    // mappers in frame order, so the window's context exists for every later member.
    struct RegisteredSystems {
        RegisteredSystems();
    } registeredSystems;
    ZORVA::RenderCore::Skybox skybox;
    std::shared_ptr<ZORVA::Engine::Entity> light;
    std::shared_ptr<ZORVA::Engine::Entity> particles;
    std::shared_ptr<ZORVA::RenderCore::PBRMaterial> particleGlow;
    nlohmann::json config;
    std::unique_ptr<SceneLoaderAdapter> adapter;
};
