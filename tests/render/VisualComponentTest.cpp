/*
 * Checks how a component collects the primitives of one mesh into two parallel lists, meshes and
 * materials, where equal indices belong together. The main test builds a small model in memory,
 * turns it into cached meshes and materials, and hands them over pair by pair. The others cover
 * the empty component and refused input.
 */
#include "components/VisualComponent.hpp"

#include "Entity.hpp"
#include "Resources.hpp"
#include "Runtime.hpp"
#include "systems/render-engine/materials/Material.hpp"
#include "systems/render-engine/meshes/Mesh.hpp"

#include "GLContext.hpp"
#include "GLTFModels.hpp"

#include <gmock/gmock.h>

#include <stdexcept>

using ZORVA::Engine::Resources;
using ZORVA::Engine::VisualComponent;
using ZORVA::RenderCore::Material;
using ZORVA::RenderCore::Mesh;

namespace {

// Its `use()` does nothing, so the tests can create materials without a shader program.
class FlatMaterial : public Material {
public:
    void use() override {}
};

class VisualComponentTest : public ZORVA::Testing::CachedResourcesTest {
protected:
    ZORVA::Engine::Runtime runtime;
};

TEST_F(VisualComponentTest, DefaultComponentHoldsNoPrimitive)
{
    const VisualComponent component;
    EXPECT_TRUE(component.meshes.empty());
    EXPECT_TRUE(component.materials.empty());
}

TEST_F(VisualComponentTest, ThreePrimitivesGiveThreeIndexAlignedPairsInPrimitiveOrder)
{
    // One mesh of three primitives of 3, 6 and 9 vertices; the first and last share a material,
    // as the importer fills the component.
    ZORVA::Testing::GLTFModelBuilder builder;
    for (int triangles = 1; triangles <= 3; ++triangles) {
        // Nine floats per triangle: the second pass makes 18 floats, or 6 vertices. The differing
        // sizes let the later loop tell which primitive ended up at which index.
        const std::vector<float> positions(static_cast<std::size_t>(triangles) * 9, 0.5f);
        const int accessor = builder.addData(positions, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 3);
        builder.addPrimitive({{"POSITION", accessor}}, -1);
    }
    const auto shared = Resources::loadMaterial<FlatMaterial>("node.gltf::material::shared");
    const auto own = Resources::loadMaterial<FlatMaterial>("node.gltf::material::own");

    ZORVA::Engine::Entity entity;
    entity.add<VisualComponent>();
    VisualComponent& component = *entity.component<VisualComponent>();
    for (int i = 0; i < 3; ++i) {
        const auto mesh = Resources::loadMesh<Mesh>("node.gltf::mesh::" + std::to_string(i) + "::mesh",
                                                    builder.primitive(i), builder.model);
        // Index 1 alone gets `own`, so the list must read shared, own, shared; a repeated material
        // still takes an entry of its own.
        component.addPrimitive(mesh, i == 1 ? std::shared_ptr<Material>(own) : shared);
    }

    ASSERT_EQ(component.meshes.size(), 3u);
    ASSERT_EQ(component.materials.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(component.meshes[i]->positions.size(), 3 * (i + 1)) << "primitive " << i;
    }
    EXPECT_EQ(component.materials[0], shared);
    EXPECT_EQ(component.materials[1], own);
    EXPECT_EQ(component.materials[2], shared);
}

TEST_F(VisualComponentTest, NullMeshOrMaterialIsRefusedAndLeavesTheListsAligned)
{
    VisualComponent component;
    const auto mesh = std::make_shared<Mesh>();
    const auto material = std::make_shared<FlatMaterial>();
    EXPECT_THROW(component.addPrimitive(nullptr, material), std::invalid_argument);
    EXPECT_THROW(component.addPrimitive(mesh, nullptr), std::invalid_argument);
    // A mesh stored before the material was checked would show here as one mesh beside no
    // material.
    EXPECT_TRUE(component.meshes.empty());
    EXPECT_TRUE(component.materials.empty());
}

} // namespace
