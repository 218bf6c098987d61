// Frame-path costs of the entity registry: registration, component change, removal and walking a
// signature's list, with five signatures registered, at 1 000, 10 000 and 100 000 entities.

#include "EntityManager.hpp"
#include "Runtime.hpp"
#include "Signature.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace ZORVA::Engine;

namespace {
    // Times adding, updating, removing and listing entities on the one manager that Runtime hands
    // out. The benchmarks share that manager, so each leaves it empty for the next. populate fills
    // it from makeEntity and returns the shared pointers, from which the loops that change a
    // single entity pick their target. Steps that only restore the starting state run with the
    // timer paused.
    struct Position {
        float x = 1.0f;
    };
    struct Velocity {
        float v = 2.0f;
    };
    struct Mass {};
    struct Tag {};
    struct Rare {};

    struct PositionSignature : Signature<Position> {};
    struct MovingSignature : Signature<Position, Velocity> {};
    struct BodySignature : Signature<Position, Mass> {};
    struct TaggedSignature : Signature<Tag> {};
    struct RareSignature : Signature<Rare> {};

    EntityManager& manager() { return Runtime::getEntityManager(); }

    void registerSignatures()
    {
        manager().addSignature<PositionSignature>();
        manager().addSignature<MovingSignature>();
        manager().addSignature<BodySignature>();
        manager().addSignature<TaggedSignature>();
        manager().addSignature<RareSignature>();
    }

    // Position and Tag go to all entities, Velocity to every second and Mass to every third, so
    // the signatures match different numbers of them. Index 6 gets all four, index 1 only Position
    // and Tag; of 1000 entities, 500 have Velocity and 334 Mass.
    std::shared_ptr<Entity> makeEntity(std::size_t index)
    {
        auto entity = std::make_shared<Entity>();
        entity->add<Position>();
        if (index % 2 == 0) {
            entity->add<Velocity>();
        }
        if (index % 3 == 0) {
            entity->add<Mass>();
        }
        entity->add<Tag>();
        return entity;
    }

    // Components are attached before the entity reaches the manager, so addEntity sees the full
    // set at once. Callers keep the returned vector for the whole run.
    std::vector<std::shared_ptr<Entity>> populate(std::size_t count)
    {
        manager().clearEntities();
        registerSignatures();
        std::vector<std::shared_ptr<Entity>> entities;
        entities.reserve(count);
        for (std::size_t index = 0; index < count; ++index) {
            entities.push_back(makeEntity(index));
            manager().addEntity(entities.back());
        }
        return entities;
    }
} // namespace

static void EntityManagerAddEntity(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    registerSignatures();
    std::vector<std::shared_ptr<Entity>> entities;
    for (std::size_t index = 0; index < count; ++index) {
        entities.push_back(makeEntity(index));
    }
    for (auto _ : state) {
        for (const auto& entity : entities) {
            manager().addEntity(entity);
        }
        state.PauseTiming();
        // Each pass must start from an empty registry, because the same entity objects are added
        // again. The last pass also leaves it empty for the next benchmark.
        manager().clearEntities();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

static void EntityManagerUpdateEntity(benchmark::State& state)
{
    const auto entities = populate(static_cast<std::size_t>(state.range(0)));
    std::size_t next = 0;
    for (auto _ : state) {
        // Replacing a component keeps every membership: a refresh of each signature.
        Entity& entity = *entities[next];
        entity.add<Position>();
        // 7919 shares no factor with 1000, 10000 or 100000, so the walk reaches every index once
        // before it repeats. With 1000 entities it goes 0, 919, 838, 757.
        next = (next + 7919) % entities.size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    manager().clearEntities();
}

static void EntityManagerAddComponentJoiningASignature(benchmark::State& state)
{
    const auto entities = populate(static_cast<std::size_t>(state.range(0)));
    std::size_t next = 0;
    for (auto _ : state) {
        Entity& entity = *entities[next];
        // makeEntity never adds Rare, so each timed add makes the entity a new match for
        // RareSignature.
        entity.add<Rare>();
        state.PauseTiming();
        // Undone off the clock, or a second visit would replace Rare instead of joining. The erase
        // goes straight into the component map, so the manager is told separately.
        entity.components.erase(std::type_index(typeid(Rare)));
        manager().updateEntity(entity.id);
        state.ResumeTiming();
        next = (next + 7919) % entities.size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    manager().clearEntities();
}

static void EntityManagerRemoveEntity(benchmark::State& state)
{
    const auto entities = populate(static_cast<std::size_t>(state.range(0)));
    std::size_t next = 0;
    for (auto _ : state) {
        // Removal keeps every list in order, so it shifts what follows; re-adding puts the
        // entity at the end, so the victims are spread over the lists.
        const std::shared_ptr<Entity>& entity = entities[next];
        manager().removeEntity(entity->id);
        state.PauseTiming();
        manager().addEntity(entity);
        state.ResumeTiming();
        next = (next + 7919) % entities.size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    manager().clearEntities();
}

static void EntityManagerIterateSignature(benchmark::State& state)
{
    const auto entities = populate(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // Each moving entity adds 1 + 2, so 1000 entities, 500 of them moving, sum to 1500. The
        // list lookup is inside the timed loop and counts too.
        float sum = 0.0f;
        for (Entity* entity : manager().getEntities<MovingSignature>()->entities) {
            sum += entity->component<Position>()->x + entity->component<Velocity>()->v;
        }
        benchmark::DoNotOptimize(sum);
    }
    // The list's size is read here, before the entities are cleared.
    state.SetItemsProcessed(
        static_cast<std::int64_t>(state.iterations() * manager().getEntities<MovingSignature>()->entities.size()));
    manager().clearEntities();
}

// One iteration covers all entities here, hence microseconds; the benchmarks that touch one entity
// keep the default nanoseconds.
BENCHMARK(EntityManagerAddEntity)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(EntityManagerUpdateEntity)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(EntityManagerAddComponentJoiningASignature)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(EntityManagerRemoveEntity)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(EntityManagerIterateSignature)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
