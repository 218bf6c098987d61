#version 450 core
// Height fog over the finished (tone-mapped) image. The fog's density falls off exponentially
// with height; its optical depth is integrated in closed form along the view ray from the camera
// to each pixel's G-buffer position, or, for a sky pixel (w 0, xyz its direction), along
// SKY_DISTANCE of that direction. Looking towards the light ("lightDirection" is where the light
// shines) the fog takes the sun's hue. Pixels that nothing drew (position all zero) pass through.

layout(local_size_x = 16, local_size_y = 16) in;

layout(std140, binding = 1) uniform CameraBlock {
    mat4 viewProjection;
    mat4 projection;
    mat4 view;
    vec3 position;
} camera;

layout(binding = 0, rgba16f) readonly uniform image2D imageInput;
layout(binding = 1, rgba32f) readonly uniform image2D gPosition;
layout(binding = 2, rgba16f) writeonly uniform image2D fogOutput;

uniform vec3 lightDirection;

const float DENSITY = 0.01;         // per metre, at height 0
const float FALLOFF = 0.15;         // per metre of height
const float SKY_DISTANCE = 1000.0;  // metres of fog in front of the sky
const vec3 FOG_COLOUR = vec3(0.6, 0.68, 0.78);
const vec3 SUN_COLOUR = vec3(1.0, 0.86, 0.62);
const float SUN_EXPONENT = 8.0;
const float MAX_RADIANCE = 16384.0;
// exp() of more than this overflows single precision.
const float MAX_EXPONENT = 80.0;

// NaN becomes 0; anything above MAX_RADIANCE, infinity included, becomes MAX_RADIANCE.
vec3 limitRadiance(vec3 v)
{
    return clamp(mix(v, vec3(0.0), isnan(v)), 0.0, MAX_RADIANCE);
}

// The fog along `distance` metres from `height` in a direction whose vertical part is
// `directionY`: the integral of DENSITY * exp(-FALLOFF * h) over the ray, that is
// DENSITY * e^(-FALLOFF * height) * distance * (1 - e^-x) / x, x = FALLOFF * directionY * distance.
float opticalDepth(float height, float directionY, float distance)
{
    float x = FALLOFF * directionY * distance;
    float climb = abs(x);
    // (1 - e^-|x|) / |x|, which tends to 1 for a level ray.
    float spread = climb > 1.0e-4 ? (1.0 - exp(-climb)) / climb : 1.0 - 0.5 * climb;
    // A descending ray's (1 - e^-x) / x is e^|x| times that spread, too large for a float on long
    // rays; folded into the height term the exponent is -FALLOFF times the ray's lowest height.
    // Clamping only the sum keeps climbing rays exact: beyond MAX_EXPONENT the fog is total anyway.
    float exponent = min(-FALLOFF * height + max(-x, 0.0), MAX_EXPONENT);
    return DENSITY * distance * spread * exp(exponent);
}

void main()
{
    ivec2 pixel = ivec2(gl_GlobalInvocationID.xy);
    // The work groups overhang the image.
    if (any(greaterThanEqual(pixel, min(imageSize(imageInput), imageSize(fogOutput))))) {
        return;
    }
    vec3 colour = limitRadiance(imageLoad(imageInput, pixel).rgb);
    vec4 p = imageLoad(gPosition, pixel);
    vec3 ray = p.w > 0.5 ? p.xyz - camera.position : p.xyz;
    float rayLength = length(ray);
    if (!(rayLength > 1.0e-6) || isinf(rayLength) || (p.w <= 0.5 && rayLength < 0.5)) {
        imageStore(fogOutput, pixel, vec4(colour, 1.0));
        return;
    }
    vec3 direction = ray / rayLength;
    float distance = p.w > 0.5 ? rayLength : SKY_DISTANCE;
    float amount = 1.0 - exp(-opticalDepth(camera.position.y, direction.y, distance));
    amount = isnan(amount) ? 0.0 : clamp(amount, 0.0, 1.0);

    float lightLength = length(lightDirection);
    vec3 towardsLight = lightLength > 1.0e-6 && !isinf(lightLength) ? -lightDirection / lightLength : vec3(0.0);
    float sun = pow(max(dot(direction, towardsLight), 0.0), SUN_EXPONENT);
    vec3 fog = mix(FOG_COLOUR, SUN_COLOUR, sun);
    imageStore(fogOutput, pixel, vec4(mix(colour, fog, amount), 1.0));
}
