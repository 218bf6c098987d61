/*
 * Turns GLSL files into linked programs and provides the base class that owns one. Sources are
 * read, compiled stage by stage, then linked; a failure at any of these steps throws
 * std::runtime_error after the GL objects made so far are released. Shader keeps both paths so
 * that recompile() can repeat the build later, and caches locations that hold for the current link
 * only. use() records the program in the shared currentProgram and has to precede the uniform
 * setters.
 */
#include "systems/render-engine/materials/shaders/Shader.hpp"

#include "Logger.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include <fstream>
#include <initializer_list>
#include <utility>
#include <iostream>
#include <stdexcept>
#include <vector>

using namespace gl;

namespace ZORVA::RenderCore {

namespace {
    enum class ObjectKind { Shader, Program };

    // The info log of a shader or program object, up to its first NUL; empty when there is none.
    std::string infoLog(GLuint object, ObjectKind kind)
    {
        GLint length = 0;
        if (kind == ObjectKind::Shader) {
            glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
        } else {
            glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
        }
        if (length <= 0) {
            return {};
        }
        // The extra zeroed char guarantees a terminator for the string conversion below.
        std::vector<char> log(static_cast<std::size_t>(length) + 1, '\0');
        if (kind == ObjectKind::Shader) {
            glGetShaderInfoLog(object, length, nullptr, log.data());
        } else {
            glGetProgramInfoLog(object, length, nullptr, log.data());
        }
        return std::string(log.data());
    }

    // Names the program in driver messages and frame captures.
    void label(GLuint program, const std::string& name)
    {
        glObjectLabel(GL_PROGRAM, program, static_cast<GLsizei>(name.size()), name.c_str());
    }

    // A compiled shader object, or 0 with the info log in log.
    GLuint compile(GLenum stage, const std::string& source, std::string& log)
    {
        const GLuint shader = glCreateShader(stage);
        const char* text = source.c_str();
        // The null length array tells GL that the text is NUL-terminated. GL copies it, so source
        // need not outlive the call.
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        GLint status = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
        if (status == 0) {
            // The log has to be read before the object is deleted. On success log is left
            // untouched.
            log = infoLog(shader, ObjectKind::Shader);
            glDeleteShader(shader);
            return 0;
        }
        return shader;
    }

    // Links the compiled shaders into a program and deletes them. On failure every object made
    // for the build is deleted before the throw.
    GLuint link(std::initializer_list<GLuint> shaders, const std::string& name)
    {
        const GLuint program = glCreateProgram();
        for (const GLuint shader : shaders) {
            glAttachShader(program, shader);
        }
        glLinkProgram(program);
        GLint status = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &status);
        if (status == 0) {
            const std::string log = infoLog(program, ObjectKind::Program);
            // Deleting the program detaches its shaders, so the deletions that follow free them at
            // once.
            glDeleteProgram(program);
            for (const GLuint shader : shaders) {
                glDeleteShader(shader);
            }
            throw std::runtime_error("Could not link shaders: " + log);
        }
        // A shader that is still attached is merely flagged for deletion, so detaching first lets
        // glDeleteShader free it now.
        for (const GLuint shader : shaders) {
            glDetachShader(program, shader);
        }
        for (const GLuint shader : shaders) {
            glDeleteShader(shader);
        }
        label(program, name);
        return program;
    }
} // namespace

// Reads line by line and ends each line with a newline, the last one included: "a\nb" becomes
// "a\nb\n", and an empty file becomes a single newline.
std::string readFile(std::string path)
{
    std::ifstream file(path);
    if (!file.is_open()) {
        throw std::runtime_error("Could not open file " + path);
    }
    std::string text;
    std::string line;
    while (!file.eof()) {
        std::getline(file, line);
        // A stream that fails without reaching the end (a directory, a read error) would
        // otherwise never report end of file.
        if (file.bad() || (file.fail() && !file.eof())) {
            throw std::runtime_error("Could not open file " + path);
        }
        text += line;
        text += '\n';
    }
    return text;
}

// Returns -1 for a name that is not an active uniform, including one the GLSL compiler removed.
// The glUniform calls ignore -1, so callers here do not check.
GLint getUniformLocation(GLuint program, std::string name)
{
    return glGetUniformLocation(program, name.c_str());
}

GLint getUniformLocation(GLuint program, const char* name)
{
    return glGetUniformLocation(program, name);
}

GLuint createShaderProgram(std::string vertexPath, std::string fragmentPath)
{
    // Both files are read before any GL object exists, so an unreadable path leaves nothing to
    // release.
    const std::string vertexSource = readFile(vertexPath);
    const std::string fragmentSource = readFile(fragmentPath);

    std::string log;
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, log);
    if (vertex == 0) {
        throw std::runtime_error("[" + vertexPath + "] Could not compile vertex shaders. " + log);
    }
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (fragment == 0) {
        // The vertex shader has compiled by now and link() will not run to delete it.
        glDeleteShader(vertex);
        std::cout << log << std::endl;
        throw std::runtime_error("[" + fragmentPath + "] Could not compile fragment shaders." + log);
    }

    return link({vertex, fragment}, vertexPath + " + " + fragmentPath);
}

GLuint createComputeShaderProgram(std::string path)
{
    const std::string source = readFile(path);

    std::string log;
    const GLuint shader = compile(GL_COMPUTE_SHADER, source, log);
    if (shader == 0) {
        throw std::runtime_error("Could not compile shader. (" + path + ")\n" + log);
    }
    return link({shader}, path);
}

// If the build throws, the destructor does not run, which is why the build functions release their
// own objects.
Shader::Shader(std::string vertex, std::string fragment)
    : vertexPath(std::move(vertex))
    , fragmentPath(std::move(fragment))
{
    program = createShaderProgram(vertexPath, fragmentPath);
    modelMatrixLocation = getUniformLocation(program, "modelMatrix");
}

// Needs the GL context to be current.
Shader::~Shader()
{
    glDeleteProgram(program);
}

void Shader::use()
{
    currentProgram = static_cast<std::int64_t>(program);
    glUseProgram(program);
}

void Shader::updateUniformLocations()
{
    modelMatrixLocation = getUniformLocation(program, "modelMatrix");
}

// Writes to the current program, not necessarily this one, so call use() first.
void Shader::setModelMatrix(const glm::mat4& m)
{
    glUniformMatrix4fv(modelMatrixLocation, 1, GL_FALSE, glm::value_ptr(m));
}

// Rebuilds from the files on disk. If reading, compiling or linking fails, the error is printed
// and the old program and its locations remain in use.
void Shader::recompile()
{
    ZORVA_LOG_DEBUG("console", "recompile");
    try {
        ZORVA_LOG_DEBUG("console", "try");
        const GLuint rebuilt = createShaderProgram(vertexPath, fragmentPath);
        // The old program goes only after the new one has linked. The new one starts with default
        // uniform values, so they have to be set again after use().
        glDeleteProgram(program);
        program = rebuilt;
        updateUniformLocations();
    } catch (const std::runtime_error& error) {
        std::cout << error.what() << std::endl;
    }
}

} // namespace ZORVA::RenderCore
