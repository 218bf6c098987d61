// Cameras of the nodes: perspective cameras become CameraComponents.

#include "resource-loader/GLTFLoader.hpp"

#include "Entity.hpp"
#include "GLTFImport.hpp"
#include "Logger.hpp"
#include "components/CameraComponent.hpp"

#include <SDL2/SDL_video.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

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

    bool givesZero(const nlohmann::json& perspective, const char* property)
    {
        const auto value = perspective.find(property);
        return value != perspective.end() && value->is_number() && value->get<double>() == 0.0;
    }

} // namespace

std::vector<ExplicitZeros> explicitCameraZeros(const std::string& path, const tinygltf::Model& model)
{
    const bool someZero = std::any_of(model.cameras.begin(), model.cameras.end(), [](const tinygltf::Camera& camera) {
        const tinygltf::PerspectiveCamera& perspective = camera.perspective;
        return camera.type != "orthographic" && (perspective.aspectRatio == 0.0 || perspective.zfar == 0.0);
    });
    if (!someZero) {
        return {};
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return {};
    }
    // Only "cameras" is kept: the buffers and images of a file can be large data URIs.
    const nlohmann::json::parser_callback_t onlyCameras = [](int depth, nlohmann::json::parse_event_t event,
                                                              nlohmann::json& parsed) {
        return event != nlohmann::json::parse_event_t::key || depth != 1 || parsed == "cameras";
    };
    const nlohmann::json document = nlohmann::json::parse(file, onlyCameras, false);
    // A file that no longer parses gives a discarded value, in which find finds nothing.
    const auto cameras = document.find("cameras");
    if (cameras == document.end() || !cameras->is_array()) {
        return {};
    }
    // tinygltf keeps the cameras in file order; a file changed since the cached parse may
    // have fewer.
    std::vector<ExplicitZeros> zeros(model.cameras.size());
    for (std::size_t i = 0; i < zeros.size() && i < cameras->size(); ++i) {
        const nlohmann::json& camera = (*cameras)[i];
        const auto perspective = camera.find("perspective");
        if (perspective != camera.end() && perspective->is_object()) {
            zeros[i] = {givesZero(*perspective, "aspectRatio"), givesZero(*perspective, "zfar")};
        }
    }
    return zeros;
}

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
    // tinygltf gives 0 for an aspect ratio and a far plane that the file leaves out; only a 0
    // that the file writes is a forbidden value.
    const ExplicitZeros written = exists(node.camera, import.cameraZeros)
                                      ? import.cameraZeros[static_cast<std::size_t>(node.camera)]
                                      : ExplicitZeros{};
    double aspect = perspective.aspectRatio;
    if (aspect == 0.0 && !written.aspectRatio) {
        aspect = windowAspect();
    } else if (!(aspect > 0.0 && std::isfinite(aspect))) {
        aspect = replaced("aspectRatio", aspect, windowAspect());
    }
    // A near plane beyond the usual far one (glTF's infinite far plane) keeps a finite depth range.
    const double farDefault = std::max(missingFarPlane, zNear * 1000.0);
    double zFar = perspective.zfar;
    if (zFar == 0.0 && !written.zfar) {
        zFar = farDefault;
    } else if (!(zFar > zNear && std::isfinite(zFar))) {
        zFar = replaced("zfar", zFar, farDefault);
    }
    entity.add<CameraComponent>(yfov, zNear, zFar, aspect);
}

} // namespace ZORVA::Engine::GLTFLoader
