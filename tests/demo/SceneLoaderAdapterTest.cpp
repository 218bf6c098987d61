// The demo's scene-node tags: sequence cameras, instanced files, point lights and triggers.

#include "DemoScenes.hpp"

#include "EntityManager.hpp"
#include "components/AABBComponent.hpp"
#include "components/AnimationComponent.hpp"
#include "components/CameraComponent.hpp"
#include "components/LightComponent.hpp"
#include "components/ParentComponent.hpp"
#include "components/VisualComponent.hpp"
#include "systems/render-engine/lights/PointLight.hpp"
#include "systems/render-engine/lights/SpotLight.hpp"

#include "CaseName.hpp"
#include "GlmPrinters.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <typeindex>

using namespace ZORVA::Engine;
using nlohmann::json;
using ZORVA::RenderCore::PointLight;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Lists the table's keys in its own iteration order, which is ascending by number, so the callers
// can check order and content at once.
std::vector<int> numbersOf(const CameraTable& table)
{
    std::vector<int> numbers;
    for (const auto& [number, entry] : table) {
        numbers.push_back(number);
    }
    return numbers;
}

} // namespace

using SceneLoaderAdapterTest = DemoSceneTest;

// One node that has both a camera and a flight fills both fields with its own id.
TEST_F(SceneLoaderAdapterTest, AnimatedCameraNodeIsBothFieldsOfItsEntryEvenAsEntityZero)
{
    // The trailing true marks a top-level node of the scene; nodes that are hung below another
    // with addChild() leave it out.
    const int node = document.addNode({{"name", "CAMERA::2"}, {"camera", addCamera()}}, true);
    addFlight(node, 4.0f);

    const Entities entities = import(write());

    ASSERT_EQ(entities.size(), 1u);
    // The first entity of this process: id 0 must still count as a camera.
    ASSERT_EQ(entities[0]->id, 0u);
    ASSERT_THAT(numbersOf(adapter.cameras), ElementsAre(2));
    // Compared as an optional, so an empty field cannot pass for id 0.
    EXPECT_EQ(adapter.cameras.at(2).camera, std::optional<EntityID>(entities[0]->id));
    EXPECT_EQ(adapter.cameras.at(2).animated, std::optional<EntityID>(entities[0]->id));
    EXPECT_THAT(console.texts(), IsEmpty());
}

TEST_F(SceneLoaderAdapterTest, AnimatedParentAndCameraChildOfOneNumberShareAnEntry)
{
    const int rig = document.addNode({{"name", "CAMERA::1"}}, true);
    const int lens = document.addNode({{"name", "CAMERA::1"}, {"camera", addCamera()}});
    // Both nodes carry the number 1, but each supplies one half: the rig the flight, the lens the
    // camera.
    document.addChild(rig, lens);
    addFlight(rig, 3.0f);

    const Entities entities = import(write());

    ASSERT_EQ(entities.size(), 2u);
    ASSERT_THAT(numbersOf(adapter.cameras), ElementsAre(1));
    // The parent precedes its child in the imported list, so the lens is entities[1].
    EXPECT_EQ(adapter.cameras.at(1).camera, entities[1]->id);
    EXPECT_EQ(adapter.cameras.at(1).animated, entities[0]->id);
}

TEST_F(SceneLoaderAdapterTest, CameraWithoutFlightHasNoAnimatedFieldAndANodeWithNeitherNoEntry)
{
    document.addNode({{"name", "CAMERA::3"}, {"camera", addCamera()}}, true);
    // Neither a camera nor a flight, so number 4 must not appear in the table, not even with empty
    // fields.
    document.addNode({{"name", "CAMERA::4"}}, true);

    const Entities entities = import(write());

    ASSERT_THAT(numbersOf(adapter.cameras), ElementsAre(3));
    EXPECT_EQ(adapter.cameras.at(3).camera, entities[0]->id);
    EXPECT_FALSE(adapter.cameras.at(3).animated.has_value());
}

TEST_F(SceneLoaderAdapterTest, LaterNodeOfANumberOverwritesOnlyTheFieldItSets)
{
    const int first = document.addNode({{"name", "CAMERA::5"}, {"camera", addCamera()}}, true);
    addFlight(first, 2.0f);
    // The text after the digits is ignored, so this is number 5 again. It has a camera but no
    // flight: it takes over the camera field, and the first node keeps the animated one.
    document.addNode({{"name", "CAMERA::5 again"}, {"camera", addCamera()}}, true);

    const Entities entities = import(write());

    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(adapter.cameras.at(5).camera, entities[1]->id);
    EXPECT_EQ(adapter.cameras.at(5).animated, entities[0]->id);
}

// A node name and the number it should be read as. The name field is the label of the case, the
// nodeName field is what goes into the document.
struct CameraName {
    const char* name;
    const char* nodeName;
    std::optional<int> number; // empty: skipped with the warning
};

// Shows the node name in failure messages, as that is the input under test.
void PrintTo(const CameraName& test, std::ostream* out)
{
    *out << test.nodeName;
}

class CameraNumbers : public DemoSceneTest, public ::testing::WithParamInterface<CameraName> {};

// Each case imports the node in question followed by a valid CAMERA::100, so a number that cannot
// be read is shown to cost its own node's entry and nothing more.
TEST_P(CameraNumbers, NumberIsReadAsDecimalIntAndAnUnreadableOneSkipsTheNodeWithAWarning)
{
    const CameraName& test = GetParam();
    document.addNode({{"name", test.nodeName}, {"camera", addCamera()}}, true);
    // The import goes on after the node.
    document.addNode({{"name", "CAMERA::100"}, {"camera", addCamera()}}, true);

    const Entities entities = import(write());

    // A rejected tag affects the camera table alone; the node still becomes an entity.
    ASSERT_EQ(entities.size(), 2u) << "every node stays in the import";
    EXPECT_EQ(adapter.cameras.at(100).camera, entities[1]->id);
    if (test.number) {
        // Unordered because the tested number may sort on either side of 100: 7 comes before it,
        // 2147483647 after it.
        ASSERT_THAT(numbersOf(adapter.cameras), ::testing::UnorderedElementsAre(*test.number, 100));
        EXPECT_EQ(adapter.cameras.at(*test.number).camera, entities[0]->id);
        EXPECT_THAT(console.texts(), IsEmpty());
    } else {
        EXPECT_THAT(numbersOf(adapter.cameras), ElementsAre(100));
        // The warning quotes the whole node name, tag included, and is issued once.
        EXPECT_THAT(console.texts(), ElementsAre("CAMERA tag without a number in the int range will be ignored: '" +
                                                 std::string(test.nodeName) + "'."));
    }
}

// Digits are read up to the first other character, so "3b" gives 3, and leading spaces and a minus
// sign are accepted. 2147483648 is one above the largest int and must be refused, not wrapped to a
// negative number. The last row does not fit 64 bits either and takes the same path.
const CameraName cameraNames[] = {
    {"LeadingZero", "CAMERA::07", 7},
    {"TrailingLetter", "CAMERA::3b", 3},
    {"Negative", "CAMERA::-1", -1},
    {"LeadingSpace", "CAMERA:: 4", 4},
    {"LargestInt", "CAMERA::2147483647", 2147483647},
    {"TagAlone", "CAMERA::", std::nullopt},
    {"Letter", "CAMERA::x1", std::nullopt},
    {"BeyondInt", "CAMERA::2147483648", std::nullopt},
    {"FarBeyondInt", "CAMERA::-99999999999999999999", std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Names, CameraNumbers, ::testing::ValuesIn(cameraNames), ZORVA::Testing::CaseName());

TEST_F(SceneLoaderAdapterTest, CamerasAreSequencedByNumberNotByNameAndTagsAreCaseSensitive)
{
    // 10 is added before 9, and as text "10" also sorts before "9", so neither document order nor
    // name order gives the expected 9, 10.
    document.addNode({{"name", "CAMERA::10"}, {"camera", addCamera()}}, true);
    document.addNode({{"name", "CAMERA::9"}, {"camera", addCamera()}}, true);
    document.addNode({{"name", "camera::8"}, {"camera", addCamera()}}, true);

    const Entities entities = import(write());

    // The lower-case node is imported as an ordinary entity without an entry in the table.
    ASSERT_EQ(entities.size(), 3u);
    EXPECT_THAT(numbersOf(adapter.cameras), ElementsAre(9, 10));
    // The entity list keeps document order, unlike the camera table: number 9 was the second node.
    EXPECT_EQ(adapter.cameras.at(9).camera, entities[1]->id);
}

// Builds a second file whose nodes carry CAMERA and LIGHT tags of their own, instances it from the
// scene, and checks where its entities end up and that those tags had no effect.
TEST_F(SceneLoaderAdapterTest, InstanceImportsItsFileUnderTheNodeAndRegistersAllOfItWithoutReadingItsTags)
{
    ZORVA::Testing::GLTFDocument prop;
    const int body = prop.addNode({{"name", "Body"}, {"mesh", prop.addTriangleMesh("Body")}}, true);
    const int lid = prop.addNode({{"name", "Lid"}}, true);
    // append() returns the index of the new camera, which the node below refers to.
    const int lens = prop.append("cameras", {{"type", "perspective"}, {"perspective", {{"yfov", 0.8}, {"znear", 0.1}}}});
    // If tags were read in instanced files, this would make an entry for number 6, and the light
    // node below would receive a LightComponent.
    prop.addChild(body, prop.addNode({{"name", "CAMERA::6"}, {"camera", lens}}));
    prop.addChild(lid, prop.addNode({{"name", "LIGHT::Inside"}}));
    const std::string propPath = prop.write(directory, "prop");
    // The file to instance is named in the node's extras; the text after INSTANCE:: plays no part
    // in finding it.
    document.addNode({{"name", "INSTANCE::Prop"}, {"extras", {{"path", propPath}}}}, true);
    document.addNode({{"name", "After"}}, true);

    const Entities entities = import(write());
    EntityManager& registry = Runtime::getEntityManager();

    ASSERT_EQ(entities.size(), 2u) << "the instanced entities are not part of the scene's list";
    const Entity* node = entities[0].get();
    // Body, its camera, Lid and its light: registered during the import, before the node itself.
    ASSERT_EQ(registry.entities.size(), 4u);
    // The importer hands the scene's own entities back in its list without registering them, so
    // the registry holds the instanced ones alone at this point.
    EXPECT_EQ(registry.getEntity(node->id), nullptr);
    std::vector<std::string> roots;
    for (const auto& instanced : registry.entities) {
        const auto* parent = instanced->component<ParentComponent>();
        const std::string name = instanced->component<TagComponent>()->name;
        if (name == "Body" || name == "Lid") {
            // The top-level nodes of the instanced file hang from the instance node, which ties
            // the whole prop to its transform.
            EXPECT_EQ(parent->parent, node->id) << name;
            roots.push_back(name);
        } else {
            // The camera stays below Body and the light below Lid; attaching them to the instance
            // node as well would flatten the hierarchy.
            EXPECT_NE(parent->parent, node->id) << name << " keeps its own parent";
        }
        EXPECT_FALSE(instanced->hasComponent<LightComponent>()) << name << ": the instanced file's tags are not read";
    }
    // Both roots were found, in the order of the file. Without this check the loop would also pass
    // if neither name turned up.
    EXPECT_THAT(roots, ElementsAre("Body", "Lid"));
    EXPECT_THAT(adapter.cameras, IsEmpty());
    EXPECT_THAT(console.texts(), IsEmpty());
    EXPECT_THAT(logger.texts(), IsEmpty());
}

// Two nodes name the same path. Each needs its own entity with its own parent, while the mesh
// behind them is shared.
TEST_F(SceneLoaderAdapterTest, SecondInstanceOfAFileMakesNewEntitiesOnTheCachedFile)
{
    ZORVA::Testing::GLTFDocument prop;
    prop.addNode({{"name", "Body"}, {"mesh", prop.addTriangleMesh("Body")}}, true);
    const std::string propPath = prop.write(directory, "prop");
    document.addNode({{"name", "INSTANCE::One"}, {"extras", {{"path", propPath}}}}, true);
    document.addNode({{"name", "INSTANCE::Two"}, {"extras", {{"path", propPath}}}}, true);

    const Entities entities = import(write());

    const auto& registered = Runtime::getEntityManager().entities;
    // One Body per instance node, registered in the order of those nodes.
    ASSERT_EQ(registered.size(), 2u);
    EXPECT_EQ(registered[0]->component<ParentComponent>()->parent, entities[0]->id);
    EXPECT_EQ(registered[1]->component<ParentComponent>()->parent, entities[1]->id);
    // Equal mesh entries show that the second instance uses the mesh already loaded for the first
    // instead of building another.
    EXPECT_EQ(registered[0]->component<VisualComponent>()->meshes[0], registered[1]->component<VisualComponent>()->meshes[0]);
}

// Three ways of lacking the property: no extras at all, an object with another key, and an array
// that contains the text "path" but has no keys.
TEST_F(SceneLoaderAdapterTest, InstanceWithoutAPathInItsExtrasWarnsAndStaysAPlainNode)
{
    document.addNode({{"name", "INSTANCE::NoExtras"}}, true);
    document.addNode({{"name", "INSTANCE::OtherKey"}, {"extras", {{"file", "prop.gltf"}}}}, true);
    document.addNode({{"name", "INSTANCE::ExtrasArray"}, {"extras", json::array({"path"})}}, true);

    const Entities entities = import(write());

    EXPECT_EQ(entities.size(), 3u);
    EXPECT_THAT(Runtime::getEntityManager().entities, IsEmpty());
    const std::string warning = "INSTANCE tag without property 'path' will be ignored.";
    // One warning per node, and the later nodes are still handled after the first has failed.
    EXPECT_THAT(console.texts(), ElementsAre(warning, warning, warning));
}

TEST_F(SceneLoaderAdapterTest, InstanceOfAFileThatCannotBeLoadedAddsNothingAndTheLoaderSaysWhy)
{
    document.addNode({{"name", "INSTANCE::Missing"}, {"extras", {{"path", directory.file("missing.gltf")}}}}, true);
    // Here the property exists but is a number, so this is a failed load rather than a missing
    // path.
    document.addNode({{"name", "INSTANCE::NotAString"}, {"extras", {{"path", 5}}}}, true);

    const Entities entities = import(write());

    EXPECT_EQ(entities.size(), 2u);
    EXPECT_THAT(Runtime::getEntityManager().entities, IsEmpty());
    // One message for each failure. ASSERT stops the test before the index below if there are
    // fewer.
    ASSERT_EQ(logger.texts().size(), 2u);
    EXPECT_THAT(logger.texts()[0], ::testing::HasSubstr("missing.gltf"));
}

TEST_F(SceneLoaderAdapterTest, LightTagMakesAPointLightOfColour50InPlaceOfAnyGltfLight)
{
    document.addNode({{"name", "LIGHT::Bare"}}, true);
    // Refers to light 0 of the list set up below, a spot light. The tag must win over it.
    document.addNode({{"name", "LIGHT::Spot"}, {"extensions", {{"KHR_lights_punctual", {{"light", 0}}}}}}, true);
    // These two names begin with LIGHT but not with LIGHT::, so they must not be taken for the
    // tag.
    document.addNode({{"name", "LIGHT_STRENGTH::5"}}, true);
    document.addNode({{"name", "LIGHT_COLOR::red"}}, true);
    document.json["extensions"] = {
        {"KHR_lights_punctual", {{"lights", json::array({{{"type", "spot"}, {"range", 4.0}, {"intensity", 3.0}, {"spot", json::object()}}})}}}};

    const Entities entities = import(write());

    ASSERT_EQ(entities.size(), 4u);
    // The node that had no light and the one that had a spot light must end up with the same point
    // light.
    for (const Entity* lit : {named(entities, "LIGHT::Bare"), named(entities, "LIGHT::Spot")}) {
        const std::string name = lit->component<TagComponent>()->name;
        const auto* light = lit->component<LightComponent>();
        // The component stores the type next to the light object. Both are checked, as replacing
        // one without the other would leave them contradicting each other.
        EXPECT_EQ(light->type, std::type_index(typeid(PointLight))) << name;
        // ASSERT because the lines below dereference the light.
        ASSERT_NE(dynamic_cast<PointLight*>(light->light.get()), nullptr) << name;
        EXPECT_EQ(light->light->diffuse, glm::vec4(50.0f, 50.0f, 50.0f, 1.0f)) << name;
        EXPECT_EQ(light->light->specular, glm::vec4(50.0f, 50.0f, 50.0f, 1.0f)) << name;
        EXPECT_FLOAT_EQ(light->light->attConstant, 1.0f) << name;
        EXPECT_FLOAT_EQ(light->light->attLinear, 0.7f) << name;
        EXPECT_FLOAT_EQ(light->light->attQuadratic, 1.8f) << name;
    }
    // Without a box the render system never culls the light; the replaced spot light's box stays.
    EXPECT_FALSE(named(entities, "LIGHT::Bare")->hasComponent<AABBComponent>());
    EXPECT_TRUE(named(entities, "LIGHT::Spot")->hasComponent<AABBComponent>());
    EXPECT_FALSE(named(entities, "LIGHT_STRENGTH::5")->hasComponent<LightComponent>());
    EXPECT_FALSE(named(entities, "LIGHT_COLOR::red")->hasComponent<LightComponent>());
}

// The mesh decides which message a trigger node gets: without one it is reported as empty, with
// one as not handled. Each node gives one message.
TEST_F(SceneLoaderAdapterTest, TriggerOnlyWarnsAndItsNodeIsImportedPlainly)
{
    document.addNode({{"name", "TRIGGER::Empty"}}, true);
    document.addNode({{"name", "TRIGGER::Volume"}, {"mesh", document.addTriangleMesh("Volume")}}, true);

    const Entities entities = import(write());

    ASSERT_EQ(entities.size(), 2u);
    // The trigger's mesh is kept like that of an ordinary node.
    EXPECT_TRUE(entities[1]->hasComponent<VisualComponent>());
    EXPECT_THAT(console.texts(), ElementsAre("Trigger volume contains no mesh!", "Trigger handling not implemented!"));
}

// Runs the import on the demo's own scene, so a change to that file can break this test as well as
// a change to the adapter. The path is relative, so the tests must run from a directory that
// contains resources.
TEST_F(SceneLoaderAdapterTest, DemoPlazaGivesThreeSequenceCamerasItsCornerLightAndTwoBarrels)
{
    const Entities entities = import("resources/scenes/plaza.gltf");

    ASSERT_FALSE(entities.empty());
    // Neither a warning from the tags nor a loader message: every tag in the scene can be read and
    // every file it instances can be loaded.
    EXPECT_THAT(console.texts(), IsEmpty());
    EXPECT_THAT(logger.texts(), IsEmpty());
    ASSERT_THAT(numbersOf(adapter.cameras), ElementsAre(1, 2, 3));
    for (const auto& [number, entry] : adapter.cameras) {
        // Both fields must be set for every camera before the ids below are compared.
        ASSERT_TRUE(entry.camera && entry.animated) << "CAMERA::" << number;
    }
    // Camera 3 is a lens below its animated rig; 1 and 2 are animated camera nodes.
    const Entity* rig = named(entities, "CAMERA::3");
    EXPECT_EQ(adapter.cameras.at(3).animated, rig->id);
    // The lens child supplies the camera, so the two fields name different entities.
    EXPECT_NE(adapter.cameras.at(3).camera, rig->id);
    // A single node supplies both fields here, so the ids are equal.
    EXPECT_EQ(adapter.cameras.at(1).camera, adapter.cameras.at(1).animated);

    const auto* corner = named(entities, "LIGHT::CrateCorner")->component<LightComponent>();
    EXPECT_EQ(corner->type, std::type_index(typeid(PointLight)));
    EXPECT_EQ(corner->light->diffuse, glm::vec4(50.0f, 50.0f, 50.0f, 1.0f));

    // Both barrels registered, each hanging from its own instance node.
    std::set<EntityID> barrelParents;
    for (const auto& instanced : Runtime::getEntityManager().entities) {
        barrelParents.insert(instanced->component<ParentComponent>()->parent);
    }
    EXPECT_EQ(barrelParents.count(named(entities, "INSTANCE::Barrel.1")->id), 1u);
    EXPECT_EQ(barrelParents.count(named(entities, "INSTANCE::Barrel.2")->id), 1u);
}
