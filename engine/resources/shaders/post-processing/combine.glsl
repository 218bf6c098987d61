#version 450 core
// The glow source: each pixel's emission (gEmissionMetallic.rgb, emitted radiance) exposed with
// the luminance the tone mapping adapted to this frame and mapped by the same curve, so an
// emissive surface glows as bright as a lit one would look, plus the highlights of the
// tone-mapped image above HIGHLIGHT_THRESHOLD. Written back into gEmissionMetallic.rgb for the
// glow blur; .a, the metallic value the reflections read, is kept. The tone-mapped image itself
// is only read.

layout(local_size_x = 16, local_size_y = 16) in;

layout(std140, binding = 0) uniform ScreenBlock {
    int width;
    int height;
    int samples;
    float exposureScale;
} screen;

layout(binding = 0, rgba16f) readonly uniform image2D toneMapped;
layout(binding = 1, rgba16f) readonly uniform image2D luminance;
layout(binding = 2, rgba16f) uniform image2D emissionMetallic;

// As in hdr.frag.
const float KEY = 0.18;
const float MIN_LOG_LUMINANCE = -16.0;
const float MAX_LOG_LUMINANCE = 16.0;
const float MAX_RADIANCE = 16384.0;
const float HIGHLIGHT_THRESHOLD = 0.9;

float finite(float v)
{
    return (isnan(v) || isinf(v)) ? 0.0 : v;
}

vec3 filmic(vec3 x)
{
    return clamp(x * (2.51 * x + 0.03) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

void main()
{
    ivec2 pixel = ivec2(gl_GlobalInvocationID.xy);
    // The work groups overhang the image.
    if (any(greaterThanEqual(pixel, min(imageSize(emissionMetallic), imageSize(luminance))))) {
        return;
    }
    vec4 stored = imageLoad(emissionMetallic, pixel);
    vec3 emission = clamp(mix(stored.rgb, vec3(0.0), isnan(stored.rgb)), 0.0, MAX_RADIANCE);
    float adapted = clamp(finite(imageLoad(luminance, pixel).g), MIN_LOG_LUMINANCE, MAX_LOG_LUMINANCE);
    float exposure = KEY / exp2(adapted) * clamp(finite(screen.exposureScale), 0.0, 1.0e6);
    vec3 image = imageLoad(toneMapped, pixel).rgb;
    vec3 highlight = max(mix(image, vec3(0.0), isnan(image)) - HIGHLIGHT_THRESHOLD, 0.0);
    vec3 glow = clamp(filmic(emission * exposure) + highlight, 0.0, MAX_RADIANCE);
    float metallic = isnan(stored.a) ? 0.0 : stored.a;
    imageStore(emissionMetallic, pixel, vec4(glow, metallic));
}
