#version 450 core
// Stencil pass of the light volumes: under additive blending only the stencil may change, so
// the colour written is zero.

layout(location = 0) out vec4 colour;

void main()
{
    colour = vec4(0.0);
}
