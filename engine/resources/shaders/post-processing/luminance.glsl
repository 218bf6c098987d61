#version 450 core
// Per-pixel luminance of the lighting image for the automatic exposure: r = log2 of the Rec. 709
// luminance, kept within [log2(1e-4), 16]; g, b and a are kept (channel layout in ../README.md).
// The radiance is made finite and clamped first: one infinite or NaN pixel would otherwise turn
// the average, and through the adapted value every later frame, into NaN.

layout(local_size_x = 16, local_size_y = 16) in;

layout(binding = 0, rgba16f) readonly uniform image2D lighting;
layout(binding = 1, rgba16f) uniform image2D luminance;

const float MIN_LUMINANCE = 1.0e-4;
const float MAX_LOG_LUMINANCE = 16.0;
const float HALF_MAX = 65504.0;
const vec3 REC709 = vec3(0.2126, 0.7152, 0.0722);

void main()
{
    ivec2 pixel = ivec2(gl_GlobalInvocationID.xy);
    // The work groups overhang the image.
    if (any(greaterThanEqual(pixel, min(imageSize(lighting), imageSize(luminance))))) {
        return;
    }
    vec3 radiance = imageLoad(lighting, pixel).rgb;
    radiance = clamp(mix(radiance, vec3(0.0), isnan(radiance)), 0.0, HALF_MAX);
    float logLuminance = log2(max(dot(radiance, REC709), MIN_LUMINANCE));
    logLuminance = clamp(logLuminance, log2(MIN_LUMINANCE), MAX_LOG_LUMINANCE);
    vec4 stored = imageLoad(luminance, pixel);
    imageStore(luminance, pixel, vec4(logLuminance, stored.gba));
}
