/*
 * Builds a glTF scene in memory as a JSON tree plus one byte array, and saves them as a pair of
 * files. Vertex and index data go into the byte array first, then a buffer view and an accessor
 * describing them are appended to the JSON. The returned indices are what link nodes, meshes,
 * materials and accessors together. The entry for the binary buffer is made at the moment of
 * writing, when its final length is known.
 */
#include "GLTFDocument.hpp"

#include "GLTFModels.hpp"

#include <cstring>
#include <fstream>

namespace ZORVA::Testing {

GLTFDocument::GLTFDocument()
    : json{{"asset", {{"version", "2.0"}}},
           {"scene", 0},
           {"scenes", nlohmann::json::array({{{"nodes", nlohmann::json::array()}}})},
           {"nodes", nlohmann::json::array()},
           {"accessors", nlohmann::json::array()},
           {"buffers", nlohmann::json::array()},
           {"bufferViews", nlohmann::json::array()}}
{
}

int GLTFDocument::append(const std::string& section, nlohmann::json value)
{
    nlohmann::json& list = json[section];
    if (!list.is_array()) {
        // A section the document lacks, such as "meshes" or "materials", comes back from
        // operator[] as null and becomes an array here.
        list = nlohmann::json::array();
    }
    list.push_back(std::move(value));
    return static_cast<int>(list.size() - 1);
}

int GLTFDocument::addNode(nlohmann::json node, bool root)
{
    if (node.is_null()) {
        // A null node would be saved as null; an empty object is a valid node.
        node = nlohmann::json::object();
    }
    const int index = append("nodes", std::move(node));
    if (root) {
        json["scenes"][0]["nodes"].push_back(index);
    }
    return index;
}

void GLTFDocument::addChild(int parent, int child)
{
    // The first child creates the array, since push_back turns the null of a missing key into one.
    // The parent must already exist.
    json["nodes"][static_cast<std::size_t>(parent)]["children"].push_back(child);
}

int GLTFDocument::addView(const void* data, std::size_t size)
{
    // Pads with zeros to a multiple of 4, so that components of up to 4 bytes start aligned: 6
    // bytes grow to 8, while 8 stay 8. The padding belongs to no view.
    binary.resize((binary.size() + 3) / 4 * 4, 0);
    const std::size_t offset = binary.size();
    binary.resize(offset + size);
    std::memcpy(binary.data() + offset, data, size);
    return append("bufferViews", {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}});
}

namespace {
    std::size_t componentsOf(const std::string& type)
    {
        return type == "SCALAR" ? 1 : type == "VEC2" ? 2 : type == "VEC3" ? 3 : 4;
    }
} // namespace

int GLTFDocument::addFloats(const std::vector<float>& values, const std::string& type)
{
    const std::size_t components = componentsOf(type);
    const int view = addView(values.data(), values.size() * sizeof(float));
    // count is in elements, not floats: 6 floats of type VEC3 give 2.
    return append("accessors",
                  {{"bufferView", view}, {"componentType", 5126}, {"count", values.size() / components}, {"type", type}});
}

int GLTFDocument::addIntegers(const std::vector<long long>& values, int componentType, const std::string& type,
                              bool normalized)
{
    const std::vector<unsigned char> bytes = packComponents(componentType, values);
    const int view = addView(bytes.data(), bytes.size());
    return append("accessors", {{"bufferView", view},
                                {"componentType", componentType},
                                {"normalized", normalized},
                                {"count", values.size() / componentsOf(type)},
                                {"type", type}});
}

int GLTFDocument::addIndices(const std::vector<std::uint32_t>& indices)
{
    const int view = addView(indices.data(), indices.size() * sizeof(std::uint32_t));
    return append("accessors", {{"bufferView", view}, {"componentType", 5125}, {"count", indices.size()}, {"type", "SCALAR"}});
}

int GLTFDocument::addTriangleMesh(const std::string& name, const std::vector<int>& materials, float offset)
{
    // All primitives share these two accessors and differ in material alone. An offset of 2 gives
    // the corners (2, 0), (3, 0) and (2, 1).
    const int positions = addFloats({offset, 0, 0, offset + 1, 0, 0, offset, 1, 0}, "VEC3");
    const int indices = addIndices({0, 1, 2});
    nlohmann::json primitives = nlohmann::json::array();
    for (const int material : materials) {
        nlohmann::json primitive = {{"attributes", {{"POSITION", positions}}}, {"indices", indices}};
        if (material >= 0) {
            primitive["material"] = material;
        }
        primitives.push_back(primitive);
    }
    return append("meshes", {{"name", name}, {"primitives", primitives}});
}

int GLTFDocument::addMaterial(const std::string& name, const std::vector<float>& baseColour)
{
    return append("materials", {{"name", name}, {"pbrMetallicRoughness", {{"baseColorFactor", baseColour}}}});
}

std::string GLTFDocument::write(const TemporaryDirectory& directory, const std::string& name) const
{
    // The buffer entry goes into a copy, so the document can grow and be written again. Its uri is
    // a bare file name, which glTF resolves relative to the .gltf file.
    nlohmann::json document = json;
    if (!binary.empty()) {
        document["buffers"] = nlohmann::json::array({{{"uri", name + ".bin"}, {"byteLength", binary.size()}}});
        std::ofstream file(directory.file(name + ".bin"), std::ios::binary);
        file.write(reinterpret_cast<const char*>(binary.data()), static_cast<std::streamsize>(binary.size()));
    }
    return directory.write(name + ".gltf", document.dump(2));
}

} // namespace ZORVA::Testing
