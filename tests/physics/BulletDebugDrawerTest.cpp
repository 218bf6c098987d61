/*
 * Checks how BulletDebugDrawer turns Bullet's line calls into something the engine can render. A
 * drawn line goes into the CPU-side vectors of the mesh of its colour's entity, which is
 * registered when the colour first appears; uploadMeshes then copies the vectors into OpenGL
 * buffers. The tests draw, look at the vectors, upload and read the buffers back. Entities are
 * shared between the drawer's list and the entity manager, so clearing, unregistering and
 * destroying are tested as separate things.
 */
#include "systems/physics/BulletDebugDrawer.hpp"

#include "EntityManager.hpp"
#include "Events.hpp"
#include "Runtime.hpp"
#include "components/PhysicsDebugComponent.hpp"

#include "GLContext.hpp"
#include "LogCapture.hpp"

#include <glbinding/gl/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace ZORVA::Engine;
using namespace gl;

namespace {
    const btVector3 red(1, 0, 0);
    const btVector3 green(0, 1, 0);
    const btVector3 blue(0, 0, 1);

    EntityManager& entities() { return Runtime::getEntityManager(); }

    // The start value of -1 keeps a failed query apart from an empty buffer:
    // glGetNamedBufferParameteriv leaves size untouched on an error, while a cleared mesh is
    // expected to report 0.
    GLint bufferSize(GLuint buffer)
    {
        GLint size = -1;
        glGetNamedBufferParameteriv(buffer, GL_BUFFER_SIZE, &size);
        return size;
    }

    const BulletDebugDrawerMesh& meshOf(const std::shared_ptr<Entity>& entity)
    {
        return entity->component<PhysicsDebugComponent>()->mesh;
    }

    class BulletDebugDrawerTest : public ZORVA::Testing::GLTest {
    protected:
        // The meshes are OpenGL objects: they go before the context does.
        void TearDown() override
        {
            // Both owners have to let go of an entity before its mesh is destroyed: the drawer
            // through debugEntities and the entity manager for those still registered.
            drawer.reset();
            entities().clearEntities();
            GLTest::TearDown();
        }

        Runtime runtime;
        std::unique_ptr<BulletDebugDrawer> drawer = std::make_unique<BulletDebugDrawer>();
    };
} // namespace

TEST_F(BulletDebugDrawerTest, LinesGoToOneRegisteredEntityPerColourInFirstAppearanceOrder)
{
    drawer->drawLine({0, 0, 0}, {1, 0, 0}, red);
    drawer->drawLine({0, 0, 0}, {0, 1, 0}, green);
    drawer->drawLine({0, 0, 0}, {0, 0, 1}, blue);
    // Red again, after two other colours: the line joins the first entity, where its points land
    // behind the two already there and take the indices 2 and 3.
    drawer->drawLine({2, 2, 2}, {3, 3, 3}, red);

    ASSERT_EQ(drawer->debugEntities.size(), 3u);
    const glm::vec3 colours[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& entity = drawer->debugEntities[i];
        EXPECT_EQ(entity->component<PhysicsDebugComponent>()->color, colours[i]);
        EXPECT_EQ(entities().getEntity(entity->id), entity.get());
        if (i > 0) {
            EXPECT_GT(entity->id, drawer->debugEntities[i - 1]->id);
        }
    }
    const auto& first = meshOf(drawer->debugEntities[0]);
    EXPECT_EQ(first.positions, (std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {2, 2, 2}, {3, 3, 3}}));
    EXPECT_EQ(first.indices, (std::vector<std::uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(meshOf(drawer->debugEntities[2]).positions, (std::vector<glm::vec3>{{0, 0, 0}, {0, 0, 1}}));

    drawer->uploadMeshes();

    // Four points of three 4-byte floats make 48 bytes, four 32-bit indices 16. The sizes are
    // asserted first so that the read-back below stays inside the buffers.
    ASSERT_EQ(bufferSize(first.positionBuffer), 4 * 12);
    ASSERT_EQ(bufferSize(first.indexBuffer), 4 * 4);
    EXPECT_EQ(ZORVA::Testing::readBufferAs<glm::vec3>(first.positionBuffer, 4), first.positions);
    EXPECT_EQ(ZORVA::Testing::readBufferAs<std::uint32_t>(first.indexBuffer, 4), first.indices);
    const auto& third = meshOf(drawer->debugEntities[2]);
    ASSERT_EQ(bufferSize(third.positionBuffer), 2 * 12);
    EXPECT_EQ(ZORVA::Testing::readBufferAs<glm::vec3>(third.positionBuffer, 2), third.positions);
    EXPECT_EQ(ZORVA::Testing::readBufferAs<std::uint32_t>(third.indexBuffer, 2), (std::vector<std::uint32_t>{0, 1}));
}

TEST_F(BulletDebugDrawerTest, ColoursMatchByExactFloatEquality)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        btVector3 firstColour;
        btVector3 secondColour;
        std::size_t entityCount;
    };
    // Colours are compared as floats without a tolerance. Floats near 0.1 lie about 7e-9 apart, so
    // 0.1 and 0.1 + 1e-12 become the same one and share an entity, whereas a blue of 0.0001 stays
    // distinct from 0. NaN is unequal to itself, so the second line finds no match and gets an
    // entity of its own.
    const Case cases[] = {
        {"a blue of 0.0001 apart", {1, 0, 0}, {1, 0, 0.0001}, 2},
        {"doubles that round to one float", {0.1, 0.2, 0.3}, {0.1 + 1e-12, 0.2, 0.3}, 1},
        {"NaN matches nothing, not even itself", {nan, 0, 0}, {nan, 0, 0}, 2},
    };
    for (const Case& testCase : cases) {
        // Destroying the drawer alone would leave its entities registered, since the entity
        // manager shares them; they are taken out before the next case gets a fresh drawer.
        drawer->removeDebugEntities();
        drawer = std::make_unique<BulletDebugDrawer>();
        drawer->drawLine({0, 0, 0}, {1, 1, 1}, testCase.firstColour);
        drawer->drawLine({0, 0, 0}, {1, 1, 1}, testCase.secondColour);
        EXPECT_EQ(drawer->debugEntities.size(), testCase.entityCount) << testCase.name;
    }
}

TEST_F(BulletDebugDrawerTest, ClearedMeshesUploadEmptyBuffersAndKeepTheirEntities)
{
    drawer->drawLine({0, 0, 0}, {1, 0, 0}, red);
    drawer->drawLine({0, 0, 0}, {0, 1, 0}, green);
    drawer->uploadMeshes();

    drawer->clearMeshes();
    for (const auto& entity : drawer->debugEntities) {
        EXPECT_TRUE(meshOf(entity).positions.empty());
        EXPECT_TRUE(meshOf(entity).indices.empty());
        // The GPU keeps the old lines until the next upload.
        EXPECT_EQ(bufferSize(meshOf(entity).positionBuffer), 2 * 12);
    }
    drawer->drawLine({5, 5, 5}, {6, 6, 6}, green);
    drawer->uploadMeshes();

    ASSERT_EQ(drawer->debugEntities.size(), 2u);
    // Red got no line after the clearing. Its empty vectors are uploaded all the same, which
    // shrinks both buffers to 0 bytes; if empty meshes were skipped, the old red line would stay
    // with its 24 bytes of positions.
    EXPECT_EQ(bufferSize(meshOf(drawer->debugEntities[0]).positionBuffer), 0);
    EXPECT_EQ(bufferSize(meshOf(drawer->debugEntities[0]).indexBuffer), 0);
    const auto& greenMesh = meshOf(drawer->debugEntities[1]);
    EXPECT_EQ(ZORVA::Testing::readBufferAs<glm::vec3>(greenMesh.positionBuffer, 2),
              (std::vector<glm::vec3>{{5, 5, 5}, {6, 6, 6}}));
    EXPECT_EQ(ZORVA::Testing::readBufferAs<std::uint32_t>(greenMesh.indexBuffer, 2), (std::vector<std::uint32_t>{0, 1}));
}

TEST_F(BulletDebugDrawerTest, RemovingAndAddingAgainRegistersTheSameEntitiesInListOrder)
{
    drawer->drawLine({0, 0, 0}, {1, 0, 0}, red);
    drawer->drawLine({0, 0, 0}, {0, 1, 0}, green);
    std::vector<std::string> journal;
    Runtime::getEventManager().event<RuntimeEvents::EntityAdded>().subscribe(
        [&journal](EntityID id) { journal.push_back("added " + std::to_string(id)); });
    Runtime::getEventManager().event<RuntimeEvents::EntityRemoved>().subscribe(
        [&journal](EntityID id) { journal.push_back("removed " + std::to_string(id)); });
    const EntityID redId = drawer->debugEntities[0]->id;
    const EntityID greenId = drawer->debugEntities[1]->id;

    drawer->removeDebugEntities();
    EXPECT_EQ(entities().getEntity(redId), nullptr);
    EXPECT_EQ(entities().getEntity(greenId), nullptr);
    EXPECT_EQ(meshOf(drawer->debugEntities[0]).positions.size(), 2u);

    drawer->addDebugEntities();
    EXPECT_EQ(entities().getEntity(redId), drawer->debugEntities[0].get());
    EXPECT_EQ(entities().getEntity(greenId), drawer->debugEntities[1].get());
    // From here on these names mean the id strings and hide the colour constants.
    const std::string red = std::to_string(redId);
    const std::string green = std::to_string(greenId);
    // The draws came before the subscriptions, so their registrations are missing here; what
    // remains is two removals and two additions, both in list order.
    EXPECT_EQ(journal, (std::vector<std::string>{"removed " + red, "removed " + green, "added " + red, "added " + green}));
}

TEST_F(BulletDebugDrawerTest, BulletsShapeHelpersDrawThroughTheLineOperation)
{
    drawer->drawBox({-1, -2, -3}, {1, 2, 3}, green);
    drawer->drawLine({0, 0, 0}, {1, 1, 1}, blue, red);

    // One entity for the green box and one for the blue line; the red second colour creates none.
    ASSERT_EQ(drawer->debugEntities.size(), 2u);
    const auto& box = meshOf(drawer->debugEntities[0]);
    // A box has 12 edges, each a line of two indices.
    EXPECT_EQ(box.indices.size(), 24u);
    for (const glm::vec3& corner : box.positions) {
        EXPECT_EQ(std::abs(corner.x), 1.0f);
        EXPECT_EQ(std::abs(corner.y), 2.0f);
        EXPECT_EQ(std::abs(corner.z), 3.0f);
    }
    // The two-colour line takes its first colour.
    EXPECT_EQ(drawer->debugEntities[1]->component<PhysicsDebugComponent>()->color, glm::vec3(0, 0, 1));
}

TEST_F(BulletDebugDrawerTest, DebugModeIsStored)
{
    EXPECT_EQ(drawer->getDebugMode(), 0);
    drawer->setDebugMode(btIDebugDraw::DBG_DrawWireframe | btIDebugDraw::DBG_DrawAabb);
    // DBG_DrawWireframe is 1 and DBG_DrawAabb is 2, so together they give 3.
    EXPECT_EQ(drawer->getDebugMode(), 3);
    EXPECT_EQ(drawer->debugMode, 3);
}

TEST_F(BulletDebugDrawerTest, WarningsGoStraightToTheLoggerAndBulletTextIsNeverAFormat)
{
    ZORVA::Testing::LogCapture capture("logger");
    drawer->drawContactPoint({0, 0, 0}, {0, 1, 0}, -0.1, 1, red);
    drawer->draw3dText({0, 0, 0}, "label");
    // The braces would be placeholders to spdlog, and the last one an unclosed and therefore
    // invalid field. They come out unchanged only if the text is passed as an argument and not as
    // the format string.
    drawer->reportErrorWarning("50% {} done {:d} {");
    drawer->reportErrorWarning(nullptr);

    const std::vector<std::string> expected = {
        "ZORVA::ENGINE::BulletDebugDrawer::drawContactPoint(...) not implemented",
        "ZORVA::ENGINE::BulletDebugDrawer::draw3dText(...) not implemented",
        "ZORVA::ENGINE::BulletDebugDrawer :: 50% {} done {:d} {",
        "ZORVA::ENGINE::BulletDebugDrawer :: ",
    };
    ASSERT_EQ(capture.messages().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // No source location in front.
        EXPECT_EQ(capture.messages()[i].text, expected[i]);
        EXPECT_EQ(capture.messages()[i].level, spdlog::level::warn);
    }
    EXPECT_TRUE(drawer->debugEntities.empty());
}

TEST_F(BulletDebugDrawerTest, DestructionReleasesTheDrawersHoldOnItsEntities)
{
    drawer->drawLine({0, 0, 0}, {1, 0, 0}, red);
    drawer->drawLine({0, 0, 0}, {0, 1, 0}, green);
    const std::weak_ptr<Entity> unregistered = drawer->debugEntities[0];
    const std::weak_ptr<Entity> registered = drawer->debugEntities[1];
    // After this the drawer is the sole owner of the first entity, while the second is still
    // shared with the manager; the same reset must therefore free one and spare the other.
    entities().removeEntity(drawer->debugEntities[0]->id);

    drawer.reset();

    EXPECT_TRUE(unregistered.expired());
    ASSERT_FALSE(registered.expired());
    EXPECT_EQ(entities().getEntity(registered.lock()->id), registered.lock().get());
}
