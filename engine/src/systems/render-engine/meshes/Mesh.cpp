/*
 * Holds indexed geometry in CPU arrays and owns the vertex array and buffers that mirror it.
 * Constructors fill the arrays from a glTF primitive, line pairs or a point path and upload them;
 * later edits to the arrays need another upload. Ownership of the GL names moves with the object,
 * and a moved-from mesh holds zeros, which its destructor skips. Creation, uploads and deletion
 * need a current GL context.
 */
#include "systems/render-engine/meshes/Mesh.hpp"

#include "Logger.hpp"
#include "resource-loader/GLTFLoader.hpp"

#include <glbinding/gl/gl.h>

#include <algorithm>
#include <fstream>
#include <numeric>
#include <stdexcept>

using namespace gl;

namespace ZORVA::RenderCore {

namespace {

    template <typename V>
    GLsizeiptr byteSize(const std::vector<V>& values)
    {
        return static_cast<GLsizeiptr>(values.size() * sizeof(V));
    }

    // Expects the vertex array bound.
    template <typename V>
    void uploadAttribute(GLuint buffer, GLuint location, GLint components, const std::vector<V>& values)
    {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, byteSize(values), values.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(location);
        // Captures the buffer bound to GL_ARRAY_BUFFER, so the bind above has to come first.
        // Stride 0 means tightly packed values.
        glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
    }

    // An array emptied since the last upload must not leave its old buffer enabled.
    template <typename V>
    void uploadOptionalAttribute(GLuint buffer, GLuint location, GLint components, const std::vector<V>& values)
    {
        if (values.empty()) {
            glDisableVertexAttribArray(location);
            return;
        }
        uploadAttribute(buffer, location, components, values);
    }

    // Expects the vertex array bound, which then keeps the element buffer.
    void uploadIndices(GLuint buffer, const std::vector<std::uint32_t>& indices)
    {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, byteSize(indices), indices.data(), GL_STATIC_DRAW);
    }

    template <typename V>
    void append(std::vector<V>& target, const std::vector<V>& values)
    {
        target.insert(target.end(), values.begin(), values.end());
    }

} // namespace

Mesh::Mesh()
{
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &positionBuffer);
    glGenBuffers(1, &indexBuffer);
    glGenBuffers(1, &normalBuffer);
    glGenBuffers(1, &uvBuffer);
    glGenBuffers(1, &tangentBuffer);
}

// Once the delegated constructor has finished the object counts as constructed, so an exception
// from reading the primitive still runs the destructor and frees the GL names.
Mesh::Mesh(const tinygltf::Primitive& primitive, const tinygltf::Model& model)
    : Mesh()
{
    readPrimitive(primitive, model);
    uploadBuffers();
}

// Gives each segment its own two vertices: the second pair gets indices 2 and 3. The indices are
// taken before the points are pushed.
Mesh::Mesh(std::vector<std::pair<glm::vec3, glm::vec3>> lines)
    : Mesh()
{
    positions.reserve(lines.size() * 2);
    indices.reserve(lines.size() * 2);
    for (const auto& [from, to] : lines) {
        indices.push_back(static_cast<std::uint32_t>(positions.size()));
        indices.push_back(static_cast<std::uint32_t>(positions.size() + 1));
        positions.push_back(from);
        positions.push_back(to);
    }
    uploadPositionsAndIndices();
}

// Joins consecutive points into segments: three points give 0, 1, 1, 2 and then the closing 0.
// Starting at 1 keeps an empty list from underflowing.
Mesh::Mesh(std::vector<glm::vec3> points)
    : Mesh()
{
    positions = std::move(points);
    for (std::size_t i = 1; i < positions.size(); ++i) {
        indices.push_back(static_cast<std::uint32_t>(i - 1));
        indices.push_back(static_cast<std::uint32_t>(i));
    }
    // A lone closing index: it starts no segment under GL_LINES.
    indices.push_back(0);
    uploadPositionsAndIndices();
}

Mesh::~Mesh()
{
    deleteNames();
}

Mesh::Mesh(Mesh&& other) noexcept
    : positions(std::move(other.positions))
    , indices(std::move(other.indices))
    , normals(std::move(other.normals))
    , uvs(std::move(other.uvs))
    , tangents(std::move(other.tangents))
{
    takeNames(other);
}

Mesh& Mesh::operator=(Mesh&& other) noexcept
{
    if (this != &other) {
        // The names held so far are freed first, since takeNames() overwrites them. The self-check
        // above keeps a self-move from deleting its own buffers.
        deleteNames();
        positions = std::move(other.positions);
        indices = std::move(other.indices);
        normals = std::move(other.normals);
        uvs = std::move(other.uvs);
        tangents = std::move(other.tangents);
        takeNames(other);
    }
    return *this;
}

// The locations 0 position, 1 normal, 2 uv and 3 tangent have to agree with the vertex shaders
// that draw the mesh. May be called again after the arrays change.
void Mesh::uploadBuffers()
{
    glBindVertexArray(vao);
    uploadAttribute(positionBuffer, 0, 3, positions);
    uploadIndices(indexBuffer, indices);
    uploadOptionalAttribute(normalBuffer, 1, 3, normals);
    uploadOptionalAttribute(uvBuffer, 2, 2, uvs);
    uploadOptionalAttribute(tangentBuffer, 3, 3, tangents);
    // The vertex array has to be unbound before the element buffer, because unbinding that buffer
    // while the vertex array is bound would remove the indices from it.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Replaces vertex positions in place without touching indices or other attributes. The count has
// to stay the same because glNamedBufferSubData cannot grow the store.
void Mesh::rewritePositions(const glm::vec3* first, std::size_t count)
{
    if (count != positions.size()) {
        throw std::invalid_argument("Mesh::rewritePositions needs as many positions as the mesh has.");
    }
    std::copy(first, first + count, positions.begin());
    // Writes into storage that an earlier upload has allocated at this size.
    glNamedBufferSubData(positionBuffer, 0, byteSize(positions), positions.data());
}

// Shorter upload for line geometry; the normal, uv and tangent attributes are left as they were.
void Mesh::uploadPositionsAndIndices()
{
    glBindVertexArray(vao);
    uploadAttribute(positionBuffer, 0, 3, positions);
    uploadIndices(indexBuffer, indices);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Mesh::writeObj(std::string path)
{
    std::ofstream file(path);
    if (!file) {
        ZORVA_LOG_ERROR("logger", "Could not open {} to write the mesh.", path);
        return;
    }
    for (const glm::vec3& p : positions) {
        file << "v " << p.x << " " << p.y << " " << p.z << std::endl;
    }
    for (const glm::vec3& n : normals) {
        file << "vn " << n.x << " " << n.y << " " << n.z << std::endl;
    }
    // A trailing partial triple is no face and is left out.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        // OBJ indices start at 1, so 0, 1, 2 is written as "f 1 2 3". Faces refer to positions
        // only, not to the normals written above.
        file << "f " << indices[i] + 1 << " " << indices[i + 1] + 1 << " " << indices[i + 2] + 1 << std::endl;
    }
    // Stream errors stick, so this one check also catches a failure in any earlier write.
    if (!file) {
        ZORVA_LOG_ERROR("logger", "Could not write the mesh to {}.", path);
    }
}

// Gives each position a tangent: existing ones are kept, new ones are zero and surplus ones are
// dropped.
void Mesh::resizeTangents()
{
    tangents.resize(positions.size(), glm::vec3(0.0f));
}

// Appends the primitive's data to the arrays, then checks that they agree. An unsupported mode or
// inconsistent data is logged rather than thrown, and a mesh built from such a primitive is empty.
// Attributes with other names are skipped.
void Mesh::readPrimitive(const tinygltf::Primitive& primitive, const tinygltf::Model& model)
{
    namespace GLTFLoader = Engine::GLTFLoader;

    if (primitive.mode != TINYGLTF_MODE_TRIANGLES) {
        ZORVA_LOG_ERROR("logger", "Requested primitive mode not supported.");
        return;
    }
    for (const auto& [name, accessor] : primitive.attributes) {
        if (name == "POSITION") {
            append(positions, GLTFLoader::readAccessorData<glm::vec3>(accessor, model));
        } else if (name == "NORMAL") {
            append(normals, GLTFLoader::readAccessorData<glm::vec3>(accessor, model));
        } else if (name == "TEXCOORD_0") {
            append(uvs, GLTFLoader::readAccessorData<glm::vec2>(accessor, model));
        } else if (name == "TANGENT") {
            for (const glm::vec4& tangent : GLTFLoader::readAccessorData<glm::vec4>(accessor, model)) {
                // The conversion to vec3 drops w, the handedness sign that glTF stores there.
                tangents.emplace_back(tangent);
            }
        }
    }
    // tinygltf marks a primitive without indices with a negative value.
    if (primitive.indices >= 0) {
        append(indices, GLTFLoader::readAccessorData<std::uint32_t>(primitive.indices, model));
    } else {
        // glTF draws a primitive without indices in vertex order.
        indices.resize(positions.size());
        std::iota(indices.begin(), indices.end(), 0u);
    }

    // Arrays that disagree would make the GPU read past a buffer: refuse the primitive.
    const auto clearVertexData = [this]() {
        positions.clear();
        indices.clear();
        normals.clear();
        uvs.clear();
        tangents.clear();
    };
    const std::size_t vertexCount = positions.size();
    const std::pair<const char*, std::size_t> attributes[] = {
        {"NORMAL", normals.size()}, {"TEXCOORD_0", uvs.size()}, {"TANGENT", tangents.size()}};
    for (const auto& [name, count] : attributes) {
        // A count of 0 means the attribute is absent, which is allowed; its array is then disabled
        // on upload.
        if (count != 0 && count != vertexCount) {
            ZORVA_LOG_ERROR("logger", "Primitive attribute {} has {} elements but POSITION has {}; the primitive is left empty.",
                            name, count, vertexCount);
            clearVertexData();
            return;
        }
    }
    const auto largest = std::max_element(indices.begin(), indices.end());
    // With 4 vertices the largest valid index is 3. Without indices max_element returns end(),
    // which must not be dereferenced, so that test comes first.
    if (largest != indices.end() && *largest >= vertexCount) {
        ZORVA_LOG_ERROR("logger", "Primitive index {} points past its {} vertices; the primitive is left empty.", *largest,
                        vertexCount);
        clearVertexData();
    }
}

void Mesh::deleteNames()
{
    // The names are created and zeroed together, so a zero vao means there is nothing left to
    // delete.
    if (vao == 0) {
        return;
    }
    glDeleteBuffers(1, &tangentBuffer);
    glDeleteBuffers(1, &uvBuffer);
    glDeleteBuffers(1, &normalBuffer);
    glDeleteBuffers(1, &indexBuffer);
    glDeleteBuffers(1, &positionBuffer);
    glDeleteVertexArrays(1, &vao);
    vao = positionBuffer = indexBuffer = normalBuffer = uvBuffer = tangentBuffer = 0;
}

// Overwrites this mesh's names without deleting them, so it must hold none. Zeroing the source
// leaves each name with one owner and prevents a double delete.
void Mesh::takeNames(Mesh& other)
{
    vao = std::exchange(other.vao, 0);
    positionBuffer = std::exchange(other.positionBuffer, 0);
    indexBuffer = std::exchange(other.indexBuffer, 0);
    normalBuffer = std::exchange(other.normalBuffer, 0);
    uvBuffer = std::exchange(other.uvBuffer, 0);
    tangentBuffer = std::exchange(other.tangentBuffer, 0);
}

} // namespace ZORVA::RenderCore
