#version 450 core
// Shadow cascades: the maps have no colour attachment; only the depth is written.

void main()
{
}
