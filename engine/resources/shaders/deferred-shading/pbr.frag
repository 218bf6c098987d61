#version 450 core
// Geometry pass: writes one surface of a PBR material into the G-buffer (layout in README.md).

in VertexData {
    vec3 worldPosition;
    vec3 worldNormal;
    vec3 worldTangent;
    vec2 uv;
    float linearDepth;
} vertexIn;

layout(std140, binding = 1) uniform CameraBlock {
    mat4 viewProjection;
    mat4 projection;
    mat4 view;
    vec3 position;
} camera;

struct Material {
    vec3 albedo;
    float roughness;
    float metallic;
    vec3 emission;
    float reflection;
};
uniform Material material;

layout(binding = 1) uniform sampler2D albedoTexture;
layout(binding = 2) uniform sampler2D metallicRoughnessTexture;
layout(binding = 3) uniform sampler2D normalTexture;
layout(binding = 4) uniform sampler2D emissionTexture;
layout(binding = 12) uniform samplerCube skyboxTexture;

uniform int useAlbedoTexture;
uniform int useMetallicRoughnessTexture;
uniform int useNormalTexture;
uniform int useEmissionTexture;
uniform int useSkyboxTexture;
uniform int useWatermeshAnimation;

layout(location = 0) out vec4 gPosition;
layout(location = 1) out vec4 gNormal;
layout(location = 2) out vec4 gAlbedoRoughness;
layout(location = 3) out vec4 gEmissionMetallic;
layout(location = 4) out vec4 gLinearDepth;

const float MAX_RADIANCE = 16384.0;

vec3 finite(vec3 v)
{
    return mix(v, vec3(0.0), bvec3(uvec3(isnan(v)) | uvec3(isinf(v))));
}

// NaN becomes 0; anything above MAX_RADIANCE, infinity included, becomes MAX_RADIANCE.
vec3 limitRadiance(vec3 v)
{
    return clamp(mix(v, vec3(0.0), isnan(v)), 0.0, MAX_RADIANCE);
}

float finite(float v)
{
    return (isnan(v) || isinf(v)) ? 0.0 : v;
}

vec3 safeNormalize(vec3 v, vec3 fallback)
{
    float lengthSquared = dot(v, v);
    return (lengthSquared > 1.0e-24 && !isinf(lengthSquared)) ? v * inversesqrt(lengthSquared)
                                                               : fallback;
}

// Tangent frame from screen-space derivatives, for meshes without tangents.
mat3 derivativeFrame(vec3 n, vec3 p, vec2 uv)
{
    vec3 dp1 = dFdx(p);
    vec3 dp2 = dFdy(p);
    vec2 duv1 = dFdx(uv);
    vec2 duv2 = dFdy(uv);
    vec3 dp2perp = cross(dp2, n);
    vec3 dp1perp = cross(n, dp1);
    vec3 t = dp2perp * duv1.x + dp1perp * duv2.x;
    vec3 b = dp2perp * duv1.y + dp1perp * duv2.y;
    return mat3(safeNormalize(t, vec3(0.0)), safeNormalize(b, vec3(0.0)), n);
}

void main()
{
    vec3 p = vertexIn.worldPosition;
    vec3 toCamera = safeNormalize(camera.position - p, vec3(0.0, 0.0, 1.0));
    vec3 n;
    if (dot(vertexIn.worldNormal, vertexIn.worldNormal) > 1.0e-24) {
        n = normalize(vertexIn.worldNormal);
        if (!gl_FrontFacing) {
            n = -n;
        }
    } else {
        // A mesh without normals: the face's own, turned towards the camera.
        n = safeNormalize(cross(dFdx(p), dFdy(p)), toCamera);
        if (dot(n, toCamera) < 0.0) {
            n = -n;
        }
    }

    if (useNormalTexture == 1) {
        vec3 tangentNormal = texture(normalTexture, vertexIn.uv).xyz * 2.0 - 1.0;
        vec3 t = vertexIn.worldTangent - n * dot(n, vertexIn.worldTangent);
        mat3 frame;
        if (dot(t, t) > 1.0e-12) {
            t = normalize(t);
            frame = mat3(t, cross(n, t), n);
        } else {
            frame = derivativeFrame(n, p, vertexIn.uv);
        }
        n = safeNormalize(frame * tangentNormal, n);
    }

    vec3 albedo = material.albedo;
    if (useAlbedoTexture == 1) {
        albedo *= texture(albedoTexture, vertexIn.uv).rgb;
    }
    float roughness = material.roughness;
    float metallic = material.metallic;
    if (useMetallicRoughnessTexture == 1) {
        vec4 metallicRoughness = texture(metallicRoughnessTexture, vertexIn.uv);
        roughness *= metallicRoughness.g;
        metallic *= metallicRoughness.b;
    }
    vec3 emission = material.emission;
    if (useEmissionTexture == 1) {
        emission *= texture(emissionTexture, vertexIn.uv).rgb;
    }

    if (useWatermeshAnimation == 1) {
        // Water: procedural ripples over the surface, tinted by the sky they reflect.
        vec2 w = p.xz;
        vec3 ripple = vec3(0.08 * cos(w.x * 3.1 + w.y * 1.7), 0.0, 0.08 * sin(w.y * 2.3 - w.x * 1.1));
        n = safeNormalize(n + ripple, n);
        if (useSkyboxTexture == 1) {
            vec3 sky = texture(skyboxTexture, reflect(-toCamera, n)).rgb;
            albedo *= mix(vec3(1.0), clamp(sky, 0.0, 1.0), 0.5);
        }
    }

    gPosition = vec4(finite(p), 1.0);
    gNormal = vec4(n, 0.0);
    gAlbedoRoughness = vec4(clamp(finite(albedo), 0.0, 1.0), clamp(finite(roughness), 0.0, 1.0));
    gEmissionMetallic =
        vec4(limitRadiance(emission), clamp(finite(metallic), 0.0, 1.0));
    gLinearDepth = vec4(max(finite(vertexIn.linearDepth), 0.0), max(finite(material.reflection), 0.0),
                        0.0, 0.0);
}
