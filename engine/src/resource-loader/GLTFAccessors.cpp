// The accessor readers: one glTF accessor into a vector of engine values.

#include "resource-loader/GLTFLoader.hpp"

#include "GLTFImport.hpp"
#include "Logger.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace ZORVA::Engine::GLTFLoader {

namespace {

    // Bytes of one element of the accessor; 0 for a component type or type glTF does not define.
    std::size_t elementSizeOf(const tinygltf::Accessor& accessor)
    {
        const std::int32_t componentSize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(accessor.componentType));
        const std::int32_t components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor.type));
        if (componentSize <= 0 || components <= 0) {
            return 0;
        }
        return static_cast<std::size_t>(componentSize) * static_cast<std::size_t>(components);
    }

    // Sparse indices may only be unsigned integers.
    std::size_t sparseIndexSize(int componentType)
    {
        switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return 1;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
            return 4;
        default:
            return 0;
        }
    }

    std::string describe(int index, const tinygltf::Accessor& accessor)
    {
        std::string label = std::to_string(index);
        if (!accessor.name.empty()) {
            label += " (\"" + accessor.name + "\")";
        }
        return label;
    }

    // Whether [offset, offset + length) lies within size bytes; no sum can overflow.
    bool inside(std::size_t offset, std::size_t length, std::size_t size)
    {
        return offset <= size && length <= size - offset;
    }

    // The bytes spanned by count elements of elementSize placed stride apart; false when the
    // span does not fit in a size_t (a hostile count or stride).
    bool span(std::size_t count, std::size_t stride, std::size_t elementSize, std::size_t& bytes)
    {
        bytes = 0;
        if (count == 0) {
            return true;
        }
        const std::size_t largest = std::numeric_limits<std::size_t>::max();
        if (count - 1 > (largest - elementSize) / stride) {
            return false;
        }
        bytes = (count - 1) * stride + elementSize;
        return true;
    }

    struct ByteRange {
        const unsigned char* data = nullptr;
        std::size_t size = 0;
    };

    // The bytes of a buffer view, once the view and its buffer exist and the view lies inside
    // the buffer; logs the first violation otherwise.
    bool viewBytes(const tinygltf::Model& model, int viewIndex, const std::string& accessor, ByteRange& range)
    {
        if (!exists(viewIndex, model.bufferViews)) {
            ZORVA_LOG_ERROR("logger", "Accessor {} names buffer view {}, which does not exist (the model has {}).",
                            accessor, viewIndex, model.bufferViews.size());
            return false;
        }
        const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(viewIndex)];
        if (!exists(view.buffer, model.buffers)) {
            ZORVA_LOG_ERROR("logger", "Accessor {}: buffer view {} names buffer {}, which does not exist (the model has {}).",
                            accessor, viewIndex, view.buffer, model.buffers.size());
            return false;
        }
        const tinygltf::Buffer& buffer = model.buffers[static_cast<std::size_t>(view.buffer)];
        if (!inside(view.byteOffset, view.byteLength, buffer.data.size())) {
            ZORVA_LOG_ERROR("logger", "Accessor {}: buffer view {} ({} bytes from byte {}) lies outside buffer {} of {} bytes.",
                            accessor, viewIndex, view.byteLength, view.byteOffset, view.buffer, buffer.data.size());
            return false;
        }
        range.data = buffer.data.data() + view.byteOffset;
        range.size = view.byteLength;
        return true;
    }

    // How the elements of an accessor land in the elements of T.
    struct ElementFormat {
        std::size_t size = 0;          // bytes of one source element
        // Integer components read into floats: converted one by one, as glTF defines.
        bool converted = false;
        int componentType = 0;
        std::size_t components = 0;
        std::size_t componentSize = 0;
        bool normalized = false;
    };

    bool isIntegerComponent(int componentType)
    {
        return componentType >= TINYGLTF_COMPONENT_TYPE_BYTE && componentType <= TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
    }

    // One integer component of type C as a float: a normalised one scaled to 0..1 (unsigned) or
    // -1..1 (signed, the most negative value clamped to -1), any other its value. glTF
    // normalises only 8- and 16-bit components (computed in float, so c / 255 is the float
    // nearest to it); 32-bit ones follow the same rule in double.
    template <typename C>
    float integerComponent(const unsigned char* data, bool normalized)
    {
        using Real = std::conditional_t<(sizeof(C) < 4), float, double>;
        C stored = 0;
        std::memcpy(&stored, data, sizeof(C));
        const Real c = static_cast<Real>(stored);
        if (!normalized) {
            return static_cast<float>(c);
        }
        return static_cast<float>(std::max(c / static_cast<Real>(std::numeric_limits<C>::max()), Real(-1)));
    }

    float integerComponent(const unsigned char* data, int componentType, bool normalized)
    {
        switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
            return integerComponent<std::int8_t>(data, normalized);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return integerComponent<std::uint8_t>(data, normalized);
        case TINYGLTF_COMPONENT_TYPE_SHORT:
            return integerComponent<std::int16_t>(data, normalized);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return integerComponent<std::uint16_t>(data, normalized);
        case TINYGLTF_COMPONENT_TYPE_INT:
            return integerComponent<std::int32_t>(data, normalized);
        default:
            return integerComponent<std::uint32_t>(data, normalized);
        }
    }

    template <typename T>
    void storeElement(const ElementFormat& format, const unsigned char* source, T& target)
    {
        auto* bytes = reinterpret_cast<unsigned char*>(&target);
        if (!format.converted) {
            std::memcpy(bytes, source, format.size);
            return;
        }
        for (std::size_t k = 0; k < format.components; ++k) {
            const float value = integerComponent(source + k * format.componentSize, format.componentType, format.normalized);
            std::memcpy(bytes + k * sizeof(float), &value, sizeof(float));
        }
    }

    // Overwrites the elements that the accessor's sparse storage names. The dense range has been
    // checked already, so count times the element size cannot overflow.
    template <typename T>
    bool applySparse(const tinygltf::Model& model, const tinygltf::Accessor& accessor, const std::string& label,
                     const ElementFormat& format, std::vector<T>& result)
    {
        const std::size_t elementSize = format.size;
        const auto& sparse = accessor.sparse;
        if (sparse.count <= 0 || static_cast<std::size_t>(sparse.count) > accessor.count) {
            ZORVA_LOG_ERROR("logger", "Accessor {} has a sparse count of {} for {} elements.", label, sparse.count,
                            accessor.count);
            return false;
        }
        const std::size_t count = static_cast<std::size_t>(sparse.count);
        const std::size_t indexSize = sparseIndexSize(sparse.indices.componentType);
        if (indexSize == 0) {
            ZORVA_LOG_ERROR("logger", "Accessor {} has sparse indices of component type {}, which is not an unsigned integer.",
                            label, sparse.indices.componentType);
            return false;
        }
        ByteRange indices;
        ByteRange values;
        if (!viewBytes(model, sparse.indices.bufferView, label, indices)
            || !viewBytes(model, sparse.values.bufferView, label, values)) {
            return false;
        }
        if (sparse.indices.byteOffset < 0 || sparse.values.byteOffset < 0
            || !inside(static_cast<std::size_t>(sparse.indices.byteOffset), count * indexSize, indices.size)
            || !inside(static_cast<std::size_t>(sparse.values.byteOffset), count * elementSize, values.size)) {
            ZORVA_LOG_ERROR("logger", "Accessor {} reads its {} sparse indices or values outside their buffer views.",
                            label, count);
            return false;
        }
        const unsigned char* indexData = indices.data + sparse.indices.byteOffset;
        const unsigned char* valueData = values.data + sparse.values.byteOffset;
        for (std::size_t k = 0; k < count; ++k) {
            std::uint32_t index = 0;
            std::memcpy(&index, indexData + k * indexSize, indexSize);
            if (index >= accessor.count) {
                ZORVA_LOG_ERROR("logger", "Accessor {} has the sparse index {}, outside its {} elements.", label, index,
                                accessor.count);
                return false;
            }
            storeElement(format, valueData + k * elementSize, result[index]);
        }
        return true;
    }

} // namespace

template <typename T>
std::vector<T> readAccessorData(int accessorIndex, const tinygltf::Model& model)
{
    static_assert(std::is_trivially_copyable_v<T>, "accessor values are copied byte by byte");

    if (!exists(accessorIndex, model.accessors)) {
        ZORVA_LOG_ERROR("logger", "Accessor {} does not exist (the model has {}).", accessorIndex, model.accessors.size());
        return {};
    }
    const tinygltf::Accessor& accessor = model.accessors[static_cast<std::size_t>(accessorIndex)];
    const std::string label = describe(accessorIndex, accessor);

    // glTF fills such an accessor with zeros or from an extension (Draco): zeros would be a
    // silently wrong mesh.
    if (accessor.bufferView < 0) {
        ZORVA_LOG_ERROR("logger", "Accessor {} has no buffer view; accessors without one are not supported.", label);
        return {};
    }
    ByteRange view;
    if (!viewBytes(model, accessor.bufferView, label, view)) {
        return {};
    }

    const std::size_t elementSize = elementSizeOf(accessor);
    const std::size_t byteStride = model.bufferViews[static_cast<std::size_t>(accessor.bufferView)].byteStride;
    if (elementSize != 0 && byteStride != 0 && byteStride < elementSize) {
        ZORVA_LOG_WARN("logger", "Stride in GLTF data is currently not supported!");
        return {};
    }
    // An element of unknown type still takes a byte, which bounds its count.
    const std::size_t boundsElement = std::max<std::size_t>(elementSize, 1);
    const std::size_t stride = byteStride != 0 ? byteStride : boundsElement;
    std::size_t bytes = 0;
    if (!span(accessor.count, stride, boundsElement, bytes) || !inside(accessor.byteOffset, bytes, view.size)) {
        ZORVA_LOG_ERROR("logger", "Accessor {} reads {} elements, {} bytes apart, from byte {} of buffer view {}, which holds {} bytes.",
                        label, accessor.count, stride, accessor.byteOffset, accessor.bufferView, view.size);
        return {};
    }

    const auto zeros = [&accessor]() {
        std::vector<T> values(accessor.count);
        if (!values.empty()) {
            std::memset(static_cast<void*>(values.data()), 0, values.size() * sizeof(T));
        }
        return values;
    };
    if (elementSize == 0) {
        ZORVA_LOG_ERROR("logger", "Accessor {} has the unknown component type {} or type {}.", label,
                        accessor.componentType, accessor.type);
        return zeros();
    }
    ElementFormat format;
    format.size = elementSize;
    // Floats are filled from integer components by value; the uint32 target (indices) takes
    // its narrower integers byte by byte.
    format.converted = !std::is_same_v<T, std::uint32_t> && isIntegerComponent(accessor.componentType);
    if (format.converted) {
        format.componentType = accessor.componentType;
        format.componentSize = static_cast<std::size_t>(
            tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(accessor.componentType)));
        format.components = elementSize / format.componentSize;
        format.normalized = accessor.normalized;
        const std::size_t targetComponents = sizeof(T) / sizeof(float);
        if (format.components > targetComponents) {
            ZORVA_LOG_ERROR("logger", "Accessor {} has {} integer components per element, more than the {} floats it is read into.",
                            label, format.components, targetComponents);
            return zeros();
        }
    } else if (elementSize > sizeof(T)) {
        ZORVA_LOG_ERROR("logger", "This conversion is not supported! (source size: {}, target size: {})", elementSize,
                        sizeof(T));
        return zeros();
    }

    std::vector<T> result = zeros();
    if (result.empty()) {
        return result;
    }
    const unsigned char* source = view.data + accessor.byteOffset;
    if (!format.converted && elementSize == sizeof(T) && stride == elementSize) {
        std::memcpy(static_cast<void*>(result.data()), source, result.size() * sizeof(T));
    } else {
        for (std::size_t i = 0; i < result.size(); ++i) {
            storeElement(format, source + i * stride, result[i]);
        }
    }

    if (accessor.sparse.isSparse && !applySparse(model, accessor, label, format, result)) {
        return {};
    }
    return result;
}

template std::vector<std::uint32_t> readAccessorData<std::uint32_t>(int, const tinygltf::Model&);
template std::vector<float> readAccessorData<float>(int, const tinygltf::Model&);
template std::vector<glm::vec2> readAccessorData<glm::vec2>(int, const tinygltf::Model&);
template std::vector<glm::vec3> readAccessorData<glm::vec3>(int, const tinygltf::Model&);
template std::vector<glm::vec4> readAccessorData<glm::vec4>(int, const tinygltf::Model&);
template std::vector<glm::quat> readAccessorData<glm::quat>(int, const tinygltf::Model&);

} // namespace ZORVA::Engine::GLTFLoader
