// The command-list writer refills last frame's list in place: what it leaves must be exactly the
// commands written this time, and an instanced draw at the same place keeps its matrices' storage.

#include "systems/render-engine/CommandListWriter.hpp"

#include "GlmPrinters.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <gmock/gmock.h>

#include <variant>

using namespace ZORVA::Engine;

namespace {

glm::mat4 shifted(float x)
{
    return glm::translate(glm::mat4(1.0f), glm::vec3(x, 0.0f, 0.0f));
}

} // namespace

TEST(CommandListWriter, AShorterListOfOtherKindsLeavesExactlyTheNewCommands)
{
    std::vector<RenderCommand> list;
    {
        // The writer lives in its own scope, and the list is measured after that scope has closed.
        // Inside it, the test asks writer.size() instead.
        CommandListWriter writer(list);
        writer.add(StateCommand{StateCommand::blending, true});
        writer.add(ClearCommand{true, true, false, false});
        DrawInstancedCommand& draw = writer.next<DrawInstancedCommand>();
        draw.transforms = {shifted(1.0f), shifted(2.0f), shifted(3.0f)};
        writer.add(ResetViewportCommand{});
        writer.add(StateCommand{StateCommand::depthWrite, false});
    }
    ASSERT_EQ(list.size(), 5u);

    {
        CommandListWriter writer(list);
        writer.add(StateCommand{StateCommand::faceCulling, false}); // same kind, new values
        writer.add(ViewportCommand{glm::ivec2(1, 2), glm::ivec2(3, 4)}); // another kind
        // Place 2 held a draw with three matrices after the first pass, so this reference may come
        // with them still inside. Assigning one matrix has to replace all three.
        DrawInstancedCommand& draw = writer.next<DrawInstancedCommand>();
        draw.transforms.assign({shifted(5.0f)});
        // This counts what the second pass has written so far, 3, although the first pass left 5
        // commands in the list.
        EXPECT_EQ(writer.size(), 3u);
    }

    ASSERT_EQ(list.size(), 3u);
    const auto* state = std::get_if<StateCommand>(&list[0]);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->state, StateCommand::faceCulling);
    EXPECT_FALSE(state->enabled);
    const auto* viewport = std::get_if<ViewportCommand>(&list[1]);
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(viewport->position, glm::ivec2(1, 2));
    EXPECT_EQ(viewport->size, glm::ivec2(3, 4));
    const auto* draw = std::get_if<DrawInstancedCommand>(&list[2]);
    ASSERT_NE(draw, nullptr);
    EXPECT_THAT(draw->transforms, ::testing::ElementsAre(shifted(5.0f)));
}

TEST(CommandListWriter, AnInstancedDrawWrittenAgainAtItsPlaceKeepsItsMatricesStorage)
{
    std::vector<RenderCommand> list;
    const glm::mat4* storage = nullptr;
    {
        CommandListWriter writer(list);
        writer.add(ClearCommand{true, false, false, false});
        DrawInstancedCommand& draw = writer.next<DrawInstancedCommand>();
        draw.transforms = {shifted(1.0f), shifted(2.0f)};
        // The address is kept beyond the writer's scope so that it can be compared with the one
        // found after the second pass.
        storage = draw.transforms.data();
    }
    const RenderCommand* commands = list.data();
    {
        CommandListWriter writer(list);
        writer.add(ClearCommand{false, true, false, false});
        DrawInstancedCommand& draw = writer.next<DrawInstancedCommand>();
        // Two matrices again, the same count as before, so assign fits the existing capacity and
        // has no reason to reallocate. Moving this vector into transforms would instead hand over
        // its own buffer and change the address under test.
        const std::vector<glm::mat4> again = {shifted(7.0f), shifted(8.0f)};
        draw.transforms.assign(again.begin(), again.end());
    }

    EXPECT_EQ(list.data(), commands);
    ASSERT_EQ(list.size(), 2u);
    const auto* draw = std::get_if<DrawInstancedCommand>(&list[1]);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->transforms.data(), storage);
    EXPECT_THAT(draw->transforms, ::testing::ElementsAre(shifted(7.0f), shifted(8.0f)));
    // The two flags are swapped between the passes, so a command left over from the first one
    // would fail both checks.
    EXPECT_TRUE(std::get<ClearCommand>(list[0]).depth);
    EXPECT_FALSE(std::get<ClearCommand>(list[0]).color);
}
