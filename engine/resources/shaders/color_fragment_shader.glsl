#version 450 core
// One flat colour.

uniform vec3 color;

layout(location = 0) out vec4 fragmentColour;

void main()
{
    fragmentColour = vec4(color, 1.0);
}
