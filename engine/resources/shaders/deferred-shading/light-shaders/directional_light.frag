#version 450 core
// Directional lights (and every light drawn over the full screen) with the four shadow
// cascades. Output: the light's radiance towards the camera, added to the lighting image.

layout(std140, binding = 1) uniform CameraBlock {
    mat4 viewProjection;
    mat4 projection;
    mat4 view;
    vec3 position;
} camera;

struct Light {
    vec4 lightPosition;
    vec4 direction;
    vec4 diffuse;
    vec4 ambient;
    vec4 specular;
    float attConstant;
    float attLinear;
    float attQuadratic;
    float coneAngle;
    float coneBlend;
    int directional;
};
uniform Light light;

layout(binding = 0) uniform sampler2D gPosition;
layout(binding = 1) uniform sampler2D gNormal;
layout(binding = 2) uniform sampler2D gAlbedoRoughness;
layout(binding = 4) uniform sampler2D gEmissionMetallic;

layout(binding = 5) uniform sampler2DShadow shadowMap[4];
uniform mat4 depthShadowProjection[4];
uniform float cascadeEnd[4];

layout(location = 0) out vec4 colour;

const float PI = 3.14159265;
const float MAX_LIGHT_RADIANCE = 16384.0;
const float MIN_ROUGHNESS = 0.05;

struct Surface {
    vec3 position;
    vec3 normal;
    vec3 albedo;
    float roughness;
    float metallic;
};

// NaN becomes 0; anything above MAX_LIGHT_RADIANCE, infinity included, becomes MAX_LIGHT_RADIANCE.
vec3 limitRadiance(vec3 v)
{
    return clamp(mix(v, vec3(0.0), isnan(v)), 0.0, MAX_LIGHT_RADIANCE);
}

vec3 safeNormalize(vec3 v, vec3 fallback)
{
    float lengthSquared = dot(v, v);
    return (lengthSquared > 1.0e-24 && !isinf(lengthSquared)) ? v * inversesqrt(lengthSquared)
                                                               : fallback;
}

float largest(vec3 v)
{
    return max(v.r, max(v.g, v.b));
}

bool readSurface(ivec2 pixel, out Surface surface)
{
    vec4 p = texelFetch(gPosition, pixel, 0);
    vec3 n = texelFetch(gNormal, pixel, 0).xyz;
    vec4 albedoRoughness = texelFetch(gAlbedoRoughness, pixel, 0);
    surface.position = p.xyz;
    surface.normal = safeNormalize(n, vec3(0.0));
    surface.albedo = clamp(albedoRoughness.rgb, 0.0, 1.0);
    surface.roughness = clamp(albedoRoughness.a, MIN_ROUGHNESS, 1.0);
    surface.metallic = clamp(texelFetch(gEmissionMetallic, pixel, 0).a, 0.0, 1.0);
    return p.w > 0.5 && dot(surface.normal, surface.normal) > 0.5;
}

// Cone factor of a spot light for the direction from the light to the surface.
float coneFactor(vec3 fromLight)
{
    if (light.coneAngle >= 360.0) {
        return 1.0;
    }
    vec3 axis = light.direction.xyz;
    if (dot(axis, axis) < 1.0e-12) {
        return 1.0;
    }
    float outer = cos(radians(clamp(light.coneAngle, 0.0, 360.0) * 0.5));
    float inner = cos(radians(clamp(light.coneAngle, 0.0, 360.0) * 0.5 * (1.0 - clamp(light.coneBlend, 0.0, 1.0))));
    float cosine = dot(fromLight, normalize(axis));
    if (inner - outer < 1.0e-4) {
        return cosine >= outer ? 1.0 : 0.0;
    }
    return smoothstep(outer, inner, cosine);
}

// Fades a positioned light to 0 at the radius of its light volume.
float rangeWindow(float distanceToLight)
{
    float range = sqrt(max(largest(light.diffuse.rgb), 0.0) / 3.0);
    if (!(range > 0.0)) {
        return 0.0;
    }
    float ratio = distanceToLight / range;
    float window = clamp(1.0 - ratio * ratio * ratio * ratio, 0.0, 1.0);
    return window * window;
}

float distributionGGX(float nDotH, float roughness)
{
    float alpha = roughness * roughness;
    float alpha2 = alpha * alpha;
    float d = nDotH * nDotH * (alpha2 - 1.0) + 1.0;
    return alpha2 / (PI * d * d);
}

float geometrySmith(float nDotV, float nDotL, float roughness)
{
    float k = (roughness + 1.0) * (roughness + 1.0) / 8.0;
    return (nDotV / (nDotV * (1.0 - k) + k)) * (nDotL / (nDotL * (1.0 - k) + k));
}

vec3 fresnelSchlick(float cosine, vec3 f0)
{
    return f0 + (1.0 - f0) * pow(1.0 - clamp(cosine, 0.0, 1.0), 5.0);
}

// The radiance that `light` sends from the surface towards the camera, times shadow.
vec3 shadeLight(Surface surface, float shadow)
{
    vec3 l;
    float attenuation;
    if (light.directional != 0) {
        l = safeNormalize(-light.direction.xyz, vec3(0.0, 1.0, 0.0));
        attenuation = 1.0 / max(light.attConstant, 1.0e-4);
    } else {
        vec3 toLight = light.lightPosition.xyz - surface.position;
        float d = length(toLight);
        l = d > 1.0e-6 ? toLight / d : surface.normal;
        attenuation = 1.0 / max(light.attConstant + light.attLinear * d + light.attQuadratic * d * d,
                                1.0e-4);
        attenuation *= rangeWindow(d) * coneFactor(-l);
    }

    vec3 n = surface.normal;
    vec3 v = safeNormalize(camera.position - surface.position, n);
    vec3 h = safeNormalize(v + l, n);
    float nDotL = max(dot(n, l), 0.0);
    float nDotV = max(dot(n, v), 1.0e-4);
    float nDotH = max(dot(n, h), 0.0);

    vec3 f0 = mix(vec3(0.04), surface.albedo, surface.metallic);
    vec3 fresnel = fresnelSchlick(max(dot(h, v), 0.0), f0);
    vec3 specular = distributionGGX(nDotH, surface.roughness)
                    * geometrySmith(nDotV, nDotL, surface.roughness) * fresnel
                    / max(4.0 * nDotV * nDotL, 1.0e-4);
    vec3 specularTint = max(light.specular.rgb, 0.0) / max(1.0, largest(light.specular.rgb));
    vec3 diffuse = (1.0 - fresnel) * (1.0 - surface.metallic) * surface.albedo / PI;

    vec3 radiance = max(light.diffuse.rgb, 0.0);
    vec3 direct = (diffuse + specular * specularTint) * radiance * nDotL * attenuation * shadow;
    vec3 ambient = max(light.ambient.rgb, 0.0) * surface.albedo / PI * attenuation;
    return limitRadiance(direct + ambient);
}


// The four bilinear comparison taps of one map: the 3 x 3 comparisons one texel apart weigh the
// four texels of each axis they cover with (1 - f, 1, 1, f), f the sample's fraction between
// texels; two bilinear taps per axis carry the same weights, (1 - f, 1) and (1, f), so four taps
// give the nine taps' sum.
float filteredTaps(sampler2DShadow map, vec2 low, vec2 high, vec2 lowWeight, vec2 highWeight, float reference)
{
    return lowWeight.x * lowWeight.y * texture(map, vec3(low, reference))
           + highWeight.x * lowWeight.y * texture(map, vec3(high.x, low.y, reference))
           + lowWeight.x * highWeight.y * texture(map, vec3(low.x, high.y, reference))
           + highWeight.x * highWeight.y * texture(map, vec3(high, reference));
}

// Shadow factor, 3 x 3 filtered, from the cascade chosen by the pixel's normalised-device depth
// under the camera; past the last cascade nothing is shadowed. The position is pushed half a
// texel (facing the light) to one and a half (grazing) along the normal, so surfaces do not
// shadow themselves. The cascade's matrix and size are picked first and the coordinates worked
// out once: a software rasteriser runs every branch, so per-cascade set-up would cost four times.
// Sampler arrays need constant indices, so only the taps stay in branches.
float shadowFactor(Surface surface, vec3 l)
{
    vec4 clip = camera.viewProjection * vec4(surface.position, 1.0);
    if (clip.w <= 1.0e-6) {
        return 1.0;
    }
    float depth = clip.z / clip.w;
    int cascade = depth <= cascadeEnd[0] ? 0
                : depth <= cascadeEnd[1] ? 1
                : depth <= cascadeEnd[2] ? 2
                : depth <= cascadeEnd[3] ? 3
                : 4;
    if (cascade == 4) {
        return 1.0;
    }
    mat4 lightSpace = depthShadowProjection[cascade];
    ivec2 mapSize = cascade == 0 ? textureSize(shadowMap[0], 0)
                  : cascade == 1 ? textureSize(shadowMap[1], 0)
                  : cascade == 2 ? textureSize(shadowMap[2], 0)
                  : textureSize(shadowMap[3], 0);
    vec2 size = vec2(mapSize);
    float unitsToClip = length(vec3(lightSpace[0][0], lightSpace[1][0], lightSpace[2][0]));
    float texel = unitsToClip > 1.0e-12 ? 2.0 / (unitsToClip * size.x) : 0.0;
    float slope = 1.0 - clamp(dot(surface.normal, l), 0.0, 1.0);
    vec4 lightClip = lightSpace * vec4(surface.position + surface.normal * texel * (0.5 + slope), 1.0);
    if (abs(lightClip.w) < 1.0e-6) {
        return 1.0;
    }
    vec3 coordinates = lightClip.xyz / lightClip.w * 0.5 + 0.5;
    if (coordinates.z >= 1.0) {
        return 1.0;
    }
    float reference = coordinates.z - 0.0001;
    vec2 texelPosition = coordinates.xy * size - 0.5;
    vec2 base = floor(texelPosition);
    vec2 f = texelPosition - base;
    vec2 lowWeight = 2.0 - f;
    vec2 highWeight = 1.0 + f;
    vec2 low = (base - 0.5 + 1.0 / lowWeight) / size;
    vec2 high = (base + 1.5 + f / highWeight) / size;
    float lit;
    if (cascade == 0) {
        lit = filteredTaps(shadowMap[0], low, high, lowWeight, highWeight, reference);
    } else if (cascade == 1) {
        lit = filteredTaps(shadowMap[1], low, high, lowWeight, highWeight, reference);
    } else if (cascade == 2) {
        lit = filteredTaps(shadowMap[2], low, high, lowWeight, highWeight, reference);
    } else {
        lit = filteredTaps(shadowMap[3], low, high, lowWeight, highWeight, reference);
    }
    return lit / 9.0;
}

void main()
{
    Surface surface;
    if (!readSurface(ivec2(gl_FragCoord.xy), surface)) {
        colour = vec4(0.0);
        return;
    }
    // The cascades are fitted to the sun, so only directional lights are shadowed.
    float shadow = 1.0;
    if (light.directional != 0) {
        shadow = shadowFactor(surface, safeNormalize(-light.direction.xyz, vec3(0.0, 1.0, 0.0)));
    }
    colour = vec4(shadeLight(surface, shadow), 0.0);
}
