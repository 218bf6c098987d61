#pragma once
// Mesh: the engine's one geometry type. It owns its vertex data on the CPU (kept after the
// upload: the importer reads the positions for bounding boxes) and the OpenGL vertex array and
// buffers they go to. Built from a glTF primitive (through Resources::loadMesh), from line
// segments for debug drawing, or filled by the primitive shapes and by its owner; drawn by the
// render commands (glDrawElements with GL_UNSIGNED_INT indices), never by itself.
//
// GPU layout, shared by every vertex shader: one tightly packed GL_STATIC_DRAW buffer per
// attribute, location 0 positions (vec3), 1 normals (vec3), 2 uvs (vec2), 3 tangents (vec3);
// the indices in the vertex array's element buffer. An empty array leaves its attribute
// disabled. A mesh lives only while the OpenGL context exists; it is never copied, only moved
// (a moved-from mesh holds no names) or shared through std::shared_ptr.

#include <glbinding/gl/types.h>

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tinygltf {
class Model;
struct Primitive;
} // namespace tinygltf

namespace ZORVA::RenderCore {

class Mesh {
public:
    // Empty vectors; the vertex array and the five buffers are generated, nothing is uploaded.
    Mesh();
    // The uploaded mesh of one glTF primitive: "POSITION", "NORMAL", "TEXCOORD_0" and "TANGENT"
    // (its handedness dropped); without an index accessor the vertices are drawn in order. A
    // primitive that is not a triangle list, or whose arrays disagree in length or whose indices
    // point past its vertices, is logged and gives an empty mesh that draws nothing.
    Mesh(const tinygltf::Primitive& primitive, const tinygltf::Model& model);
    // One line segment per pair (indices 2k, 2k + 1); positions and indices only, uploaded.
    explicit Mesh(std::vector<std::pair<glm::vec3, glm::vec3>> lines);
    // The open polyline through the points for GL_LINES (indices 0 1, 1 2, ..., then a lone 0);
    // positions and indices only, uploaded.
    explicit Mesh(std::vector<glm::vec3> points);
    virtual ~Mesh();

    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    Mesh(Mesh&& other) noexcept;
    Mesh& operator=(Mesh&& other) noexcept;

    // Copies the vectors into the buffers and rebuilds the vertex array; call it again after
    // the vectors change.
    void uploadBuffers();
    // Overwrites the positions with as many new ones, on the CPU and in the position buffer, in
    // place: no allocation, for line meshes refitted every frame. Any other count throws
    // std::invalid_argument.
    void rewritePositions(const glm::vec3* first, std::size_t count);

    // A Wavefront OBJ file: "v" and "vn" lines, then one "f" line per complete index triple.
    virtual void writeObj(std::string path);
    // As many tangents as positions: new ones (0, 0, 0), surplus ones removed.
    virtual void resizeTangents();

    std::vector<glm::vec3> positions;
    std::vector<std::uint32_t> indices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec3> tangents;

    gl::GLuint vao = 0;
    gl::GLuint positionBuffer = 0;
    gl::GLuint indexBuffer = 0;
    gl::GLuint normalBuffer = 0;
    gl::GLuint uvBuffer = 0;
    gl::GLuint tangentBuffer = 0;

protected:
    // Positions and indices only, as line meshes need; other attributes are left as they are.
    void uploadPositionsAndIndices();

private:
    void readPrimitive(const tinygltf::Primitive& primitive, const tinygltf::Model& model);
    void deleteNames();
    void takeNames(Mesh& other);
};

} // namespace ZORVA::RenderCore
