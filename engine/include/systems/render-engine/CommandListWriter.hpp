#pragma once
// CommandListWriter: refills a command list in place. The list keeps its commands from the
// frame before; a command written where one of the same kind stood reuses it, vectors and their
// capacity included, so a scene that stays the same rebuilds its lists every frame without
// allocating. The render system and the shadow mapper write their per-frame lists with it.
// Commands left over from a longer list before are dropped when the writer goes.

#include "systems/render-engine/RenderCommands.hpp"

#include <cstddef>
#include <variant>
#include <vector>

namespace ZORVA::Engine {

class CommandListWriter {
public:
    explicit CommandListWriter(std::vector<RenderCommand>& target)
        : list(target)
    {
    }

    ~CommandListWriter()
    {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(count), list.end());
    }

    CommandListWriter(const CommandListWriter&) = delete;
    CommandListWriter& operator=(const CommandListWriter&) = delete;

    // The next command as a Command: last frame's one at this place when it was one, else a
    // default one. The caller sets every field.
    template <typename Command>
    Command& next()
    {
        if (count < list.size()) {
            RenderCommand& slot = list[count++];
            if (Command* same = std::get_if<Command>(&slot)) {
                return *same;
            }
            return slot.emplace<Command>();
        }
        ++count;
        return std::get<Command>(list.emplace_back(std::in_place_type<Command>));
    }

    // Appends a command without vectors (for those, fill next() field by field).
    template <typename Command>
    void add(const Command& command)
    {
        next<Command>() = command;
    }

    std::size_t size() const { return count; }

private:
    std::vector<RenderCommand>& list;
    std::size_t count = 0;
};

} // namespace ZORVA::Engine
