/*
 * Runs the engine's main loop with fake systems and checks its life cycle: frame order and times,
 * the quit event and the order of release. The fakes write to a shared journal when they are
 * processed or destroyed, and tests compare it with the expected sequence. A test creates a
 * Runtime, registers systems in the order they should run and calls run(), which returns once a
 * quit event has been heard.
 */
#include "EntityManager.hpp"
#include "Events.hpp"
#include "Runtime.hpp"
#include "SystemManager.hpp"
#include "components/TransformComponent.hpp"
#include "systems/TransformSystem.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace ZORVA::Engine;

namespace {
    // At namespace scope so that systems and components, which have no link to the fixture, can
    // write to it, also from their destructors.
    std::vector<std::string> journal;
    std::vector<std::int64_t> frameTimes;

    // Stands in for the window system: registered first, must outlive entities and caches.
    class FakeWindowSystem : public System {
    public:
        ~FakeWindowSystem() override { journal.push_back("window released"); }
        void process(std::int64_t frameTime) override
        {
            frameTimes.push_back(frameTime);
            // Makes each frame last at least 2 ms. The next frame receives that as 2000 or more,
            // since frame times are in microseconds.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };

    // Each N makes a separate type, so several can be registered side by side and told apart in
    // the journal.
    template <int N>
    class FakeSystem : public System {
    public:
        ~FakeSystem() override { journal.push_back("system " + std::to_string(N) + " released"); }
        void process(std::int64_t) override { journal.push_back("system " + std::to_string(N)); }
    };

    // Emits Quit in the frame given.
    class Quitter : public System {
    public:
        explicit Quitter(int frame)
            : quitFrame(frame)
        {
        }
        void process(std::int64_t) override
        {
            journal.push_back("quitter");
            // Counts from 1: with quitFrame 3 the third call emits Quit, and later calls do not
            // emit again.
            if (++frame == quitFrame) {
                Runtime::getEventManager().event<RuntimeEvents::Quit>().emit();
            }
        }
        int quitFrame;
        int frame = 0;
    };

    // Added as a component, so its destructor marks when the entity's components are released.
    struct GPUResourceStandIn {
        ~GPUResourceStandIn() { journal.push_back("entity released"); }
    };

    class RuntimeTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            journal.clear();
            frameTimes.clear();
        }
        static SystemManager& systems() { return Runtime::getSystemManager(); }
    };
} // namespace

TEST_F(RuntimeTest, AccessorsReturnTheSameObjectsEveryTime)
{
    EXPECT_EQ(&Runtime::getEntityManager(), &Runtime::getEntityManager());
    EXPECT_EQ(&Runtime::getEventManager(), &Runtime::getEventManager());
    EXPECT_EQ(&Runtime::getSystemManager(), &Runtime::getSystemManager());
}

TEST_F(RuntimeTest, QuitEndsTheLoopAfterTheFrameCompletes)
{
    Runtime runtime;
    systems().registerSystem<FakeWindowSystem>();
    systems().registerSystem<Quitter>(3);
    systems().registerSystem<FakeSystem<1>>();
    // Quit arrives in frame 3 before system 1 has had its turn, yet system 1 still runs in that
    // frame. The window system leaves no journal entry while processing.
    runtime.run();
    EXPECT_EQ(journal, (std::vector<std::string>{"quitter", "system 1", "quitter", "system 1", "quitter", "system 1"}));
}

TEST_F(RuntimeTest, FirstFrameGetsZeroLaterFramesTheirDuration)
{
    Runtime runtime;
    systems().registerSystem<FakeWindowSystem>();
    systems().registerSystem<Quitter>(3);
    runtime.run();
    ASSERT_EQ(frameTimes.size(), 3u);
    // No earlier frame exists to be measured.
    EXPECT_EQ(frameTimes[0], 0);
    // Each frame sleeps 2 ms in the fake window system.
    EXPECT_GE(frameTimes[1], 2000);
    EXPECT_GE(frameTimes[2], 2000);
}

TEST_F(RuntimeTest, QuitBeforeRunRunsNoFrame)
{
    Runtime runtime;
    systems().registerSystem<FakeSystem<1>>();
    // The Runtime subscribes on construction, so it hears this at once, and run() must not forget
    // it on entry.
    Runtime::getEventManager().event<RuntimeEvents::Quit>().emit();
    runtime.run();
    EXPECT_TRUE(journal.empty());
}

TEST_F(RuntimeTest, QuitSubscriptionIsTheFirstOnItsChannel)
{
    Runtime runtime;
    const auto& subscribers = Runtime::getEventManager().event<RuntimeEvents::Quit>().subscribers;
    ASSERT_EQ(subscribers.size(), 1u);
    // Entries are keyed by subscription number; 0 means that nothing subscribed before the Runtime
    // did.
    EXPECT_EQ(subscribers.begin()->first, 0);
}

TEST_F(RuntimeTest, ShutDownReleasesSystemsInReverseThenEntitiesThenTheWindowSystem)
{
    bool entityEventDuringShutDown = false;
    {
        Runtime runtime;
        systems().registerSystem<FakeWindowSystem>();
        systems().registerSystem<FakeSystem<1>>();
        systems().registerSystem<FakeSystem<2>>();
        auto entity = std::make_shared<Entity>();
        entity->add<GPUResourceStandIn>();
        // Moved in, so that the entity ends when the manager lets go of it.
        Runtime::getEntityManager().addEntity(std::move(entity));
        Runtime::getEventManager().event<RuntimeEvents::EntityRemoved>().subscribe(
            [&](EntityID) { entityEventDuringShutDown = true; });
        journal.clear();
    }
    // Entities must go after the other systems but before the window system, so that what their
    // components hold is released while the window still exists.
    EXPECT_EQ(journal, (std::vector<std::string>{"system 2 released", "system 1 released", "entity released",
                                                 "window released"}));
    EXPECT_FALSE(entityEventDuringShutDown);
    // The managers can still be reached after the Runtime is gone; shutting down only empties
    // them.
    EXPECT_TRUE(Runtime::getEntityManager().entities.empty());
    EXPECT_TRUE(Runtime::getSystemManager().systems.empty());
}

TEST_F(RuntimeTest, SecondRuntimeAfterTheFirstShutDownStartsClean)
{
    {
        Runtime first;
        systems().registerSystem<TransformSystem>();
    }
    // This reference is used across both runtimes, so the event manager has to stay the same
    // object while its subscriptions are dropped.
    EventManager& events = Runtime::getEventManager();
    EXPECT_TRUE(events.event<RuntimeEvents::EntityRemoved>().subscribers.empty()) << "the destroyed system's callback is gone";
    EXPECT_TRUE(events.event<RuntimeEvents::Quit>().subscribers.empty()) << "the destroyed runtime's callback is gone";

    Runtime second;
    systems().registerSystem<TransformSystem>();
    ASSERT_EQ(events.event<RuntimeEvents::EntityRemoved>().subscribers.size(), 1u);
    EXPECT_EQ(events.event<RuntimeEvents::EntityRemoved>().subscribers.begin()->first, 0) << "ids count from 0 again";

    // Removal reaches only the live transform system (under AddressSanitizer a stale callback
    // into the first one is a heap use-after-free).
    auto entity = std::make_shared<Entity>();
    entity->add<TransformComponent>();
    const EntityID id = entity->id;
    Runtime::getEntityManager().addEntity(entity);
    Runtime::getEntityManager().removeEntity(id);
    EXPECT_EQ(Runtime::getEntityManager().getEntity(id), nullptr);

    // Emits Quit in frame 2. If the second Runtime had not subscribed for itself, run() would not
    // return.
    systems().registerSystem<Quitter>(2);
    second.run();
    EXPECT_EQ(journal, (std::vector<std::string>{"quitter", "quitter"})) << "the second runtime hears its own quit";
}
