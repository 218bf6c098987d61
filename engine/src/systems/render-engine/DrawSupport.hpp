#pragma once
// What the render engine's executors and passes, the skybox and the render system share: a
// named stretch of the frame, and the indexed draw of a whole mesh.

#include "systems/render-engine/meshes/Mesh.hpp"

#include <glbinding/gl/gl.h>

namespace ZORVA::RenderCore {

// While it lives, the frame's calls stand under `name` in driver messages and frame captures
// (and the render benchmark times its passes by these groups). A pass that throws part-way still
// closes its group.
class DebugGroup {
public:
    explicit DebugGroup(const char* name)
    {
        gl::glPushDebugGroup(gl::GL_DEBUG_SOURCE_APPLICATION, 0, -1, name);
    }
    ~DebugGroup() { gl::glPopDebugGroup(); }
    DebugGroup(const DebugGroup&) = delete;
    DebugGroup& operator=(const DebugGroup&) = delete;
};

// Every index of the mesh as triangles, through its vertex array (left bound).
inline void drawMesh(const Mesh& mesh)
{
    gl::glBindVertexArray(mesh.vao);
    gl::glDrawElements(gl::GL_TRIANGLES, static_cast<gl::GLsizei>(mesh.indices.size()), gl::GL_UNSIGNED_INT,
                       nullptr);
}

} // namespace ZORVA::RenderCore
