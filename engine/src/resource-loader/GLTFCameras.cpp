// Cameras of the nodes: perspective cameras become CameraComponents.

#include "resource-loader/GLTFLoader.hpp"

#include "Entity.hpp"
#include "GLTFImport.hpp"
#include "Logger.hpp"
#include "components/CameraComponent.hpp"

#include <SDL2/SDL_video.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace ZORVA::Engine::GLTFLoader {

namespace {

    constexpr double pi = 3.14159265358979323846;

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
    // Values glTF forbids would give a projection that maps every depth to one value, or none
    // at all: each is replaced by the importer's default.
    const auto replaced = [&](const char* property, double value, double replacement) {
        ZORVA_LOG_WARN("logger", "{}: {} has a \"{}\" of {}, which glTF does not allow; {} is used instead.", import.path,
                       describeItem("camera", node.camera, camera.name), property, value, replacement);
        return replacement;
    };
    double yfov = perspective.yfov;
    if (!(yfov > 0.0 && yfov < pi)) {
        yfov = replaced("yfov", yfov, defaultFieldOfView);
    }
    double zNear = perspective.znear;
    if (!(zNear > 0.0 && std::isfinite(zNear))) {
        zNear = replaced("znear", zNear, defaultNearPlane);
    }
    // tinygltf gives 0 for an aspect ratio and a far plane that the file leaves out.
    double aspect = perspective.aspectRatio;
    if (aspect == 0.0) {
        aspect = windowAspect();
    } else if (!(aspect > 0.0 && std::isfinite(aspect))) {
        aspect = replaced("aspectRatio", aspect, windowAspect());
    }
    // A near plane beyond the usual far one (glTF's infinite far plane) keeps a finite depth range.
    const double farDefault = std::max(missingFarPlane, zNear * 1000.0);
    double zFar = perspective.zfar;
    if (zFar == 0.0) {
        zFar = farDefault;
    } else if (!(zFar > zNear && std::isfinite(zFar))) {
        zFar = replaced("zfar", zFar, farDefault);
    }
    entity.add<CameraComponent>(yfov, zNear, zFar, aspect);
}

} // namespace ZORVA::Engine::GLTFLoader
