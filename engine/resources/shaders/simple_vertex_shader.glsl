#version 450 core
// Wireframe draws of debug line meshes, placed by "modelMatrix" and the camera.

layout(location = 0) in vec3 position;

layout(std140, binding = 1) uniform CameraBlock {
    mat4 viewProjection;
    mat4 projection;
    mat4 view;
    vec3 position;
} camera;

uniform mat4 modelMatrix;

void main()
{
    gl_Position = camera.viewProjection * modelMatrix * vec4(position, 1.0);
}
