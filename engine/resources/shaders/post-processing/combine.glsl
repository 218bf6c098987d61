#version 450 core
// Placeholder until the tone-mapping pass writes the glow extraction here.

layout(local_size_x = 16, local_size_y = 16) in;

void main()
{
}
