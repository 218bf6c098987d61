/*
 * Builds a latitude-longitude sphere as an indexed triangle list. The constructor checks the
 * counts and sizes the vertex arrays, then generateVertices fills them and leaves one triangle
 * strip per band in indices. triangulateStrips must follow, as it replaces those strips with
 * separate triangles before the upload.
 */
#include "systems/render-engine/meshes/Sphere.hpp"

#include <cmath>
#include <stdexcept>

namespace ZORVA::RenderCore {

namespace {

    // Runs in the initialiser list, so a bad count throws before it is used as a divisor.
    unsigned checkedSegments(unsigned segments)
    {
        if (segments < 3) {
            throw std::runtime_error("Sphere segments have to be greater than two.");
        }
        return segments;
    }

    unsigned checkedRings(unsigned rings)
    {
        if (rings < 3) {
            throw std::runtime_error("Sphere rings have to be greater than two.");
        }
        return rings;
    }

    constexpr float degreesToRadians = 0.017453292f;

} // namespace

Sphere::Sphere(float radius_, unsigned segments_, unsigned rings_)
    : radius(radius_)
    , segments(checkedSegments(segments_))
    , rings(checkedRings(rings_))
{
    // One column and one ring more than the counts: the last column repeats the first one's
    // positions so that u can reach 1 at the seam. 3 segments and 3 rings give 16 vertices.
    const std::size_t vertexCount = static_cast<std::size_t>(segments + 1) * (rings + 1);
    positions.resize(vertexCount, glm::vec3(0.0f));
    normals.resize(vertexCount, glm::vec3(0.0f));
    uvs.resize(vertexCount, glm::vec2(0.0f));
    generateVertices();
    triangulateStrips();
    resizeTangents();
    uploadBuffers();
}

void Sphere::generateVertices()
{
    const float dTheta = (180.0f / static_cast<float>(rings)) * degreesToRadians;
    const float dPhi = (360.0f / static_cast<float>(segments)) * degreesToRadians;
    const float du = 1.0f / static_cast<float>(segments);
    const float dv = 1.0f / static_cast<float>(rings);
    const std::uint32_t columns = segments + 1;

    indices.clear();
    indices.reserve(static_cast<std::size_t>(rings) * 2 * columns);
    for (std::uint32_t i = 0; i <= rings; ++i) {
        const float theta = static_cast<float>(i) * dTheta;
        for (std::uint32_t j = 0; j <= segments; ++j) {
            const float phi = static_cast<float>(j) * dPhi;
            const std::uint32_t k = i * columns + j;
            const glm::vec3 p(radius * std::sin(theta) * std::cos(phi), radius * std::cos(theta),
                              radius * std::sin(theta) * std::sin(phi));
            positions[k] = p;
            normals[k] = p * (1.0f / std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
            uvs[k] = glm::vec2(static_cast<float>(j) * du, static_cast<float>(i) * dv);
            // Each ring after the first adds a strip of lower, upper pairs. With 4 columns, ring 1
            // adds 4, 0, 5, 1, 6, 2, 7, 3.
            if (i >= 1) {
                indices.push_back(k);
                indices.push_back(k - columns);
            }
        }
    }
}

void Sphere::triangulateStrips()
{
    const std::vector<std::uint32_t> strips = std::move(indices);
    // Indices per band: a lower and an upper one for each of the segments + 1 columns, so band c
    // starts at c * m.
    const std::size_t m = 2 * static_cast<std::size_t>(segments) + 2;
    const std::size_t bands = rings;
    std::vector<std::uint32_t> triangles;
    triangles.reserve(6 * static_cast<std::size_t>(segments) * rings);
    const auto add = [&triangles](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        triangles.insert(triangles.end(), {a, b, c});
    };

    // The top band turns at the pole, where alternate triangles collapse.
    for (std::size_t i = 2; i < m; ++i) {
        add(strips[i - 2], strips[i - 1], strips[i]);
    }
    // Middle bands: the two halves of the quad between columns j and j + 1.
    for (std::size_t c = 1; c + 1 < bands; ++c) {
        // Steps by whole columns. With 3 segments, band 1 holds 8, 4, 9, 5 and so on, and i = 10
        // gives 8, 4, 9 and 5, 9, 4, both counter-clockwise from outside.
        for (std::size_t i = c * m + 2; i < (c + 1) * m; i += 2) {
            add(strips[i - 2], strips[i - 1], strips[i]);
            add(strips[i + 1], strips[i], strips[i - 1]);
        }
    }
    // The bottom band is wound the other way round, as its strip runs towards the pole.
    const std::size_t b = (bands - 1) * m;
    for (std::size_t i = b + 2; i < b + m; ++i) {
        add(strips[i], strips[i - 1], strips[i - 2]);
    }
    indices = std::move(triangles);
}

} // namespace ZORVA::RenderCore
