#version 450 core
// Text: one glyph quad, vertices (x, y, u, v) in glyph pixels, placed in the world by
// "modelMatrix" and seen through the camera.

layout(location = 0) in vec4 vertex;

layout(std140, binding = 1) uniform CameraBlock {
    mat4 viewProjection;
    mat4 projection;
    mat4 view;
    vec3 position;
} camera;

uniform mat4 modelMatrix;

out vec2 uv;

void main()
{
    uv = vertex.zw;
    gl_Position = camera.viewProjection * modelMatrix * vec4(vertex.xy, 0.0, 1.0);
}
