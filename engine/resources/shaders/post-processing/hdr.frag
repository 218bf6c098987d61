#version 450 core
// Tone mapping with automatic exposure. The average log2 luminance comes from the small mip
// level on image unit 1; the adapted value persists in the g channel of the luminance texture's
// level 0 (every pixel keeps a copy), b marks it as set (channel layout in ../README.md).

in vec2 uv;

layout(std140, binding = 0) uniform ScreenBlock {
    int width;
    int height;
    int samples;
    float exposureScale;
} screen;

layout(binding = 0) uniform sampler2D imageInput;
layout(binding = 0, rgba16f) uniform image2D luminance;
layout(binding = 1, rgba16f) readonly uniform image2D averageLuminance;

uniform float deltaTime;
uniform int mipmapCount;

layout(location = 0) out vec4 colour;

const float KEY = 0.18;
const float ADAPTATION_RATE = 1.5;
const float MIN_LOG_LUMINANCE = -16.0;
const float MAX_LOG_LUMINANCE = 16.0;
const float HALF_MAX = 65504.0;

float finite(float v)
{
    return (isnan(v) || isinf(v)) ? 0.0 : v;
}

vec3 filmic(vec3 x)
{
    return clamp(x * (2.51 * x + 0.03) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

float averageLogLuminance(ivec2 pixel)
{
    if (mipmapCount < 1) {
        return imageLoad(luminance, pixel).r;
    }
    ivec2 size = min(imageSize(averageLuminance), ivec2(16));
    float sum = 0.0;
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            sum += finite(imageLoad(averageLuminance, ivec2(x, y)).r);
        }
    }
    return sum / float(max(size.x * size.y, 1));
}

void main()
{
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec3 radiance = texelFetch(imageInput, pixel, 0).rgb;
    // Half-float overflow arrives as infinity and 0/0 as NaN: neither may reach the exposure.
    radiance = clamp(mix(radiance, vec3(0.0), isnan(radiance)), 0.0, HALF_MAX);

    float average = clamp(finite(averageLogLuminance(pixel)), MIN_LOG_LUMINANCE, MAX_LOG_LUMINANCE);
    vec4 stored = imageLoad(luminance, pixel);
    float adapted = average;
    if (stored.b > 0.5 && !isnan(stored.g) && !isinf(stored.g)) {
        float dt = clamp(finite(deltaTime), 0.0, 60.0);
        adapted = mix(stored.g, average, 1.0 - exp(-ADAPTATION_RATE * dt));
    }
    adapted = clamp(adapted, MIN_LOG_LUMINANCE, MAX_LOG_LUMINANCE);
    imageStore(luminance, pixel, vec4(stored.r, adapted, 1.0, stored.a));

    float exposure = KEY / exp2(adapted) * clamp(finite(screen.exposureScale), 0.0, 1.0e6);
    colour = vec4(filmic(radiance * exposure), 1.0);
}
