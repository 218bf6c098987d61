#pragma once
// GLTFLoader: the engine's glTF 2.0 side, free functions over models that tinygltf has loaded.
// readAccessorData turns one accessor into engine values; the mesh built from a glTF primitive
// reads its vertex attributes and indices with it, the scene importer its keyframe times and
// values. Nothing here holds state.

#include <tiny_gltf.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <vector>

namespace ZORVA::Engine::GLTFLoader {

// Reads accessor accessorIndex of model into its count elements of T, for T one of
// std::uint32_t, float, glm::vec2, glm::vec3, glm::vec4 and glm::quat (filled x, y, z, w, the
// glTF order). Bytes are copied as they are, never converted between integer and float:
// - a source element of T's size is copied whole; a smaller one fills the leading bytes of its
//   element and leaves the rest zero (8- and 16-bit indices are zero-extended, a VEC3 read as
//   vec4 gets w = 0);
// - interleaved data (a buffer view byte stride at least as large as the element) is read
//   element by element; sparse substitutions are applied on top of the dense values.
// Bad input is logged on "logger" and yields:
// - an empty vector for an accessor, buffer view or buffer that does not exist, data outside
//   its buffer view or buffer, broken sparse storage, an accessor without a buffer view, or a
//   stride smaller than the element;
// - count zero elements for a source element larger than T or of an unknown type.
template <typename T>
std::vector<T> readAccessorData(int accessorIndex, const tinygltf::Model& model);

extern template std::vector<std::uint32_t> readAccessorData<std::uint32_t>(int, const tinygltf::Model&);
extern template std::vector<float> readAccessorData<float>(int, const tinygltf::Model&);
extern template std::vector<glm::vec2> readAccessorData<glm::vec2>(int, const tinygltf::Model&);
extern template std::vector<glm::vec3> readAccessorData<glm::vec3>(int, const tinygltf::Model&);
extern template std::vector<glm::vec4> readAccessorData<glm::vec4>(int, const tinygltf::Model&);
extern template std::vector<glm::quat> readAccessorData<glm::quat>(int, const tinygltf::Model&);

} // namespace ZORVA::Engine::GLTFLoader
