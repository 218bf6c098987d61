/*
 * Builds the geometry and light command lists of a frame around draws or lights given by the
 * caller. Nothing is executed here: the vectors only record the order of the steps. The light list
 * copies depth from the G-buffer, so it belongs after the geometry list. Both hold raw pointers to
 * targets the engine owns, so the engine must outlive them.
 */
#include "FrameLists.hpp"

#include "systems/render-engine/RenderEngine.hpp"

namespace ZORVA::Testing {

using namespace Engine;

std::vector<RenderCommand> geometryList(RenderEngine& engine, const CameraCommand& camera,
                                        const std::vector<RenderCommand>& draws)
{
    std::vector<RenderCommand> list;
    list.emplace_back(ResetViewportCommand{});
    list.emplace_back(BindTargetCommand{engine.gBuffer.get()});
    list.emplace_back(StateCommand{StateCommand::faceCulling, true});
    list.emplace_back(StateCommand{StateCommand::depthTest, true});
    list.emplace_back(ClearColorCommand{glm::vec4(0.0f)});
    list.emplace_back(ClearCommand{true, true, false, false});
    list.emplace_back(camera);
    list.insert(list.end(), draws.begin(), draws.end());
    return list;
}

std::vector<RenderCommand> lightList(RenderEngine& engine, const std::vector<RenderCommand>& lights)
{
    std::vector<RenderCommand> list;
    list.emplace_back(BindTargetCommand{engine.lightingTarget.get()});
    list.emplace_back(ClearColorCommand{glm::vec4(0.0f)});
    list.emplace_back(ClearCommand{true, true, false, false});
    // Comes after the clear, which could otherwise wipe the copied depth.
    list.emplace_back(BlitDepthCommand{engine.gBuffer.get(), engine.lightingTarget.get()});
    list.emplace_back(StateCommand{StateCommand::depthTest, true});
    list.emplace_back(StateCommand{StateCommand::depthWrite, false});
    list.emplace_back(StateCommand{StateCommand::blending, true});
    list.emplace_back(BlendModeCommand{BlendModeCommand::additive});
    list.insert(list.end(), lights.begin(), lights.end());
    // Depth writes must come back on: OpenGL's depth clear obeys the depth mask.
    list.emplace_back(StateCommand{StateCommand::depthWrite, true});
    list.emplace_back(StateCommand{StateCommand::blending, false});
    return list;
}

} // namespace ZORVA::Testing
