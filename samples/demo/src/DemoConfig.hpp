#pragma once
// The demo's reading of resources/config.json (loaded and cached by Resources::loadConfig):
// the scene list the start-up imports and the window settings it applies once, just before the
// frame loop, after every entity (cameras included) is registered.
//   {"window": {"width": 1024, "height": 768, "fullscreen": false},
//    "scenes": [{"path": "resources/scenes/plaza.gltf"}, ...]}
// Every key is optional; a configuration that failed to load is null and gives the defaults.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// The "path" of every element of "scenes", in array order. Null, a configuration without
// "scenes" and a null "scenes" give none silently; a top level that is no object, a "scenes"
// that is no array and an element without a string "path" are warned about on "logger" (naming
// configPath) and left out, and the rest is used.
std::vector<std::string> readScenePaths(const nlohmann::json& config, const std::string& configPath);

struct WindowConfig {
    int width = 1024;
    int height = 768;
    bool fullscreen = false;
};

// The "window" settings, read in the order width, height, fullscreen. The sizes take any JSON
// number (a fraction is cut toward zero) or a boolean, the flag only a boolean. A value of
// another type ends the reading: it and the later keys keep their defaults, the earlier keep
// theirs. A size below 1 or above maxSize (the largest texture the renderer's targets can have)
// puts both sizes back to 1024 x 768. Either failure writes "Video config invalid! Using default
// values." once on "logger". "window" missing or no object: the defaults, silently.
WindowConfig readWindowConfig(const nlohmann::json& config, int maxSize);

// Reads the settings against the current context's GL_MAX_TEXTURE_SIZE, logs "Window dimensions:
// <w> x <h>, Fullscreen: <true|false>" on "console", emits WindowEvents::SetResolution and
// WindowEvents::SetFullscreen (also for the defaults, so the window always hears both once) and
// resizes every camera of CameraSignature to the window. Needs the OpenGL context.
void applyWindowConfig(nlohmann::json config);
