/*
 * Checks the light classes on the CPU side, with plain tests that use no GL fixture: the values
 * each class starts with, the reach of a point light, the matrices of a directional light, and the
 * component that owns a light. For the directional light the data runs from direction to view
 * matrix, and from there to an orthographic projection fitted round a box in that view, so an
 * error in the view also shows in the projection tests. The defaults are kept in one table, and a
 * changed default has to be changed there too.
 */
#include "components/LightComponent.hpp"
#include "systems/render-engine/lights/DirectionalLight.hpp"
#include "systems/render-engine/lights/PointLight.hpp"
#include "systems/render-engine/lights/SpotLight.hpp"

#include "GlmPrinters.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

using namespace ZORVA::RenderCore;
using ZORVA::Engine::createLightComponent;
using ZORVA::Engine::LightComponent;

namespace {

// One row of the defaults table. Attenuation packs the constant, linear and quadratic factors as
// x, y and z; cone packs the angle as x and the blend as y. The factory returns the base pointer
// so that one routine can check each class.
struct Defaults {
    std::string name;
    std::function<std::shared_ptr<Light>()> make;
    glm::vec4 diffuse;
    glm::vec4 specular;
    glm::vec4 ambient;
    glm::vec3 attenuation;
    glm::vec2 cone;
    glm::vec4 direction;
    int directional;
};

// The position has no column because each row expects zero, including w and including the point
// light built with a position. The floats are compared exactly, as both sides come from the same
// literals.
void expectDefaults(const Light& light, const Defaults& expected)
{
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(light.position, glm::vec4(0.0f));
    EXPECT_EQ(light.diffuse, expected.diffuse);
    EXPECT_EQ(light.specular, expected.specular);
    EXPECT_EQ(light.ambient, expected.ambient);
    EXPECT_EQ(light.attConstant, expected.attenuation.x);
    EXPECT_EQ(light.attLinear, expected.attenuation.y);
    EXPECT_EQ(light.attQuadratic, expected.attenuation.z);
    EXPECT_EQ(light.coneAngle, expected.cone.x);
    EXPECT_EQ(light.coneBlend, expected.cone.y);
    EXPECT_EQ(light.direction, expected.direction);
    EXPECT_EQ(light.directional, expected.directional);
}

// NaN or infinity in a single element is enough to fail. Such elements arise when a zero-length
// axis is normalised.
bool isFinite(const glm::mat4& m)
{
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            if (!std::isfinite(m[column][row])) {
                return false;
            }
        }
    }
    return true;
}

// The upper 3 x 3 of a view matrix is a rotation: orthonormal with determinant 1.
void expectRotation(const glm::mat4& view)
{
    // The cast drops the translation. Orthonormal columns make transpose(r) * r the identity, but
    // a mirrored basis passes that too, so the determinant must tell +1 from -1.
    const glm::mat3 r(view);
    const glm::mat3 product = glm::transpose(r) * r;
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            EXPECT_NEAR(product[column][row], column == row ? 1.0f : 0.0f, 1e-5f);
        }
    }
    EXPECT_NEAR(glm::determinant(r), 1.0f, 1e-5f);
}

} // namespace

TEST(Light, EveryClassStartsWithItsDefaults)
{
    // The single colour of the point light row is expected in diffuse, specular and ambient alike,
    // while its position (3, 4, 5) is deliberately given and expected to leave no trace.
    const Defaults table[] = {
        {"Light", [] { return std::make_shared<Light>(); }, glm::vec4(1), glm::vec4(1), {0.5f, 0.5f, 0.5f, 1.0f},
         {1, 1, 1}, {1, 1}, {0, 0, 0, 1}, 0},
        {"DirectionalLight", [] { return std::make_shared<DirectionalLight>(); }, glm::vec4(1), glm::vec4(1),
         {0.2f, 0.2f, 0.2f, 1.0f}, {1, 0, 0}, {360, 0}, {0, 1, 0, 1}, 1},
        {"PointLight(position, colour)",
         [] { return std::make_shared<PointLight>(glm::vec3(3, 4, 5), glm::vec3(50, 50, 50)); },
         {50, 50, 50, 1}, {50, 50, 50, 1}, {50, 50, 50, 1}, {1, 0.7f, 1.8f}, {360, 0}, {0, 0, 0, 1}, 0},
        {"PointLight", [] { return std::make_shared<PointLight>(); }, glm::vec4(1), glm::vec4(1), glm::vec4(1),
         {1, 0.7f, 1.8f}, {360, 0}, {0, 0, 0, 1}, 0},
        {"SpotLight", [] { return std::make_shared<SpotLight>(); }, glm::vec4(1), glm::vec4(1), glm::vec4(1),
         {1, 0.7f, 1.8f}, {360, 0}, {0, 0, 0, 1}, 0},
    };
    for (const Defaults& expected : table) {
        expectDefaults(*expected.make(), expected);
    }
    // The margin is a member that the table has no column for. The projection tests further down
    // count on this 500.
    EXPECT_EQ(DirectionalLight().shadowDepthMargin, 500.0f);
}

// The position argument (5, 5, 5) is not kept, so a caller has to assign position afterwards. The
// colours and the direction are widened to four components with w = 1, and the bool becomes the
// integer 1.
TEST(Light, ConstructorStoresEverythingButThePosition)
{
    const Light light(glm::vec3(5, 5, 5), glm::vec3(1, 2, 3), glm::vec3(4, 5, 6), glm::vec3(7, 8, 9), 0.1f, 0.2f,
                      0.3f, 45.0f, 0.25f, glm::vec3(0, -1, 0), true);
    EXPECT_EQ(light.position, glm::vec4(0.0f));
    EXPECT_EQ(light.diffuse, glm::vec4(1, 2, 3, 1));
    EXPECT_EQ(light.specular, glm::vec4(4, 5, 6, 1));
    EXPECT_EQ(light.ambient, glm::vec4(7, 8, 9, 1));
    EXPECT_EQ(light.attConstant, 0.1f);
    EXPECT_EQ(light.attLinear, 0.2f);
    EXPECT_EQ(light.attQuadratic, 0.3f);
    EXPECT_EQ(light.coneAngle, 45.0f);
    EXPECT_EQ(light.coneBlend, 0.25f);
    EXPECT_EQ(light.direction, glm::vec4(0, -1, 0, 1));
    EXPECT_EQ(light.directional, 1);
}

TEST(Light, BaseMatricesAreIdentity)
{
    const Light light;
    EXPECT_EQ(light.getViewMatrix(), glm::mat4(1.0f));
    // The box is not empty, so an identity result shows that the base class ignores it.
    EXPECT_EQ(light.getProjectionMatrix(AABB(std::vector<glm::vec3>{{-1, -1, -1}, {1, 1, 1}})), glm::mat4(1.0f));
    EXPECT_EQ(light.getLightSpaceMatrix(), glm::mat4(1.0f));
    EXPECT_FALSE(light.castsShadows());
}

// For this threshold the expected ranges are sqrt(50 / 3) = 4.082 and sqrt(6000 / 3) = 44.72. The
// second colour shows that the brightest component decides and not the sum or the first one.
TEST(PointLight, RangeIsTheSquareRootOfTheBrightestDiffuseOverTheThreshold)
{
    const glm::vec3 threshold(100, 100, 100);
    EXPECT_FLOAT_EQ(PointLight(glm::vec3(0), glm::vec3(50, 50, 50)).getRange(threshold), 4.0824833f);
    EXPECT_FLOAT_EQ(PointLight(glm::vec3(0), glm::vec3(10, 6000, 20)).getRange(threshold), 44.72136f);
    // A black light reaches nowhere, and the result has to be exactly 0, not NaN.
    EXPECT_EQ(PointLight(glm::vec3(0), glm::vec3(0, 0, 0)).getRange(threshold), 0.0f);

    // Attenuation takes no part.
    PointLight light(glm::vec3(0), glm::vec3(50, 50, 50));
    // Raised from the default 1.8; the range must stay at 4.08.
    light.attQuadratic = 100.0f;
    EXPECT_FLOAT_EQ(light.getRange(threshold), 4.0824833f);
}

TEST(DirectionalLight, ViewMatrixLooksAlongTheDirection)
{
    DirectionalLight light;
    light.direction = glm::vec4(1, -2, -1, 1);
    const glm::mat4 view = light.getViewMatrix();
    // The eye is at the origin and the direction serves as the target. It needs no unit length,
    // since look-at normalises it.
    EXPECT_EQ(view, glm::lookAt(glm::vec3(0), glm::vec3(1, -2, -1), glm::vec3(0, 1, 0)));
    expectRotation(view);
    const glm::vec3 forward = glm::mat3(view) * glm::normalize(glm::vec3(1, -2, -1));
    // A view looks down its own -Z, so the light's direction has to land on z = -1.
    EXPECT_NEAR(forward.z, -1.0f, 1e-5f);
}

TEST(DirectionalLight, DirectionAlongTheUpVectorStillGivesARotation)
{
    // The default direction (0, 1, 0), straight down and a slightly scaled up vector: all
    // parallel to (0, 1, 0), for which look-at has no side axis.
    const glm::vec4 directions[] = {{0, 1, 0, 1}, {0, -1, 0, 1}, {0, 3, 0, 1}};
    for (const glm::vec4& direction : directions) {
        SCOPED_TRACE(direction.y);
        DirectionalLight light;
        light.direction = direction;
        const glm::mat4 view = light.getViewMatrix();
        // Stops the test here, since every later comparison with a NaN would fail as well and bury
        // the cause.
        ASSERT_TRUE(isFinite(view));
        expectRotation(view);
        // Only the forward axis is pinned. Which side axis replaces the undefined one is left
        // open, so another fallback up vector would pass too.
        const glm::vec3 forward = glm::mat3(view) * glm::normalize(glm::vec3(direction));
        EXPECT_NEAR(forward.z, -1.0f, 1e-5f);
        EXPECT_TRUE(isFinite(light.getProjectionMatrix(AABB(std::vector<glm::vec3>{{-1, -1, -1}, {1, 1, 1}}))));
    }
}

// A zero vector has no direction to normalise, so the view falls back to the identity instead of
// filling with NaN.
TEST(DirectionalLight, ZeroDirectionGivesTheIdentityView)
{
    DirectionalLight light;
    light.direction = glm::vec4(0, 0, 0, 1);
    EXPECT_EQ(light.getViewMatrix(), glm::mat4(1.0f));
}

TEST(DirectionalLight, ProjectionFitsTheBoxInLightViewWithTheMarginTowardsTheLight)
{
    // The light looks down -Z (direction (0, 0, -1)), so light-view z equals world z.
    DirectionalLight light;
    light.direction = glm::vec4(0, 0, -1, 1);
    AABB box(std::vector<glm::vec3>{{-4, -2, -20}, {6, 3, -10}});
    // Copied before the call, to prove at the end that fitting the projection leaves the caller's
    // box and its corners as they were.
    const std::vector<glm::vec3> corners = box.corners;

    const glm::mat4 projection = light.getProjectionMatrix(box);

    // Depth counts along -Z, so the box from z = -20 to z = -10 spans 10 to 20. The far plane
    // stays at 20, and the near plane moves 500 towards the light, 10 - 500 = -490, to take in
    // casters in front of the box.
    const glm::mat4 expected = glm::ortho(-4.0f, 6.0f, -2.0f, 3.0f, -490.0f, 20.0f);
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            EXPECT_NEAR(projection[column][row], expected[column][row], 1e-6f) << column << "," << row;
        }
    }
    EXPECT_EQ(box.min, glm::vec3(-4, -2, -20));
    EXPECT_EQ(box.max, glm::vec3(6, 3, -10));
    EXPECT_EQ(box.corners, corners);
}

TEST(DirectionalLight, ProjectionUsesTheOverriddenView)
{
    DirectionalLight light;
    // A slanted direction, because with an axis-aligned one the box could come out the same under
    // the identity view of the base class.
    light.direction = glm::vec4(1, -2, -1, 1);
    const AABB box(std::vector<glm::vec3>{{-5, -5, -5}, {5, 5, 5}});
    AABB inView = box;
    // Works on a copy, as transform() changes the box in place. The extents used below are those
    // of the turned box, which are larger than 5 on a slanted view.
    inView.transform(light.getViewMatrix());
    const glm::mat4 expected = glm::ortho(inView.min.x, inView.max.x, inView.min.y, inView.max.y,
                                          -inView.max.z - 500.0f, -inView.min.z);
    const glm::mat4 projection = light.getProjectionMatrix(box);
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            EXPECT_NEAR(projection[column][row], expected[column][row], 1e-6f);
        }
    }
}

TEST(LightComponent, DefaultHoldsAPlainDefaultLight)
{
    const LightComponent component;
    EXPECT_EQ(component.type, std::type_index(typeid(Light)));
    ASSERT_NE(component.light, nullptr);
    EXPECT_EQ(component.light->ambient, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    // A cone angle of 1 belongs to the plain Light; the point, spot and directional defaults have
    // 360.
    EXPECT_EQ(component.light->coneAngle, 1.0f);
    EXPECT_EQ(component.light->directional, 0);
}

// The recorded type is the exact class asked for, and the cast proves that the object behind the
// base pointer was really built as that class. Point and spot lights share the same defaults in
// the table above, so their values couldn't tell them apart.
TEST(LightComponent, CreateLightComponentRecordsTheClassAndBuildsOne)
{
    const auto point = createLightComponent<PointLight>(glm::vec3(0), glm::vec3(10, 10, 10));
    EXPECT_EQ(point->type, std::type_index(typeid(PointLight)));
    EXPECT_NE(dynamic_cast<PointLight*>(point->light.get()), nullptr);
    EXPECT_EQ(point->light->diffuse, glm::vec4(10, 10, 10, 1));

    const auto spot = createLightComponent<SpotLight>();
    EXPECT_EQ(spot->type, std::type_index(typeid(SpotLight)));
    EXPECT_NE(spot->type, std::type_index(typeid(PointLight)));
    EXPECT_NE(dynamic_cast<SpotLight*>(spot->light.get()), nullptr);

    const auto sun = createLightComponent<DirectionalLight>();
    EXPECT_EQ(sun->type, std::type_index(typeid(DirectionalLight)));
    // The base default is 0, so the flag shows that the constructor of the directional light ran.
    EXPECT_EQ(sun->light->directional, 1);
}
