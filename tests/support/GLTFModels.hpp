#pragma once
// glTF models for tests: the sample models in tests/data loaded with tinygltf, and small models built
// in memory (one buffer, views and accessors appended to it, primitives of one mesh) for the
// cases no sample file has.

#include <tiny_gltf.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace ZORVA::Testing {

// The path of tests/data/<relativePath>. A fixture that is missing or does not load throws, so
// the running test ends with a failure naming the file instead of going on with an empty model.
std::string testDataPath(const std::string& relativePath);

// Loads tests/data/<relativePath> (e.g. "gltf/Box/Box.gltf") with tinygltf.
tinygltf::Model loadSampleModel(const std::string& relativePath);

// The values as tightly packed components of a glTF integer component type (5120 to 5125),
// little-endian, each value cut to the type's width.
std::vector<unsigned char> packComponents(int componentType, const std::vector<long long>& values);

class GLTFModelBuilder {
public:
    GLTFModelBuilder();

    // Appends the values' bytes to the buffer (starting on a 4-byte boundary) as a new buffer
    // view; returns its index.
    template <typename V>
    int addView(const std::vector<V>& values, std::size_t byteStride = 0)
    {
        std::vector<unsigned char> bytes(values.size() * sizeof(V));
        if (!bytes.empty()) {
            std::memcpy(bytes.data(), values.data(), bytes.size());
        }
        return addViewBytes(bytes, byteStride);
    }
    int addViewBytes(const std::vector<unsigned char>& bytes, std::size_t byteStride = 0);

    int addAccessor(int view, int componentType, int type, std::size_t count, std::size_t byteOffset = 0);

    // A tightly packed view of the values and an accessor over all of them.
    template <typename V>
    int addData(const std::vector<V>& values, int componentType, int type, std::size_t componentsPerValue = 0)
    {
        const std::size_t count = componentsPerValue == 0 ? values.size() : values.size() / componentsPerValue;
        return addAccessor(addView(values), componentType, type, count);
    }

    // Appends a primitive to mesh 0; returns its index.
    int addPrimitive(const std::map<std::string, int>& attributes, int indices, int mode = TINYGLTF_MODE_TRIANGLES);

    const tinygltf::Primitive& primitive(int index) const { return model.meshes[0].primitives[static_cast<std::size_t>(index)]; }

    tinygltf::Model model;
};

// A file under the system's temporary directory, removed with the object.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& name);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& path() const { return filePath; }
    std::string contents() const;
    // Writes (or overwrites) the file with exactly these bytes.
    void write(const std::string& bytes) const;

private:
    std::string filePath;
};

} // namespace ZORVA::Testing
