#version 450 core
// Geometry pass: places one vertex of a PBR material draw and hands its world-space frame on.

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 textureCoordinates;
layout(location = 3) in vec3 tangent;

layout(std140, binding = 1) uniform CameraBlock {
    mat4 viewProjection;
    mat4 projection;
    mat4 view;
    vec3 position;
} camera;

layout(std430, binding = 0) readonly buffer InstanceBlock {
    mat4 instanceMatrices[];
};

uniform mat4 modelMatrix;
uniform int useInstancing;

out VertexData {
    vec3 worldPosition;
    vec3 worldNormal;
    vec3 worldTangent;
    vec2 uv;
    float linearDepth;
} vertexOut;

// Inverse transpose up to a positive factor, defined also for singular matrices.
mat3 cofactor(mat3 m)
{
    return mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
}

void main()
{
    mat4 model = modelMatrix;
    if (useInstancing == 1) {
        model = instanceMatrices[gl_InstanceID];
    }
    vec4 world = model * vec4(position, 1.0);
    mat3 linearPart = mat3(model);
    float handedness = determinant(linearPart) < 0.0 ? -1.0 : 1.0;

    vertexOut.worldPosition = world.xyz;
    vertexOut.worldNormal = cofactor(linearPart) * normal * handedness;
    vertexOut.worldTangent = linearPart * tangent;
    vertexOut.uv = textureCoordinates;
    vertexOut.linearDepth = -(camera.view * world).z;
    gl_Position = camera.viewProjection * world;
}
