/*
 * Drives the GPU particle simulation with small compute shaders written to temporary files, and
 * checks what reaches the shader and what comes back. A frame has two steps: emit works out the
 * spawn count and sets uniforms, then simulate dispatches, turns the written counter into
 * liveCount and swaps the two particle buffers. ParticleSimulationState carries buffers, counters
 * and the spawn fraction from frame to frame, while MeshParticleComponent holds the transforms and
 * the live count that sizes the next dispatch. The probe shader reports its inputs, the ageing
 * shader keeps real particles, and the overcounting shader pushes the counter past the capacity.
 */
#include "systems/particles/GPUMeshParticleSystem.hpp"

#include "components/MeshParticleComponent.hpp"
#include "components/ParticleSimulationState.hpp"
#include "components/SimpleGPUParticleComponent.hpp"
#include "systems/render-engine/materials/shaders/ComputeShader.hpp"

#include "CaseName.hpp"
#include "GLContext.hpp"
#include "TemporaryDirectory.hpp"
#include "TestDrawing.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace gl;
using ZORVA::Engine::GPUMeshParticleSystem;
using ZORVA::Engine::MeshParticleComponent;
using ZORVA::Engine::ParticleSimulationState;
using ZORVA::Engine::SimpleGPUParticleComponent;
using ZORVA::Testing::bufferParameter;
using ZORVA::Testing::indexedBinding;
using ZORVA::Testing::readBufferAs;

namespace {

// The fixture shaders' particle: 32 bytes like every particle state.
struct TestParticle {
    std::uint32_t id;
    float age;
    std::uint32_t passes;
    std::uint32_t spare[5];
};
// The tests read the buffers back as arrays of this struct, so its size must equal the shader's
// std430 stride: eight 4-byte words without padding.
static_assert(sizeof(TestParticle) == 32);

// The engine's side of the compute-shader interface, for the fixture shaders below.
const std::string interfaceSource = R"(#version 450 core
layout(local_size_x = 256) in;
struct Particle { uint id; float age; uint passes; uint spare[5]; };
layout(binding = 0, offset = 0) uniform atomic_uint written;
layout(binding = 1, offset = 0) uniform atomic_uint second;
layout(std430, binding = 2) readonly buffer Previous { Particle previous[]; };
layout(std430, binding = 3) writeonly buffer Next { Particle next[]; };
layout(std430, binding = 4) writeonly buffer Transforms { mat4 transforms[]; };
uniform mat4 originTransformation;
uniform uint lastCount;
uniform uint maxCount;
uniform uint spawnCount;
uniform uint invocationCount;
uniform float deltaTime;
)";

// Counts nothing; every invocation ticks counter 1; invocation 0 writes what it was given into
// next[0] (id: groups dispatched, age: deltaTime, passes: invocationCount, spare: lastCount,
// maxCount, spawnCount) and originTransformation into transforms[0].
const std::string probeSource = interfaceSource + R"(
void main() {
    atomicCounterIncrement(second);
    if (gl_GlobalInvocationID.x == 0u) {
        next[0] = Particle(gl_NumWorkGroups.x, deltaTime, invocationCount, uint[5](lastCount, maxCount, spawnCount, 0u, 0u));
        transforms[0] = originTransformation;
    }
}
)";

// Keeps every particle, one deltaTime older and one pass further; particle i of the spawns is
// born with id 100 + i, age 0.
const std::string ageingSource = interfaceSource + R"(
void main() {
    uint i = gl_GlobalInvocationID.x;
    if (i < lastCount) {
        Particle p = previous[i];
        p.age += deltaTime;
        p.passes += 1u;
        uint k = atomicCounterIncrement(written);
        next[k] = p;
        transforms[k] = mat4(p.age);
    }
    if (i < spawnCount) {
        uint k = atomicCounterIncrement(written);
        next[k] = Particle(100u + i, 0.0, 0u, uint[5](0u, 0u, 0u, 0u, 0u));
        transforms[k] = mat4(0.0);
    }
}
)";

// Counts every invocation, whatever the capacity.
const std::string overcountingSource = interfaceSource + R"(
void main() {
    atomicCounterIncrement(written);
    if (gl_GlobalInvocationID.x == 0u) {
        next[0].id = lastCount;
    }
}
)";

// Named view of the values that the probe shader packs into one TestParticle. firstProbe fills it
// with a braced list, so the member order here must match the order there.
struct Probe {
    std::uint32_t groups;
    float deltaTime;
    std::uint32_t invocationCount;
    std::uint32_t lastCount;
    std::uint32_t maxCount;
    std::uint32_t spawnCount;
};

std::uint32_t counterValue(GLuint counter)
{
    return readBufferAs<std::uint32_t>(counter, 1)[0];
}

std::uint32_t uintUniform(GLuint program, GLint location)
{
    GLuint value = 0;
    glGetUniformuiv(program, location, &value);
    return value;
}

class GPUMeshParticleSystemTest : public ZORVA::Testing::CachedResourcesTest {
protected:
    std::string shader(const std::string& name, const std::string& source) const { return files.write(name, source); }

    // What the probe wrote in the first simulation (into the second buffer).
    static Probe firstProbe(const ParticleSimulationState& state)
    {
        // pingPong starts out false, so the first simulation reads buffer 0 and writes buffer 1. A
        // second one would write buffer 0, and its result would not show up here.
        const TestParticle written = readBufferAs<TestParticle>(state.particleBuffers[1], 1)[0];
        return {written.id, written.age, written.passes, written.spare[0], written.spare[1], written.spare[2]};
    }

    ZORVA::Testing::TemporaryDirectory files;
};

TEST_F(GPUMeshParticleSystemTest, StateBuffersStartZeroedAtTheirSizes)
{
    const std::string path = shader("probe.comp", probeSource);
    const ParticleSimulationState state(path, 1000, 50.0f);
    // A second state from the same path has its own capacity but must share the shader object,
    // which the pointer comparison below checks.
    const ParticleSimulationState sameFile(path, 10, 1.0f);

    EXPECT_EQ(state.spawnRate, 50.0);
    EXPECT_EQ(state.maxCount, 1000u);
    EXPECT_EQ(state.spawnAccumulator, 0.0);
    EXPECT_FALSE(state.pingPong);
    EXPECT_EQ(state.computeShader, sameFile.computeShader);
    for (const GLuint buffer : state.particleBuffers) {
        ASSERT_EQ(bufferParameter(buffer, GL_BUFFER_SIZE), 1000 * 32);
        // 32 bytes per particle are 8 words, so 1000 particles give 8000 words to check for zero.
        const std::vector<std::uint32_t> words = readBufferAs<std::uint32_t>(buffer, 1000 * 8);
        EXPECT_TRUE(std::all_of(words.begin(), words.end(), [](std::uint32_t word) { return word == 0; }));
    }
    for (const GLuint counter : state.counterBuffers) {
        ASSERT_EQ(bufferParameter(counter, GL_BUFFER_SIZE), 4);
        EXPECT_EQ(counterValue(counter), 0u);
    }
    EXPECT_EQ(bufferParameter(state.readbackBuffer, GL_BUFFER_SIZE), 4);
    for (const GLint location : {state.lastCountLocation, state.maxCountLocation, state.deltaTimeLocation,
                                 state.spawnCountLocation, state.originTransformationLocation,
                                 state.invocationCountLocation}) {
        // A location of -1 means that the linked program has no active uniform of that name. The
        // probe shader uses all six, so none of them can be optimised away.
        EXPECT_NE(location, -1);
    }
    // A clear in a format that does not suit the buffer would have failed the test through the
    // driver's error report already.
}

TEST_F(GPUMeshParticleSystemTest, ComponentsDeleteEveryBufferTheyMade)
{
    // Plain copies of the buffer names, which outlive the scope below where the destructors of
    // both components run.
    std::vector<GLuint> names;
    {
        const SimpleGPUParticleComponent emitter(shader("probe.comp", probeSource), 64, 10.0f);
        const MeshParticleComponent particles(64);
        const ParticleSimulationState& state = *emitter.simulation;
        names = {state.counterBuffers[0], state.counterBuffers[1], state.readbackBuffer, state.particleBuffers[0],
                 state.particleBuffers[1], particles.transformBuffer};

        EXPECT_FALSE(static_cast<bool>(emitter.uniformSetter));
        EXPECT_EQ(particles.maxCount, 64u);
        EXPECT_EQ(particles.liveCount, 0u);
        EXPECT_EQ(particles.mesh, nullptr);
        EXPECT_EQ(particles.material, nullptr);
        EXPECT_EQ(bufferParameter(particles.transformBuffer, GL_BUFFER_SIZE), 64 * 64);
        GLint usage = 0;
        glGetNamedBufferParameteriv(particles.transformBuffer, GL_BUFFER_USAGE, &usage);
        EXPECT_EQ(static_cast<GLenum>(usage), GL_DYNAMIC_DRAW);
        for (const GLuint name : names) {
            EXPECT_TRUE(glIsBuffer(name) == GL_TRUE) << name;
        }
    }
    // No buffer is created between the end of the scope and this loop, so a name that still
    // counted as a buffer would be one that was not deleted.
    for (const GLuint name : names) {
        EXPECT_FALSE(glIsBuffer(name) == GL_TRUE) << name;
    }
}

TEST_F(GPUMeshParticleSystemTest, UnreadableComputeShaderThrowsFromTheComponent)
{
    EXPECT_THROW(SimpleGPUParticleComponent(files.file("missing.comp"), 16, 1.0f), std::runtime_error);
}

// One run of several frames. The three lists run in parallel with one entry per frame; the test
// loops over frameTimes and indexes the other two with the same number, so they must be at least
// as long.
struct SpawnCase {
    const char* name;
    double rate;
    std::vector<float> frameTimes;
    std::vector<std::uint32_t> spawns;
    std::vector<double> accumulators;
};

void PrintTo(const SpawnCase& spawnCase, std::ostream* out)
{
    *out << spawnCase.name;
}

class GPUMeshParticleSpawnTest : public GPUMeshParticleSystemTest, public ::testing::WithParamInterface<SpawnCase> {};

TEST_P(GPUMeshParticleSpawnTest, EmitSpawnsWholeParticlesAndCarriesTheFraction)
{
    const SpawnCase& spawnCase = GetParam();
    ParticleSimulationState state(shader("probe.comp", probeSource), 100, 0.0f);
    state.spawnRate = spawnCase.rate;
    MeshParticleComponent particles(100);

    for (std::size_t frame = 0; frame < spawnCase.frameTimes.size(); ++frame) {
        // Nothing is dispatched here: the spawn count uniform and the remaining fraction are both
        // settled by emit alone.
        GPUMeshParticleSystem::emit(state, particles, glm::mat4(1.0f), spawnCase.frameTimes[frame]);
        EXPECT_EQ(uintUniform(state.computeShader->program, state.spawnCountLocation), spawnCase.spawns[frame])
            << "frame " << frame;
        // 0.016f is slightly more than 0.016, so 1000 times it leaves a remainder just under 1e-6
        // instead of 0; the tolerance covers that.
        EXPECT_NEAR(state.spawnAccumulator, spawnCase.accumulators[frame], 1e-5) << "frame " << frame;
    }
}

// Rate times frame time is added to the fraction, the whole part is spawned and the rest is kept.
// At rate 1000, two frames of 0.0005 s reach 0.5 and then 1.0, so 0 and 1 are spawned; at rate 1,
// three frames of 0.4 s reach 1.2, which spawns 1 and keeps 0.2.
const SpawnCase spawnCases[] = {
    {"SixteenMillisecondsAtAThousand", 1000.0, {0.016f}, {16}, {0.0}},
    {"HalfMillisecondsCarryHalfAParticle", 1000.0, {0.0005f, 0.0005f}, {0, 1}, {0.5, 0.0}},
    {"FirstFrameSpawnsNothing", 1000.0, {0.0f}, {0}, {0.0}},
    {"ThirdOfAParticleAddsUp", 1.0, {0.4f, 0.4f, 0.4f}, {0, 0, 1}, {0.4, 0.8, 0.2}},
};

INSTANTIATE_TEST_SUITE_P(Rates, GPUMeshParticleSpawnTest, ::testing::ValuesIn(spawnCases), ZORVA::Testing::CaseName());

struct GroupCase {
    const char* name;
    std::uint32_t liveCount;
    std::uint32_t groups;
};

void PrintTo(const GroupCase& groupCase, std::ostream* out)
{
    *out << groupCase.name;
}

class GPUMeshParticleGroupTest : public GPUMeshParticleSystemTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GPUMeshParticleGroupTest, DispatchCoversTheLiveParticlesAndOneGroupMore)
{
    const GroupCase& groupCase = GetParam();
    ParticleSimulationState state(shader("probe.comp", probeSource), 10000, 1000.0f);
    MeshParticleComponent particles(10000);
    // Set by hand as if an earlier frame had left that many particles. The buffers can stay
    // zeroed, because the probe shader does not read the previous particles.
    particles.liveCount = groupCase.liveCount;
    const glm::mat4 origin = glm::translate(glm::mat4(1.0f), glm::vec3(-1.2f, 1.2f, 2.0f));

    GPUMeshParticleSystem::emit(state, particles, origin, 0.016f);
    GPUMeshParticleSystem::simulate(state, particles);

    const Probe seen = firstProbe(state);
    EXPECT_EQ(seen.groups, groupCase.groups);
    // The uniform counts work groups of 256, not single shader invocations: 10000 live particles
    // give 40 here.
    EXPECT_EQ(seen.invocationCount, groupCase.groups);
    EXPECT_EQ(seen.lastCount, groupCase.liveCount);
    EXPECT_EQ(seen.maxCount, 10000u);
    // 1000 per second times 0.016 s, whatever the live count, even in the case where the pool is
    // already full at 10000.
    EXPECT_EQ(seen.spawnCount, 16u);
    EXPECT_EQ(seen.deltaTime, 0.016f);
    EXPECT_EQ(readBufferAs<glm::mat4>(particles.transformBuffer, 1)[0], origin);
    EXPECT_EQ(particles.liveCount, 0u) << "the probe counts nothing";
}

// The group count is liveCount / 256 + 1 in integer division: 0 and 255 give 1, 256 gives 2, and
// 10000 gives 39 + 1 = 40. The extra group matters at zero particles, where plain rounding up
// would dispatch nothing and no first particle could be born.
const GroupCase groupCases[] = {
    {"NoParticles", 0, 1},
    {"OneShortOfAGroup", 255, 1},
    {"OneFullGroup", 256, 2},
    {"DemoCapacity", 10000, 40},
};

INSTANTIATE_TEST_SUITE_P(LiveCounts, GPUMeshParticleGroupTest, ::testing::ValuesIn(groupCases), ZORVA::Testing::CaseName());

TEST_F(GPUMeshParticleSystemTest, CountersAreZeroForEveryDispatch)
{
    ParticleSimulationState state(shader("ageing.comp", ageingSource), 1000, 1000.0f);
    MeshParticleComponent particles(1000);
    GPUMeshParticleSystem::emit(state, particles, glm::mat4(1.0f), 0.016f);
    GPUMeshParticleSystem::simulate(state, particles);
    EXPECT_EQ(particles.liveCount, 16u);
    // simulate has cleared counter 0 by now, although liveCount holds the 16 that the shader
    // counted.
    EXPECT_EQ(counterValue(state.counterBuffers[0]), 0u);

    // Counter 1, ticked 256 times per group by the probe, is reset by the next emit.
    ParticleSimulationState probed(shader("probe.comp", probeSource), 1000, 0.0f);
    MeshParticleComponent probedParticles(1000);
    probedParticles.liveCount = 300;
    GPUMeshParticleSystem::emit(probed, probedParticles, glm::mat4(1.0f), 0.016f);
    GPUMeshParticleSystem::simulate(probed, probedParticles);
    // 300 live particles give 300 / 256 + 1 = 2 groups, and each of their 512 invocations ticks
    // once. simulate clears counter 0 but leaves this one standing.
    EXPECT_EQ(counterValue(probed.counterBuffers[1]), 512u);
    EXPECT_EQ(counterValue(probed.counterBuffers[0]), 0u);
    GPUMeshParticleSystem::emit(probed, probedParticles, glm::mat4(1.0f), 0.016f);
    EXPECT_EQ(counterValue(probed.counterBuffers[1]), 0u);
}

TEST_F(GPUMeshParticleSystemTest, AgesTravelThroughTheAlternatingBuffers)
{
    ParticleSimulationState state(shader("ageing.comp", ageingSource), 1000, 1000.0f);
    MeshParticleComponent particles(1000);
    // Slots are handed out by an atomic counter, so the order of particles within a buffer depends
    // on how the GPU schedules the invocations. Sorting by id makes the comparison independent of
    // that.
    const auto sortedById = [](std::vector<TestParticle> list) {
        std::sort(list.begin(), list.end(), [](const TestParticle& a, const TestParticle& b) { return a.id < b.id; });
        return list;
    };

    // Frame 0 gives birth to four particles; later frames only age them.
    for (int frame = 0; frame < 4; ++frame) {
        const bool readsSecond = frame % 2 == 1;
        // Frame 0 spawns 1000 * 0.004 = 4 particles. The later steps of 0.25 s are exact in
        // binary, so the ages reach 0.25, 0.5 and 0.75 without rounding error.
        GPUMeshParticleSystem::emit(state, particles, glm::mat4(1.0f), frame == 0 ? 0.004f : 0.25f);
        if (frame == 0) {
            // emit has already handed the count of 4 to the shader, so zeroing the rate now
            // affects the following frames and not this dispatch.
            state.spawnRate = 0.0;
        }
        GPUMeshParticleSystem::simulate(state, particles);

        EXPECT_EQ(indexedBinding(GL_SHADER_STORAGE_BUFFER_BINDING, 2), state.particleBuffers[readsSecond ? 1 : 0])
            << "frame " << frame;
        EXPECT_EQ(indexedBinding(GL_SHADER_STORAGE_BUFFER_BINDING, 3), state.particleBuffers[readsSecond ? 0 : 1])
            << "frame " << frame;
        // simulate flips the flag, so after an even frame it is true and the next frame reads
        // buffer 1.
        EXPECT_EQ(state.pingPong, !readsSecond) << "frame " << frame;
        ASSERT_EQ(particles.liveCount, 4u) << "frame " << frame;
        const auto written = sortedById(readBufferAs<TestParticle>(state.particleBuffers[readsSecond ? 0 : 1], 4));
        const auto transforms = readBufferAs<glm::mat4>(particles.transformBuffer, 4);
        for (std::uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(written[i].id, 100 + i) << "frame " << frame;
            EXPECT_FLOAT_EQ(written[i].age, 0.25f * frame) << "frame " << frame;
            EXPECT_EQ(written[i].passes, static_cast<std::uint32_t>(frame)) << "frame " << frame;
            // The transforms are not sorted by id, which does not matter because all four
            // particles share one age.
            EXPECT_FLOAT_EQ(transforms[i][0][0], 0.25f * frame) << "frame " << frame;
        }
        if (frame > 0) {
            // The input is left as the previous frame wrote it.
            const auto input = sortedById(readBufferAs<TestParticle>(state.particleBuffers[readsSecond ? 1 : 0], 4));
            for (std::uint32_t i = 0; i < 4; ++i) {
                EXPECT_FLOAT_EQ(input[i].age, 0.25f * (frame - 1)) << "frame " << frame;
            }
        }
    }
}

TEST_F(GPUMeshParticleSystemTest, CountAboveTheCapacityIsClampedBeforeItIsUsed)
{
    ParticleSimulationState state(shader("overcounting.comp", overcountingSource), 300, 0.0f);
    MeshParticleComponent particles(300);

    GPUMeshParticleSystem::emit(state, particles, glm::mat4(1.0f), 0.016f);
    GPUMeshParticleSystem::simulate(state, particles);
    EXPECT_EQ(particles.liveCount, 256u) << "one group, under the capacity";

    GPUMeshParticleSystem::emit(state, particles, glm::mat4(1.0f), 0.016f);
    GPUMeshParticleSystem::simulate(state, particles);
    // 256 live particles give 256 / 256 + 1 = 2 groups, so the counter runs past the capacity and
    // liveCount is cut to 300.
    EXPECT_EQ(particles.liveCount, 300u) << "two groups counted 512";
    EXPECT_EQ(counterValue(state.counterBuffers[0]), 0u);

    GPUMeshParticleSystem::emit(state, particles, glm::mat4(1.0f), 0.016f);
    EXPECT_EQ(uintUniform(state.computeShader->program, state.lastCountLocation), 300u);
    GPUMeshParticleSystem::simulate(state, particles);
    // The third simulation writes buffer 1 again, over the 0 that the first one left there, so the
    // 300 must come from this dispatch.
    EXPECT_EQ(readBufferAs<TestParticle>(state.particleBuffers[1], 1)[0].id, 300u) << "the shader saw the clamped count";
    EXPECT_EQ(particles.liveCount, 300u);
}

} // namespace
