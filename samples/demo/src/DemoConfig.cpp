/*
 * Turns the parsed JSON into scene paths and window settings, then hands the settings to the
 * window and the cameras. The two readers work only on the values they are given and report
 * trouble through the logger, so they need neither a window nor a context. applyWindowConfig
 * supplies the texture limit they cannot ask for, and it emits the window events before it resizes
 * the cameras.
 */
#include "DemoConfig.hpp"

#include "EntityManager.hpp"
#include "EventManager.hpp"
#include "Events.hpp"
#include "Logger.hpp"
#include "Runtime.hpp"
#include "Signatures.hpp"
#include "components/CameraComponent.hpp"

#include <glbinding/gl/gl.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

using namespace ZORVA::Engine;

namespace {
    constexpr WindowConfig defaults{};

    // A size as the JSON library's int lookup reads it (booleans 0 and 1, numbers cut toward
    // zero), but without converting a number beyond int, whose conversion is undefined:
    // anything outside [0, maxSize] comes back as -1, which the caller refuses like 0.
    // Empty for a value of another type.
    std::optional<int> readSize(const nlohmann::json& value, int maxSize)
    {
        double size = 0.0;
        if (value.is_boolean()) {
            size = value.get<bool>() ? 1.0 : 0.0;
        } else if (value.is_number_unsigned()) {
            // is_number_integer is also true for unsigned values, so the unsigned test comes first
            // and a number too large for a signed 64-bit integer is compared as it stands. With
            // maxSize 16384, 20000 gives -1.
            const auto number = value.get<std::uint64_t>();
            return number > static_cast<std::uint64_t>(maxSize) ? -1 : static_cast<int>(number);
        } else if (value.is_number_integer()) {
            const auto number = value.get<std::int64_t>();
            return number < 0 || number > maxSize ? -1 : static_cast<int>(number);
        } else if (value.is_number_float()) {
            // 1024.9 becomes 1024; -0.5 becomes negative zero, which passes the range test below
            // and returns 0.
            size = std::trunc(value.get<double>());
        } else {
            return std::nullopt;
        }
        // Also false for NaN.
        return size >= 0.0 && size <= static_cast<double>(maxSize) ? static_cast<int>(size) : -1;
    }
} // namespace

std::vector<std::string> readScenePaths(const nlohmann::json& config, const std::string& configPath)
{
    std::vector<std::string> paths;
    if (config.is_null()) {
        return paths;
    }
    if (!config.is_object()) {
        ZORVA_LOG_WARN("logger", "{}: the configuration is a {}, not an object; no scene is loaded.", configPath,
                       config.type_name());
        return paths;
    }
    const auto scenes = config.find("scenes");
    if (scenes == config.end() || scenes->is_null()) {
        return paths;
    }
    if (!scenes->is_array()) {
        ZORVA_LOG_WARN("logger", "{}: \"scenes\" is a {}, not an array; no scene is loaded.", configPath,
                       scenes->type_name());
        return paths;
    }
    for (std::size_t index = 0; index < scenes->size(); ++index) {
        const nlohmann::json& scene = (*scenes)[index];
        // The tests run left to right: contains guards the lookup, since operator[] on a const
        // object requires the key to exist.
        const bool usable = scene.is_object() && scene.contains("path") && scene["path"].is_string();
        if (!usable) {
            ZORVA_LOG_WARN("logger", "{}: scene {} ({}) has no string \"path\" and is skipped.", configPath, index,
                           scene.dump());
            continue;
        }
        paths.push_back(scene["path"].get<std::string>());
    }
    return paths;
}

WindowConfig readWindowConfig(const nlohmann::json& config, int maxSize)
{
    WindowConfig settings;
    if (!config.is_object()) {
        return settings;
    }
    const auto window = config.find("window");
    if (window == config.end() || !window->is_object()) {
        return settings;
    }
    bool invalid = false;
    // The first value of a wrong type sets invalid, and later calls then return at once: {"width":
    // "wide", "height": 600} leaves 1024 x 768. A missing key is no error and does not stop the
    // reading.
    const auto readSizeKey = [&](const char* key, int& target) {
        const auto found = window->find(key);
        if (invalid || found == window->end()) {
            return;
        }
        const std::optional<int> size = readSize(*found, maxSize);
        if (size) {
            // A size out of range arrives here as -1 without setting invalid, so the following
            // keys are still read and the check after them catches it.
            target = *size;
        } else {
            invalid = true;
        }
    };
    readSizeKey("width", settings.width);
    readSizeKey("height", settings.height);
    if (!invalid) {
        const auto found = window->find("fullscreen");
        if (found != window->end()) {
            if (found->is_boolean()) {
                settings.fullscreen = found->get<bool>();
            } else {
                invalid = true;
            }
        }
    }
    // The window and every render target are built at this size.
    if (settings.width < 1 || settings.height < 1) {
        // One bad size discards both: width 0 with height 600 ends as 1024 x 768, while a
        // fullscreen flag already read is kept.
        settings.width = defaults.width;
        settings.height = defaults.height;
        invalid = true;
    }
    if (invalid) {
        ZORVA_LOG_WARN("logger", "Video config invalid! Using default values.");
    }
    return settings;
}

void applyWindowConfig(nlohmann::json config)
{
    gl::GLint maxTextureSize = 0;
    gl::glGetIntegerv(gl::GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    const WindowConfig settings = readWindowConfig(config, maxTextureSize);
    ZORVA_LOG_INFO("console", "Window dimensions: {} x {}, Fullscreen: {}", settings.width, settings.height,
                   settings.fullscreen);

    EventManager& events = Runtime::getEventManager();
    // The casts cannot wrap, because readWindowConfig returns sizes of at least 1.
    events.event<WindowEvents::SetResolution>().emit(static_cast<std::uint32_t>(settings.width),
                                                     static_cast<std::uint32_t>(settings.height));
    events.event<WindowEvents::SetFullscreen>().emit(settings.fullscreen);

    EntityManager& entities = Runtime::getEntityManager();
    // Added here so that the query does not depend on another system having added the signature.
    // Only cameras registered by now are resized.
    entities.addSignature<CameraSignature>();
    for (Entity* camera : entities.getEntities<CameraSignature>()->entities) {
        camera->component<CameraComponent>()->resize(settings.width, settings.height);
    }
}
