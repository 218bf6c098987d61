#pragma once
// Readable glm values in GoogleTest messages: "(1, 2, 3)" instead of a byte dump.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <ostream>

namespace glm {

template <length_t L, typename T, qualifier Q>
void PrintTo(const vec<L, T, Q>& value, std::ostream* out)
{
    *out << "(";
    for (length_t i = 0; i < L; ++i) {
        *out << (i == 0 ? "" : ", ") << value[i];
    }
    *out << ")";
}

template <typename T, qualifier Q>
void PrintTo(const qua<T, Q>& value, std::ostream* out)
{
    *out << "quat(x " << value.x << ", y " << value.y << ", z " << value.z << ", w " << value.w << ")";
}

} // namespace glm
