// Lights of the imported nodes, from the light extension.

#include "SceneImport.hpp"

#include "components/AABBComponent.hpp"
#include "components/LightComponent.hpp"
#include "components/VisualComponent.hpp"
#include "systems/render-engine/lights/DirectionalLight.hpp"
#include "systems/render-engine/lights/PointLight.hpp"
#include "systems/render-engine/lights/SpotLight.hpp"

#include "GlmPrinters.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <typeindex>

namespace Loader = ZORVA::Engine::GLTFLoader;
using namespace ZORVA::Testing::Import;
using nlohmann::json;
using ZORVA::Engine::AABBComponent;
using ZORVA::Engine::LightComponent;
using ZORVA::Engine::VisualComponent;
using ZORVA::RenderCore::DirectionalLight;
using ZORVA::RenderCore::PointLight;
using ZORVA::RenderCore::SpotLight;
using ::testing::ElementsAre;

TEST_F(SceneImport, PunctualLightsFollowTheirTable)
{
    // Diffuse is colour times intensity times this factor, divided by pi for point and spot lights
    // but not for directional ones. A directional light of intensity 2.5 and colour (1, 0.5, 0)
    // thus gives about (1707.5, 853.75, 0).
    const float k = 683.002f;
    const float pi = 3.1415927f;
    struct Case {
        const char* name;
        json light;
        std::type_index type;
        glm::vec4 diffuse;
        // In degrees and across the whole cone, while glTF gives the half angle in radians: an
        // outer angle of 0.5 becomes 2 * 0.5 * 180 / pi, about 57.3. Point and directional lights
        // hold a full 360.
        float coneAngle;
        float coneBlend;
    };
    // The integer colour shows two things: JSON integers are accepted as components, and a
    // component of 2 is passed on without being clamped to 1.
    const std::vector<Case> cases = {
        {"point", {{"type", "point"}, {"color", {1, 1, 1}}, {"intensity", 1}}, typeid(PointLight),
         glm::vec4(k / pi, k / pi, k / pi, 0.0f), 360.0f, 0.0f},
        {"spot", {{"type", "spot"}, {"color", {1, 1, 1}}, {"intensity", 1}, {"spot", {{"outerConeAngle", 0.5}, {"innerConeAngle", 0.25}}}},
         typeid(SpotLight), glm::vec4(k / pi, k / pi, k / pi, 0.0f), 57.29577951308232f, 0.5f},
        {"spot without angles", {{"type", "spot"}, {"color", {1, 1, 1}}, {"intensity", 1}, {"spot", json::object()}}, typeid(SpotLight),
         glm::vec4(k / pi, k / pi, k / pi, 0.0f), 0.0f, 0.0f},
        {"directional", {{"type", "directional"}, {"color", {1, 1, 1}}, {"intensity", 1}}, typeid(DirectionalLight),
         glm::vec4(k, k, k, 0.0f), 360.0f, 0.0f},
        {"intensity 2.5", {{"type", "directional"}, {"color", {1.0, 0.5, 0}}, {"intensity", 2.5}}, typeid(DirectionalLight),
         glm::vec4(2.5f * k, 0.5f * (2.5f * k), 0.0f, 0.0f), 360.0f, 0.0f},
        {"integer colour", {{"type", "directional"}, {"color", {2, 0, 1}}, {"intensity", 1}}, typeid(DirectionalLight),
         glm::vec4(2.0f * k, 0.0f, k, 0.0f), 360.0f, 0.0f},
        {"no intensity", {{"type", "point"}, {"color", {1, 1, 1}}}, typeid(PointLight), glm::vec4(0.0f), 360.0f, 0.0f},
        {"no colour", {{"type", "point"}, {"intensity", 3}}, typeid(PointLight), glm::vec4(0.0f), 360.0f, 0.0f},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        document = ZORVA::Testing::GLTFDocument();
        // A fresh document and a file name of its own keep the cases apart, as the importer caches
        // models by path.
        const Entities entities = Loader::loadModel(writeLight(test.light, json::object(), test.name));
        ASSERT_EQ(entities.size(), 1u);
        const LightComponent* component = entities[0]->component<LightComponent>();
        EXPECT_EQ(component->type, test.type);
        const auto& light = *component->light;
        EXPECT_FLOAT_EQ(light.diffuse.r, test.diffuse.r);
        EXPECT_FLOAT_EQ(light.diffuse.g, test.diffuse.g);
        EXPECT_FLOAT_EQ(light.diffuse.b, test.diffuse.b);
        EXPECT_EQ(light.diffuse.a, 0.0f);
        EXPECT_FLOAT_EQ(light.coneAngle, test.coneAngle);
        EXPECT_FLOAT_EQ(light.coneBlend, test.coneBlend);
        if (test.type == typeid(DirectionalLight)) {
            EXPECT_EQ(light.directional, 1);
            EXPECT_EQ(light.specular, glm::vec4(1.0f)) << "the constructor's";
            // A directional light has no range that a box could enclose.
            EXPECT_FALSE(entities[0]->hasComponent<AABBComponent>());
        } else {
            // The import sets only the diffuse colour. The specular colour stays as each
            // constructor left it, which is 10 per channel for a point light and 1 for a spot
            // light.
            const float constructorColour = test.type == typeid(PointLight) ? 10.0f : 1.0f;
            EXPECT_EQ(light.specular, glm::vec4(glm::vec3(constructorColour), 1.0f)) << "the constructor's";
            // The cast is not checked at run time. It relies on the two types that reach this
            // branch, point and spot, both being usable as a PointLight.
            const float r = static_cast<const PointLight&>(light).getRange(glm::vec3(100.0f));
            const auto& box = entities[0]->component<AABBComponent>()->aabb;
            // The box is a cube around the node's own origin with half its side equal to the
            // range, so it holds the light's whole sphere of influence.
            EXPECT_EQ(box.min, glm::vec3(-r));
            EXPECT_EQ(box.max, glm::vec3(r));
            EXPECT_EQ(box.corners.size(), 8u);
        }
    }
}

TEST_F(SceneImport, PointLightRangeBoxReplacesTheMeshBox)
{
    const int shape = document.addTriangleMesh("Shape", {-1}, 100.0f);
    // The node carries a mesh and a light, and both call for a bounding box, but an entity has a
    // single AABBComponent. The checks below show that the light's box is the one that stays.
    const std::string path = writeLight({{"type", "point"}, {"color", {1, 1, 1}}, {"intensity", 1}}, {{"mesh", shape}});

    const Entities entities = Loader::loadModel(path);

    ASSERT_EQ(entities.size(), 1u);
    // White light of intensity 1 has a diffuse value of about 217.4 per channel. A third of that
    // is about 72.47, and its square root gives a range of about 8.51.
    const float r = std::sqrt((683.002f / 3.1415927f) / 3.0f);
    const auto& box = entities[0]->component<AABBComponent>()->aabb;
    EXPECT_NEAR(box.max.x, r, 1e-4f);
    EXPECT_NEAR(box.min.y, -r, 1e-4f);
    // Only the box is replaced; the mesh is still drawn.
    EXPECT_EQ(entities[0]->component<VisualComponent>()->meshes.size(), 1u);
}

TEST_F(SceneImport, DirectionalLightShinesAlongItsNodesWorldMinusZ)
{
    // The sine and cosine of 45 degrees. A quaternion holds half the angle, so this value in one
    // axis and in w turns by 90 degrees; glTF stores the components as x, y, z, w.
    const float half = std::sqrt(0.5f);
    // Parent: 90 degrees about z; lamp: 90 degrees about y. -Z turns to -X under the lamp's own
    // rotation, and -X to -Y under the parent's.
    const int parent = document.addNode({{"name", "Arm"}, {"rotation", {0, 0, half, half}}}, true);
    const std::string path = writeLight({{"type", "directional"}, {"intensity", 1}}, {{"rotation", {0, half, 0, half}}});
    // The arm is node 0 and the lamp node 1. The lamp must hang below the arm only, so the list of
    // root nodes is reset to the arm before the child is added. The plain node has to be added
    // after this line, or the reset would drop it from the scene.
    document.json["scenes"][0]["nodes"] = {parent};
    document.addChild(parent, 1);
    document.addNode({{"name", "Plain"}, {"extensions", {{"KHR_lights_punctual", {{"light", 0}}}}}}, true);
    // The hierarchy was changed after writeLight() had produced the file, so the document is
    // written again. This must happen before the first load, which caches what it reads.
    write();

    const Entities entities = Loader::loadModel(path);

    // A parent comes before its children, and those come before the next root. The indices used
    // below depend on this order.
    ASSERT_THAT(namesOf(entities), ElementsAre("Arm", "Lamp", "Plain"));
    const glm::vec4 direction = entities[1]->component<LightComponent>()->light->direction;
    EXPECT_NEAR(direction.x, 0.0f, 1e-6f);
    EXPECT_NEAR(direction.y, -1.0f, 1e-6f);
    EXPECT_NEAR(direction.z, 0.0f, 1e-6f);
    // With no rotation, the direction is exactly the negative z axis, so no tolerance is needed.
    EXPECT_EQ(entities[2]->component<LightComponent>()->light->direction, glm::vec4(0, 0, -1, 1));
}

TEST_F(SceneImport, LightExtensionNeedsBothTheNodeAndTheFile)
{
    const json point = {{"type", "point"}, {"color", {1, 1, 1}}, {"intensity", 1}};
    // The file lists its light under the older extension name only. Index 0 would be valid in that
    // list, so an importer that mixed the two names up would wrongly give the second node a light.
    document.json["extensions"] = {{"KHR_lights", {{"lights", json::array({point})}}}};
    document.addNode({{"name", "Legacy"}, {"extensions", {{"KHR_lights", {{"light", 0}}}}}}, true);
    document.addNode({{"name", "Unknown"}, {"extensions", {{"KHR_lights_punctual", {{"light", 0}}}}}}, true);
    const std::string path = write();

    const Entities entities = Loader::loadModel(path);

    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[0]->component<LightComponent>()->type, std::type_index(typeid(PointLight)));
    EXPECT_FALSE(entities[1]->hasComponent<LightComponent>()) << "the file holds no KHR_lights_punctual";
    EXPECT_FALSE(entities[1]->hasComponent<AABBComponent>());
}

TEST_F(SceneImport, LightOfAnUnknownTypeIsLeftOut)
{
    const std::string path = writeLight({{"type", "area"}, {"color", {1, 1, 1}}, {"intensity", 1}});

    const Entities entities = Loader::loadModel(path);

    ASSERT_EQ(entities.size(), 1u);
    EXPECT_FALSE(entities[0]->hasComponent<LightComponent>());
    EXPECT_FALSE(entities[0]->hasComponent<AABBComponent>());
    // The node survives as an entity without a light, and the message must name the file, the node
    // and the type that was not recognised.
    EXPECT_TRUE(logged({path, "node 0 (\"Lamp\") has a light of type \"area\""}));
}

