#version 450 core
// Skybox: the sky's radiance into the lighting image (location 1) and, for the later passes, the
// sky's position (a direction, w 0) and linear depth (the far distance) into the G-buffer.

in vec3 direction;

layout(std140, binding = 1) uniform CameraBlock {
    mat4 viewProjection;
    mat4 projection;
    mat4 view;
    vec3 position;
} camera;

uniform vec3 backgroundColor;
uniform float brightness;
uniform int useSkyboxTexture;
layout(binding = 12) uniform samplerCube skyboxTexture;

layout(location = 0) out vec4 unusedImage;
layout(location = 1) out vec4 radiance;
layout(location = 2) out vec4 gPosition;
layout(location = 3) out vec4 gLinearDepth;

const float MAX_RADIANCE = 16384.0;
const float FAR_FALLBACK = 1.0e6;

// NaN becomes 0; anything above MAX_RADIANCE, infinity included, becomes MAX_RADIANCE.
vec3 limitRadiance(vec3 v)
{
    return clamp(mix(v, vec3(0.0), isnan(v)), 0.0, MAX_RADIANCE);
}

// The far distance of the camera's projection (perspective or orthographic).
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
    float lengthSquared = dot(direction, direction);
    vec3 d = lengthSquared > 1.0e-24 ? direction * inversesqrt(lengthSquared) : vec3(0.0, 0.0, -1.0);
    vec3 colour = backgroundColor;
    if (useSkyboxTexture == 1) {
        colour = texture(skyboxTexture, d).rgb;
    }
    unusedImage = vec4(0.0);
    radiance = vec4(limitRadiance(colour * brightness), 1.0);
    gPosition = vec4(d, 0.0);
    gLinearDepth = vec4(cameraFar(), 0.0, 0.0, 0.0);
}
