#pragma once
// GLTFLoader: the engine's glTF 2.0 side, free functions over models that tinygltf loads.
// - loadModel imports one text glTF file into new, unregistered entities, one per node, with
//   tag, parent, transform, visual, bounding-box, animation, camera and light components. The
//   application's start-up calls it (and its scene adapter, for nested files); the caller
//   registers the entities. Parsed files are kept in Resources::models, meshes and materials in
//   the Resources caches under keys built from the file path and the node hierarchy.
// - readAccessorData turns one accessor into engine values; the mesh built from a glTF
//   primitive reads its vertex attributes and indices with it, the importer its keyframes.
// Nothing here holds state beyond those caches and, while an import runs, the paths being
// imported. Importing needs the OpenGL context current (meshes and textures are uploaded).

#include "components/AnimationComponent.hpp"

#include <tiny_gltf.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZORVA::Engine {
class Entity;
class ModelLoaderAdapter;
} // namespace ZORVA::Engine

namespace ZORVA::Engine::GLTFLoader {

// The entities of the default scene of the glTF file at path: parents before children, depth
// first, children in file order, each node's entity carrying
// - TagComponent (the node's name), ParentComponent (for every node below a scene root) and
//   TransformComponent (translation, rotation, scale, or those of the node's "matrix"; a matrix
//   that is no such product (shear, projection, zero scale) warns and gives the identity; a
//   mesh node hanging from a skin joint keeps the identity);
// - for a mesh, VisualComponent (one mesh and material per primitive) and AABBComponent (the
//   model-space box of the primitives' positions, empty when they have none). Meshes are cached
//   under "<prefix>::mesh::<i>::<mesh name>::<mesh index>", materials under
//   "<prefix>::material::<material name>::<material index>" or
//   "ZORVA::ENGINE::DEFAULT_VISUAL_COMPONENT_MATERIAL", where a root's prefix is path and a
//   child's is its parent's prefix, "->" and the parent's name: nodes under one parent that use
//   one glTF mesh or material share it, and distinct glTF meshes or materials never share a
//   cache entry, whatever their names;
// - TransformAnimationComponent for the animations that target the node (stopped, play once);
// - CameraComponent for a perspective camera (an absent aspect ratio takes the current window's,
//   an absent far plane missingFarPlane, or a thousand times a near plane beyond that); a value
//   glTF forbids (a "yfov" outside (0, pi), a "znear" not above 0, a "zfar" not beyond the near
//   plane or an "aspectRatio" not above 0, a 0 the file writes included, a number that is not
//   finite) warns with the file and the camera and takes that default (defaultFieldOfView,
//   defaultNearPlane);
// - LightComponent for a "KHR_lights_punctual" (or "KHR_lights") point, spot or directional
//   light; point and spot lights replace the mesh box by their range box, a directional light
//   shines along the node's world rotation applied to (0, 0, -1).
// The adapter (resource-loader/ModelLoaderAdapter.hpp), when given, sees each node before it
// joins the result and may drop its subtree; it may import other files, but a file that is
// being imported already, under whatever spelling of its path, is refused (logged, empty list)
// rather than imported inside itself.
// A file that does not parse, a .glb file included, is logged on "logger" and gives an empty
// list; a file without a default scene gives an empty list. The parsed file is cached by path
// (image pixels emptied): a second import builds new entities on the cached meshes and
// materials without reading the file. Every index the file gives is checked: one outside its
// list is logged with the path and skipped, and so is a node that is its own ancestor or is
// listed again (glTF gives a node one parent: only its first listing, in the walk's order, is
// imported).
std::vector<std::shared_ptr<Entity>> loadModel(ModelLoaderAdapter* adapter, const std::string& path);
std::vector<std::shared_ptr<Entity>> loadModel(const std::string& path);

// The far distance of a glTF camera that gives none (glTF means an infinite projection, which
// the frustum and the shadow cascades cannot use).
inline constexpr double missingFarPlane = 10000.0;
// What a glTF camera gets in place of a vertical field of view (radians, 45 degrees) or a near
// distance that glTF does not allow.
inline constexpr double defaultFieldOfView = 0.7853981633974483;
inline constexpr double defaultNearPlane = 0.1;

// The interpolation functions a sampler's interpolation name selects: "LINEAR" linear,
// "CUBICSPLINE" cubic spline, every other name (STEP included) step.
struct Interpolations {
    KeyFrameTrack<glm::vec3>::Interpolation vector;
    KeyFrameTrack<glm::quat>::Interpolation quaternion;
};
Interpolations selectInterpolation(const std::string& interpolation);

// Builds the track that one channel (target path, sampler input and output accessors and
// interpolation) gives the animation: "translation", "rotation" or "scale" replace that track
// and raise the duration to the last key time; keys of the wrong kind for the interpolation are
// dropped with "broken animation input!"; "weights" only warns that skinning is not
// implemented; other paths do nothing. The caller has checked that both accessors exist.
void importChannel(TransformAnimation& animation, int input, int output, const std::string& path,
                   const std::string& interpolation, const tinygltf::Model& model);

// Reads accessor accessorIndex of model into its count elements of T, for T one of
// std::uint32_t, float, glm::vec2, glm::vec3, glm::vec4 and glm::quat (filled x, y, z, w, the
// glTF order):
// - into the float types, float components are copied and integer components converted as
//   glTF defines: normalised unsigned byte c / 255, unsigned short c / 65535, signed byte
//   max(c / 127, -1), signed short max(c / 32767, -1); a component that is not normalised
//   gives its value;
// - into std::uint32_t, bytes are copied as they are;
// - a source element narrower than T fills the leading components of its element and leaves
//   the rest zero (8- and 16-bit indices are zero-extended, a VEC3 read as vec4 gets w = 0);
// - interleaved data (a buffer view byte stride at least as large as the element) is read
//   element by element; sparse substitutions are applied on top of the dense values.
// Bad input is logged on "logger" and yields:
// - an empty vector for an accessor, buffer view or buffer that does not exist, data outside
//   its buffer view or buffer, broken sparse storage, an accessor without a buffer view, or a
//   stride smaller than the element;
// - count zero elements for a source element larger than T (for integer components into
//   floats: more components than T has), or of an unknown type.
template <typename T>
std::vector<T> readAccessorData(int accessorIndex, const tinygltf::Model& model);

extern template std::vector<std::uint32_t> readAccessorData<std::uint32_t>(int, const tinygltf::Model&);
extern template std::vector<float> readAccessorData<float>(int, const tinygltf::Model&);
extern template std::vector<glm::vec2> readAccessorData<glm::vec2>(int, const tinygltf::Model&);
extern template std::vector<glm::vec3> readAccessorData<glm::vec3>(int, const tinygltf::Model&);
extern template std::vector<glm::vec4> readAccessorData<glm::vec4>(int, const tinygltf::Model&);
extern template std::vector<glm::quat> readAccessorData<glm::quat>(int, const tinygltf::Model&);

} // namespace ZORVA::Engine::GLTFLoader
