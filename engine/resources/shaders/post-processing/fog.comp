#version 450 core
// Placeholder until the fog pass writes the fog here.

layout(local_size_x = 16, local_size_y = 16) in;

void main()
{
}
