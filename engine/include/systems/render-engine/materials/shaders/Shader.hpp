#pragma once
// A graphics program linked from one vertex and one fragment GLSL file: the base of every engine
// shader class. Owned by value by its pass or shared through std::shared_ptr made for the
// concrete class; never copied. Shader::currentProgram records the program the engine made
// current last, so draw code can skip a redundant glUseProgram.
//
// The free functions read, compile and link GLSL files; every failure throws std::runtime_error
// after deleting the GL objects made for that build. All of it needs the current GL context.

#include <glbinding/gl/types.h>

#include <glm/glm.hpp>

#include <cstdint>
#include <string>

namespace ZORVA::RenderCore {

class Shader {
public:
    // Builds the program from the two files and reads the "modelMatrix" location.
    Shader(std::string vertexPath, std::string fragmentPath);
    virtual ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // Records the program in currentProgram, then glUseProgram. Always calls glUseProgram.
    virtual void use();
    // Re-reads the "modelMatrix" location; called after a successful recompile. A class that
    // keeps further locations overrides it to re-read them too (after calling its base), so a
    // program whose uniforms moved is never driven through the old program's locations.
    virtual void updateUniformLocations();

    // Sets "modelMatrix" on whatever program is current (make this one current first).
    void setModelMatrix(const glm::mat4& m);
    // Rebuilds the program from the stored paths. On failure prints the error to standard
    // output and keeps the old program and locations, so the shader goes on drawing as before.
    void recompile();

    // The program last made current through Shader::use or ComputeShader::use; -1 before any.
    inline static std::int64_t currentProgram = -1;

    gl::GLuint program = 0;
    gl::GLint modelMatrixLocation = -1;
    std::string vertexPath;
    std::string fragmentPath;
};

// Reads, compiles and links the two files; throws std::runtime_error naming the failure.
gl::GLuint createShaderProgram(std::string vertexPath, std::string fragmentPath);
// The same for one compute shader file.
gl::GLuint createComputeShaderProgram(std::string path);
// The file's text, every line followed by "\n" (one extra "\n" when the file ends with a newline).
// Throws std::runtime_error "Could not open file <path>" for a file that cannot be opened or read.
std::string readFile(std::string path);
// Plain glGetUniformLocation, no cache: -1 when the program has no active uniform of that name.
gl::GLint getUniformLocation(gl::GLuint program, std::string name);

} // namespace ZORVA::RenderCore
