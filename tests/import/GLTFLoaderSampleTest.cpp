// The importer on the shared sample models and on the malformed files beside them.

#include "resource-loader/GLTFLoader.hpp"

#include "Entity.hpp"
#include "Resources.hpp"
#include "Runtime.hpp"
#include "components/AABBComponent.hpp"
#include "components/AnimationComponent.hpp"
#include "components/CameraComponent.hpp"
#include "components/LightComponent.hpp"
#include "components/TagComponent.hpp"
#include "components/TransformComponent.hpp"
#include "components/VisualComponent.hpp"
#include "systems/TransformSystem.hpp"
#include "systems/render-engine/materials/PBRMaterial.hpp"
#include "systems/render-engine/meshes/Mesh.hpp"
#include "systems/render-engine/textures/Texture.hpp"

#include "CaseName.hpp"
#include "GLContext.hpp"
#include "GLTFModels.hpp"
#include "GlmPrinters.hpp"
#include "LogCapture.hpp"
#include "TestDrawing.hpp"

#include <glbinding/gl/gl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace gl;
namespace Loader = ZORVA::Engine::GLTFLoader;
using ZORVA::Engine::Entity;
using ZORVA::Engine::Resources;
using ZORVA::Engine::TransformAnimationComponent;
using ZORVA::Engine::VisualComponent;
using ZORVA::RenderCore::Mesh;
using ZORVA::RenderCore::PBRMaterial;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

using Entities = std::vector<std::shared_ptr<Entity>>;

// The node indices of the default scene in the order the importer visits them.
std::vector<int> visitOrder(const tinygltf::Model& model)
{
    std::vector<int> order;
    // The vector serves as a stack, filled in reverse so that the first root is popped first. With
    // roots 0 and 3, and 1 and 2 as children of 0, it goes from [3, 0] to [3, 2, 1], and the order
    // becomes 0, 1, 2, 3. The model must have a default scene: an index of -1 would turn into a
    // huge one in the cast.
    std::vector<int> pending(model.scenes[static_cast<std::size_t>(model.defaultScene)].nodes.rbegin(),
                             model.scenes[static_cast<std::size_t>(model.defaultScene)].nodes.rend());
    // There is no record of visited nodes. The loop ends because glTF nodes form trees; a cycle
    // would keep it running.
    while (!pending.empty()) {
        const int index = pending.back();
        pending.pop_back();
        order.push_back(index);
        const auto& children = model.nodes[static_cast<std::size_t>(index)].children;
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return order;
}

// The counts expected after an import. Meshes and materials are counted as distinct objects, so
// one shared by several nodes counts once.
struct Sample {
    const char* name;       // gltf/<name>/<name>.gltf
    std::size_t entities;
    std::size_t meshes;     // distinct Mesh objects
    std::size_t materials;  // distinct materials
    std::size_t cameras;
    std::size_t animations; // animation records over all entities
};

// GoogleTest finds this overload through the argument's type and uses it to describe the
// parameter. Without it, a failure would show the raw bytes of the struct.
void PrintTo(const Sample& sample, std::ostream* out)
{
    *out << sample.name;
}

std::string sampleFile(const Sample& sample)
{
    return std::string("gltf/") + sample.name + "/" + sample.name + ".gltf";
}

// A node draws one Mesh for each primitive, which is why there can be more meshes than entities,
// as with 123 against 119. Nodes can also share meshes, so neither count follows from the other.
const Sample samples[] = {
    {"AnimatedTriangle", 1, 1, 1, 0, 1},
    {"Box", 2, 1, 1, 0, 0},
    {"BoxAnimated", 4, 2, 2, 0, 2},
    {"BoxInterleaved", 2, 1, 1, 0, 0},
    {"BoxTextured", 2, 1, 1, 0, 0},
    {"Cameras", 3, 1, 1, 1, 0},
    {"CesiumMilkTruck", 5, 4, 4, 0, 2},
    // 98 of its meshes are named "Sphere": each draws its own.
    {"MetalRoughSpheresNoTextures", 119, 123, 99, 0, 0},
    {"SimpleMeshes", 2, 1, 1, 0, 0},
    {"SimpleSparseAccessor", 1, 1, 1, 0, 0},
    {"TextureCoordinateTest", 5, 5, 5, 0, 0},
    {"Triangle", 1, 1, 1, 0, 0},
    {"TriangleWithoutIndices", 1, 1, 1, 0, 0},
};

// A context for the meshes and textures, the loggers, and what reaches "logger".
class SampleFileImport : public ZORVA::Testing::CachedResourcesTest {
protected:
    // Members are built in the order of their declaration and destroyed in reverse. The runtime
    // brings the loggers, so it stands before the capture, which refers to one of them by name.
    ZORVA::Engine::Runtime runtime;
    ZORVA::Testing::LogCapture log{"logger"};
};

class SampleImport : public SampleFileImport, public ::testing::WithParamInterface<Sample> {};

} // namespace

TEST_P(SampleImport, ImportsEveryNodeWithItsMeshesMaterialsCamerasAndAnimations)
{
    const Sample& sample = GetParam();
    // The file is also parsed directly with tinygltf, which gives a reference for the names,
    // meshes and primitives that does not pass through the importer's scene building.
    const tinygltf::Model model = ZORVA::Testing::loadSampleModel(sampleFile(sample));

    const Entities entities = Loader::loadModel(ZORVA::Testing::testDataPath(sampleFile(sample)));

    ASSERT_EQ(entities.size(), sample.entities);
    const std::vector<int> order = visitOrder(model);
    // The loop below uses one index for both lists, so the test must stop here if their lengths
    // differ.
    ASSERT_EQ(order.size(), entities.size());
    // Objects are told apart by address. That works because the entities stay alive throughout the
    // test, so no address can be reused.
    std::set<const Mesh*> meshes;
    std::set<const void*> materials;
    std::size_t cameras = 0;
    std::size_t lights = 0;
    std::size_t animations = 0;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        const Entity& entity = *entities[i];
        const tinygltf::Node& node = model.nodes[static_cast<std::size_t>(order[i])];
        EXPECT_EQ(entity.component<ZORVA::Engine::TagComponent>()->name, node.name);
        cameras += entity.hasComponent<ZORVA::Engine::CameraComponent>() ? 1 : 0;
        lights += entity.hasComponent<ZORVA::Engine::LightComponent>() ? 1 : 0;
        if (const auto* animated = entity.findComponent<TransformAnimationComponent>()) {
            animations += animated->animations.size();
        }
        const VisualComponent* visual = entity.findComponent<VisualComponent>();
        // A visual component exists exactly when the node refers to a mesh; tinygltf uses -1 for
        // none.
        EXPECT_EQ(visual != nullptr, node.mesh >= 0);
        if (visual == nullptr) {
            continue;
        }
        const tinygltf::Mesh& gltfMesh = model.meshes[static_cast<std::size_t>(node.mesh)];
        // Meshes and materials run parallel to the primitives. Stopping here on a mismatch keeps
        // the indexing below within bounds.
        ASSERT_EQ(visual->meshes.size(), gltfMesh.primitives.size());
        ASSERT_EQ(visual->materials.size(), gltfMesh.primitives.size());
        for (std::size_t p = 0; p < visual->meshes.size(); ++p) {
            const Mesh& mesh = *visual->meshes[p];
            // This comes before the check for known meshes, so a material still counts when its
            // mesh was already seen on an earlier node.
            materials.insert(visual->materials[p].get());
            // The insertion fails for a mesh that another node has already brought in. Its arrays
            // and buffers were compared then, so reading them back again is skipped.
            if (!meshes.insert(&mesh).second) {
                continue;
            }
            // The node that made the mesh: its CPU arrays are the file's, its buffers the arrays.
            const auto& primitive = gltfMesh.primitives[p];
            EXPECT_EQ(mesh.positions, Loader::readAccessorData<glm::vec3>(primitive.attributes.at("POSITION"), model));
            // An empty mesh would let the buffer comparison and the box check below pass without
            // testing anything.
            ASSERT_FALSE(mesh.positions.empty());
            EXPECT_EQ(ZORVA::Testing::readBufferAs<glm::vec3>(mesh.positionBuffer, mesh.positions.size()), mesh.positions);
            // Indices are held and uploaded as 32-bit values, whatever width the file uses for
            // them.
            EXPECT_EQ(ZORVA::Testing::readBufferAs<std::uint32_t>(mesh.indexBuffer, mesh.indices.size()), mesh.indices);
            // One box covers all primitives of the node, so a single mesh may fill just part of
            // it. The test therefore asks for containment, not for equal bounds. Positions are
            // compared without the node's transform, which means the box is in local space as
            // well.
            const auto& box = entity.component<ZORVA::Engine::AABBComponent>()->aabb;
            for (const glm::vec3& position : mesh.positions) {
                EXPECT_TRUE(glm::all(glm::greaterThanEqual(position, box.min)) && glm::all(glm::lessThanEqual(position, box.max)));
            }
        }
    }
    EXPECT_EQ(meshes.size(), sample.meshes);
    EXPECT_EQ(materials.size(), sample.materials);
    EXPECT_EQ(cameras, sample.cameras);
    // None of the samples in the table brings a light, so one appearing here would be made up by
    // the importer.
    EXPECT_EQ(lights, 0u);
    EXPECT_EQ(animations, sample.animations);
}

INSTANTIATE_TEST_SUITE_P(SharedSamples, SampleImport, ::testing::ValuesIn(samples), ZORVA::Testing::CaseName());

TEST_F(SampleFileImport, MaterialTexturesHoldTheImagesAsSRGB)
{
    for (const char* name : {"BoxTextured", "CesiumMilkTruck", "TextureCoordinateTest"}) {
        SCOPED_TRACE(name);
        const std::string file = std::string("gltf/") + name + "/" + name + ".gltf";
        const tinygltf::Model model = ZORVA::Testing::loadSampleModel(file);
        {
            const Entities entities = Loader::loadModel(ZORVA::Testing::testDataPath(file));
            const std::vector<int> order = visitOrder(model);
            // Counts the textures that were really compared. Without the check after the loop, the
            // test would also pass if no material had a texture.
            std::size_t textured = 0;
            for (std::size_t i = 0; i < entities.size(); ++i) {
                const VisualComponent* visual = entities[i]->findComponent<VisualComponent>();
                if (visual == nullptr) {
                    continue;
                }
                // The index is usable because an entity has a visual component only if its node
                // has a mesh.
                const auto& primitives = model.meshes[static_cast<std::size_t>(model.nodes[static_cast<std::size_t>(order[i])].mesh)].primitives;
                for (std::size_t p = 0; p < primitives.size(); ++p) {
                    const int texture = model.materials[static_cast<std::size_t>(primitives[p].material)].pbrMetallicRoughness.baseColorTexture.index;
                    // The cast is unchecked and relies on the importer making a PBRMaterial for
                    // every primitive.
                    const auto material = std::static_pointer_cast<PBRMaterial>(visual->materials[p]);
                    // tinygltf gives -1 when a material has no base colour texture, and the
                    // imported material must then hold a null pointer, not a placeholder.
                    if (texture < 0) {
                        EXPECT_EQ(material->albedoTexture, nullptr);
                        continue;
                    }
                    ASSERT_NE(material->albedoTexture, nullptr);
                    // A glTF texture names its image indirectly: the material gives a texture
                    // index, and that texture's source gives the image.
                    const tinygltf::Image& image = model.images[static_cast<std::size_t>(model.textures[static_cast<std::size_t>(texture)].source)];
                    const GLuint id = material->albedoTexture->id;
                    // Drivers report the unsized request or its sized form.
                    EXPECT_THAT(ZORVA::Testing::textureInternalFormat(id),
                                ::testing::AnyOf(static_cast<GLint>(GL_SRGB_ALPHA), static_cast<GLint>(GL_SRGB8_ALPHA8)));
                    // The texture is read back with four bytes per pixel, so the decoded image
                    // must have four components too, or the arrays would differ in length.
                    ASSERT_EQ(image.component, 4);
                    // Reading back an sRGB texture returns the stored bytes without converting
                    // them to linear values, so they must match the decoded image exactly. This
                    // also shows that the rows were not flipped on upload.
                    EXPECT_EQ(ZORVA::Testing::readTextureRGBA8(id, 0), image.image);
                    ++textured;
                }
            }
            EXPECT_GT(textured, 0u);
        }
        // The inner block has ended, so the entities have released their meshes and materials
        // before the shared resources are freed for the next sample.
        Resources::freeResources();
    }
}

TEST_F(SampleFileImport, AnimatedTriangleTurnsAboutZ)
{
    const Entities entities = Loader::loadModel(ZORVA::Testing::testDataPath("gltf/AnimatedTriangle/AnimatedTriangle.gltf"));

    ASSERT_EQ(entities.size(), 1u);
    const auto& animation = entities[0]->component<TransformAnimationComponent>()->animations.at(0);
    EXPECT_FLOAT_EQ(animation.duration, 1.0f);
    ASSERT_EQ(animation.rotation.keyFrames.size(), 5u);
    // The file rounds the components to 0.707.
    const float half = 0.707f;
    // The key frame holds a variant, and std::get throws if a rotation key were stored as anything
    // but a quaternion.
    const glm::quat quarter = std::get<glm::quat>(animation.rotation.keyFrames[1].value);
    EXPECT_NEAR(quarter.x, 0.0f, 1e-5f);
    EXPECT_NEAR(quarter.y, 0.0f, 1e-5f);
    EXPECT_NEAR(quarter.z, half, 1e-5f);
    EXPECT_NEAR(quarter.w, half, 1e-5f);
    // Halfway between the first key and the quarter turn of the second lies a turn of 45 degrees.
    const glm::quat eighth = animation.rotation.interpolation(animation.rotation.keyFrames[0], animation.rotation.keyFrames[1], 0.5f);
    // A quaternion and its negative describe the same rotation, hence the absolute value; the
    // result is 1 when the rotations agree. The tolerance leaves room for the rounded components
    // in the file.
    EXPECT_NEAR(std::abs(glm::dot(eighth, glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1)))), 1.0f, 1e-4f);
    // The animation has no translation channel, so that track must stay empty instead of holding
    // made-up keys.
    EXPECT_THAT(animation.translation.keyFrames, ::testing::IsEmpty());
}

TEST_F(SampleFileImport, NodeMatricesOfTheSamplesBecomeTheirTransforms)
{
    for (const char* name : {"Box", "BoxInterleaved", "BoxTextured", "CesiumMilkTruck"}) {
        SCOPED_TRACE(name);
        const std::string file = std::string("gltf/") + name + "/" + name + ".gltf";
        const tinygltf::Model model = ZORVA::Testing::loadSampleModel(file);
        const Entities entities = Loader::loadModel(ZORVA::Testing::testDataPath(file));
        const std::vector<int> order = visitOrder(model);
        ASSERT_EQ(order.size(), entities.size());
        std::size_t matrices = 0;
        for (std::size_t i = 0; i < entities.size(); ++i) {
            const tinygltf::Node& node = model.nodes[static_cast<std::size_t>(order[i])];
            // tinygltf leaves the matrix empty when the node does not give one, and there is then
            // nothing to compare.
            if (node.matrix.empty()) {
                continue;
            }
            ++matrices;
            // This is a copy, so computing the local matrix does not alter the entity. The
            // importer splits the file's matrix into position, rotation and scale; putting them
            // together again must give back the same matrix.
            auto transform = *entities[i]->component<ZORVA::Engine::TransformComponent>();
            ZORVA::Engine::TransformSystem::computeLocalMatrix(transform);
            for (int column = 0; column < 4; ++column) {
                for (int row = 0; row < 4; ++row) {
                    // Both sides store columns one after the other. Column 3, row 0, the x
                    // translation, is therefore element 12 of the file's array.
                    EXPECT_NEAR(transform.localMatrix[column][row], node.matrix[static_cast<std::size_t>(column * 4 + row)], 1e-6)
                        << node.name << ", column " << column << ", row " << row;
                }
            }
        }
        EXPECT_GT(matrices, 0u);
        Resources::freeResources();
    }
    // The matrices of these samples can be split without loss, so the importer has nothing to
    // report for any of them.
    EXPECT_THAT(log.texts(), ::testing::IsEmpty());
}

TEST_F(SampleFileImport, BoxIsTurnedByItsRootMatrix)
{
    const Entities entities = Loader::loadModel(ZORVA::Testing::testDataPath("gltf/Box/Box.gltf"));

    ASSERT_EQ(entities.size(), 2u);
    // Its matrix turns the file's z-up box to y-up: -90 degrees about x.
    const auto* root = entities[0]->component<ZORVA::Engine::TransformComponent>();
    // This turn takes the positive z axis to the positive y axis.
    const glm::quat expected = glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0));
    EXPECT_NEAR(std::abs(glm::dot(root->rotation, expected)), 1.0f, 1e-6f);
    EXPECT_EQ(root->position, glm::vec3(0.0f));
    EXPECT_NEAR(glm::length(root->scale - glm::vec3(1.0f)), 0.0f, 1e-6f);
}

namespace {

// The test case name is kept apart from the file name because GoogleTest does not accept hyphens
// in names. The reason is a part of the parser's message that identifies the fault.
struct MalformedFile {
    const char* name;  // test case name
    const char* file;  // malformed/<file>.gltf
    const char* reason;
};

const MalformedFile malformedFiles[] = {
    {"IntegerOutOfBounds", "integer-out-of-bounds", "'byteLength' property is not a positive integer."},
    {"InvalidBufferIndex", "invalid-buffer-index", "image[0] buffer \"1\" not found"},
    {"InvalidBufferViewIndex", "invalid-buffer-view-index", "accessor[0] invalid bufferView"},
    {"InvalidPrimitiveIndices", "invalid-primitive-indices", "primitive indices accessor out of bounds"},
};

void PrintTo(const MalformedFile& file, std::ostream* out)
{
    *out << file.file;
}

class MalformedImport : public SampleFileImport, public ::testing::WithParamInterface<MalformedFile> {};

} // namespace

TEST_P(MalformedImport, IsRefusedWithTheReasonAndNothingCached)
{
    const std::string path = ZORVA::Testing::testDataPath(std::string("malformed/") + GetParam().file + ".gltf");

    // A file that cannot be parsed leads to an empty list, not to an exception.
    EXPECT_THAT(Loader::loadModel(path), ::testing::IsEmpty());

    // Exactly one message is expected, and the test must stop if there is none, because the next
    // lines read the first entry.
    ASSERT_EQ(log.texts().size(), 1u);
    EXPECT_THAT(log.texts()[0], HasSubstr("Could not load ASCII model " + path + " ("));
    // A substring is enough here, as the parser may put more text around the reason.
    EXPECT_THAT(log.texts()[0], HasSubstr(GetParam().reason));
    // A failed import must leave no entry behind. Otherwise a later load of the same path would
    // find a broken model in the cache instead of reading the file again.
    EXPECT_EQ(Resources::models.count(path), 0u);
}

INSTANTIATE_TEST_SUITE_P(MalformedSamples, MalformedImport, ::testing::ValuesIn(malformedFiles), ZORVA::Testing::CaseName());
