#version 450 core
// One direction of a separable 9-tap Gaussian blur of "emissionInput" (unit 4), used for the
// glow and for the reflection blur. Steps are destination pixels: the screen block holds the
// blur target's size while it runs.

in vec2 uv;

layout(std140, binding = 0) uniform ScreenBlock {
    int width;
    int height;
    int samples;
    float exposureScale;
} screen;

layout(binding = 4) uniform sampler2D emissionInput;
uniform bool horizontal;
// Not set by the engine; the initialiser keeps the blur unscaled.
uniform float brightness = 1.0;

layout(location = 0) out vec4 colour;

const float MAX_RADIANCE = 16384.0;
const float WEIGHTS[5] = float[](0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);

// NaN becomes 0; anything above MAX_RADIANCE, infinity included, becomes MAX_RADIANCE.
vec4 limitRadiance(vec4 v)
{
    return clamp(mix(v, vec4(0.0), isnan(v)), 0.0, MAX_RADIANCE);
}

vec4 finiteSample(vec2 coordinates)
{
    return limitRadiance(texture(emissionInput, coordinates));
}

void main()
{
    vec2 pixel = 1.0 / vec2(max(screen.width, 1), max(screen.height, 1));
    vec2 stepSize = horizontal ? vec2(pixel.x, 0.0) : vec2(0.0, pixel.y);
    vec4 sum = finiteSample(uv) * WEIGHTS[0];
    for (int i = 1; i < 5; ++i) {
        sum += (finiteSample(uv + stepSize * float(i)) + finiteSample(uv - stepSize * float(i)))
               * WEIGHTS[i];
    }
    colour = limitRadiance(sum * brightness);
}
