#version 450 core
// Platform particles: small particles that appear at random points within uRadius of the emitter,
// drift at uVelocity and live a random time between uLifeTime.x and uLifeTime.y seconds.
//
// Particle state (32 bytes, std430): positionAge = (position in the emitter's space, age in
// seconds), velocityLifetime = (velocity in units per second, lifetime in seconds). All-zero
// bytes are a dead particle (lifetime 0).
//
// Rules of one dispatch (counters 0 and 1 are 0 at its start):
// - invocation i < min(lastCount, maxCount) adds deltaTime to the age of input particle i; while
//   the age is below the lifetime the particle moves by velocity x deltaTime and is kept.
// - min(spawnCount, maxCount - min(lastCount, maxCount)) particles are born at age 0. Every
//   invocation draws birth numbers from counter 1 until they are all handed out, so any number of
//   groups gives birth to all of them.
// - a kept or born particle takes its output index from counter 0 and writes its state to binding
//   3 and its model matrix, originTransformation x translation x particleScale, to binding 4.
//   At most lastCount particles are kept, so kept and born never exceed maxCount; every write is
//   checked against maxCount as well.

layout(local_size_x = 256) in;

struct Particle {
    vec4 positionAge;
    vec4 velocityLifetime;
};

layout(binding = 0, offset = 0) uniform atomic_uint writtenCount;
layout(binding = 1, offset = 0) uniform atomic_uint birthTicket;

layout(std430, binding = 2) readonly buffer PreviousParticles { Particle previousParticles[]; };
layout(std430, binding = 3) writeonly buffer NextParticles { Particle nextParticles[]; };
layout(std430, binding = 4) writeonly buffer ParticleTransforms { mat4 transforms[]; };

uniform mat4 originTransformation;
uniform uint lastCount;
uniform uint maxCount;
uniform uint spawnCount;
uniform float deltaTime;

uniform float uRadius;
uniform vec3 uVelocity;
uniform vec2 uLifeTime;

// The mesh gives a particle its size (the demo draws spheres of 2.5 cm): no further scale.
const float particleScale = 1.0;

// PCG integer hash.
uint hash(uint v)
{
    uint state = v * 747796405u + 2891336453u;
    uint word = ((state >> ((state >> 28u) + 4u)) ^ state) * 277803737u;
    return (word >> 22u) ^ word;
}

// Uniform in [0, 1).
float nextRandom(inout uint seed)
{
    seed = hash(seed);
    return float(seed >> 8) / 16777216.0;
}

void keep(Particle particle)
{
    uint index = atomicCounterIncrement(writtenCount);
    if (index >= maxCount) {
        return;
    }
    nextParticles[index] = particle;
    mat4 local = mat4(vec4(particleScale, 0.0, 0.0, 0.0), vec4(0.0, particleScale, 0.0, 0.0),
                      vec4(0.0, 0.0, particleScale, 0.0), vec4(particle.positionAge.xyz, 1.0));
    transforms[index] = originTransformation * local;
}

void giveBirth(uint number, uint previous)
{
    // Varies from frame to frame: the living particles sampled here have aged since the last one.
    uint seed = hash(number ^ hash(lastCount ^ hash(floatBitsToUint(deltaTime))));
    if (previous > 0u) {
        Particle sampled = previousParticles[(number * 2654435761u) % previous];
        seed ^= hash(floatBitsToUint(sampled.positionAge.w) ^ hash(floatBitsToUint(sampled.positionAge.x)));
    }
    // A uniform point of the ball of radius uRadius.
    float z = 2.0 * nextRandom(seed) - 1.0;
    float angle = 6.28318530718 * nextRandom(seed);
    float radius = uRadius * pow(nextRandom(seed), 1.0 / 3.0);
    float ring = sqrt(max(0.0, 1.0 - z * z));
    vec3 position = radius * vec3(ring * cos(angle), ring * sin(angle), z);
    float lifetime = mix(uLifeTime.x, uLifeTime.y, nextRandom(seed));
    keep(Particle(vec4(position, 0.0), vec4(uVelocity, lifetime)));
}

void main()
{
    uint previous = min(lastCount, maxCount);
    uint i = gl_GlobalInvocationID.x;
    if (i < previous) {
        Particle particle = previousParticles[i];
        particle.positionAge.w += deltaTime;
        if (particle.positionAge.w < particle.velocityLifetime.w) {
            particle.positionAge.xyz += particle.velocityLifetime.xyz * deltaTime;
            keep(particle);
        }
    }

    uint births = min(spawnCount, maxCount - previous);
    if (births == 0u) {
        return;
    }
    for (uint number = atomicCounterIncrement(birthTicket); number < births;
         number = atomicCounterIncrement(birthTicket)) {
        giveBirth(number, previous);
    }
}
