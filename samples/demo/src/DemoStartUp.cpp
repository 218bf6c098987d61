/*
 * Assembles the demo from the engine's systems, a few entities built by hand and the imported
 * scenes. The members are constructed first and provide the window context, the sky, the sun, the
 * material, the configuration and the adapter. The constructor body then imports the scenes, and
 * the adapter carries the camera table those imports fill over to the camera system. Entities and
 * systems reach each other through the runtime's managers, so the order of registration matters
 * throughout.
 */
#include "DemoStartUp.hpp"

#include "CameraSelectionInputMapper.hpp"
#include "CameraSelectionSystem.hpp"
#include "DebugInputMapper.hpp"
#include "DemoConfig.hpp"
#include "FPSCameraInputMapper.hpp"
#include "FPSCameraMovementSystem.hpp"
#include "VisualDebugging/VisualDebuggingInputMapper.hpp"

#include "Entity.hpp"
#include "EntityManager.hpp"
#include "Resources.hpp"
#include "Runtime.hpp"
#include "SystemManager.hpp"
#include "components/AABBComponent.hpp"
#include "components/LightComponent.hpp"
#include "components/MeshParticleComponent.hpp"
#include "components/SimpleGPUParticleComponent.hpp"
#include "components/TransformComponent.hpp"
#include "resource-loader/GLTFLoader.hpp"
#include "systems/AnimationSystem.hpp"
#include "systems/RenderSystem.hpp"
#include "systems/TransformSystem.hpp"
#include "systems/WindowSystem.hpp"
#include "systems/debugging/DebugSystem.hpp"
#include "systems/input/InputSystem.hpp"
#include "systems/particles/SimpleGPUParticleSystem.hpp"
#include "systems/physics/PhysicsSystem.hpp"
#include "systems/render-engine/Skybox.hpp"
#include "systems/render-engine/lights/DirectionalLight.hpp"
#include "systems/render-engine/materials/PBRMaterial.hpp"
#include "systems/render-engine/materials/shaders/Shader.hpp"
#include "systems/render-engine/meshes/Sphere.hpp"

#include <glbinding/gl/gl.h>

#include <memory>
#include <string>
#include <vector>

using namespace ZORVA::Engine;
using namespace ZORVA::RenderCore;
using namespace gl;

namespace {

// The particle emitter's own uniforms, set on its compute program every frame.
void setParticleUniforms(GLuint program)
{
    const GLfloat velocity[3] = {0.0f, 0.25f, 0.0f};
    const GLfloat lifeTime[2] = {2.0f, 7.0f};
    // The glProgramUniform calls address the program by its handle, so it need not be bound and
    // the current binding stays as it is.
    glProgramUniform1f(program, getUniformLocation(program, "uRadius"), 10.0f);
    glProgramUniform3fv(program, getUniformLocation(program, "uVelocity"), 1, velocity);
    glProgramUniform2fv(program, getUniformLocation(program, "uLifeTime"), 1, lifeTime);
}

std::shared_ptr<Entity> makeSun()
{
    auto light = std::make_shared<Entity>();
    light->add<TransformComponent>();
    light->add(createLightComponent<DirectionalLight>());
    Light& sun = *light->component<LightComponent>()->light;
    // The vector is not normalised here: (1, -2, -1) has a length of about 2.45.
    sun.direction = glm::vec4(1.0f, -2.0f, -1.0f, 1.0f);
    sun.diffuse = glm::vec4(6000.0f, 6000.0f, 6000.0f, 1.0f);
    sun.ambient = glm::vec4(200.0f, 200.0f, 200.0f, 200.0f);
    return light;
}

// Returns the emitter unregistered; the constructor adds it to the entity manager after the scene
// imports.
std::shared_ptr<Entity> makeParticleEmitter(const std::shared_ptr<PBRMaterial>& glow)
{
    auto particles = std::make_shared<Entity>();
    particles->add<TransformComponent>();
    particles->component<TransformComponent>()->position = glm::vec3(-1.2f, 1.2f, 2.0f);
    particles->add<SimpleGPUParticleComponent>("resources/particle-systems/platform-particles.glsl", 10000u, 1000.0f);
    particles->component<SimpleGPUParticleComponent>()->uniformSetter = setParticleUniforms;
    // Repeats the 10000 given to the simulation component above. Nothing links the two numbers, so
    // change them together.
    particles->add<MeshParticleComponent>(10000u);
    auto* meshParticles = particles->component<MeshParticleComponent>();
    meshParticles->mesh = Resources::loadMesh<Sphere>("particle", 0.025f, 4, 3);
    meshParticles->material = glow;
    particles->add<AABBComponent>();
    return particles;
}

Skybox makeSkybox()
{
    // The list carries no face labels, so its order matters: east, west, up, down, north, south.
    Skybox sky("clouds1", {"resources/textures/skybox/clouds1_east.bmp", "resources/textures/skybox/clouds1_west.bmp",
                           "resources/textures/skybox/clouds1_up.bmp", "resources/textures/skybox/clouds1_down.bmp",
                           "resources/textures/skybox/clouds1_north.bmp", "resources/textures/skybox/clouds1_south.bmp"});
    sky.brightness = 5000.0f;
    return sky;
}

} // namespace

// Reaches only entities registered so far, so it has to follow the imports. It overwrites whatever
// play mode an animation had.
void playAllAnimationsInALoop()
{
    for (Entity* entity : Runtime::getEntityManager().getEntities<TransformAnimationSignature>()->entities) {
        for (TransformAnimation& animation : entity->component<TransformAnimationComponent>()->animations) {
            animation.playMode = 1;
            animation.playing = true;
        }
    }
}

// The WindowSystem first: every later constructor that makes GPU objects needs its context.
// DebugInputMapper comes after the DebugSystem.
DemoStartUp::RegisteredSystems::RegisteredSystems()
{
    SystemManager& systems = Runtime::getSystemManager();
    systems.registerSystem<WindowSystem>();
    systems.registerSystem<InputSystem>();
    // This pointer is used again after all the other systems are registered, to add the last
    // mapper.
    InputSystem* input = systems.getSystem<InputSystem>();
    input->addInputMapper(std::make_shared<FPSCameraInputMapper>());
    input->addInputMapper(std::make_shared<VisualDebuggingInputMapper>());
    input->addInputMapper(std::make_shared<CameraSelectionInputMapper>());

    // Movement, physics and animation come before the TransformSystem, and rendering after it, so
    // a frame is drawn with the positions computed in that same frame.
    systems.registerSystem<FPSCameraMovementSystem>();
    systems.registerSystem<PhysicsSystem>();
    systems.registerSystem<AnimationSystem>();
    systems.registerSystem<TransformSystem>();
    systems.registerSystem<SimpleGPUParticleSystem>();
    systems.registerSystem<RenderSystem>();
    systems.registerSystem<DebugSystem>();
    input->addInputMapper(std::make_shared<DebugInputMapper>());
}

// Initialisers run in the order the members are declared, and registeredSystems comes first
// although it is not listed, so the context exists when makeSkybox runs. particles stays null
// until the body fills it, because it needs the material, which is declared after it.
DemoStartUp::DemoStartUp(const std::string& configPath)
    : skybox(makeSkybox())
    , light(makeSun())
    , particleGlow(Resources::loadMaterial<PBRMaterial>("ParticleGlow"))
    , config(Resources::loadConfig(configPath, false))
    , adapter(std::make_unique<SceneLoaderAdapter>())
{
    SystemManager& systems = Runtime::getSystemManager();
    // The render system holds its own copy, so the brightness has to be set beforehand, as
    // makeSkybox does; a later change to the member would not reach it.
    systems.getSystem<RenderSystem>()->skybox = skybox;
    particleGlow->emission = glm::vec3(0.0f, 1.0f, 1.0f);
    particles = makeParticleEmitter(particleGlow);

    for (const std::string& path : readScenePaths(config, configPath)) {
        // One adapter serves all the scenes, so their camera numbers share one table and a number
        // used in two files refers to the same entry.
        Runtime::getEntityManager().addEntities(GLTFLoader::loadModel(adapter.get(), path));
    }
    // Must run before the camera system is built, whose constructor sets its flights back to
    // playing once; run afterwards, this would leave them looping.
    playAllAnimationsInALoop();
    // The constructor takes the table by value, so cameras imported after this point would not
    // join the sequence.
    systems.registerSystem<CameraSelectionSystem>(adapter->cameras);
    Runtime::getEntityManager().addEntity(particles);
    Runtime::getEntityManager().addEntity(light);
    // Last, so that the resize also covers the debug camera, which the camera system's constructor
    // has just registered.
    applyWindowConfig(config);
}

// The members' order gives the release order.
DemoStartUp::~DemoStartUp() = default;
