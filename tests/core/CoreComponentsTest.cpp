/*
 * Checks the values that three engine components hold right after construction: identity
 * transforms, a parent link that is not yet computed, and a tag that owns its text.
 */
#include "components/ParentComponent.hpp"
#include "components/TagComponent.hpp"
#include "components/TransformComponent.hpp"

#include <gtest/gtest.h>

using namespace ZORVA::Engine;

TEST(TransformComponent, DefaultDescribesTheOriginInEveryField)
{
    const TransformComponent transform;
    const glm::mat4 identity(1.0f);
    for (const glm::vec3& position : {transform.position, transform.worldPosition}) {
        EXPECT_EQ(position, glm::vec3(0.0f));
    }
    for (const glm::vec3& scale : {transform.scale, transform.worldScale}) {
        EXPECT_EQ(scale, glm::vec3(1.0f));
    }
    for (const glm::quat& rotation : {transform.rotation, transform.worldRotation}) {
        // Stored x, y, z, w.
        const float* raw = &rotation.x;
        // Zero x, y and z with w = 1 is the rotation that turns nothing; reading from &rotation.x
        // would fail here if w were stored first.
        EXPECT_EQ(raw[0], 0.0f);
        EXPECT_EQ(raw[1], 0.0f);
        EXPECT_EQ(raw[2], 0.0f);
        EXPECT_EQ(raw[3], 1.0f);
    }
    EXPECT_EQ(transform.localMatrix, identity);
    EXPECT_EQ(transform.parentMatrix, identity);
    EXPECT_EQ(transform.globalMatrix, identity);
}

TEST(ParentComponent, IdentifierZeroIsAValidParent)
{
    const ParentComponent parent(0);
    // Zero must not be read as "no parent", because entity identifiers start at 0.
    EXPECT_EQ(parent.parent, 0u);
    EXPECT_FALSE(parent.computed);
    EXPECT_EQ(parent.parentMatrix, glm::mat4(1.0f));
}

TEST(TagComponent, KeepsItsOwnCopyOfTheName)
{
    std::string name = "CAMERA::1";
    const TagComponent tag(name);
    name = "changed";
    EXPECT_EQ(tag.name, "CAMERA::1");
    EXPECT_EQ(TagComponent("").name, "");
}
