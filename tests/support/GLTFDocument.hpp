#pragma once
// A glTF file written for a test: the JSON document with every section the importer requires
// and one binary buffer that accessors are appended to, saved together into a directory. For
// scenes no sample file has (lights, broken indices, hierarchies with given names).

#include "TemporaryDirectory.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace ZORVA::Testing {

class GLTFDocument {
public:
    // asset version 2.0, "scene" 0 with an empty node list, empty "nodes", "accessors",
    // "buffers" and "bufferViews".
    GLTFDocument();

    // Appends a node and returns its index; a root is listed in scene 0.
    int addNode(nlohmann::json node, bool root = false);
    void addChild(int parent, int child);

    // The values as a tightly packed buffer view and an accessor over it; type is "SCALAR",
    // "VEC2", "VEC3" or "VEC4". Return the accessor's index.
    int addFloats(const std::vector<float>& values, const std::string& type);
    int addIndices(const std::vector<std::uint32_t>& indices);
    // The values packed as componentType (an integer type, 5120 to 5125), normalised or not.
    int addIntegers(const std::vector<long long>& values, int componentType, const std::string& type,
                    bool normalized);

    // A mesh of one primitive per given material index (-1: no material), each one triangle in
    // the z = 0 plane spanning (0, 0) to (1, 1), moved by offset along x. Returns its index.
    int addTriangleMesh(const std::string& name, const std::vector<int>& materials = {-1}, float offset = 0.0f);
    int addMaterial(const std::string& name, const std::vector<float>& baseColour = {1.0f, 1.0f, 1.0f, 1.0f});

    // Appends to a top-level array, creating it when absent; returns the new element's index.
    int append(const std::string& section, nlohmann::json value);

    // Writes <name>.gltf and, when accessors were added, <name>.bin; returns the .gltf path.
    std::string write(const TemporaryDirectory& directory, const std::string& name) const;

    nlohmann::json json;
    std::vector<unsigned char> binary;

private:
    int addView(const void* data, std::size_t size);
};

} // namespace ZORVA::Testing
