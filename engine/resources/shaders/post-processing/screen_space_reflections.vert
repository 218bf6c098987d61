#version 450 core
// Full-screen pass: the engine's 2 x 2 quad in clip space ("modelMatrix" identity); texture
// coordinates follow the clip position.

layout(location = 0) in vec3 position;

uniform mat4 modelMatrix;

out vec2 uv;

void main()
{
    gl_Position = modelMatrix * vec4(position, 1.0);
    uv = gl_Position.xy * 0.5 + 0.5;
}
