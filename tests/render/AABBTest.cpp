/*
 * Checks how a box keeps its bounds and its eight corners in step. Building and extending with
 * points set both, while transform works out new bounds from the stored corners and leaves those
 * corners alone, so a second transform replaces the first instead of adding to it. An empty box
 * has no corners and inverted infinite bounds, and it must stay that way through transform.
 */
#include "systems/render-engine/AABB.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using ZORVA::RenderCore::AABB;

namespace {
    const float infinity = std::numeric_limits<float>::infinity();

    void expectNear(const glm::vec3& actual, const glm::vec3& expected)
    {
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(actual[axis], expected[axis], 1e-5f) << "axis " << axis;
        }
    }

    const AABB unitBox(std::vector<glm::vec3>{{-1, -1, -1}, {1, 1, 1}});
} // namespace

TEST(AABB, DefaultIsEmptyWithInfiniteBounds)
{
    const AABB box;
    EXPECT_EQ(box.min, glm::vec3(infinity));
    EXPECT_EQ(box.max, glm::vec3(-infinity));
    EXPECT_TRUE(box.corners.empty());
}

TEST(AABB, PointsGiveBoundsAndCornersInTableOrder)
{
    const AABB box(std::vector<glm::vec3>{{2, 0, 0}, {-2, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0, 0, 2}, {0, 0, -2}});
    EXPECT_EQ(box.min, glm::vec3(-2));
    EXPECT_EQ(box.max, glm::vec3(2));
    ASSERT_EQ(box.corners.size(), 8u);
    // The order is y fastest, then x, then z: index = y + 2x + 4z, with 1 for the max side. Corner
    // 6 is (2, -2, 2).
    const glm::vec3 expected[8] = {{-2, -2, -2}, {-2, 2, -2}, {2, -2, -2}, {2, 2, -2},
                                   {-2, -2, 2},  {-2, 2, 2},  {2, -2, 2},  {2, 2, 2}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(box.corners[i], expected[i]) << "corner " << i;
    }
}

TEST(AABB, Vec4PointsIgnoreW)
{
    const AABB fromVec3(std::vector<glm::vec3>{{1, 2, 3}, {-4, 5, -6}});
    // Dividing by w, or folding it into a bound, would change the results for 100 and -7.
    const AABB fromVec4(std::vector<glm::vec4>{{1, 2, 3, 100}, {-4, 5, -6, -7}});
    EXPECT_EQ(fromVec4.min, fromVec3.min);
    EXPECT_EQ(fromVec4.max, fromVec3.max);
    EXPECT_EQ(fromVec4.corners, fromVec3.corners);
}

TEST(AABB, NaNCoordinatesNeverReplaceABound)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Comparisons with NaN are false, so the bound must be what remains when one fails. Here x
    // comes from the second point alone and y from the first.
    const AABB box(std::vector<glm::vec3>{{nan, 1, 1}, {0, nan, 2}});
    EXPECT_EQ(box.min, glm::vec3(0, 1, 1));
    EXPECT_EQ(box.max, glm::vec3(0, 1, 2));
}

TEST(AABB, TransformMovesBoundsAndKeepsCorners)
{
    AABB box = unitBox;
    box.transform(glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0)));
    EXPECT_EQ(box.min, glm::vec3(9, -1, -1));
    EXPECT_EQ(box.max, glm::vec3(11, 1, 1));
    EXPECT_EQ(box.corners, unitBox.corners);

    box.transform(glm::mat4(1.0f));
    EXPECT_EQ(box.min, glm::vec3(-1));
    EXPECT_EQ(box.max, glm::vec3(1));
}

TEST(AABB, TransformByRotationGivesTheRotatedCornersBounds)
{
    AABB box = unitBox;
    // A corner at x = z = 1 turns onto the x axis at distance √2.
    box.transform(glm::rotate(glm::mat4(1.0f), glm::radians(45.0f), glm::vec3(0, 1, 0)));
    expectNear(box.min, glm::vec3(-std::sqrt(2.0f), -1, -std::sqrt(2.0f)));
    expectNear(box.max, glm::vec3(std::sqrt(2.0f), 1, std::sqrt(2.0f)));
}

TEST(AABB, TransformOfTheEmptyBoxStaysEmpty)
{
    AABB box;
    // Infinite bounds put through the matrix would give NaN, since 0 · infinity is NaN.
    box.transform(glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(3)), glm::vec3(2)));
    EXPECT_EQ(box.min, glm::vec3(infinity));
    EXPECT_EQ(box.max, glm::vec3(-infinity));
    EXPECT_TRUE(box.isEmpty());
}

TEST(AABB, ExtendGrowsOverStoredCornersNotOverMovedBounds)
{
    AABB box = unitBox;
    box.transform(glm::translate(glm::mat4(1.0f), glm::vec3(100, 0, 0)));
    // Corners from -1 to 1 plus the point at 3 give x from -1 to 3; the moved bounds, 99 to 101,
    // are dropped.
    box.extend({{3, 0, 0}});
    EXPECT_EQ(box.min, glm::vec3(-1, -1, -1));
    EXPECT_EQ(box.max, glm::vec3(3, 1, 1));
    ASSERT_EQ(box.corners.size(), 8u);
    EXPECT_EQ(box.corners[2], glm::vec3(3, -1, -1));
    EXPECT_EQ(box.corners[7], glm::vec3(3, 1, 1));
}

TEST(AABB, ExtendOfAnEmptyBoxWithoutPointsStaysEmpty)
{
    AABB box;
    box.extend({});
    EXPECT_TRUE(box.isEmpty());
    box.transform(glm::mat4(1.0f));
    EXPECT_FALSE(std::isnan(box.min.x));
    EXPECT_EQ(box.min, glm::vec3(infinity));
}
