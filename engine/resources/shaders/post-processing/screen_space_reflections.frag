#version 450 core
// Screen-space reflections. The reflected ray of every reflective surface pixel is marched in
// screen space through the Hi-Z chain: while a step stays in front of the nearest surface of the
// cells it crosses, the next step is twice as long (one level up); otherwise it is retried one
// level down; at level 0 a step that reaches just behind a surface is a hit. Output location 1
// only (location 0 is Hi-Z level 0, which this pass must not overwrite), premultiplied:
// rgb = reflected colour x weight, a = weight. Level 0 is read from gLinearDepth, never from
// gHiZ, whose level 0 is attached to the framebuffer this pass draws into.

in vec2 uv;

layout(std140, binding = 0) uniform ScreenBlock {
    int width;
    int height;
    int samples;
    float exposureScale;
} screen;

layout(std140, binding = 1) uniform CameraBlock {
    mat4 viewProjection;
    mat4 projection;
    mat4 view;
    vec3 position;
} camera;

layout(binding = 5) uniform sampler2D gNormal;
layout(binding = 2) uniform sampler2D gAlbedoRoughness;
layout(binding = 4) uniform sampler2D gPosition;
layout(binding = 3) uniform sampler2D imageInput;
layout(binding = 8) uniform sampler2D gEmissionMetallic;
layout(binding = 9) uniform sampler2D gLinearDepth;
layout(binding = 10) uniform sampler2D gHiZ;
uniform int maxMipmapLevel;

layout(location = 1) out vec4 reflection;

const int MAX_ITERATIONS = 128;
const float FAR_FALLBACK = 1.0e6;
const float MAX_RADIANCE = 16384.0;

// NaN becomes 0; anything above MAX_RADIANCE, infinity included, becomes MAX_RADIANCE.
vec3 limitRadiance(vec3 v)
{
    return clamp(mix(v, vec3(0.0), isnan(v)), 0.0, MAX_RADIANCE);
}

vec3 safeNormalize(vec3 v, vec3 fallback)
{
    float lengthSquared = dot(v, v);
    return (lengthSquared > 1.0e-24 && !isinf(lengthSquared)) ? v * inversesqrt(lengthSquared)
                                                               : fallback;
}

float cameraFar()
{
    mat4 p = camera.projection;
    float far = FAR_FALLBACK;
    if (p[2][3] != 0.0) {
        float denominator = p[2][2] + 1.0;
        if (abs(denominator) > 1.0e-7) {
            far = p[3][2] / denominator;
        }
    } else if (abs(p[2][2]) > 1.0e-12) {
        far = (p[3][2] - 1.0) / p[2][2];
    }
    return (isnan(far) || isinf(far) || far <= 0.0) ? FAR_FALLBACK : min(far, FAR_FALLBACK);
}

float cameraNear()
{
    mat4 p = camera.projection;
    float near = 0.0;
    if (p[2][3] != 0.0) {
        float denominator = p[2][2] - 1.0;
        if (abs(denominator) > 1.0e-7) {
            near = p[3][2] / denominator;
        }
    } else if (abs(p[2][2]) > 1.0e-12) {
        near = (p[3][2] + 1.0) / p[2][2];
    }
    return (isnan(near) || isinf(near)) ? 0.0 : near;
}

// (nearest, farthest) linear depth of the cell that holds the pixel at the level.
vec2 depthRange(vec2 pixel, int level, float far)
{
    ivec2 texel = ivec2(pixel);
    if (level == 0) {
        ivec2 size = textureSize(gLinearDepth, 0);
        float depth = texelFetch(gLinearDepth, clamp(texel, ivec2(0), size - 1), 0).r;
        if (!(depth > 0.0) || isinf(depth)) {
            depth = far;
        }
        return vec2(depth);
    }
    ivec2 size = textureSize(gHiZ, level);
    return texelFetch(gHiZ, clamp(texel >> level, ivec2(0), size - 1), level).rg;
}

// 1 inside the screen, falling to 0 over the outer tenth.
float edgeFade(vec2 pixel, vec2 size)
{
    vec2 distanceToEdge = min(pixel, size - pixel) / (size * 0.1);
    return clamp(min(distanceToEdge.x, distanceToEdge.y), 0.0, 1.0);
}

void main()
{
    reflection = vec4(0.0);
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec4 p = texelFetch(gPosition, pixel, 0);
    vec3 n = texelFetch(gNormal, pixel, 0).xyz;
    float strength = clamp(texelFetch(gLinearDepth, pixel, 0).g, 0.0, 1.0);
    if (!(p.w > 0.5) || dot(n, n) < 0.25 || !(strength > 0.0)) {
        return;
    }
    n = normalize(n);
    vec4 albedoRoughness = texelFetch(gAlbedoRoughness, pixel, 0);
    float roughness = clamp(albedoRoughness.a, 0.0, 1.0);
    float metallic = clamp(texelFetch(gEmissionMetallic, pixel, 0).a, 0.0, 1.0);
    float glossiness = (1.0 - roughness) * (1.0 - roughness);
    if (!(glossiness > 0.0)) {
        return;
    }

    vec3 reflected = reflect(safeNormalize(p.xyz - camera.position, -n), n);
    vec3 origin = (camera.view * vec4(p.xyz, 1.0)).xyz;
    vec3 direction = safeNormalize(mat3(camera.view) * reflected, vec3(0.0, 0.0, -1.0));
    float near = cameraNear();
    float far = cameraFar();
    if (origin.z > -near) {
        return;
    }
    // Rays towards the camera end just before the near plane.
    float rayLength = far;
    if (direction.z > 1.0e-6) {
        rayLength = min(rayLength, 0.999 * (-near - origin.z) / direction.z);
    }
    if (!(rayLength > 0.0)) {
        return;
    }
    vec4 clipStart = camera.projection * vec4(origin, 1.0);
    vec4 clipEnd = camera.projection * vec4(origin + direction * rayLength, 1.0);
    if (!(clipStart.w > 1.0e-6) || !(clipEnd.w > 1.0e-6)) {
        return;
    }
    vec2 size = vec2(max(screen.width, 1), max(screen.height, 1));
    vec2 start = (clipStart.xy / clipStart.w * 0.5 + 0.5) * size;
    vec2 stop = (clipEnd.xy / clipEnd.w * 0.5 + 0.5) * size;
    // Depth is interpolated perspective-correctly: depth / w and 1 / w are linear on screen.
    vec2 depthOverW = vec2(-origin.z / clipStart.w, -(origin.z + direction.z * rayLength) / clipEnd.w);
    vec2 inverseW = vec2(1.0 / clipStart.w, 1.0 / clipEnd.w);

    vec2 delta = stop - start;
    float exitT = 1.0;
    if (delta.x > 0.0) {
        exitT = min(exitT, (size.x - 0.5 - start.x) / delta.x);
    } else if (delta.x < 0.0) {
        exitT = min(exitT, (0.5 - start.x) / delta.x);
    }
    if (delta.y > 0.0) {
        exitT = min(exitT, (size.y - 0.5 - start.y) / delta.y);
    } else if (delta.y < 0.0) {
        exitT = min(exitT, (0.5 - start.y) / delta.y);
    }
    float pixels = max(abs(delta.x), abs(delta.y));
    if (pixels < 1.0 || !(exitT > 0.0) || isinf(pixels) || isnan(pixels)) {
        return;
    }
    float pixelT = 1.0 / pixels;
    int topLevel = clamp(maxMipmapLevel, 0, textureQueryLevels(gHiZ) - 1);

    float t = 2.0 * pixelT;
    int level = 0;
    bool hit = false;
    vec2 hitPixel = start;
    for (int i = 0; i < MAX_ITERATIONS && t < exitT; ++i) {
        float nextT = min(t + float(1 << level) * pixelT, exitT);
        vec2 a = mix(start, stop, t);
        vec2 b = mix(start, stop, nextT);
        float depthA = mix(depthOverW.x, depthOverW.y, t) / mix(inverseW.x, inverseW.y, t);
        float depthB = mix(depthOverW.x, depthOverW.y, nextT) / mix(inverseW.x, inverseW.y, nextT);
        vec2 cellA = depthRange(a, level, far);
        vec2 cellB = depthRange(b, level, far);
        float nearestSurface = min(cellA.x, cellB.x);
        if (max(depthA, depthB) < nearestSurface) {
            t = nextT;
            level = min(level + 1, topLevel);
        } else if (level > 0) {
            --level;
        } else {
            float thickness = max(0.1, 0.03 * nearestSurface);
            if (min(depthA, depthB) <= nearestSurface + thickness) {
                hit = true;
                hitPixel = cellA.x <= cellB.x ? a : b;
                break;
            }
            t = nextT;
        }
    }

    float confidence = 0.0;
    if (hit) {
        ivec2 hitTexel = clamp(ivec2(hitPixel), ivec2(0), ivec2(size) - 1);
        vec3 hitNormal = texelFetch(gNormal, hitTexel, 0).xyz;
        // A ray may only hit the front of a surface.
        if (dot(hitNormal, reflected) < 0.0) {
            confidence = edgeFade(hitPixel, size) * clamp((1.0 - t) * 4.0, 0.0, 1.0);
        }
    } else if (t >= exitT) {
        // The ray left the scene: reflect the sky where it ends, if sky is there.
        hitPixel = mix(start, stop, exitT);
        ivec2 endTexel = clamp(ivec2(hitPixel), ivec2(0), ivec2(size) - 1);
        vec4 endPosition = texelFetch(gPosition, endTexel, 0);
        if (endPosition.w < 0.5 && dot(endPosition.xyz, endPosition.xyz) > 0.25) {
            confidence = edgeFade(hitPixel, size);
        }
    }
    float weight = clamp(strength * glossiness * confidence, 0.0, 1.0);
    if (!(weight > 0.0)) {
        return;
    }
    ivec2 sourceTexel = clamp(ivec2(hitPixel), ivec2(0), ivec2(size) - 1);
    vec3 colour = limitRadiance(texelFetch(imageInput, sourceTexel, 0).rgb);
    vec3 tint = mix(vec3(1.0), clamp(albedoRoughness.rgb, 0.0, 1.0), metallic);
    reflection = vec4(colour * tint * weight, weight);
}
