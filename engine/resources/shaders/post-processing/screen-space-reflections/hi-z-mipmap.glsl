#version 450 core
// Hi-Z chain. "first" 1: level 0 from the G-buffer's linear depth, (depth, depth), with pixels
// that hold no depth raised to the camera's far distance. Otherwise: the (minimum, maximum) of
// the texels of the level below ("lastImage", whose base level is that level) that this texel
// of a level of size "lastSize" covers; an odd size below gives the last texel three.

layout(std140, binding = 1) uniform CameraBlock {
    mat4 viewProjection;
    mat4 projection;
    mat4 view;
    vec3 position;
} camera;

uniform int first;
layout(binding = 12) uniform sampler2D lastImage;
uniform ivec2 lastSize;

layout(location = 0) out vec4 hiZ;
// The Hi-Z target can also draw into its reflection texture (the engine leaves it out of the
// draw buffers during the build); the reflection pass overwrites it.
layout(location = 1) out vec4 unusedReflection;

const float FAR_FALLBACK = 1.0e6;

float cameraFar()
{
    mat4 p = camera.projection;
    float far = FAR_FALLBACK;
    if (p[2][3] != 0.0) {
        float denominator = p[2][2] + 1.0;
        if (abs(denominator) > 1.0e-7) {
            far = p[3][2] / denominator;
        }
    } else if (abs(p[2][2]) > 1.0e-12) {
        far = (p[3][2] - 1.0) / p[2][2];
    }
    return (isnan(far) || isinf(far) || far <= 0.0) ? FAR_FALLBACK : min(far, FAR_FALLBACK);
}

void main()
{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    unusedReflection = vec4(0.0);
    if (first == 1) {
        float depth = texelFetch(lastImage, texel, 0).r;
        if (!(depth > 0.0) || isinf(depth)) {
            depth = cameraFar();
        }
        hiZ = vec4(depth, depth, 0.0, 0.0);
        return;
    }
    ivec2 below = textureSize(lastImage, 0);
    ivec2 extra = ivec2((below.x & 1) == 1 && texel.x == lastSize.x - 1 ? 1 : 0,
                        (below.y & 1) == 1 && texel.y == lastSize.y - 1 ? 1 : 0);
    float lowest = 3.4e38;
    float highest = 0.0;
    for (int y = 0; y <= 1 + extra.y; ++y) {
        for (int x = 0; x <= 1 + extra.x; ++x) {
            ivec2 source = clamp(texel * 2 + ivec2(x, y), ivec2(0), below - 1);
            vec2 range = texelFetch(lastImage, source, 0).rg;
            lowest = min(lowest, range.r);
            highest = max(highest, range.g);
        }
    }
    hiZ = vec4(lowest, highest, 0.0, 0.0);
}
