/*
 * Runs GPU particle emitters with the demo's compute shader and checks counts, uniforms and
 * particle positions read back from the GPU. The tests add entities to the shared entity manager,
 * and process() picks them up from there, taking the frame time in microseconds. Between frames an
 * emitter's live count and a pair of alternating buffers carry its state on. Positions are random,
 * so they are checked by bounds and averages, while birth counts are exact as long as no particle
 * can die. The last test issues the dispatch by hand to see the shader's own count.
 */
#include "systems/particles/SimpleGPUParticleSystem.hpp"

#include "EntityManager.hpp"
#include "Runtime.hpp"
#include "components/MeshParticleComponent.hpp"
#include "components/SimpleGPUParticleComponent.hpp"
#include "components/TransformComponent.hpp"
#include "systems/TransformSystem.hpp"
#include "systems/render-engine/materials/shaders/ComputeShader.hpp"
#include "systems/render-engine/materials/shaders/Shader.hpp"

#include "GLContext.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

using namespace gl;
using namespace ZORVA::Engine;
using ZORVA::Testing::readBufferAs;

namespace {

const std::string demoShader = "resources/particle-systems/platform-particles.glsl";

// The demo's settings for its emitter.
constexpr float demoRadius = 10.0f;
const glm::vec3 demoVelocity(0.0f, 0.25f, 0.0f);
const glm::vec2 demoLifeTime(2.0f, 7.0f);
const glm::vec3 demoPosition(-1.2f, 1.2f, 2.0f);

// Locations come from the given program, but the glUniform calls write to the current one, so the
// program passed in must already be in use.
void setDemoUniforms(GLuint program)
{
    glUniform1f(ZORVA::RenderCore::getUniformLocation(program, "uRadius"), demoRadius);
    glUniform3fv(ZORVA::RenderCore::getUniformLocation(program, "uVelocity"), 1, glm::value_ptr(demoVelocity));
    glUniform2fv(ZORVA::RenderCore::getUniformLocation(program, "uLifeTime"), 1, glm::value_ptr(demoLifeTime));
}

class SimpleGPUParticleSystemTest : public ZORVA::Testing::CachedResourcesTest {
protected:
    // The components are OpenGL objects: they go before the context does.
    void TearDown() override
    {
        Runtime::getEntityManager().clearEntities();
        CachedResourcesTest::TearDown();
    }

    std::shared_ptr<Entity> addEmitter(std::uint32_t capacity, float rate, const glm::vec3& position, bool withTransform = true)
    {
        auto entity = std::make_shared<Entity>();
        if (withTransform) {
            entity->add<TransformComponent>();
            TransformComponent& transform = *entity->component<TransformComponent>();
            transform.position = position;
            // No TransformSystem pass runs in these tests, so the matrix is computed here by hand,
            // after the position is set.
            TransformSystem::computeLocalMatrix(transform);
        }
        entity->add<SimpleGPUParticleComponent>(demoShader, capacity, rate);
        entity->add<MeshParticleComponent>(capacity);
        // process() receives only a time, so an emitter that is not registered here would not be
        // simulated.
        Runtime::getEntityManager().addEntity(entity);
        return entity;
    }

    static MeshParticleComponent& particlesOf(const std::shared_ptr<Entity>& entity)
    {
        return *entity->component<MeshParticleComponent>();
    }

    // The translations of the live particles' model matrices; every matrix must be finite and
    // carry no scale of its own (the particle mesh gives the size).
    static std::vector<glm::vec3> liveTranslations(const MeshParticleComponent& particles)
    {
        std::vector<glm::vec3> translations;
        // Reads only the first liveCount matrices; what the buffer holds beyond them does not
        // belong to living particles.
        for (const glm::mat4& m : readBufferAs<glm::mat4>(particles.transformBuffer, particles.liveCount)) {
            for (int c = 0; c < 4; ++c) {
                for (int r = 0; r < 4; ++r) {
                    EXPECT_TRUE(std::isfinite(m[c][r]));
                }
            }
            for (int axis = 0; axis < 3; ++axis) {
                // The first three columns are the images of the axes, so a length of 1 for each
                // means the matrix does not scale.
                EXPECT_NEAR(glm::length(glm::vec3(m[axis])), 1.0f, 1e-5f);
            }
            translations.emplace_back(m[3]);
        }
        return translations;
    }

    // Within the radius of the emitter, plus the drift of the longest life.
    static void expectInsideTheCloud(const std::vector<glm::vec3>& translations)
    {
        // 10 + 0.25 * 7 + 0.001 = 11.751: the birth radius, the farthest drift in the longest
        // life, and a little room for rounding.
        const float reach = demoRadius + glm::length(demoVelocity) * demoLifeTime.y + 1e-3f;
        for (const glm::vec3& translation : translations) {
            // A failed ASSERT leaves only this helper; the calling test is marked as failed but
            // goes on.
            ASSERT_LE(glm::distance(translation, demoPosition), reach) << translation.x << " " << translation.y << " "
                                                                       << translation.z;
        }
    }

    SimpleGPUParticleSystem system;
};

TEST_F(SimpleGPUParticleSystemTest, EveryEmitterRunsInOrderWithItsSetterAfterTheEngineUniforms)
{
    // At 16 ms a frame the rates give whole births: 1000 * 0.016 = 16, 500 * 0.016 = 8 and 250 *
    // 0.016 = 4.
    const auto first = addEmitter(100, 1000.0f, {1.0f, 2.0f, 3.0f});
    const auto unset = addEmitter(100, 500.0f, {0.0f, 0.0f, 0.0f});
    const auto third = addEmitter(100, 250.0f, {0.0f, 0.0f, 0.0f});
    // What each setter saw when called: the emitter, the program it was given, the current
    // program and this frame's engine uniforms on it.
    struct Call {
        const Entity* emitter;
        GLuint program;
        std::int64_t currentProgram;
        GLuint lastCount;
        GLuint spawnCount;
        float deltaTime;
        glm::mat4 origin;
    };
    std::vector<Call> calls;
    for (const auto& entity : {first, third}) {
        // The emitter is captured as a plain pointer, which stays valid because first and third
        // hold the entities until the test ends. A captured shared_ptr would make the entity keep
        // itself alive through its own component.
        entity->component<SimpleGPUParticleComponent>()->uniformSetter = [&calls, emitter = entity.get()](GLuint program) {
            const ParticleSimulationState& state = *emitter->component<SimpleGPUParticleComponent>()->simulation;
            // The zeros are placeholders that the reads below replace with the values the program
            // holds at the moment of the call.
            Call call{emitter, program, ZORVA::RenderCore::Shader::currentProgram, 0, 0, 0.0f, glm::mat4(0.0f)};
            glGetUniformuiv(program, state.lastCountLocation, &call.lastCount);
            glGetUniformuiv(program, state.spawnCountLocation, &call.spawnCount);
            glGetUniformfv(program, state.deltaTimeLocation, &call.deltaTime);
            glGetUniformfv(program, state.originTransformationLocation, glm::value_ptr(call.origin));
            calls.push_back(call);
            setDemoUniforms(program);
        };
    }

    system.process(16000);
    system.process(16000);

    const GLuint program = first->component<SimpleGPUParticleComponent>()->simulation->computeShader->program;
    ASSERT_EQ(calls.size(), 4u);
    // Emitters run in the order they were added, frame after frame, and the one without a setter
    // makes no call. In the second frame lastCount is what the first frame left: 16 and 4.
    const std::tuple<const Entity*, GLuint, GLuint> expected[] = {
        {first.get(), 0, 16}, {third.get(), 0, 4}, {first.get(), 16, 16}, {third.get(), 4, 4}};
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].emitter, std::get<0>(expected[i])) << "call " << i;
        EXPECT_EQ(calls[i].program, program) << "call " << i;
        EXPECT_EQ(calls[i].currentProgram, static_cast<std::int64_t>(program)) << "call " << i;
        EXPECT_EQ(calls[i].lastCount, std::get<1>(expected[i])) << "call " << i;
        EXPECT_EQ(calls[i].spawnCount, std::get<2>(expected[i])) << "call " << i;
        EXPECT_FLOAT_EQ(calls[i].deltaTime, 0.016f) << "call " << i;
        EXPECT_EQ(calls[i].origin, calls[i].emitter->component<TransformComponent>()->globalMatrix) << "call " << i;
    }
    // Two frames of 16 births, and no deaths, since 32 ms is far below the shortest life of 2 s.
    EXPECT_EQ(particlesOf(first).liveCount, 32u);
    EXPECT_EQ(particlesOf(third).liveCount, 8u);
    // Simulated without a setter call; it shares the program, so it runs with the values the
    // setter before it left there.
    EXPECT_EQ(particlesOf(unset).liveCount, 16u);
}

TEST_F(SimpleGPUParticleSystemTest, EmitterWithoutTransformThrowsTheComponentLookupError)
{
    const auto emitter = addEmitter(100, 1000.0f, {}, false);
    try {
        system.process(16000);
        FAIL() << "process ran an emitter without a TransformComponent";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Entity does not contain the requested component.");
    }
    // An untouched accumulator and buffer flag show that the lookup failed before the emitter's
    // state was advanced.
    EXPECT_EQ(emitter->component<SimpleGPUParticleComponent>()->simulation->spawnAccumulator, 0.0) << "nothing ran";
    EXPECT_FALSE(emitter->component<SimpleGPUParticleComponent>()->simulation->pingPong);
}

TEST_F(SimpleGPUParticleSystemTest, DemoEmitterGrowsTowardsRateTimesLifetimeInsideItsCloud)
{
    // At 1000 births per second and at most 7 s of life no more than about 7000 particles can
    // live, so the capacity of 10000 does not affect the counts.
    const auto emitter = addEmitter(10000, 1000.0f, demoPosition);
    emitter->component<SimpleGPUParticleComponent>()->uniformSetter = setDemoUniforms;
    const MeshParticleComponent& particles = particlesOf(emitter);

    // 100 ms frames: 100 births each, no death before the shortest life of 2 s.
    for (int frame = 1; frame <= 20; ++frame) {
        system.process(100000);
        ASSERT_EQ(particles.liveCount, std::uint32_t(frame) * 100u) << "frame " << frame;
    }
    expectInsideTheCloud(liveTranslations(particles));

    // Frame 100 is at 10 s, past the longest life of 7 s, so births and deaths have come into
    // balance by then.
    for (int frame = 21; frame <= 100; ++frame) {
        system.process(100000);
        ASSERT_LE(particles.liveCount, particles.maxCount) << "frame " << frame;
    }
    // Lifetimes are uniform in 2..7 s: 1000 per second times the mean life of 4.5 s.
    EXPECT_GT(particles.liveCount, 4000u);
    EXPECT_LT(particles.liveCount, 5000u);

    const std::vector<glm::vec3> translations = liveTranslations(particles);
    expectInsideTheCloud(translations);
    // Spread over the ball: centred on the emitter sideways, lifted by the drift, at three
    // quarters of the radius on average.
    glm::vec3 centre(0.0f);
    float meanDistance = 0.0f;
    for (const glm::vec3& translation : translations) {
        centre += translation;
        meanDistance += glm::distance(translation, demoPosition);
    }
    centre /= float(translations.size());
    meanDistance /= float(translations.size());
    EXPECT_NEAR(centre.x, demoPosition.x, 0.5f);
    EXPECT_NEAR(centre.z, demoPosition.z, 0.5f);
    EXPECT_GT(centre.y, demoPosition.y - 0.5f);
    // The limit is 1.2 + 0.5 + 0.25 * 7 = 3.45: the emitter's height, the sampling tolerance and
    // the full drift of the longest life.
    EXPECT_LT(centre.y, demoPosition.y + 0.5f + demoVelocity.y * demoLifeTime.y);
    // For points spread evenly through a ball the mean distance from the centre is 3/4 of the
    // radius, here 7.5; the tolerance takes in the drift and the random spread.
    EXPECT_NEAR(meanDistance, 0.75f * demoRadius, 1.0f);
}

TEST_F(SimpleGPUParticleSystemTest, DemoEmitterNeverHoldsMoreThanItsCapacity)
{
    const auto emitter = addEmitter(1500, 1000.0f, demoPosition);
    emitter->component<SimpleGPUParticleComponent>()->uniformSetter = setDemoUniforms;
    const MeshParticleComponent& particles = particlesOf(emitter);

    // A 10 s frame asks for 10000 births from one work group: the capacity fills at once.
    system.process(10000000);
    ASSERT_EQ(particles.liveCount, 1500u);
    std::vector<glm::vec3> translations = liveTranslations(particles);
    expectInsideTheCloud(translations);
    // Compares exact coordinates, so particles that started from the same random values collapse
    // into one entry and lower the count.
    std::set<std::tuple<float, float, float>> distinct;
    for (const glm::vec3& translation : translations) {
        distinct.emplace(translation.x, translation.y, translation.z);
    }
    EXPECT_GT(distinct.size(), 1400u) << "births at distinct random points";

    // Full: nothing is born until particles die, from 2 s on.
    for (int frame = 1; frame <= 40; ++frame) {
        system.process(100000);
        ASSERT_LE(particles.liveCount, 1500u) << "frame " << frame;
        // Frame 19 ends 1.9 s after the births, still short of the shortest life. From frame 20 on
        // deaths are possible, and only the upper bound is checked.
        if (frame < 20) {
            EXPECT_EQ(particles.liveCount, 1500u) << "frame " << frame;
        }
    }
    expectInsideTheCloud(liveTranslations(particles));
}

TEST_F(SimpleGPUParticleSystemTest, DemoShaderItselfCountsNoMoreThanItsCapacity)
{
    // The dispatch as simulate runs it, with counter 0 read straight after, before the engine's
    // clamp could hide an overcount.
    const auto emitter = addEmitter(1500, 1000.0f, demoPosition);
    ParticleSimulationState& state = *emitter->component<SimpleGPUParticleComponent>()->simulation;
    MeshParticleComponent& particles = particlesOf(emitter);
    const auto dispatchAndCount = [&](float dt) {
        const std::uint32_t zero = 0;
        // The counter has to start from zero for each dispatch, or the result would include the
        // previous count.
        glClearNamedBufferData(state.counterBuffers[0], GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, &zero);
        GPUMeshParticleSystem::emit(state, particles, emitter->component<TransformComponent>()->globalMatrix, dt);
        // Comes after emit() because these uniform calls need the simulation program to be
        // current.
        setDemoUniforms(state.computeShader->program);
        glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, 0, state.counterBuffers[0]);
        glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, 1, state.counterBuffers[1]);
        // The flag decides which buffer goes where: false binds buffer 0 at 2 and buffer 1 at 3,
        // true the reverse. Flipping it after the dispatch brings the buffer that was at 3 to
        // binding 2 next time.
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 2, state.particleBuffers[state.pingPong ? 1 : 0]);
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 3, state.particleBuffers[state.pingPong ? 0 : 1]);
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 4, particles.transformBuffer);
        // One group per 256 live particles plus one: 0 gives 1 group, so births are possible from
        // an empty start, and 1500 gives 5 + 1 = 6.
        const GLuint groups = (particles.liveCount >> 8) + 1;
        glUniform1ui(state.invocationCountLocation, groups);
        state.computeShader->dispatch(groups);
        glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
        state.pingPong = !state.pingPong;
        return readBufferAs<std::uint32_t>(state.counterBuffers[0], 1)[0];
    };

    EXPECT_EQ(dispatchAndCount(10.0f), 1500u) << "10000 births asked for, room for 1500";
    // process() is not run here, so the live count is carried over by hand; the next dispatch
    // derives its group count from it.
    particles.liveCount = 1500;
    EXPECT_EQ(dispatchAndCount(0.1f), 1500u) << "all alive, no room for the 100 births";
}

} // namespace
