#pragma once
// A compute program from one GLSL file. Owned as a member of its pass or shared through the
// compute-shader cache; never copied. dispatch does not make the program current: use() first.

#include <glbinding/gl/types.h>

#include <glm/glm.hpp>

#include <string>

namespace ZORVA::Engine {

class ComputeShader {
public:
    // Throws std::runtime_error from createComputeShaderProgram.
    explicit ComputeShader(std::string path);
    ~ComputeShader();
    ComputeShader(const ComputeShader&) = delete;
    ComputeShader& operator=(const ComputeShader&) = delete;

    // Records the program in Shader::currentProgram, then glUseProgram.
    void use();
    void dispatch(glm::ivec3 groups);
    void dispatch(unsigned int groupsX);

    gl::GLuint program = 0;
};

} // namespace ZORVA::Engine
