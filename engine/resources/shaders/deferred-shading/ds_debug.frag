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

vec3 finite(vec3 v)
{
    return mix(v, vec3(0.0), bvec3(uvec3(isnan(v)) | uvec3(isinf(v))));
}

void main()
{
    vec3 c;
    if (isMultiSampled == 1) {
        ivec2 size = textureSize(debugTextureMultiSampled);
        ivec2 texel = clamp(ivec2(uv * vec2(size)), ivec2(0), max(size - 1, ivec2(0)));
        int count = clamp(screen.samples, 1, 32);
        c = vec3(0.0);
        for (int i = 0; i < count; ++i) {
            c += texelFetch(debugTextureMultiSampled, texel, i).rgb;
        }
        c /= float(count);
    } else {
        c = texture(debugTexture, uv).rgb;
    }
    colour = vec4(max(finite(c), 0.0), 1.0);
}
