#version 450 core
// Text: "textColor" with the glyph bitmap's red channel as coverage (blended by the caller).

in vec2 uv;

layout(binding = 0) uniform sampler2D glyph;
uniform vec3 textColor;

layout(location = 0) out vec4 colour;

void main()
{
    colour = vec4(textColor, texture(glyph, uv).r);
}
