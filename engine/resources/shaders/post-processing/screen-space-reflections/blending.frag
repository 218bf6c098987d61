#version 450 core
// Blends the blurred reflections (premultiplied: rgb = colour x weight, a = weight) over the
// tone-mapped image.

in vec2 uv;

layout(binding = 15) uniform sampler2D image;
layout(binding = 14) uniform sampler2D reflection;

layout(location = 0) out vec4 colour;

const float MAX_RADIANCE = 16384.0;

// NaN becomes 0; anything above MAX_RADIANCE, infinity included, becomes MAX_RADIANCE.
vec4 limitRadiance(vec4 v)
{
    return clamp(mix(v, vec4(0.0), isnan(v)), 0.0, MAX_RADIANCE);
}

vec3 limitRadiance(vec3 v)
{
    return clamp(mix(v, vec3(0.0), isnan(v)), 0.0, MAX_RADIANCE);
}

void main()
{
    vec3 base = limitRadiance(texture(image, uv)).rgb;
    vec4 reflected = limitRadiance(texture(reflection, uv));
    float weight = clamp(reflected.a, 0.0, 1.0);
    colour = vec4(limitRadiance(base * (1.0 - weight) + reflected.rgb), 1.0);
}
