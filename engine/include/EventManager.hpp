#pragma once
// Typed events with synchronous subscribers. An event type is an empty tag deriving from
// Event<Payload...>, which fixes the parameter list of its channel's callbacks. The one
// EventManager (Runtime::getEventManager) owns a channel per event type, made on first use.

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

namespace ZORVA::Engine {

class EventChannelBase {
public:
    virtual ~EventChannelBase() = default;
    // Drops every subscriber and counts ids from 0 again.
    virtual void clear() = 0;
};

template <typename... Payload>
class EventChannel : public EventChannelBase {
public:
    using Callback = std::function<void(Payload...)>;

    // Stores the callback under the next id (0, 1, 2, ... per channel) and returns that id.
    // There is no unsubscription.
    int subscribe(Callback callback)
    {
        if (!callback) {
            throw std::invalid_argument("EventChannel::subscribe needs a callable callback.");
        }
        const int id = nextId++;
        subscribers.emplace(id, std::move(callback));
        return id;
    }

    // Calls every callback once, in subscription order, before returning. A callback may emit
    // again (also this event type); an exception from a callback ends the emission.
    void emit(Payload... payload)
    {
        for (auto& [id, callback] : subscribers) {
            callback(payload...);
        }
    }

    void clear() override
    {
        subscribers.clear();
        nextId = 0;
    }

    // Ordered by id, so emission follows subscription order.
    std::map<int, Callback> subscribers;
    int nextId = 0;
};

// Base of every event type: Event<> carries nothing, Event<EntityID> one id, and so on.
template <typename... Payload>
struct Event {
    using Channel = EventChannel<Payload...>;
};

class EventManager {
public:
    // The channel of event type T; the same object on every call.
    template <typename T>
    typename T::Channel& event()
    {
        using Channel = typename T::Channel;
        auto found = channels.find(std::type_index(typeid(T)));
        if (found == channels.end()) {
            found = channels.emplace(std::type_index(typeid(T)), std::make_unique<Channel>()).first;
        }
        return static_cast<Channel&>(*found->second);
    }

    // Empties every channel (the channels themselves stay, so references to them stay valid).
    // The runtime's shut-down calls it: subscribers are systems that are about to go.
    void clearSubscriptions()
    {
        for (auto& [type, channel] : channels) {
            channel->clear();
        }
    }

    std::unordered_map<std::type_index, std::unique_ptr<EventChannelBase>> channels;
};

} // namespace ZORVA::Engine
