#version 450 core
// The glow source: each pixel's emission (gEmissionMetallic.rgb) mapped by the tone-mapping
// curve as it stands, plus the highlights of the tone-mapped image above HIGHLIGHT_THRESHOLD.
// Emission is display-referred (glTF's emissive factor, 0..1 and more): not exposed with the
// scene's adapted luminance, which under a bright sun would scale it to nothing, so an emissive
// surface glows alike in a dark and in a sunlit scene. Written back into gEmissionMetallic.rgb for the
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
// Bound by the engine with the luminance chain; only its size is read.
layout(binding = 1, rgba16f) readonly uniform image2D luminance;
layout(binding = 2, rgba16f) uniform image2D emissionMetallic;

const float MAX_RADIANCE = 16384.0;
const float HIGHLIGHT_THRESHOLD = 0.9;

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
    vec3 image = imageLoad(toneMapped, pixel).rgb;
    vec3 highlight = max(mix(image, vec3(0.0), isnan(image)) - HIGHLIGHT_THRESHOLD, 0.0);
    vec3 glow = clamp(filmic(emission) + highlight, 0.0, MAX_RADIANCE);
    float metallic = isnan(stored.a) ? 0.0 : stored.a;
    imageStore(emissionMetallic, pixel, vec4(glow, metallic));
}
