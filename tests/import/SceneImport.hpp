#pragma once
// The fixture of the importer's tests on files written for the test: a context for meshes and
// textures (the caches emptied before it goes), the loggers with what reaches "logger", a
// temporary directory and a glTF document to fill and write there. Shared by the test files
// of the node walk, meshes, animations, cameras and lights.

#include "resource-loader/GLTFLoader.hpp"

#include "Entity.hpp"
#include "Resources.hpp"
#include "Runtime.hpp"
#include "components/TagComponent.hpp"
#include "systems/render-engine/materials/PBRMaterial.hpp"
#include "systems/render-engine/meshes/Mesh.hpp"

#include "GLContext.hpp"
#include "GLTFDocument.hpp"
#include "LogCapture.hpp"
#include "TemporaryDirectory.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace ZORVA::Testing::Import {

using Entities = std::vector<std::shared_ptr<Engine::Entity>>;

// The tag names of the entities, in order.
inline std::vector<std::string> namesOf(const Entities& entities)
{
    std::vector<std::string> names;
    for (const auto& entity : entities) {
        names.push_back(entity->component<Engine::TagComponent>()->name);
    }
    return names;
}

inline std::shared_ptr<RenderCore::Mesh> cachedMesh(const std::string& key)
{
    const auto found = Engine::Resources::meshes.find({std::type_index(typeid(RenderCore::Mesh)), key});
    return found == Engine::Resources::meshes.end() ? nullptr : std::static_pointer_cast<RenderCore::Mesh>(found->second);
}

inline std::shared_ptr<RenderCore::PBRMaterial> cachedMaterial(const std::string& key)
{
    const auto found = Engine::Resources::materials.find({std::type_index(typeid(RenderCore::PBRMaterial)), key});
    return found == Engine::Resources::materials.end() ? nullptr
                                                       : std::static_pointer_cast<RenderCore::PBRMaterial>(found->second);
}

// A unit quaternion with four different components, given in glTF's order x, y, z, w.
inline const std::vector<float> asymmetricRotation = {0.18257419f, 0.36514837f, 0.54772256f, 0.73029674f};

} // namespace ZORVA::Testing::Import

class SceneImport : public ZORVA::Testing::CachedResourcesTest {
protected:
    std::string write(const std::string& name = "scene") { return document.write(directory, name); }

    // Whether some message on "logger" contains every fragment.
    bool logged(const std::vector<std::string>& fragments) const
    {
        for (const std::string& text : log.texts()) {
            bool all = true;
            for (const std::string& fragment : fragments) {
                all = all && text.find(fragment) != std::string::npos;
            }
            if (all) {
                return true;
            }
        }
        return false;
    }

    // A document whose root node 0 carries light 0 of the "KHR_lights_punctual" extension.
    std::string writeLight(const nlohmann::json& light, const nlohmann::json& node = nlohmann::json::object(),
                           const std::string& name = "scene")
    {
        nlohmann::json lit = node;
        lit["name"] = "Lamp";
        lit["extensions"] = {{"KHR_lights_punctual", {{"light", 0}}}};
        document.addNode(lit, true);
        document.json["extensions"] = {{"KHR_lights_punctual", {{"lights", nlohmann::json::array({light})}}}};
        return write(name);
    }

    ZORVA::Engine::Runtime runtime;
    ZORVA::Testing::LogCapture log{"logger"};
    ZORVA::Testing::TemporaryDirectory directory;
    ZORVA::Testing::GLTFDocument document;
};
