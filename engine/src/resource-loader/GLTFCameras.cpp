// Cameras of the nodes: perspective cameras become CameraComponents.

#include "resource-loader/GLTFLoader.hpp"

#include "Entity.hpp"
#include "GLTFImport.hpp"
#include "Logger.hpp"
#include "components/CameraComponent.hpp"

#include <SDL2/SDL_video.h>

namespace ZORVA::Engine::GLTFLoader {

namespace {

    // The aspect of the window whose context is current (glTF's "the viewport's aspect"), else
    // that of the engine's initial window.
    double windowAspect()
    {
        int width = 0;
        int height = 0;
        if (SDL_Window* window = SDL_GL_GetCurrentWindow()) {
            SDL_GetWindowSize(window, &width, &height);
        }
        if (width <= 0 || height <= 0) {
            return 1024.0 / 768.0;
        }
        return static_cast<double>(width) / static_cast<double>(height);
    }

} // namespace

void importCamera(const Import& import, Entity& entity, int index, const tinygltf::Node& node)
{
    if (node.camera < 0) {
        return;
    }
    if (!nodeReferenceExists(import.path, index, node, "camera", node.camera, import.model.cameras.size())) {
        return;
    }
    const tinygltf::Camera& camera = import.model.cameras[static_cast<std::size_t>(node.camera)];
    if (camera.type == "orthographic") {
        ZORVA_LOG_ERROR("logger", "Orthographic cameras are currently not supported.");
        return;
    }
    const tinygltf::PerspectiveCamera& perspective = camera.perspective;
    // tinygltf gives 0 for both when the file leaves them out.
    const double aspect = perspective.aspectRatio == 0.0 ? windowAspect() : perspective.aspectRatio;
    const double zFar = perspective.zfar == 0.0 ? missingFarPlane : perspective.zfar;
    entity.add<CameraComponent>(perspective.yfov, perspective.znear, zFar, aspect);
}

} // namespace ZORVA::Engine::GLTFLoader
