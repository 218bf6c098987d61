#version 450 core
// Skybox: the cube around the camera (rotation only), pushed to the far plane.

layout(location = 0) in vec3 position;

layout(std140, binding = 1) uniform CameraBlock {
    mat4 viewProjection;
    mat4 projection;
    mat4 view;
    vec3 position;
} camera;

uniform mat4 modelMatrix;

out vec3 direction;

void main()
{
    direction = mat3(modelMatrix) * position;
    vec4 clip = camera.projection * vec4(mat3(camera.view) * direction, 1.0);
    // z = w: depth 1, so the sky passes GL_LEQUAL only where the G-buffer holds no surface.
    gl_Position = clip.xyww;
}
