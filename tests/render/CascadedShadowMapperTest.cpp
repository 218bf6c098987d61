// The cascaded shadow mapper on a real context: how update fits the cascades to a camera's
// slices, which cascades a caster lands in, the exact shadow list, and the depth it renders.

#include "systems/render-engine/CascadedShadowMapper.hpp"

#include "Runtime.hpp"
#include "components/CameraComponent.hpp"
#include "systems/render-engine/RenderEngine.hpp"
#include "systems/render-engine/lights/DirectionalLight.hpp"
#include "systems/render-engine/meshes/Mesh.hpp"
#include "systems/render-engine/meshes/Plane.hpp"

#include "CaseName.hpp"
#include "GLContext.hpp"
#include "GlmPrinters.hpp"
#include "TestDrawing.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <variant>

using namespace gl;
using namespace ZORVA::Engine;
using ZORVA::RenderCore::AABB;
using ZORVA::RenderCore::CascadedShadowMapper;
using ZORVA::RenderCore::DirectionalLight;
using ZORVA::RenderCore::Mesh;
using ::testing::ElementsAre;

namespace {

constexpr double sixtyDegrees = 1.0471975803375244;

// A 1024 x 768 camera with the debug camera's field of view, placed by model.
CameraComponent makeCamera(double zFar, const glm::mat4& model = glm::mat4(1.0f))
{
    CameraComponent camera(sixtyDegrees, 0.1, zFar, 1024, 768);
    // The camera's pose enters here and nowhere else: the constructor takes only angle, distances
    // and window size. Without this call the frustum would not follow model.
    camera.frustum.updatePlanes(model);
    return camera;
}

DirectionalLight sunAlong(const glm::vec3& direction)
{
    DirectionalLight sun;
    sun.direction = glm::vec4(direction, 1.0f);
    return sun;
}

AABB boxAround(const glm::vec3& centre, float halfSize)
{
    // Two opposite corners are enough for a box that spans all the points it is given.
    return AABB(std::vector<glm::vec3>{centre - glm::vec3(halfSize), centre + glm::vec3(halfSize)});
}

glm::mat4 translation(const glm::vec3& offset)
{
    return glm::translate(glm::mat4(1.0f), offset);
}

// The mapper owns depth textures, so it is made after the base SetUp and released before the base
// TearDown, while the context is there. Each test starts with a mapper that has never been fitted.
class CascadedShadowMapperTest : public ZORVA::Testing::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        mapper = std::make_unique<CascadedShadowMapper>();
    }

    void TearDown() override
    {
        mapper.reset();
        GLTest::TearDown();
    }

    std::unique_ptr<CascadedShadowMapper> mapper;
};

// The line mesh holds the same ends as the volume's own, in its positions and on the GPU.
void expectLinesOf(const Mesh& lines, const Mesh& volumeLines)
{
    // The readbacks below ask for a fixed six elements, so the count is settled first. A failed
    // ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(volumeLines.positions.size(), 6u);
    EXPECT_EQ(lines.positions, volumeLines.positions);
    EXPECT_EQ(ZORVA::Testing::readBufferAs<glm::vec3>(lines.positionBuffer, 6), volumeLines.positions);
    EXPECT_EQ(ZORVA::Testing::readBufferAs<std::uint32_t>(lines.indexBuffer, 6),
              ZORVA::Testing::readBufferAs<std::uint32_t>(volumeLines.indexBuffer, 6));
}

} // namespace

// Pins the state before any update: slices that join without gaps, identity matrices and no
// culling volumes. The missing volumes are what later tells addInstance and renderDebug that there
// is nothing to work with.
TEST_F(CascadedShadowMapperTest, ConstructionMakesFourUnfittedCascadesEachWithItsOwnMap)
{
    const struct {
        float zNear;
        float zFar;
    } slices[] = {{0.0f, 60.0f}, {60.0f, 140.0f}, {140.0f, 600.0f}, {600.0f, 2000.0f}};
    ASSERT_EQ(mapper->cascades.size(), 4u);
    ASSERT_EQ(mapper->shadowMaps.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const ZORVA::RenderCore::Cascade& cascade = mapper->cascades[i];
        EXPECT_EQ(cascade.resolution, glm::vec2(2048.0f));
        EXPECT_EQ(cascade.zNear, slices[i].zNear);
        EXPECT_EQ(cascade.zFar, slices[i].zFar);
        EXPECT_EQ(cascade.view, glm::mat4(1.0f));
        EXPECT_EQ(cascade.projection, glm::mat4(1.0f));
        // The cascade only points at its map; shadowMaps holds the owner. Both must keep the same
        // index, or a cascade would be rendered into one map and sampled from another.
        EXPECT_EQ(cascade.shadowMap, mapper->shadowMaps[i].get());
        EXPECT_EQ(ZORVA::Testing::textureLevelSize(cascade.shadowMap->depthTexture), glm::ivec2(2048));
        EXPECT_TRUE(mapper->instances[i].empty());
    }
    EXPECT_EQ(mapper->instances.size(), 4u);
    EXPECT_TRUE(mapper->cullingVolumes.empty());
    EXPECT_EQ(mapper->lightView, glm::mat4(1.0f));
    EXPECT_EQ(mapper->reserveHint, 10u);
}

namespace {

// One parameter set of the fit test. PrintTo makes a failure show the case's name instead of the
// raw bytes of the struct.
struct FitCase {
    const char* name;
    double zFar;
    friend void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }
};

class CascadedShadowMapperFitTest : public CascadedShadowMapperTest, public ::testing::WithParamInterface<FitCase> {
};

// With a far plane of 100 the last two slices start beyond their end; they are fitted all the same.
const FitCase fitCases[] = {{"FarPlane10000", 10000.0}, {"FarPlane100", 100.0}};

} // namespace

// Projects the eight corners of each camera slice with that cascade's own matrices and takes their
// bounds in clip space. Bounds of exactly -1 to 1 in x and y prove two things at once: no corner
// is cut off, and no shadow map resolution is wasted at the sides.
TEST_P(CascadedShadowMapperFitTest, EverySliceCornerLiesInsideItsCascadesClipVolumeAndTouchesItsSides)
{
    // A moved and turned camera under a slanted sun keeps the slices off the light's axes, so a
    // fit that skipped either transform would not come out tight.
    const glm::mat4 model = glm::rotate(translation(glm::vec3(10.0f, 5.0f, 30.0f)), 0.5f, glm::vec3(0, 1, 0));
    const CameraComponent camera = makeCamera(GetParam().zFar, model);
    const DirectionalLight sun = sunAlong(glm::normalize(glm::vec3(-0.3f, -1.0f, -0.5f)));
    mapper->update(&camera, &sun);

    EXPECT_EQ(mapper->lightView, sun.getViewMatrix());
    ASSERT_EQ(mapper->cullingVolumes.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const ZORVA::RenderCore::Cascade& cascade = mapper->cascades[i];
        EXPECT_EQ(cascade.view, mapper->lightView);
        const glm::mat4 lightSpace = cascade.projection * cascade.view;
        // Starting from the inverted infinite range lets the first corner set both bounds,
        // whatever its sign.
        glm::vec3 low(std::numeric_limits<float>::infinity());
        glm::vec3 high(-std::numeric_limits<float>::infinity());
        for (const glm::vec4& corner : camera.frustum.cornersBetween(cascade.zNear, cascade.zFar)) {
            const glm::vec4 clip = lightSpace * corner;
            // The light's projection is orthographic, so w stays 1 and clip coordinates can be
            // compared without a division.
            EXPECT_FLOAT_EQ(clip.w, 1.0f);
            low = glm::min(low, glm::vec3(clip));
            high = glm::max(high, glm::vec3(clip));
        }
        // Tight in x and y; in depth the far side ends the range and the near side is pulled back.
        EXPECT_NEAR(low.x, -1.0f, 1e-4f);
        EXPECT_NEAR(high.x, 1.0f, 1e-4f);
        EXPECT_NEAR(low.y, -1.0f, 1e-4f);
        EXPECT_NEAR(high.y, 1.0f, 1e-4f);
        EXPECT_NEAR(high.z, 1.0f, 1e-4f);
        // The nearest corner stays clear of the near plane because the range is extended towards
        // the light for casters outside the slice.
        EXPECT_GT(low.z, -1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(CascadedShadowMapper, CascadedShadowMapperFitTest, ::testing::ValuesIn(fitCases),
                         ZORVA::Testing::CaseName());

// Brackets the pull-back from both sides: starting at the slice corner nearest the light, a point
// 400 units towards it must be within the depth range and one 600 units away must not. The
// projection and the culling volume are both tested, since a caster accepted by one and cut off by
// the other would be lost or drawn for nothing.
TEST_F(CascadedShadowMapperTest, CastersUpTo500UnitsTowardsTheLightStillReachTheCascade)
{
    const CameraComponent camera = makeCamera(10000.0);
    const glm::vec3 direction = glm::normalize(glm::vec3(0.4f, -1.0f, 0.2f));
    const DirectionalLight sun = sunAlong(direction);
    mapper->update(&camera, &sun);

    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const ZORVA::RenderCore::Cascade& cascade = mapper->cascades[i];
        // The slice corner nearest the light: the largest light-space z.
        glm::vec3 nearest(0.0f);
        float nearestZ = -std::numeric_limits<float>::infinity();
        for (const glm::vec4& corner : camera.frustum.cornersBetween(cascade.zNear, cascade.zFar)) {
            // The light looks down its negative z axis, so a larger z means closer to the light.
            const float z = (cascade.view * corner).z;
            if (z > nearestZ) {
                nearestZ = z;
                nearest = glm::vec3(corner);
            }
        }
        // The direction points away from the sun, hence the minus sign to move towards it.
        const glm::vec3 inside = nearest - 400.0f * direction;
        const glm::vec3 beyond = nearest - 600.0f * direction;
        const glm::mat4 lightSpace = cascade.projection * cascade.view;
        EXPECT_GE((lightSpace * glm::vec4(inside, 1.0f)).z, -1.0f);
        EXPECT_LT((lightSpace * glm::vec4(beyond, 1.0f)).z, -1.0f);
        EXPECT_TRUE(mapper->cullingVolumes[i].intersects(boxAround(inside, 1.0f)));
        EXPECT_FALSE(mapper->cullingVolumes[i].intersects(boxAround(beyond, 1.0f)));
    }
}

TEST_F(CascadedShadowMapperTest, RenderDebugDrawsEachCullingVolumeInMagentaOnceFitted)
{
    // There are no culling volumes before the first update, so there is nothing to draw.
    EXPECT_TRUE(mapper->renderDebug().empty());

    const CameraComponent camera = makeCamera(10000.0);
    const DirectionalLight sun = sunAlong(glm::vec3(0.0f, -1.0f, -1.0f));
    mapper->update(&camera, &sun);
    const std::vector<RenderCommand> list = mapper->renderDebug();
    ASSERT_EQ(list.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto* wireframe = std::get_if<DrawWireframeCommand>(&list[i]);
        ASSERT_NE(wireframe, nullptr);
        ASSERT_NE(mapper->cullingVolumes[i].debugMesh, nullptr);
        // The command's mesh is compared by content, not by address: the list draws a copy of the
        // volume's lines, which a later update cannot rewrite.
        expectLinesOf(*wireframe->mesh, *mapper->cullingVolumes[i].debugMesh);
        EXPECT_EQ(wireframe->model, glm::mat4(1.0f));
        EXPECT_EQ(wireframe->color, glm::vec3(1.0f, 0.0f, 1.0f));
    }
}

TEST_F(CascadedShadowMapperTest, EachDebugListKeepsTheLinesOfItsOwnFitUntilTheNextShadowList)
{
    const DirectionalLight sun = sunAlong(glm::vec3(1.0f, -2.0f, -1.0f));
    const CameraComponent ahead = makeCamera(10000.0);
    // Turned 90 degrees about y, this camera looks down -X instead of -Z, so its fit shares no
    // slice position with the first one.
    const CameraComponent aside = makeCamera(10000.0, glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 1, 0)));
    mapper->update(&ahead, &sun);
    const std::vector<RenderCommand> aheadList = mapper->renderDebug();
    mapper->update(&aside, &sun);
    const std::vector<RenderCommand> asideList = mapper->renderDebug();

    // Each list against a fit made for its camera alone: the second fit rewrote the mapper's
    // volumes in place, but not the lines the first list draws.
    const struct {
        const CameraComponent* camera;
        const std::vector<RenderCommand>* list;
    } fits[] = {{&ahead, &aheadList}, {&aside, &asideList}};
    for (const auto& fit : fits) {
        // A mapper fitted once, for this camera alone, gives the reference lines that no second
        // update has touched.
        CascadedShadowMapper alone;
        alone.update(fit.camera, &sun);
        ASSERT_EQ(fit.list->size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            expectLinesOf(*std::get<DrawWireframeCommand>((*fit.list)[i]).mesh, *alone.cullingVolumes[i].debugMesh);
        }
    }
    // The first list is still held here, so its mesh must be both alive and unchanged after the
    // second update. The address is kept to recognise the same mesh when it is used again below.
    const Mesh* aheadLines = std::get<DrawWireframeCommand>(aheadList[0]).mesh;
    EXPECT_NE(aheadLines->positions, std::get<DrawWireframeCommand>(asideList[0]).mesh->positions);

    // After the next shadow list the lines are drawn and used again, not made anew.
    mapper->render();
    // render ends the life of the earlier debug lists. From then on their line meshes may be
    // overwritten, so a debug list must not be used after the next shadow list.
    mapper->update(&aside, &sun);
    EXPECT_EQ(std::get<DrawWireframeCommand>(mapper->renderDebug()[0]).mesh, aheadLines);
}

namespace {

// An unrotated camera at the origin under a sun straight down: the culling volumes are boxes
// along the world axes around the slices of -Z, reaching 500 units up.
class CascadedShadowMapperCasterTest : public CascadedShadowMapperTest {
protected:
    // Fitting comes last because addInstance tests casters against the culling volumes, which
    // exist only after an update. Every test here therefore begins with a fresh fit that no list
    // has used yet.
    void SetUp() override
    {
        CascadedShadowMapperTest::SetUp();
        meshA = std::make_unique<Mesh>();
        meshB = std::make_unique<Mesh>();
        fit();
    }

    void TearDown() override
    {
        meshB.reset();
        meshA.reset();
        CascadedShadowMapperTest::TearDown();
    }

    void fit() { mapper->update(&camera, &sun); }

    // The transform and the box are built from the same centre, so where a caster lands can be
    // read from that one point. The box reaches 1 unit to each side.
    void add(const Mesh* mesh, const glm::vec3& centre)
    {
        mapper->addInstance(mesh, translation(centre), boxAround(centre, 1.0f));
    }

    // Returns 0 both for a mesh without an entry and for one whose entry has been emptied; tests
    // that care about the difference check the size of instances as well. It uses find because
    // operator[] would add an entry and is not available on a const map.
    std::size_t registered(std::size_t cascade, const Mesh* mesh) const
    {
        const auto found = mapper->instances[cascade].find(mesh);
        return found == mapper->instances[cascade].end() ? 0 : found->second.size();
    }

    CameraComponent camera = makeCamera(10000.0);
    DirectionalLight sun = sunAlong(glm::vec3(0.0f, -1.0f, 0.0f));
    std::unique_ptr<Mesh> meshA;
    std::unique_ptr<Mesh> meshB;
};

} // namespace

// Each caster is tested against all four volumes on its own, so one may be registered in several
// cascades or in none. The box at z = -60 spans -59 to -61 and so meets both slice 0, which ends
// at 60, and slice 1, which starts there.
TEST_F(CascadedShadowMapperCasterTest, CastersLandInEveryCascadeTheyMeetAndNowhereElse)
{
    add(meshA.get(), glm::vec3(0.0f, 0.0f, -30.0f));   // slice 0 only
    add(meshB.get(), glm::vec3(0.0f, 0.0f, -60.0f));   // on the border of slices 0 and 1
    add(meshB.get(), glm::vec3(5000.0f, 0.0f, -30.0f)); // beside every slice
    // Slice 3 ends at 2000, where half its height is 2000 * tan(22.5 degrees) = 828. A caster at
    // height 1200 is thus about 370 above it, within the pull-back of the volume.
    add(meshA.get(), glm::vec3(0.0f, 1200.0f, -1000.0f)); // 370 above slice 3, towards the light

    EXPECT_EQ(mapper->instances[0].size(), 2u);
    ASSERT_EQ(registered(0, meshA.get()), 1u);
    EXPECT_EQ(mapper->instances[0][meshA.get()][0], translation(glm::vec3(0.0f, 0.0f, -30.0f)));
    // One and not two: the second meshB caster, at x = 5000, is far outside the 1104 units that
    // slice 3, the widest, reaches to the side.
    EXPECT_EQ(registered(0, meshB.get()), 1u);
    EXPECT_EQ(mapper->instances[1].size(), 1u);
    ASSERT_EQ(registered(1, meshB.get()), 1u);
    EXPECT_EQ(mapper->instances[1][meshB.get()][0], translation(glm::vec3(0.0f, 0.0f, -60.0f)));
    EXPECT_TRUE(mapper->instances[2].empty());
    EXPECT_EQ(mapper->instances[3].size(), 1u);
    EXPECT_EQ(registered(3, meshA.get()), 1u);
}

TEST_F(CascadedShadowMapperCasterTest, NoCasterIsRegisteredBeforeTheFirstUpdate)
{
    // The fixture's own mapper is already fitted, so a second one is needed to see the state
    // before any update. The caster would land in slice 0 if there were volumes to test.
    CascadedShadowMapper fresh;
    fresh.addInstance(meshA.get(), glm::mat4(1.0f), boxAround(glm::vec3(0.0f, 0.0f, -30.0f), 1.0f));
    for (const auto& cascade : fresh.instances) {
        EXPECT_TRUE(cascade.empty());
    }
}

TEST_F(CascadedShadowMapperCasterTest, ACasterWithAnEmptyBoxOrWithoutAMeshIsNotRegistered)
{
    const glm::vec3 centre(0.0f, 0.0f, -30.0f);
    // The box of a mesh without positions, as the transform system leaves it, and one built from
    // no points at all.
    AABB noCorners;
    // Moving an empty box must leave it empty. If the transform turned it into a point at the
    // centre, it would lie inside slice 0 and be registered.
    noCorners.transform(translation(centre));
    mapper->addInstance(meshA.get(), translation(centre), noCorners);
    mapper->addInstance(meshA.get(), translation(centre), AABB(std::vector<glm::vec3>{}));
    mapper->addInstance(nullptr, translation(centre), boxAround(centre, 1.0f));
    for (const auto& cascade : mapper->instances) {
        EXPECT_TRUE(cascade.empty());
    }
    // Only the eight fixed commands per frame: nothing is drawn.
    EXPECT_EQ(mapper->render().size(), 24u);
}

// A fit serves a single shadow list. After render has used it, addInstance ignores casters and
// render draws none until update runs again, so stale mesh pointers left in instances are not
// handed to the engine.
TEST_F(CascadedShadowMapperCasterTest, FramesWithoutAnUpdateRegisterNoCastersAndDrawNone)
{
    const glm::vec3 centre(0.0f, 0.0f, -30.0f);
    add(meshA.get(), centre);
    EXPECT_EQ(mapper->render().size(), 25u);

    // Frames without a sun: the render system goes on registering every caster, and the mesh of
    // the last fitting's caster may be gone; each map is only cleared.
    for (int frame = 0; frame < 3; ++frame) {
        add(meshA.get(), centre);
        // Still the one transform from before the loop: the add above had no effect. The entry
        // itself stays in place until the next update clears it.
        EXPECT_EQ(registered(0, meshA.get()), 1u);
        const std::vector<RenderCommand> list = mapper->render();
        EXPECT_EQ(list.size(), 24u);
        // Both kinds of draw command are counted, because a mesh registered twice would appear as
        // an instanced draw and slip past a check for plain ones.
        EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const RenderCommand& c) {
                      return std::holds_alternative<DrawCommand>(c) || std::holds_alternative<DrawInstancedCommand>(c);
                  }),
                  0);
    }

    // The next fitting starts afresh and registers again.
    fit();
    // The update empties the old list of transforms before new casters arrive; otherwise the
    // counts would grow from fit to fit.
    EXPECT_EQ(registered(0, meshA.get()), 0u);
    add(meshA.get(), centre);
    add(meshA.get(), centre);
    // Two placements of one mesh share an entry with two transforms; equal transforms are not
    // merged.
    EXPECT_EQ(registered(0, meshA.get()), 2u);
}

TEST_F(CascadedShadowMapperCasterTest, ADiscardedFitRegistersAndDrawsNoCasterUntilTheNextUpdate)
{
    const glm::vec3 centre(0.0f, 0.0f, -30.0f);
    // Dropping the fit has the same effect as having rendered it: the volumes no longer accept
    // casters, and the list holds just its 24 fixed commands.
    mapper->discardFit();
    add(meshA.get(), centre);
    EXPECT_EQ(registered(0, meshA.get()), 0u);
    EXPECT_EQ(mapper->render().size(), 24u);

    fit();
    add(meshA.get(), centre);
    EXPECT_EQ(registered(0, meshA.get()), 1u);
    EXPECT_EQ(mapper->render().size(), 25u);
}

// Follows an entry through two updates. An update empties entries that hold transforms and removes
// those that are already empty. A mesh in steady use thus keeps its entry, while one that cast
// nothing for a whole fit is dropped along with its pointer.
TEST_F(CascadedShadowMapperCasterTest, AMeshThatCastNothingSinceTheFitBeforeLosesItsEntry)
{
    const glm::vec3 centre(0.0f, 0.0f, -30.0f);
    add(meshA.get(), centre);
    add(meshB.get(), centre);
    mapper->render();

    // Both cast last time: both entries stay, emptied.
    fit();
    EXPECT_EQ(mapper->instances[0].size(), 2u);
    EXPECT_EQ(registered(0, meshA.get()), 0u);
    EXPECT_EQ(registered(0, meshB.get()), 0u);
    // Only A gets a transform this time, so B's entry is still empty when the next update looks at
    // it.
    add(meshA.get(), centre);
    mapper->render();

    // B cast nothing since the fit before: gone, as a mesh that left the scene must be.
    fit();
    ASSERT_EQ(mapper->instances[0].size(), 1u);
    EXPECT_EQ(mapper->instances[0].begin()->first, meshA.get());
    add(meshA.get(), centre);
    // The emptied entries draw nothing: the eight fixed commands per cascade list and A once.
    EXPECT_EQ(mapper->render().size(), 25u);
}

// An update changes cascades, volumes and debug meshes in place, so anything it forgot to refresh
// would keep a value from the previous camera or sun. Comparing with a mapper that has only seen
// the new ones exposes such leftovers; the match is exact because both run the same arithmetic on
// the same input.
TEST_F(CascadedShadowMapperTest, ARefitAfterTheCameraAndSunMovedMatchesAFreshFit)
{
    const CameraComponent before = makeCamera(10000.0);
    const DirectionalLight sunBefore = sunAlong(glm::vec3(0.0f, -1.0f, 0.0f));
    mapper->update(&before, &sunBefore);

    const glm::mat4 moved = glm::rotate(translation(glm::vec3(40.0f, 5.0f, -20.0f)), 0.7f, glm::vec3(0.0f, 1.0f, 0.0f));
    const CameraComponent after = makeCamera(10000.0, moved);
    const DirectionalLight sunAfter = sunAlong(glm::vec3(1.0f, -2.0f, 0.5f));
    mapper->update(&after, &sunAfter);
    CascadedShadowMapper fresh;
    fresh.update(&after, &sunAfter);

    EXPECT_EQ(mapper->lightView, fresh.lightView);
    ASSERT_EQ(mapper->cullingVolumes.size(), 4u);
    ASSERT_EQ(fresh.cullingVolumes.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(mapper->cascades[i].view, fresh.cascades[i].view);
        EXPECT_EQ(mapper->cascades[i].projection, fresh.cascades[i].projection);
        for (std::size_t p = 0; p < 6; ++p) {
            EXPECT_EQ(mapper->cullingVolumes[i].planes[p].normal, fresh.cullingVolumes[i].planes[p].normal);
            EXPECT_EQ(mapper->cullingVolumes[i].planes[p].point, fresh.cullingVolumes[i].planes[p].point);
        }
        // The debug lines drawn from the GPU buffer follow the refit too.
        const Mesh& refitted = *mapper->cullingVolumes[i].debugMesh;
        const Mesh& expected = *fresh.cullingVolumes[i].debugMesh;
        // The positions in memory and those in the buffer are checked separately, since a refit
        // could update one and leave the other behind.
        EXPECT_EQ(refitted.positions, expected.positions);
        EXPECT_EQ(ZORVA::Testing::readBufferAs<glm::vec3>(refitted.positionBuffer, expected.positions.size()),
                  expected.positions);
    }
}

namespace {

// Checks the five commands that open cascade i's part of the shadow list.
void expectCascadeStart(const std::vector<RenderCommand>& list, std::size_t first, const CascadedShadowMapper& mapper,
                        std::size_t i)
{
    SCOPED_TRACE(::testing::Message() << "cascade " << i << " at " << first);
    // Guards the indexing below: first + 4 is the last command read.
    ASSERT_LE(first + 5, list.size());
    // The order matters as much as the content: a clear acts on whatever target is bound, so the
    // bind has to come first, or the previous cascade's map would be wiped.
    const auto* bind = std::get_if<BindTargetCommand>(&list[first]);
    ASSERT_NE(bind, nullptr);
    EXPECT_EQ(bind->target, mapper.shadowMaps[i].get());
    const auto* clear = std::get_if<ClearCommand>(&list[first + 1]);
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->color);
    EXPECT_TRUE(clear->depth);
    EXPECT_FALSE(clear->stencil);
    EXPECT_FALSE(clear->accumulation);
    const auto* use = std::get_if<UseShaderCommand>(&list[first + 2]);
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(use->shader, &mapper.shadowShader);
    const auto* camera = std::get_if<CameraCommand>(&list[first + 3]);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->view, mapper.cascades[i].view);
    EXPECT_EQ(camera->projection, mapper.cascades[i].projection);
    EXPECT_EQ(camera->position, glm::vec3(0.0f));
    const auto* viewport = std::get_if<ViewportCommand>(&list[first + 4]);
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(viewport->position, glm::ivec2(0));
    EXPECT_EQ(viewport->size, glm::ivec2(2048));
}

// get_if yields null for any other kind of command, so a misplaced one fails the assertion instead
// of throwing.
void expectState(const RenderCommand& command, int state, bool enabled)
{
    const auto* change = std::get_if<StateCommand>(&command);
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->state, state);
    EXPECT_EQ(change->enabled, enabled);
}

} // namespace

// Fixes the frame of the list: two state changes, four cascades of five commands, then two
// commands that undo the setup, 2 + 4 * 5 + 2 = 24. The cascades open at 2, 7, 12 and 17, which
// leaves 22 and 23 for the end. Other tests find their draws by adding to this count.
TEST_F(CascadedShadowMapperCasterTest, ListWithoutCastersOpensEveryCascadeBetweenTheStateChanges)
{
    const std::vector<RenderCommand> list = mapper->render();
    ASSERT_EQ(list.size(), 24u);
    expectState(list[0], StateCommand::depthTest, true);
    expectState(list[1], StateCommand::faceCulling, false);
    for (std::size_t i = 0; i < 4; ++i) {
        expectCascadeStart(list, 2 + 5 * i, *mapper, i);
    }
    // Culling is off only for the shadow maps and has to be on again for whatever is drawn next.
    expectState(list[22], StateCommand::faceCulling, true);
    EXPECT_TRUE(std::holds_alternative<ResetViewportCommand>(list[23]));
}

TEST_F(CascadedShadowMapperCasterTest, MeshRegisteredOnceIsDrawnAndTwiceIsDrawnInstancedInMeshOrder)
{
    const glm::vec3 once(0.0f, 0.0f, -20.0f);
    const glm::vec3 first(0.0f, 0.0f, -30.0f);
    const glm::vec3 second(2.0f, 0.0f, -40.0f);
    add(meshA.get(), once);
    add(meshB.get(), first);
    add(meshB.get(), second);
    const std::vector<RenderCommand> list = mapper->render();

    ASSERT_EQ(list.size(), 26u);
    expectCascadeStart(list, 2, *mapper, 0);
    // Entries are ordered by mesh address, which differs between runs, so the expected positions
    // are worked out from the two pointers. Cascade 0 opens at 2 to 6, its two draws take 7 and 8,
    // and cascade 1 follows at 9.
    const Mesh* lower = std::min(meshA.get(), meshB.get());
    const std::size_t drawAt = lower == meshA.get() ? 7 : 8;
    const std::size_t instancedAt = lower == meshA.get() ? 8 : 7;
    const auto* draw = std::get_if<DrawCommand>(&list[drawAt]);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->mesh, meshA.get());
    EXPECT_EQ(draw->model, translation(once));
    const auto* instanced = std::get_if<DrawInstancedCommand>(&list[instancedAt]);
    ASSERT_NE(instanced, nullptr);
    EXPECT_EQ(instanced->mesh, meshB.get());
    // The transforms keep the order in which the casters were added.
    EXPECT_THAT(instanced->transforms, ElementsAre(translation(first), translation(second)));
    expectCascadeStart(list, 9, *mapper, 1);
    // Two draws on top of the 24 fixed commands raise the hint from its initial 10 to 26.
    EXPECT_EQ(mapper->reserveHint, 26u);

    // The hint keeps the largest list. The casters stay registered until the next update, but a
    // list without an update since the last one draws none of them.
    EXPECT_EQ(mapper->render().size(), 24u);
    EXPECT_EQ(registered(0, meshB.get()), 2u);
    EXPECT_EQ(mapper->reserveHint, 26u);
    fit();
    // Here the reason for 24 is a different one: the fit is new, but the update has emptied every
    // entry. The hint does not shrink with the shorter list.
    EXPECT_EQ(mapper->render().size(), 24u);
    EXPECT_EQ(mapper->reserveHint, 26u);
}

// Both pointers are required, and a null one is reported by an exception. A frame without a sun
// must therefore skip the update instead of passing null.
TEST_F(CascadedShadowMapperCasterTest, UpdateNeedsACameraAndALight)
{
    EXPECT_THROW(mapper->update(nullptr, &sun), std::invalid_argument);
    EXPECT_THROW(mapper->update(&camera, nullptr), std::invalid_argument);
}

namespace {

// The shadow list run by a real engine: the sun shines down -Z over a camera at the origin.
class CascadedShadowMapperDepthTest : public ZORVA::Testing::CachedResourcesTest {
protected:
    // Everything that owns GL objects goes before the base class takes the context down.
    void TearDown() override
    {
        caster.reset();
        engine.reset();
        mapper.reset();
        CachedResourcesTest::TearDown();
    }

    float depthAt(std::size_t cascade, int x, int y) const
    {
        // Reads from the map's own depth texture, so the value is a window-space depth from 0 to 1
        // and not a distance.
        return ZORVA::Testing::readDepthTexel(mapper->shadowMaps[cascade]->depthTexture, x, y);
    }

    ZORVA::Engine::Runtime runtime;
    std::unique_ptr<RenderEngine> engine;
    std::unique_ptr<CascadedShadowMapper> mapper;
    std::unique_ptr<ZORVA::RenderCore::Plane> caster;
};

} // namespace

TEST_F(CascadedShadowMapperDepthTest, CascadeHoldsTheCastersDepthUnderItAndIsClearedElsewhere)
{
    engine = std::make_unique<RenderEngine>(16, 16);
    mapper = std::make_unique<CascadedShadowMapper>();
    caster = std::make_unique<ZORVA::RenderCore::Plane>(4.0f, 4.0f);
    const CameraComponent camera = makeCamera(10000.0);
    const DirectionalLight sun = sunAlong(glm::vec3(0.0f, 0.0f, -1.0f));
    mapper->update(&camera, &sun);
    const glm::vec3 centre(0.0f, 0.0f, -30.0f);
    // The box is flat in z, as the plane is; a box without thickness still counts as a caster,
    // unlike an empty one.
    mapper->addInstance(caster.get(), translation(centre), AABB(std::vector<glm::vec3>{centre - glm::vec3(2, 2, 0),
                                                                                        centre + glm::vec3(2, 2, 0)}));
    // The sun shines the way the camera looks: the caster lies on the light's side of slices 1
    // and 2 too, within their pull-back, but 570 units before slice 3.
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(mapper->instances[i].size(), 1u) << "cascade " << i;
    }
    // The nearest end of slice 3 lies at 600, and 600 - 30 = 570 is more than the pull-back
    // covers.
    ASSERT_TRUE(mapper->instances[3].empty());
    engine->execute(mapper->render());

    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ZORVA::RenderCore::Cascade& cascade = mapper->cascades[i];
        const glm::vec4 clip = cascade.projection * cascade.view * glm::vec4(centre, 1.0f);
        // Window depth is clip z mapped from -1..1 to 0..1. With a pull-back of 500, slice 0
        // covers 560 units and the caster lies 530 into them, which gives about 0.946. The middle
        // texel is safely covered even in slice 2, where the plane still reaches about 6 texels to
        // each side.
        EXPECT_NEAR(depthAt(i, 1024, 1024), clip.z * 0.5f + 0.5f, 1e-5f);
        // Near the corner of the map there is no caster, so the cleared depth of 1 remains.
        EXPECT_EQ(depthAt(i, 4, 4), 1.0f);
    }
    // Cascade 3 has no caster but must still be cleared, or it would keep whatever depth it held
    // before.
    EXPECT_EQ(depthAt(3, 1024, 1024), 1.0f);

    // The list leaves culling on and the engine's own viewport.
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_TRUE);
    // The engine was made 16 by 16, so a viewport left at 2048 by 2048 would show up here.
    EXPECT_THAT(ZORVA::Testing::viewportState(), ElementsAre(0, 0, 16, 16));
}
