#version 450 core
// Shadow cascades: depth only, seen through the cascade's light view and projection.

layout(location = 0) in vec3 position;

layout(std140, binding = 1) uniform CameraBlock {
    mat4 viewProjection;
    mat4 projection;
    mat4 view;
    vec3 position;
} camera;

layout(std430, binding = 0) readonly buffer InstanceBlock {
    mat4 instanceMatrices[];
};

uniform mat4 modelMatrix;
uniform int useInstancing;

void main()
{
    mat4 model = modelMatrix;
    if (useInstancing == 1) {
        model = instanceMatrices[gl_InstanceID];
    }
    gl_Position = camera.viewProjection * model * vec4(position, 1.0);
}
