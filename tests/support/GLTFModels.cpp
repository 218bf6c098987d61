/*
 * Supplies tests with glTF input: sample files read through tinygltf, and models assembled in
 * memory. Assembly goes from bytes to view to accessor to primitive, and the index one step
 * returns is handed to the next. Integer packing turns plain numbers into bytes for such a view,
 * and a small file wrapper gives tests a scratch path that is cleaned up on destruction.
 */
#include "GLTFModels.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace ZORVA::Testing {

std::string testDataPath(const std::string& relativePath)
{
    const std::string path = std::string(ZORVA_TEST_DATA_DIR) + "/" + relativePath;
    if (!std::filesystem::exists(path)) {
        throw std::runtime_error("test data file " + path + " does not exist");
    }
    return path;
}

tinygltf::Model loadSampleModel(const std::string& relativePath)
{
    const std::string path = testDataPath(relativePath);
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string error;
    std::string warning;
    if (!loader.LoadASCIIFromFile(&model, &error, &warning, path)) {
        throw std::runtime_error("test data file " + path + " does not load: " + error);
    }
    return model;
}

std::vector<unsigned char> packComponents(int componentType, const std::vector<long long>& values)
{
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(componentType));
    // The float type needs its own test because it is 4 bytes wide like the 32-bit integers; the
    // size limits catch unknown types and doubles.
    if (size <= 0 || size > 4 || componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
        throw std::invalid_argument("not an integer component type: " + std::to_string(componentType));
    }
    std::vector<unsigned char> bytes;
    for (const long long value : values) {
        // Shifting the unsigned form yields the two's complement bytes, lowest first: -2 as a
        // 2-byte type becomes FE FF.
        const auto bits = static_cast<unsigned long long>(value);
        for (int i = 0; i < size; ++i) {
            bytes.push_back(static_cast<unsigned char>((bits >> (8 * i)) & 0xFFu));
        }
    }
    return bytes;
}

GLTFModelBuilder::GLTFModelBuilder()
{
    // Later methods index buffer 0 and mesh 0 without a check, so both must exist from the start.
    model.buffers.emplace_back();
    model.meshes.emplace_back();
}

int GLTFModelBuilder::addViewBytes(const std::vector<unsigned char>& bytes, std::size_t byteStride)
{
    std::vector<unsigned char>& data = model.buffers[0].data;
    // Padding comes before the offset is taken: after 6 bytes the next view starts at 8, and the
    // earlier view's byteLength stays 6.
    data.resize((data.size() + 3) / 4 * 4, 0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = data.size();
    view.byteLength = bytes.size();
    view.byteStride = byteStride;
    data.insert(data.end(), bytes.begin(), bytes.end());
    model.bufferViews.push_back(view);
    return static_cast<int>(model.bufferViews.size() - 1);
}

int GLTFModelBuilder::addAccessor(int view, int componentType, int type, std::size_t count, std::size_t byteOffset)
{
    tinygltf::Accessor accessor;
    accessor.bufferView = view;
    accessor.componentType = componentType;
    accessor.type = type;
    accessor.count = count;
    accessor.byteOffset = byteOffset;
    model.accessors.push_back(accessor);
    return static_cast<int>(model.accessors.size() - 1);
}

int GLTFModelBuilder::addPrimitive(const std::map<std::string, int>& attributes, int indices, int mode)
{
    tinygltf::Primitive primitive;
    primitive.attributes = attributes;
    primitive.indices = indices;
    primitive.mode = mode;
    model.meshes[0].primitives.push_back(primitive);
    return static_cast<int>(model.meshes[0].primitives.size() - 1);
}

// The process id keeps tests in parallel processes apart; two objects with the same name in one
// process share a path. No file is created yet.
TemporaryFile::TemporaryFile(const std::string& name)
    : filePath((std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name)).string())
{
}

TemporaryFile::~TemporaryFile()
{
    // With an error code, remove does not throw out of the destructor when the removal fails.
    std::error_code ignored;
    std::filesystem::remove(filePath, ignored);
}

std::string TemporaryFile::contents() const
{
    std::ifstream file(filePath);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void TemporaryFile::write(const std::string& bytes) const
{
    std::ofstream file(filePath, std::ios::binary | std::ios::trunc);
    file << bytes;
    // A failed assertion returns from this function alone; the calling test goes on.
    ASSERT_TRUE(file.good()) << "could not write " << filePath;
}

} // namespace ZORVA::Testing
