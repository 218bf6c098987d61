// Lights of the nodes, from the "KHR_lights_punctual" (or older "KHR_lights") extension.

#include "resource-loader/GLTFLoader.hpp"

#include "Entity.hpp"
#include "GLTFImport.hpp"
#include "Logger.hpp"
#include "components/AABBComponent.hpp"
#include "components/LightComponent.hpp"
#include "systems/render-engine/lights/DirectionalLight.hpp"
#include "systems/render-engine/lights/PointLight.hpp"
#include "systems/render-engine/lights/SpotLight.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ZORVA::Engine::GLTFLoader {

namespace {

    const std::string lightsPunctual = "KHR_lights_punctual";
    // Used only when the node lacks the newer key; the node and the model are then both searched
    // under this one name.
    const std::string lightsLegacy = "KHR_lights";

    // Values of the light extension: an absent member, element or number reads as 0 or "".
    const tinygltf::Value& member(const tinygltf::Value& object, const std::string& key)
    {
        // Returned by reference, so it has to outlive the call. It is neither object, array,
        // string nor number, so lookups chained on it end in 0 or an empty text without a check at
        // each level.
        static const tinygltf::Value absent;
        return object.IsObject() && object.Has(key) ? object.Get(key) : absent;
    }

    // ArrayLen is 0 for a value that is not an array, so a member of the wrong type reads as
    // absent too.
    const tinygltf::Value& element(const tinygltf::Value& array, std::size_t index)
    {
        static const tinygltf::Value absent;
        return index < array.ArrayLen() ? array.Get(static_cast<int>(index)) : absent;
    }

    double numberOf(const tinygltf::Value& value)
    {
        return value.IsNumber() ? value.GetNumberAsDouble() : 0.0;
    }

    std::string textOf(const tinygltf::Value& value)
    {
        return value.IsString() ? value.Get<std::string>() : std::string();
    }

} // namespace

// Finds the light the node names in the model's list, builds the component for its type and then
// sets its brightness. Components reach the entity only at the end, so the early returns leave it
// unchanged.
void importLight(const Import& import, Entity& entity, int index, const tinygltf::Node& node,
                 const glm::quat& worldRotation)
{
    const std::string& extension = node.extensions.count(lightsPunctual) != 0 ? lightsPunctual : lightsLegacy;
    const auto nodeExtension = node.extensions.find(extension);
    const auto modelExtension = import.model.extensions.find(extension);
    if (nodeExtension == node.extensions.end() || modelExtension == import.model.extensions.end()) {
        return;
    }
    const tinygltf::Value& lights = member(modelExtension->second, "lights");
    const double requested = numberOf(member(nodeExtension->second, "light"));
    // Tested as a double, because converting a negative or huge one to an index would be
    // undefined; the negated form also catches NaN. With 2 lights, 0 and 1 pass, while -1, 0.5 and
    // 2 are logged.
    if (!(requested >= 0.0 && requested < static_cast<double>(lights.ArrayLen())) || std::floor(requested) != requested) {
        ZORVA_LOG_ERROR("logger", "{}: {} names light {}, which does not exist (the file has {} lights).", import.path,
                        describeNode(index, node), requested, lights.ArrayLen());
        return;
    }
    const tinygltf::Value& light = element(lights, static_cast<std::size_t>(requested));

    const std::string type = textOf(member(light, "type"));
    std::shared_ptr<LightComponent> component;
    if (type == "point") {
        component = createLightComponent<RenderCore::PointLight>(glm::vec3(0.0f), glm::vec3(10.0f));
    } else if (type == "spot") {
        component = createLightComponent<RenderCore::SpotLight>();
        const tinygltf::Value& spot = member(light, "spot");
        const double outer = numberOf(member(spot, "outerConeAngle"));
        const double inner = numberOf(member(spot, "innerConeAngle"));
        // The file gives half the cone in radians, coneAngle takes the whole cone in degrees:
        // 0.7854 becomes about 90.
        component->light->coneAngle = static_cast<float>(outer * 57.29577951308232 * 2.0);
        // The blended share of the cone: outer 0.8 and inner 0.6 give 0.25, equal angles give 0.
        // The lower bound keeps an outer angle of 0 from dividing by zero.
        component->light->coneBlend = static_cast<float>((outer - inner) / std::max(outer, 0.0001));
    } else if (type == "directional") {
        component = createLightComponent<RenderCore::DirectionalLight>();
        // glTF lights shine along their node's -Z.
        component->light->direction = glm::vec4(worldRotation * glm::vec3(0.0f, 0.0f, -1.0f), 1.0f);
    } else {
        ZORVA_LOG_WARN("logger", "{}: {} has a light of type \"{}\", which is none of point, spot and directional; it is not imported.",
                       import.path, describeNode(index, node), type);
        return;
    }

    const tinygltf::Value& colour = member(light, "color");
    const glm::vec3 rgb(static_cast<float>(numberOf(element(colour, 0))), static_cast<float>(numberOf(element(colour, 1))),
                        static_cast<float>(numberOf(element(colour, 2))));
    const float k = static_cast<float>(numberOf(member(light, "intensity"))) * 683.002f;
    component->light->diffuse = glm::vec4(rgb.r * k, rgb.g * k, rgb.b * k, 0.0f);

    if (type != "directional") {
        component->light->diffuse /= 3.1415927f;
        // The cast runs for spot lights too, so SpotLight has to stay derived from PointLight. The
        // range is taken once diffuse has its final value.
        const float r = static_cast<const RenderCore::PointLight&>(*component->light).getRange(glm::vec3(100.0f));
        auto box = std::make_shared<AABBComponent>();
        // Six points at distance r on the axes span the cube from -r to r around the node's
        // origin. A directional light gets no box.
        box->aabb = RenderCore::AABB(std::vector<glm::vec3>{{r, 0.0f, 0.0f}, {-r, 0.0f, 0.0f}, {0.0f, r, 0.0f},
                                                            {0.0f, -r, 0.0f}, {0.0f, 0.0f, r}, {0.0f, 0.0f, -r}});
        entity.add(box);
    }
    entity.add(component);
}

} // namespace ZORVA::Engine::GLTFLoader
