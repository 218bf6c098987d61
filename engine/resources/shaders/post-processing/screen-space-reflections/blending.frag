#version 450 core
// Blends the blurred reflections (premultiplied: rgb = colour x weight, a = weight) over the
// tone-mapped image.

in vec2 uv;

layout(binding = 15) uniform sampler2D image;
layout(binding = 14) uniform sampler2D reflection;

layout(location = 0) out vec4 colour;

const float MAX_RADIANCE = 16384.0;

vec4 finite(vec4 v)
{
    return mix(v, vec4(0.0), bvec4(uvec4(isnan(v)) | uvec4(isinf(v))));
}

void main()
{
    vec3 base = finite(texture(image, uv)).rgb;
    vec4 reflected = finite(texture(reflection, uv));
    float weight = clamp(reflected.a, 0.0, 1.0);
    colour = vec4(clamp(base * (1.0 - weight) + max(reflected.rgb, 0.0), 0.0, MAX_RADIANCE), 1.0);
}
