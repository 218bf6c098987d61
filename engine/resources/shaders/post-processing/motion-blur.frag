#version 450 core
// Camera motion blur: each pixel's G-buffer position (a point, or for the sky a direction with
// w 0) is projected with this frame's and the previous frame's camera; the image is averaged
// along the difference, scaled to a 60 Hz shutter and limited in length.

in vec2 uv;

layout(std140, binding = 1) uniform CameraBlock {
    mat4 viewProjection;
    mat4 projection;
    mat4 view;
    vec3 position;
} camera;

layout(binding = 0) uniform sampler2D imageInput;
layout(binding = 0, rgba32f) readonly uniform image2D gPosition;

uniform float deltaTime;
uniform mat4 previousViewMatrix;
uniform mat4 previousProjectionMatrix;

layout(location = 0) out vec4 colour;

const int SAMPLES = 8;
const float SHUTTER_TIME = 1.0 / 60.0;
const float MAX_BLUR = 0.04;
const float MIN_BLUR_PIXELS = 1.0 / 256.0;
const float MAX_RADIANCE = 16384.0;

// NaN becomes 0; anything above MAX_RADIANCE, infinity included, becomes MAX_RADIANCE.
vec3 limitRadiance(vec3 v)
{
    return clamp(mix(v, vec3(0.0), isnan(v)), 0.0, MAX_RADIANCE);
}

vec3 sampleImage(vec2 coordinates)
{
    return limitRadiance(texture(imageInput, coordinates).rgb);
}

void main()
{
    vec3 here = sampleImage(uv);
    vec4 p = imageLoad(gPosition, ivec2(gl_FragCoord.xy));
    vec2 velocity = vec2(0.0);
    // No blur in the first frame (no frame time yet) or where nothing was drawn.
    if (deltaTime > 0.0 && dot(p.xyz, p.xyz) > 0.0) {
        vec4 current = camera.viewProjection * p;
        // Two matrix-vector products rather than a matrix product in every pixel.
        vec4 previous = previousProjectionMatrix * (previousViewMatrix * p);
        if (current.w > 1.0e-6 && previous.w > 1.0e-6) {
            velocity = (current.xy / current.w - previous.xy / previous.w) * 0.5;
            velocity *= clamp(SHUTTER_TIME / deltaTime, 0.0, 4.0);
            float speed = length(velocity);
            if (isnan(speed) || isinf(speed)) {
                velocity = vec2(0.0);
            } else if (speed > MAX_BLUR) {
                velocity *= MAX_BLUR / speed;
            }
        }
    }
    // A blur shorter than a fraction of a pixel would average the pixel with itself. The loop's
    // count, not a branch around it, skips the samples: a software rasteriser runs every branch
    // but leaves a loop once no pixel of the block needs another turn.
    vec2 blurPixels = abs(velocity) * vec2(textureSize(imageInput, 0));
    bool blurring = max(blurPixels.x, blurPixels.y) >= MIN_BLUR_PIXELS;
    int samples = blurring ? SAMPLES : 0;
    vec3 sum = vec3(0.0);
    for (int i = 0; i < samples; ++i) {
        float offset = float(i) / float(SAMPLES - 1) - 0.5;
        sum += sampleImage(uv - velocity * offset);
    }
    colour = vec4(blurring ? limitRadiance(sum / float(SAMPLES)) : here, 1.0);
}
