/*
 * Exercises shader file reading, program creation, uniform setting, recompiling and compute
 * dispatch against a live GL context. The tests write small GLSL sources into a temporary
 * directory, build programs from those paths, and compare thrown messages, captured output, GL
 * state or drawn pixels with known values. Tests of failed builds also look for GL objects left
 * behind, so a leak on an error path shows up as a failure. Recompile tests overwrite a source
 * under the same path, because the shader goes back to its files. The file-reading tests need no
 * context and stand outside the fixture.
 */
#include "systems/render-engine/materials/shaders/ComputeShader.hpp"
#include "systems/render-engine/materials/shaders/Shader.hpp"

#include "Runtime.hpp"

#include "GLContext.hpp"
#include "GlmPrinters.hpp"
#include "LogCapture.hpp"
#include "RenderHarness.hpp"
#include "TemporaryDirectory.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include <stdexcept>
#include <string>

using namespace gl;
using ZORVA::Engine::ComputeShader;
using ZORVA::RenderCore::createComputeShaderProgram;
using ZORVA::RenderCore::createShaderProgram;
using ZORVA::RenderCore::getUniformLocation;
using ZORVA::RenderCore::readFile;
using ZORVA::RenderCore::Shader;
using namespace ZORVA::Testing;

namespace {

// The matrix takes part in gl_Position, so the linker keeps the uniform active and its location is
// 0 or more.
const std::string vertexSource = R"(#version 450 core
layout(location = 0) in vec3 position;
uniform mat4 modelMatrix;
void main() { gl_Position = modelMatrix * vec4(position, 1.0); }
)";

// Links like the source above but has no modelMatrix uniform, which makes the location lookup give
// -1.
const std::string vertexWithoutModelMatrix = R"(#version 450 core
layout(location = 0) in vec3 position;
void main() { gl_Position = vec4(position, 1.0); }
)";

// Pastes the text into a vec4 constructor: "1, 0, 0, 1" becomes colour = vec4(1, 0, 0, 1), an
// opaque red. The text must therefore be a valid GLSL argument list.
std::string fragmentSource(const std::string& colour)
{
    return "#version 450 core\nlayout(location = 0) out vec4 colour;\nvoid main() { colour = vec4(" + colour
           + "); }\n";
}

// Fails in the GLSL parser whatever the stage, so the same text serves as a broken vertex,
// fragment and compute shader.
const std::string brokenSource = "#version 450 core\nvoid main() { this is not glsl; }\n";

// Compiles, but the program cannot link: the function has no body.
const std::string unlinkableVertex = R"(#version 450 core
layout(location = 0) in vec3 position;
vec4 undefinedTransform(vec3 p);
void main() { gl_Position = undefinedTransform(position); }
)";

// Runs the action and hands back the text of its std::runtime_error. Another exception type passes
// through and fails the test in GoogleTest. If nothing is thrown, a non-fatal failure is recorded
// and an empty string returned, so the caller's own comparison runs and fails too.
std::string thrownMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    ADD_FAILURE() << "nothing was thrown";
    return {};
}

// compare() cuts the length down to what the text holds, so a text shorter than the prefix
// compares unequal and gives false without throwing.
bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// GoogleTest builds a new fixture object for each test, so file names such as ok.vert can be
// reused between tests without one seeing another's sources.
class ShaderTest : public GLTest {
protected:
    TemporaryDirectory files;
};

// Draws the quad with the shader into a 4 x 4 target and returns the centre pixel.
glm::vec4 drawnColour(Shader& shader)
{
    TestFramebuffer target(4, 4, {GL_RGBA32F});
    // A quad that draws nothing leaves (0, 0, 0, 0), which differs from the expected colours
    // because those have alpha 1.
    target.clear(glm::vec4(0.0f));
    shader.use();
    // Replaces whatever matrix the caller had set, so the quad keeps its own positions. The
    // program is made current first, as GL uniform calls act on the current program.
    shader.setModelMatrix(glm::mat4(1.0f));
    FullScreenQuad quad;
    quad.draw();
    return target.pixel(0, 2, 2);
}

} // namespace

TEST(ReadFile, EveryLineGetsANewlineAndAFinalNewlineGetsOneMore)
{
    TemporaryDirectory files;
    struct Case {
        std::string contents;
        std::string expected;
    };
    // The text counts as lines split at newlines, and each line gets one newline back.
    // "first\nsecond\n" splits into "first", "second" and an empty last line, hence the doubled
    // newline at its end; an empty file is one empty line and gives "\n".
    const Case cases[] = {{"first\nsecond", "first\nsecond\n"},
                          {"first\nsecond\n", "first\nsecond\n\n"},
                          {"", "\n"}};
    for (const Case& fileCase : cases) {
        const std::string path = files.write("text.glsl", fileCase.contents);
        EXPECT_EQ(readFile(path), fileCase.expected) << fileCase.contents;
    }
}

TEST(ReadFile, MissingFileThrowsNamingThePath)
{
    TemporaryDirectory files;
    const std::string path = files.file("missing.glsl");
    EXPECT_EQ(thrownMessage([&] { readFile(path); }), "Could not open file " + path);
}

TEST(ReadFile, DirectoryThrowsInsteadOfReadingForever)
{
    TemporaryDirectory files;
    const std::string path = files.path().string();
    // On Linux a stream can open a directory, but reads from it then fail without reaching the end
    // of file. A loop that waits only for the end would not stop, so the directory has to be
    // refused with the same message as a missing file.
    EXPECT_EQ(thrownMessage([&] { readFile(path); }), "Could not open file " + path);
}

TEST_F(ShaderTest, MissingVertexOrFragmentFileThrowsThatPathAndMakesNoGLObject)
{
    const std::string vertex = files.write("ok.vert", vertexSource);
    const std::string fragment = files.write("ok.frag", fragmentSource("1, 0, 0, 1"));
    const std::string missing = files.file("missing.glsl");

    EXPECT_EQ(thrownMessage([&] { createShaderProgram(missing, fragment); }), "Could not open file " + missing);
    // Here the vertex file is readable and only the fragment file is missing, so a vertex shader
    // object made before the second read would be left over and found by the last check.
    EXPECT_EQ(thrownMessage([&] { createShaderProgram(vertex, missing); }), "Could not open file " + missing);
    EXPECT_EQ(thrownMessage([&] { Shader shader(vertex, missing); }), "Could not open file " + missing);
    EXPECT_TRUE(noShaderObjectsExist());
}

TEST_F(ShaderTest, VertexCompileErrorNamesTheFileAndPrintsNothing)
{
    const std::string vertex = files.write("broken.vert", brokenSource);
    const std::string fragment = files.write("ok.frag", fragmentSource("1, 0, 0, 1"));

    // The driver also reports the compile error through the debug output.
    ExpectGLErrors compileErrors;
    // The capture ends before the checks below, so their failure text still reaches the console.
    testing::internal::CaptureStdout();
    const std::string message = thrownMessage([&] { createShaderProgram(vertex, fragment); });
    const std::string printed = testing::internal::GetCapturedStdout();

    const std::string prefix = "[" + vertex + "] Could not compile vertex shaders. ";
    EXPECT_TRUE(startsWith(message, prefix)) << message;
    // The log's wording depends on the driver, so only its presence is tested: the message has to
    // be longer than the fixed prefix.
    EXPECT_GT(message.size(), prefix.size()) << "the compiler log is missing";
    EXPECT_EQ(printed, "");
    EXPECT_TRUE(noShaderObjectsExist());
}

TEST_F(ShaderTest, FragmentCompileErrorNamesTheFilePrintsTheLogOnceAndLeaksNothing)
{
    const std::string vertex = files.write("ok.vert", vertexSource);
    const std::string fragment = files.write("broken.frag", brokenSource);

    // The driver also reports the compile error through the debug output.
    ExpectGLErrors compileErrors;
    testing::internal::CaptureStdout();
    const std::string message = thrownMessage([&] { createShaderProgram(vertex, fragment); });
    const std::string printed = testing::internal::GetCapturedStdout();

    // Unlike the vertex message this prefix has no space at its end, so whatever follows the full
    // stop counts as the log and must match the printed text exactly.
    const std::string prefix = "[" + fragment + "] Could not compile fragment shaders.";
    // Has to stop the test on failure, because substr() below throws when the message is shorter
    // than the prefix.
    ASSERT_TRUE(startsWith(message, prefix)) << message;
    const std::string log = message.substr(prefix.size());
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(printed, log + "\n");
    EXPECT_TRUE(noShaderObjectsExist());
}

TEST_F(ShaderTest, LinkErrorGivesTheLogWithoutAPathAndLeaksNothing)
{
    const std::string vertex = files.write("unlinkable.vert", unlinkableVertex);
    const std::string fragment = files.write("ok.frag", fragmentSource("1, 0, 0, 1"));

    const std::string message = thrownMessage([&] { createShaderProgram(vertex, fragment); });

    const std::string prefix = "Could not link shaders: ";
    EXPECT_TRUE(startsWith(message, prefix)) << message;
    // Both sources lie in this directory, so looking for its path covers the vertex and the
    // fragment file at once.
    EXPECT_EQ(message.find(files.path().string()), std::string::npos);
    EXPECT_TRUE(noShaderObjectsExist());
}

TEST_F(ShaderTest, ProgramWithoutModelMatrixHasLocationMinusOneAndIgnoresTheSetter)
{
    Shader shader(files.write("plain.vert", vertexWithoutModelMatrix),
                  files.write("plain.frag", fragmentSource("0, 1, 0, 1")));
    // GL reports -1 for a uniform name that is not active in the program, and uniform calls on
    // location -1 are silently ignored. The setter can thus be called on such a program without
    // raising a GL error.
    EXPECT_EQ(shader.modelMatrixLocation, -1);
    shader.use();
    shader.setModelMatrix(glm::mat4(2.0f));
    EXPECT_EQ(drawnColour(shader), glm::vec4(0, 1, 0, 1));
}

TEST_F(ShaderTest, SetModelMatrixReachesTheCurrentProgram)
{
    Shader shader(files.write("ok.vert", vertexSource), files.write("ok.frag", fragmentSource("1, 0, 0, 1")));
    ASSERT_GE(shader.modelMatrixLocation, 0);
    // Sixteen different values, so a transposed matrix or swapped columns would not compare equal.
    const glm::mat4 m = glm::mat4(glm::vec4(1, 2, 3, 4), glm::vec4(5, 6, 7, 8), glm::vec4(9, 10, 11, 12),
                                  glm::vec4(13, 14, 15, 16));
    shader.use();
    shader.setModelMatrix(m);
    glm::mat4 readBack(0.0f);
    // Reads from the named program, not from the setter's side, and fills the floats column by
    // column as glm stores them.
    glGetUniformfv(shader.program, shader.modelMatrixLocation, glm::value_ptr(readBack));
    EXPECT_EQ(readBack, m);
}

TEST_F(ShaderTest, UseRecordsEveryProgramSwitchInCurrentProgram)
{
    // GL program names are not negative, so -1 can stand for no recorded program. The field is
    // static and shared by the shaders, so this check also needs it to be back at -1 when the test
    // starts.
    EXPECT_EQ(Shader::currentProgram, -1);
    const std::string vertex = files.write("ok.vert", vertexSource);
    Shader red(vertex, files.write("red.frag", fragmentSource("1, 0, 0, 1")));
    Shader green(vertex, files.write("green.frag", fragmentSource("0, 1, 0, 1")));
    ComputeShader compute(files.write("noop.comp", "#version 450 core\nlayout(local_size_x = 1) in;\nvoid main() {}\n"));

    // Asks GL itself, to compare with the recorded value. The 64-bit result holds the full range
    // of unsigned program names without a sign change.
    const auto current = [] {
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        return static_cast<std::int64_t>(program);
    };
    red.use();
    EXPECT_EQ(Shader::currentProgram, red.program);
    EXPECT_EQ(current(), red.program);
    green.use();
    EXPECT_EQ(Shader::currentProgram, green.program);
    compute.use();
    EXPECT_EQ(Shader::currentProgram, compute.program);
    EXPECT_EQ(current(), compute.program);
    // use() never skips: after another program was made current behind its back it still switches.
    glUseProgram(green.program);
    // currentProgram still equals compute.program here, as glUseProgram does not touch it. A use()
    // that compared the two first would return early and leave green current.
    compute.use();
    EXPECT_EQ(current(), compute.program);
    red.use();
    red.use();
    EXPECT_EQ(current(), red.program);
}

TEST_F(ShaderTest, FailedRecompilePrintsTheErrorAndKeepsDrawingWithTheOldProgram)
{
    ZORVA::Engine::Runtime runtime;
    LogCapture console("console");
    const std::string vertex = files.write("shader.vert", vertexSource);
    const std::string fragment = files.write("shader.frag", fragmentSource("1, 0, 0, 1"));
    Shader shader(vertex, fragment);
    const GLuint original = shader.program;
    const GLint location = shader.modelMatrixLocation;

    // The shader was built from this path, so recompile() meets the broken text while the old
    // program is still in place.
    files.write("shader.frag", brokenSource);
    std::string printed;
    {
        // The scope ends the tolerance for GL errors right after recompile(), so the drawing below
        // runs without it.
        ExpectGLErrors compileErrors;
        testing::internal::CaptureStdout();
        shader.recompile();
        printed = testing::internal::GetCapturedStdout();
    }

    // Searched for anywhere in the output, since a failed fragment compile also prints its bare
    // log before the exception is reported.
    EXPECT_NE(printed.find("[" + fragment + "] Could not compile fragment shaders."), std::string::npos) << printed;
    EXPECT_EQ(shader.program, original);
    EXPECT_EQ(shader.modelMatrixLocation, location);
    EXPECT_EQ(drawnColour(shader), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"recompile", "try"}));
    // Only the program that is in use remains.
    GLuint programs = 0;
    // GL has no call that lists programs, so the names 1 to 255 are tried one by one. A half-built
    // program left by the failed attempt would raise the count to 2; a name of 256 or more would
    // not be noticed.
    for (GLuint name = 1; name < 256; ++name) {
        programs += glIsProgram(name) == GL_TRUE ? 1 : 0;
    }
    EXPECT_EQ(programs, 1u);
}

TEST_F(ShaderTest, SuccessfulRecompileReplacesTheProgramAndRefreshesModelMatrix)
{
    const std::string vertex = files.write("shader.vert", vertexWithoutModelMatrix);
    const std::string fragment = files.write("shader.frag", fragmentSource("1, 0, 0, 1"));
    Shader shader(vertex, fragment);
    const GLuint original = shader.program;
    // Starting from -1 makes the later valid location proof that recompile() looked it up again.
    ASSERT_EQ(shader.modelMatrixLocation, -1);

    files.write("shader.vert", vertexSource);
    files.write("shader.frag", fragmentSource("0, 0, 1, 1"));
    shader.recompile();

    EXPECT_NE(shader.program, original);
    // The program was not made current before recompile(), so deletion takes effect at once. GL
    // keeps a deleted program's name valid as long as it is current.
    EXPECT_EQ(glIsProgram(original), GL_FALSE);
    EXPECT_GE(shader.modelMatrixLocation, 0);
    EXPECT_EQ(shader.modelMatrixLocation, getUniformLocation(shader.program, "modelMatrix"));
    EXPECT_EQ(drawnColour(shader), glm::vec4(0, 0, 1, 1));
}

TEST_F(ShaderTest, DestructorDeletesTheProgram)
{
    GLuint program = 0;
    {
        Shader shader(files.write("ok.vert", vertexSource), files.write("ok.frag", fragmentSource("1, 0, 0, 1")));
        program = shader.program;
        EXPECT_EQ(glIsProgram(program), GL_TRUE);
    }
    // use() is not called in the block above, so the program is not current and its name becomes
    // invalid as soon as it is deleted.
    EXPECT_EQ(glIsProgram(program), GL_FALSE);
    EXPECT_TRUE(noShaderObjectsExist());
}

TEST_F(ShaderTest, ComputeShaderDispatchesBothOverloadsOverTheirGroups)
{
    // Each group adds 1 to its own counter. The index runs over x first, then y, then z: with 2 x
    // 3 x 2 groups, group (1, 2, 1) gets 1 + 2 * 2 + 1 * 2 * 3 = 11, the last of the twelve.
    const std::string path = files.write("count.comp", R"(#version 450 core
layout(local_size_x = 1) in;
layout(std430, binding = 0) buffer Counts { uint counts[]; };
void main() {
    uint index = gl_WorkGroupID.x + gl_WorkGroupID.y * gl_NumWorkGroups.x
               + gl_WorkGroupID.z * gl_NumWorkGroups.x * gl_NumWorkGroups.y;
    atomicAdd(counts[index], 1u);
}
)");
    ComputeShader compute(path);
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    const std::vector<std::uint32_t> zeros(16, 0);
    // 64 bytes are 16 counters of 4 bytes, four more than the larger dispatch has groups, so
    // groups beyond the request would show.
    glNamedBufferData(buffer, 64, zeros.data(), GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, buffer);

    compute.use();
    compute.dispatch(glm::ivec3(2, 3, 2));
    compute.dispatch(5u);
    // Shader writes to a buffer are not ordered against a later readback by themselves; without
    // this barrier the counters could be read too early.
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);

    const std::vector<std::uint32_t> counts = readBufferAs<std::uint32_t>(buffer, 16);
    for (std::size_t i = 0; i < 16; ++i) {
        // The first dispatch covers 2 * 3 * 2 = 12 groups and the second 5, so counter 3 expects
        // 2, counter 7 expects 1 and counter 13 expects 0.
        const std::uint32_t expected = (i < 12 ? 1u : 0u) + (i < 5 ? 1u : 0u);
        EXPECT_EQ(counts[i], expected) << "group " << i;
    }
    glDeleteBuffers(1, &buffer);
}

TEST_F(ShaderTest, ComputeCompileAndLinkErrorsGiveTheirMessagesAndLeakNothing)
{
    const std::string broken = files.write("broken.comp", brokenSource);
    ExpectGLErrors compileErrors;
    testing::internal::CaptureStdout();
    const std::string message = thrownMessage([&] { ComputeShader compute(broken); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The compute message differs from the vertex and fragment ones: the path follows in brackets
    // and the log begins on a new line.
    const std::string prefix = "Could not compile shader. (" + broken + ")\n";
    EXPECT_TRUE(startsWith(message, prefix)) << message;
    EXPECT_GT(message.size(), prefix.size());

    // The prototype is enough for the compiler, and the absent body is found at link time.
    const std::string unlinkable = files.write("unlinkable.comp", R"(#version 450 core
layout(local_size_x = 1) in;
void undefinedStep();
void main() { undefinedStep(); }
)");
    EXPECT_TRUE(startsWith(thrownMessage([&] { createComputeShaderProgram(unlinkable); }), "Could not link shaders: "));

    const std::string missing = files.file("missing.comp");
    EXPECT_EQ(thrownMessage([&] { ComputeShader compute(missing); }), "Could not open file " + missing);
    EXPECT_TRUE(noShaderObjectsExist());
}
