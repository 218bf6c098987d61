/*
 * Owns a GL program built from a single compute source and deletes it on destruction. use() has to
 * come before dispatch(), because glDispatchCompute runs whichever program is current. It also
 * updates Shader::currentProgram, the record shared with the graphics shaders.
 */
#include "systems/render-engine/materials/shaders/ComputeShader.hpp"

#include "systems/render-engine/materials/shaders/Shader.hpp"

#include <glbinding/gl/gl.h>

#include <utility>

using namespace gl;

namespace ZORVA::Engine {

ComputeShader::ComputeShader(std::string path)
    : program(RenderCore::createComputeShaderProgram(std::move(path)))
{
}

ComputeShader::~ComputeShader()
{
    glDeleteProgram(program);
}

void ComputeShader::use()
{
    RenderCore::Shader::currentProgram = static_cast<std::int64_t>(program);
    glUseProgram(program);
}

void ComputeShader::dispatch(glm::ivec3 groups)
{
    glDispatchCompute(static_cast<GLuint>(groups.x), static_cast<GLuint>(groups.y),
                      static_cast<GLuint>(groups.z));
}

void ComputeShader::dispatch(unsigned int groupsX)
{
    glDispatchCompute(groupsX, 1, 1);
}

} // namespace ZORVA::Engine
