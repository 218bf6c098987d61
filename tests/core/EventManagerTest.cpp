/*
 * Checks typed event channels: a manager creates a channel on first use of its event type,
 * subscribers receive numbers counted from 0, and an emission calls them in that order before it
 * returns. Nested emissions, exceptions and empty callbacks test the edges of that rule.
 */
#include "EventManager.hpp"
#include "Events.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace ZORVA::Engine;

namespace {
    // The template arguments are the payload: Ping carries one int, Silent nothing.
    struct Ping : Event<int> {};
    struct Silent : Event<> {};
} // namespace

TEST(EventManager, SameChannelOnEveryCallAndOnePerType)
{
    EventManager manager;
    EXPECT_EQ(&manager.event<Ping>(), &manager.event<Ping>());
    // The two channels have different types, so their addresses are compared as void pointers.
    EXPECT_NE(static_cast<void*>(&manager.event<Ping>()), static_cast<void*>(&manager.event<Silent>()));
}

TEST(EventManager, EmittingWithoutSubscribersCreatesAnEmptyChannel)
{
    EventManager manager;
    // Emitting looks the channel up just as subscribing does, and that lookup creates it.
    manager.event<Silent>().emit();
    EXPECT_EQ(manager.channels.size(), 1u);
    EXPECT_TRUE(manager.event<Silent>().subscribers.empty());
    EXPECT_EQ(manager.event<Silent>().nextId, 0);
}

TEST(EventChannel, SubscriptionIdsCountFromZero)
{
    EventManager manager;
    auto& channel = manager.event<Ping>();
    EXPECT_EQ(channel.subscribe([](int) {}), 0);
    EXPECT_EQ(channel.subscribe([](int) {}), 1);
    EXPECT_EQ(channel.subscribe([](int) {}), 2);
    EXPECT_EQ(channel.nextId, 3);
}

TEST(EventChannel, SubscribersAreCalledInSubscriptionOrderWithThePayload)
{
    EventManager manager;
    std::vector<std::string> calls;
    // Enough subscribers that a hash map would have scrambled them.
    for (int index = 0; index < 40; ++index) {
        manager.event<Ping>().subscribe([&calls, index](int value) {
            calls.push_back(std::to_string(index) + ":" + std::to_string(value));
        });
    }
    manager.event<Ping>().emit(7);
    ASSERT_EQ(calls.size(), 40u);
    for (int index = 0; index < 40; ++index) {
        EXPECT_EQ(calls[index], std::to_string(index) + ":7");
    }
}

TEST(EventChannel, NestedEmissionCompletesBeforeTheNextSubscriber)
{
    EventManager manager;
    std::vector<std::string> calls;
    auto& channel = manager.event<Ping>();
    channel.subscribe([&](int depth) {
        calls.push_back("first " + std::to_string(depth));
        if (depth > 0) {
            manager.event<Ping>().emit(depth - 1);
        }
    });
    channel.subscribe([&](int depth) { calls.push_back("second " + std::to_string(depth)); });
    // The first subscriber gets 1 and emits 0, which runs both subscribers to the end; only then
    // does the second one get the outer 1.
    channel.emit(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "first 0", "second 0", "second 1"}));
}

TEST(EventChannel, ExceptionLeavesTheEmissionAndSkipsLaterSubscribers)
{
    EventManager manager;
    bool laterCalled = false;
    manager.event<Silent>().subscribe([] { throw std::runtime_error("handler failed"); });
    manager.event<Silent>().subscribe([&] { laterCalled = true; });
    // emit lets the handler's exception through to its caller, so one failing subscriber keeps
    // those behind it from being called.
    EXPECT_THROW(manager.event<Silent>().emit(), std::runtime_error);
    EXPECT_FALSE(laterCalled);
}

TEST(EventChannel, EmptyCallbackIsRefused)
{
    EventManager manager;
    // nullptr becomes an empty callback. It is refused before a number is used up, so nextId stays
    // 0.
    EXPECT_THROW(manager.event<Silent>().subscribe(nullptr), std::invalid_argument);
    EXPECT_EQ(manager.event<Silent>().nextId, 0);
}

TEST(EventChannel, ResolutionPayloadArrivesUnchanged)
{
    EventManager manager;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    manager.event<WindowEvents::SetResolution>().subscribe([&](std::uint32_t w, std::uint32_t h) {
        width = w;
        height = h;
    });
    // Two different values would reveal swapped arguments.
    manager.event<WindowEvents::SetResolution>().emit(1920u, 1080u);
    EXPECT_EQ(width, 1920u);
    EXPECT_EQ(height, 1080u);
}
