// The demo's start-up on its real window: the frame order of the systems and input mappers, the
// sky, the sun, the particle emitter, and a start without a configuration file.

#include "CameraSelectionInputMapper.hpp"
#include "CameraSelectionSystem.hpp"
#include "DebugInputMapper.hpp"
#include "DemoStartUp.hpp"
#include "FPSCameraInputMapper.hpp"
#include "FPSCameraMovementSystem.hpp"
#include "VisualDebugging/VisualDebuggingInputMapper.hpp"

#include "Entity.hpp"
#include "EntityManager.hpp"
#include "Resources.hpp"
#include "Runtime.hpp"
#include "Signatures.hpp"
#include "SystemManager.hpp"
#include "components/AABBComponent.hpp"
#include "components/LightComponent.hpp"
#include "components/MeshParticleComponent.hpp"
#include "components/SimpleGPUParticleComponent.hpp"
#include "components/TagComponent.hpp"
#include "components/TransformComponent.hpp"
#include "systems/AnimationSystem.hpp"
#include "systems/RenderSystem.hpp"
#include "systems/TransformSystem.hpp"
#include "systems/WindowSystem.hpp"
#include "systems/debugging/DebugSystem.hpp"
#include "systems/input/InputSystem.hpp"
#include "systems/particles/SimpleGPUParticleSystem.hpp"
#include "systems/physics/PhysicsSystem.hpp"
#include "systems/render-engine/lights/DirectionalLight.hpp"
#include "systems/render-engine/materials/PBRMaterial.hpp"
#include "systems/render-engine/materials/shaders/ComputeShader.hpp"
#include "systems/render-engine/meshes/Sphere.hpp"
#include "systems/render-engine/textures/SkyboxTexture.hpp"

#include "GLContext.hpp"
#include "GlmPrinters.hpp"
#include "LogCapture.hpp"
#include "TemporaryDirectory.hpp"
#include "TestDrawing.hpp"

#include <SDL2/SDL.h>
#include <glbinding/gl/gl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

using namespace ZORVA::Engine;
using namespace ZORVA::RenderCore;
using namespace gl;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The order matters: the index in this list is the face number that the sky test reads back and
// reports. OpenGL numbers the faces +X, -X, +Y, -Y, +Z, -Z.
const std::vector<std::string> cloudFaces = {
    "resources/textures/skybox/clouds1_east.bmp",  "resources/textures/skybox/clouds1_west.bmp",
    "resources/textures/skybox/clouds1_up.bmp",    "resources/textures/skybox/clouds1_down.bmp",
    "resources/textures/skybox/clouds1_north.bmp", "resources/textures/skybox/clouds1_south.bmp",
};
// Serves as the key in Resources::computeShaders, so it has to match the start-up's spelling of
// the path exactly.
const std::string particleShader = "resources/particle-systems/platform-particles.glsl";

// Reads back what is stored in the program, which need not be in use for that. The count must
// cover the uniform's components, such as 3 for a vec3, because the driver writes them all into
// the vector. An inactive or unknown name has location -1; it fails the test and returns the -1
// values untouched.
std::vector<float> uniformValues(GLuint program, const char* name, std::size_t count)
{
    std::vector<float> values(count, -1.0f);
    const GLint location = glGetUniformLocation(program, name);
    EXPECT_GE(location, 0) << name;
    if (location >= 0) {
        glGetUniformfv(program, location, values.data());
    }
    return values;
}

} // namespace

// The runtime and the captures are declared before the demo, so they are there before it starts
// and outlive it. Every test calls start itself, which lets one of them pass another configuration
// path.
class DemoStartUpTest : public ::testing::Test {
protected:
    // The start-up opens the window itself, so the driver's error messages fail the test only from
    // here on; whatever the start-up got wrong before stays in the error flag.
    void start(const std::string& configPath = DemoStartUp::defaultConfigPath)
    {
        // FAIL leaves only this function, with demo still null. Callers therefore wrap start in
        // ASSERT_NO_FATAL_FAILURE, or they would go on to dereference it.
        try {
            demo = std::make_unique<DemoStartUp>(configPath);
        } catch (const std::exception& error) {
            FAIL() << "the start-up failed: " << error.what();
        }
        EXPECT_EQ(glGetError(), GL_NO_ERROR);
        ZORVA::Testing::enableDebugOutput();
        // Tests run in parallel from one directory.
        ImGui::GetIO().IniFilename = nullptr;
        SDL_HideWindow(systems().getSystem<WindowSystem>()->window);
    }

    void TearDown() override
    {
        // After a failed start there may be no context to call OpenGL in. Otherwise the queued
        // commands are finished before the demo that issued them is destroyed.
        if (demo) {
            glFinish();
        }
        demo.reset();
    }

    static SystemManager& systems() { return Runtime::getSystemManager(); }
    static EntityManager& entities() { return Runtime::getEntityManager(); }
    // Hands out a plain pointer for comparison only; the camera selection system keeps the
    // ownership.
    static Entity* debugCamera() { return systems().getSystem<CameraSelectionSystem>()->debugCamera.get(); }

    Runtime runtime;
    ZORVA::Testing::LogCapture console{"console"};
    ZORVA::Testing::LogCapture logger{"logger"};
    ZORVA::Testing::TemporaryDirectory directory;
    std::unique_ptr<DemoStartUp> demo;
};

TEST_F(DemoStartUpTest, RegistersTheSystemsAndInputMappersInFrameOrder)
{
    ASSERT_NO_FATAL_FAILURE(start());

    // Compared whole, so an added, missing or moved system fails. Input comes before the camera
    // movement that follows it, and the transforms come before the rendering.
    EXPECT_THAT(systems().systemOrder,
                ElementsAre(std::type_index(typeid(WindowSystem)), std::type_index(typeid(InputSystem)),
                            std::type_index(typeid(FPSCameraMovementSystem)), std::type_index(typeid(PhysicsSystem)),
                            std::type_index(typeid(AnimationSystem)), std::type_index(typeid(TransformSystem)),
                            std::type_index(typeid(SimpleGPUParticleSystem)), std::type_index(typeid(RenderSystem)),
                            std::type_index(typeid(DebugSystem)), std::type_index(typeid(CameraSelectionSystem))));
    std::vector<std::type_index> mappers;
    for (const auto& mapper : systems().getSystem<InputSystem>()->inputMappers) {
        // The dereference gives the type of the mapper object itself; without it typeid would name
        // the shared pointer, the same for all four.
        mappers.emplace_back(typeid(*mapper));
    }
    EXPECT_THAT(mappers, ElementsAre(std::type_index(typeid(FPSCameraInputMapper)),
                                     std::type_index(typeid(VisualDebuggingInputMapper)),
                                     std::type_index(typeid(CameraSelectionInputMapper)),
                                     std::type_index(typeid(DebugInputMapper))));
}

TEST_F(DemoStartUpTest, SkyIsTheClouds1CubeMapOfTheSixFacesAtBrightness5000)
{
    ASSERT_NO_FATAL_FAILURE(start());

    const Skybox& sky = systems().getSystem<RenderSystem>()->skybox;
    EXPECT_FLOAT_EQ(sky.brightness, 5000.0f);
    EXPECT_TRUE(sky.useTexture);
    ASSERT_NE(sky.texture, nullptr);
    // Checked first because at() throws for a missing key. The next line then compares pointers:
    // the sky must use the cached texture itself, not an equal one.
    ASSERT_EQ(Resources::textures.count("clouds1"), 1u);
    EXPECT_EQ(sky.texture, Resources::textures.at("clouds1"));
    EXPECT_NE(sky.shader, nullptr);
    EXPECT_THAT(logger.texts(), IsEmpty()) << "a face that does not load is logged";

    // Each face holds its own image: the same files loaded in cube-map order give the same texels.
    const auto reference = Resources::loadSkyboxTexture("reference", cloudFaces);
    // The reference is loaded under another name, so the sky is compared with a second texture
    // rather than with itself.
    std::vector<std::vector<std::uint8_t>> expected;
    for (int face = 0; face < 6; ++face) {
        expected.push_back(ZORVA::Testing::readCubeFaceRGBA8(reference->id, face, 0));
        // Two failed reads would both be empty and count as equal, so an empty one stops the test.
        ASSERT_FALSE(expected.back().empty());
        // Each face is compared with the ones before it, 15 pairs in all. If two images were
        // alike, swapping them would go unnoticed below.
        for (int other = 0; other < face; ++other) {
            ASSERT_TRUE(expected[static_cast<std::size_t>(other)] != expected.back()) << "faces " << other << " and " << face;
        }
    }
    for (int face = 0; face < 6; ++face) {
        // Compared as a bool, so a failure names the face and its file instead of printing texels.
        EXPECT_TRUE(ZORVA::Testing::readCubeFaceRGBA8(sky.texture->id, face, 0) == expected[static_cast<std::size_t>(face)])
            << "face " << face << " is not " << cloudFaces[static_cast<std::size_t>(face)];
    }
}

TEST_F(DemoStartUpTest, SunIsADirectionalLightRegisteredLastAfterTheParticlesTheDebugCameraAndTheScene)
{
    ASSERT_NO_FATAL_FAILURE(start());

    const std::vector<std::shared_ptr<Entity>>& registered = entities().entities;
    // More than three entities means that the scene added at least one. It also protects the
    // unsigned subtraction below, which would wrap round to a huge index for fewer than three.
    ASSERT_GT(registered.size(), 3u);
    // With ten entities this is 7: the debug camera, the particles and the sun are at 7, 8 and 9,
    // and 0 to 6 have to carry a tag, which marks them as scene nodes here.
    const std::size_t demoOwn = registered.size() - 3;
    EXPECT_EQ(registered[demoOwn].get(), debugCamera());
    EXPECT_EQ(registered[demoOwn + 1], demo->particles);
    EXPECT_EQ(registered[demoOwn + 2], demo->light);
    for (std::size_t i = 0; i < demoOwn; ++i) {
        EXPECT_TRUE(registered[i]->hasComponent<TagComponent>()) << "entity " << i << " is not a scene node";
    }

    const Entity& sun = *demo->light;
    EXPECT_TRUE(sun.hasComponent<TransformComponent>());
    const auto* component = sun.component<LightComponent>();
    EXPECT_EQ(component->type, std::type_index(typeid(DirectionalLight)));
    // The component names the light's type separately from the object it holds, so both are
    // checked; the cast gives null if the object is something else.
    const auto* light = dynamic_cast<const DirectionalLight*>(component->light.get());
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->direction, glm::vec4(1.0f, -2.0f, -1.0f, 1.0f));
    EXPECT_EQ(light->diffuse, glm::vec4(6000.0f, 6000.0f, 6000.0f, 1.0f));
    // Unlike the diffuse colour, whose fourth component is 1, the ambient one has 200 in all four.
    EXPECT_EQ(light->ambient, glm::vec4(200.0f, 200.0f, 200.0f, 200.0f));
    // Everything else stays a directional light's default.
    const DirectionalLight defaults;
    // Compared with a default-constructed light instead of literals, so a changed engine default
    // does not fail this test, while a value the demo overrides does.
    EXPECT_EQ(light->position, defaults.position);
    EXPECT_EQ(light->specular, defaults.specular);
    EXPECT_FLOAT_EQ(light->attConstant, defaults.attConstant);
    EXPECT_FLOAT_EQ(light->attLinear, defaults.attLinear);
    EXPECT_FLOAT_EQ(light->attQuadratic, defaults.attQuadratic);
    EXPECT_FLOAT_EQ(light->coneAngle, defaults.coneAngle);
    EXPECT_FLOAT_EQ(light->coneBlend, defaults.coneBlend);
    EXPECT_EQ(light->directional, 1);
    EXPECT_FLOAT_EQ(light->shadowDepthMargin, defaults.shadowDepthMargin);
}

TEST_F(DemoStartUpTest, ParticleEmitterSpawnsGlowingSpheresWithItsOwnUniforms)
{
    ASSERT_NO_FATAL_FAILURE(start());

    const Entity& particles = *demo->particles;
    EXPECT_EQ(particles.component<TransformComponent>()->position, glm::vec3(-1.2f, 1.2f, 2.0f));
    EXPECT_TRUE(particles.component<AABBComponent>()->aabb.isEmpty());

    const auto* emitter = particles.component<SimpleGPUParticleComponent>();
    const ParticleSimulationState& simulation = *emitter->simulation;
    // Pointer equality: the emitter has to share the cached shader rather than hold one of its
    // own.
    EXPECT_EQ(simulation.computeShader, Resources::computeShaders.at(particleShader));
    EXPECT_EQ(simulation.maxCount, 10000u);
    EXPECT_DOUBLE_EQ(simulation.spawnRate, 1000.0);
    // An empty std::function would throw when called.
    ASSERT_TRUE(emitter->uniformSetter);
    const GLuint program = simulation.computeShader->program;
    // Called by hand, so the uniforms can be read back without running a frame.
    emitter->uniformSetter(program);
    EXPECT_THAT(uniformValues(program, "uRadius", 1), ElementsAre(10.0f));
    EXPECT_THAT(uniformValues(program, "uVelocity", 3), ElementsAre(0.0f, 0.25f, 0.0f));
    EXPECT_THAT(uniformValues(program, "uLifeTime", 2), ElementsAre(2.0f, 7.0f));

    const auto* drawn = particles.component<MeshParticleComponent>();
    // The same limit as the simulation's maxCount above; the two are stored in separate components
    // and have to be changed together.
    EXPECT_EQ(drawn->maxCount, 10000u);
    const auto* sphere = dynamic_cast<const Sphere*>(drawn->mesh.get());
    ASSERT_NE(sphere, nullptr);
    // Meshes and materials are cached under a type and a name together, so the same name may serve
    // another type.
    EXPECT_EQ(drawn->mesh, Resources::meshes.at({typeid(Sphere), "particle"}));
    EXPECT_FLOAT_EQ(sphere->radius, 0.025f);
    EXPECT_EQ(sphere->segments, 4u);
    EXPECT_EQ(sphere->rings, 3u);
    const auto* glow = dynamic_cast<const PBRMaterial*>(drawn->material.get());
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(drawn->material, Resources::materials.at({typeid(PBRMaterial), "ParticleGlow"}));
    EXPECT_EQ(glow->emission, glm::vec3(0.0f, 1.0f, 1.0f));
    EXPECT_EQ(glow->albedo, glm::vec3(0.8f));
    EXPECT_FLOAT_EQ(glow->metallic, 0.0f);
    EXPECT_FLOAT_EQ(glow->roughness, 0.5f);
}

TEST_F(DemoStartUpTest, WithoutAConfigurationFileTheDebugCameraAloneShowsTheEmptyWorldIn1024By768)
{
    // Only the name is formed and no file is written, so the path is sure not to exist in the
    // test's own directory.
    const std::string missing = directory.file("config.json");
    ASSERT_NO_FATAL_FAILURE(start(missing));

    EXPECT_THAT(logger.texts(), ElementsAre("Could not load config file! (" + missing + ")"));
    // No scene: the debug camera, the particles and the sun are all there is.
    std::vector<const Entity*> registered;
    // Collected as plain pointers, since the debug camera is only available as one. The order
    // counts too, as in the test of the sun.
    for (const auto& entity : entities().entities) {
        registered.push_back(entity.get());
    }
    EXPECT_THAT(registered, ElementsAre(debugCamera(), demo->particles.get(), demo->light.get()));
    EXPECT_TRUE(Resources::models.empty()) << "a glTF file was read";
    EXPECT_THAT(demo->adapter->cameras, IsEmpty());
    EXPECT_THAT(systems().getSystem<CameraSelectionSystem>()->cameras, IsEmpty());
    // The debug camera matches the camera signature, although the selection system's own list is
    // empty: that list does not include it.
    EXPECT_THAT(entities().getEntities<CameraSignature>()->entities, ElementsAre(debugCamera()));
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(systems().getSystem<WindowSystem>()->window, &width, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);

    // One frame with no time passing. The checks below look at what it leaves behind: the chosen
    // camera, the logs and the picture.
    systems().updateSystems(0);

    EXPECT_EQ(systems().getSystem<RenderSystem>()->camera, debugCamera());
    EXPECT_FALSE(console.contains("No active camera found."));
    EXPECT_EQ(logger.texts().size(), 1u) << "the configuration error is logged once";
    // The picture waits in the back buffer for the next frame's swap: sky, blue above the horizon.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // OpenGL counts rows from the bottom, so row 760 of 768 is close to the upper edge, and column
    // 512 is the middle of 1024.
    const std::vector<std::uint8_t> top = ZORVA::Testing::readPixelsRGBA8(512, 760, 1, 1);
    // Bytes are widened to int in the sum, so a red of 240 gives 270 and does not wrap. The margin
    // of 30 rules out black, grey and white, which a missing sky could leave.
    EXPECT_GT(top[2], top[0] + 30) << "top of the picture: " << int(top[0]) << ", " << int(top[1]) << ", " << int(top[2]);
}
