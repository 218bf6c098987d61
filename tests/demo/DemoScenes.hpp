#pragma once
// The fixture of the demo's tests on glTF scenes: a context for the importer's meshes (the caches
// emptied before it goes), the loggers with what reaches them, a temporary directory and a glTF
// document to fill with tagged nodes, cameras and flights, and the demo's scene adapter.

#include "SceneLoaderAdapter.hpp"

#include "Entity.hpp"
#include "Runtime.hpp"
#include "components/TagComponent.hpp"
#include "resource-loader/GLTFLoader.hpp"

#include "GLContext.hpp"
#include "GLTFDocument.hpp"
#include "LogCapture.hpp"
#include "TemporaryDirectory.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

class DemoSceneTest : public ZORVA::Testing::CachedResourcesTest {
protected:
    using Entities = std::vector<std::shared_ptr<ZORVA::Engine::Entity>>;

    // A perspective camera of the document; returns its index.
    int addCamera()
    {
        return document.append("cameras", {{"type", "perspective"},
                                           {"perspective", {{"aspectRatio", 1.5}, {"yfov", 0.8}, {"zfar", 100}, {"znear", 0.1}}}});
    }

    // A translation flight of the node from the origin to (0, 0, -duration), ending at duration seconds.
    void addFlight(int node, float duration)
    {
        const int times = document.addFloats({0.0f, duration}, "SCALAR");
        const int values = document.addFloats({0, 0, 0, 0, 0, -duration}, "VEC3");
        document.append("animations", {{"samplers", {{{"input", times}, {"output", values}, {"interpolation", "LINEAR"}}}},
                                       {"channels", {{{"sampler", 0}, {"target", {{"node", node}, {"path", "translation"}}}}}}});
    }

    std::string write(const std::string& name = "scene") { return document.write(directory, name); }

    Entities import(const std::string& path) { return ZORVA::Engine::GLTFLoader::loadModel(&adapter, path); }

    static ZORVA::Engine::Entity* named(const Entities& entities, const std::string& name)
    {
        for (const auto& entity : entities) {
            if (entity->component<ZORVA::Engine::TagComponent>()->name == name) {
                return entity.get();
            }
        }
        return nullptr;
    }

    ZORVA::Engine::Runtime runtime;
    ZORVA::Testing::LogCapture console{"console"};
    ZORVA::Testing::LogCapture logger{"logger"};
    ZORVA::Testing::TemporaryDirectory directory;
    ZORVA::Testing::GLTFDocument document;
    SceneLoaderAdapter adapter;
};
