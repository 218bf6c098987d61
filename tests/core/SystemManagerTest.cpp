/*
 * Drives a SystemManager with small systems that record, sleep, throw or register others, and
 * reads the results from a shared journal of strings. Covered are the order of running, the
 * refusal of duplicates, the stored times and the moment each system is destroyed. Tests often
 * clear the journal after setting up, so that the comparison sees just the step under test.
 */
#include "SystemManager.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace ZORVA::Engine;

namespace {
    // Shared by every Recorder in the file; the entries stand in the order the events happened.
    std::vector<std::string> journal;

    // Each N makes a separate type, which lets one manager hold several recorders although it
    // refuses a type twice.
    template <int N>
    class Recorder : public System {
    public:
        Recorder() { journal.push_back("construct " + std::to_string(N)); }
        ~Recorder() override { journal.push_back("destroy " + std::to_string(N)); }
        void process(std::int64_t frameTime) override
        {
            journal.push_back("process " + std::to_string(N) + " " + std::to_string(frameTime));
        }
    };

    class Sleeper : public System {
    public:
        // sleep_for blocks for at least the given time, which gives the time test a firm lower
        // bound of 3 ms.
        void process(std::int64_t) override { std::this_thread::sleep_for(std::chrono::milliseconds(3)); }
    };

    class Thrower : public System {
    public:
        void process(std::int64_t) override { throw std::runtime_error("system failed"); }
    };

    class WithArguments : public System {
    public:
        // With 4 and "two" the value becomes "4two", which shows that both arguments arrived and
        // in which order.
        WithArguments(int first, std::string second)
            : value(std::to_string(first) + second)
        {
        }
        void process(std::int64_t) override {}
        std::string value;
    };

    // Registers another system while the frame runs.
    class Registrar : public System {
    public:
        explicit Registrar(SystemManager& owner)
            : manager(owner)
        {
        }
        void process(std::int64_t) override
        {
            // Without the flag the second frame would register Recorder<9> again, and a repeated
            // type throws std::invalid_argument.
            if (!done) {
                done = true;
                manager.registerSystem<Recorder<9>>();
            }
        }
        SystemManager& manager;
        bool done = false;
    };
} // namespace

namespace Outer::Inner {
    class NamespacedSystem : public System {
    public:
        void process(std::int64_t) override {}
    };
} // namespace Outer::Inner

// Declared outside every namespace, so its display name has no qualifier.
class GlobalSystem : public System {
public:
    void process(std::int64_t) override {}
};

class SystemManagerTest : public ::testing::Test {
protected:
    // Drops what earlier tests left in the journal, including entries from systems destroyed after
    // their test's last check.
    void SetUp() override { journal.clear(); }
    SystemManager manager;
};

TEST_F(SystemManagerTest, RunsInRegistrationOrderWithTheFrameTimeUnchanged)
{
    // Registered as 2, 1, 3 so that running in numeric order would fail the comparison.
    manager.registerSystem<Recorder<2>>();
    manager.registerSystem<Recorder<1>>();
    manager.registerSystem<Recorder<3>>();
    journal.clear();
    manager.updateSystems(16667);
    manager.updateSystems(0);
    EXPECT_EQ(journal, (std::vector<std::string>{"process 2 16667", "process 1 16667", "process 3 16667",
                                                 "process 2 0", "process 1 0", "process 3 0"}));
}

TEST_F(SystemManagerTest, ConstructorArgumentsAreForwarded)
{
    manager.registerSystem<WithArguments>(4, std::string("two"));
    EXPECT_EQ(manager.getSystem<WithArguments>()->value, "4two");
}

TEST_F(SystemManagerTest, GetSystemThrowsForAnUnregisteredType)
{
    try {
        manager.getSystem<Sleeper>();
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "SystemManager does not contain the requested system.");
    }
}

TEST_F(SystemManagerTest, SecondRegistrationIsRefusedBeforeConstructing)
{
    manager.registerSystem<Recorder<1>>();
    journal.clear();
    // An object built first and then thrown away would leave "construct 1" and "destroy 1" in the
    // journal.
    EXPECT_THROW(manager.registerSystem<Recorder<1>>(), std::invalid_argument);
    EXPECT_TRUE(journal.empty()) << "nothing constructed, nothing destroyed";
    manager.updateSystems(5);
    EXPECT_EQ(journal, std::vector<std::string>{"process 1 5"});
    journal.clear();
    // A single "destroy 1" confirms that the refused registration left no second object behind.
    manager.cleanup();
    EXPECT_EQ(journal, std::vector<std::string>{"destroy 1"});
}

TEST_F(SystemManagerTest, TimesAreWholeMillisecondsKeyedByDisplayName)
{
    // Before the first frame there are no times at all, not entries of zero.
    EXPECT_TRUE(manager.getSystemTimes().empty());
    manager.registerSystem<Sleeper>();
    manager.registerSystem<GlobalSystem>();
    manager.registerSystem<Outer::Inner::NamespacedSystem>();
    manager.updateSystems(0);

    const auto times = manager.getSystemTimes();
    ASSERT_EQ(times.size(), 3u);
    // An empty process takes far less than a millisecond, so its whole-millisecond time is exactly
    // 0.
    EXPECT_EQ(times.at("class GlobalSystem"), 0.0f);
    EXPECT_EQ(times.at("class Outer::Inner::NamespacedSystem"), 0.0f);
    const float slept = times.at("class (anonymous namespace)::Sleeper");
    EXPECT_GE(slept, 3.0f);
    // The round trip through int drops any fraction: 3.7 would come back as 3 and fail.
    EXPECT_EQ(slept, static_cast<float>(static_cast<int>(slept))) << "whole milliseconds";
}

TEST(SystemDisplayName, ReadsClassAndTheQualifiedName)
{
    EXPECT_EQ(systemDisplayName(typeid(GlobalSystem)), "class GlobalSystem");
    EXPECT_EQ(systemDisplayName(typeid(Outer::Inner::NamespacedSystem)), "class Outer::Inner::NamespacedSystem");
    // The name is made from the type_info alone, so a class that is no System works too.
    EXPECT_EQ(systemDisplayName(typeid(ZORVA::Engine::SystemManager)), "class ZORVA::Engine::SystemManager");
}

TEST_F(SystemManagerTest, ThrowingSystemStopsTheFrameAndStoresNoTime)
{
    manager.registerSystem<Recorder<1>>();
    manager.registerSystem<Thrower>();
    manager.registerSystem<Recorder<2>>();
    journal.clear();
    // The exception leaves updateSystems, so Recorder<2>, which comes after the thrower, does not
    // run in this frame.
    EXPECT_THROW(manager.updateSystems(1), std::runtime_error);
    EXPECT_EQ(journal, std::vector<std::string>{"process 1 1"});
    const auto times = manager.getSystemTimes();
    // The one entry belongs to Recorder<1>, which had finished before the throw.
    EXPECT_EQ(times.size(), 1u);
    EXPECT_EQ(times.count("class (anonymous namespace)::Thrower"), 0u);
}

TEST_F(SystemManagerTest, SystemRegisteredDuringAFrameRunsFromTheNextFrame)
{
    manager.registerSystem<Registrar>(manager);
    journal.clear();
    manager.updateSystems(1);
    // The new system is constructed in the middle of the frame, but "process 9 1" must not appear.
    EXPECT_EQ(journal, std::vector<std::string>{"construct 9"});
    manager.updateSystems(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"construct 9", "process 9 2"}));
}

TEST_F(SystemManagerTest, CleanupReleasesInReverseOrderAndKeepsTheTimes)
{
    manager.registerSystem<Recorder<1>>();
    manager.registerSystem<Recorder<2>>();
    manager.registerSystem<Recorder<3>>();
    // One frame gives all three systems a stored time, which the last check expects to survive
    // cleanup.
    manager.updateSystems(0);
    journal.clear();

    manager.cleanup();

    EXPECT_EQ(journal, (std::vector<std::string>{"destroy 3", "destroy 2", "destroy 1"}));
    EXPECT_TRUE(manager.systemOrder.empty());
    EXPECT_TRUE(manager.systems.empty());
    EXPECT_THROW(manager.getSystem<Recorder<1>>(), std::invalid_argument);
    EXPECT_EQ(manager.getSystemTimes().size(), 3u);
}

TEST_F(SystemManagerTest, DetachFirstHandsOverTheFirstSystem)
{
    // An empty manager returns null instead of throwing.
    EXPECT_EQ(manager.detachFirst(), nullptr);
    manager.registerSystem<Recorder<1>>();
    manager.registerSystem<Recorder<2>>();
    // The caller now holds the system, and the manager neither finds nor runs it any more.
    std::shared_ptr<System> first = manager.detachFirst();
    EXPECT_THROW(manager.getSystem<Recorder<1>>(), std::invalid_argument);
    journal.clear();
    manager.updateSystems(0);
    EXPECT_EQ(journal, std::vector<std::string>{"process 2 0"});
    manager.cleanup();
    EXPECT_EQ(journal.back(), "destroy 2");
    // Cleanup has destroyed only system 2. That this reset destroys system 1 shows the manager
    // kept no reference to it.
    first.reset();
    EXPECT_EQ(journal.back(), "destroy 1");
}
