#version 450 core
// Draws one texture opaque over the full-screen quad: the glow composite and the presentation.
// The multisampled path averages the samples of a multisampled texture on unit 13.

in vec2 uv;

layout(std140, binding = 0) uniform ScreenBlock {
    int width;
    int height;
    int samples;
    float exposureScale;
} screen;

uniform int isMultiSampled;
layout(binding = 1) uniform sampler2D debugTexture;
layout(binding = 13) uniform sampler2DMS debugTextureMultiSampled;

layout(location = 0) out vec4 colour;

const float MAX_RADIANCE = 16384.0;

// NaN becomes 0; anything above MAX_RADIANCE, infinity included, becomes MAX_RADIANCE.
vec3 limitRadiance(vec3 v)
{
    return clamp(mix(v, vec3(0.0), isnan(v)), 0.0, MAX_RADIANCE);
}

void main()
{
    // The sample loop stands outside the branch with a count of 0 for a plain texture: a software
    // rasteriser runs every branch, but no loop turn that no pixel needs.
    int count = isMultiSampled == 1 ? clamp(screen.samples, 1, 32) : 0;
    ivec2 size = textureSize(debugTextureMultiSampled);
    ivec2 texel = clamp(ivec2(uv * vec2(size)), ivec2(0), max(size - 1, ivec2(0)));
    vec3 c = vec3(0.0);
    for (int i = 0; i < count; ++i) {
        c += texelFetch(debugTextureMultiSampled, texel, i).rgb;
    }
    if (isMultiSampled == 1) {
        c /= float(count);
    } else {
        c = texture(debugTexture, uv).rgb;
    }
    colour = vec4(limitRadiance(c), 1.0);
}
