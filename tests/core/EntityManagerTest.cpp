/*
 * Exercises entities, their components and the registry that files entities under component
 * signatures and announces changes through events. The fixture works on the managers that Runtime
 * hands out, registers two signatures and logs added, removed and modified events as text, so a
 * test can compare whole event sequences. The usual path is to build entities, register them,
 * clear the log, make one change and then compare registry, signature lists and log.
 */
#include "EntityManager.hpp"
#include "Events.hpp"
#include "Runtime.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZORVA::Engine;

namespace {
    struct Position {
        float x = 0.0f;
    };
    // The default argument allows add<Velocity>() as well as add<Velocity>(2.0f), whose value goes
    // to this constructor.
    struct Velocity {
        explicit Velocity(float value = 0.0f)
            : v(value)
        {
        }
        float v;
    };
    struct Health {};

    // An entity needs both components to be listed here; one with only a Position is listed under
    // PositionSignature alone.
    struct MovingSignature : Signature<Position, Velocity> {};
    struct PositionSignature : Signature<Position> {};
    struct HealthSignature : Signature<Health> {};

    // Records every entity event as "added 3", "removed 3", "modified 3".
    class EntityManagerTest : public ::testing::Test {
    protected:
        // These subscriptions come before those a test makes, and subscribers run in subscription
        // order, so an event is logged before a test's own subscriber acts on it.
        void SetUp() override
        {
            // This local hides the member of the same name; the lambdas reach the member through
            // record.
            auto& events = Runtime::getEventManager();
            events.event<RuntimeEvents::EntityAdded>().subscribe([this](EntityID id) { record("added", id); });
            events.event<RuntimeEvents::EntityRemoved>().subscribe([this](EntityID id) { record("removed", id); });
            events.event<RuntimeEvents::EntityModified>().subscribe([this](EntityID id) { record("modified", id); });
            manager().addSignature<MovingSignature>();
            manager().addSignature<PositionSignature>();
        }

        static EntityManager& manager() { return Runtime::getEntityManager(); }

        void record(const char* what, EntityID id) { events.push_back(std::string(what) + " " + std::to_string(id)); }

        // Returns a copy, so a list taken before a change does not follow it.
        static std::vector<Entity*> listOf(SignatureBase* signature) { return signature->entities; }

        std::vector<std::string> events;
    };

    // Adds both components before registration, which emits no modified event; the result matches
    // both registered signatures.
    std::shared_ptr<Entity> makeMoving()
    {
        auto entity = std::make_shared<Entity>();
        entity->add<Position>();
        entity->add<Velocity>(2.0f);
        return entity;
    }
} // namespace

TEST(Entity, IdentifiersCountFromZeroAlsoForUnregisteredEntities)
{
    const Entity first;
    { const Entity neverRegistered; }
    // The scoped entity used up identifier 1 and is already destroyed, so this one gets 2.
    const auto third = std::make_shared<Entity>();
    EXPECT_EQ(first.id, 0u);
    EXPECT_EQ(third->id, 2u);
}

TEST(Entity, MissingComponentThrowsFindGivesNullHasGivesFalse)
{
    Entity entity;
    // EXPECT_THROW would check only the exception type; catching it by hand also lets the message
    // be compared.
    try {
        entity.component<Health>();
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Entity does not contain the requested component.");
    }
    EXPECT_EQ(entity.findComponent<Health>(), nullptr);
    EXPECT_FALSE(entity.hasComponent<Health>());
}

TEST(Entity, AddMadeFromArgumentsAndAddStoredShareOrReplace)
{
    Entity entity;
    entity.add<Velocity>(3.0f);
    EXPECT_EQ(entity.component<Velocity>()->v, 3.0f);

    auto shared = std::make_shared<Velocity>(5.0f);
    // Passing a shared_ptr stores that very object, and it takes the place of the Velocity made
    // from 3.0f, so the count stays 1.
    entity.add<Velocity>(shared);
    EXPECT_EQ(entity.component<Velocity>(), shared.get());
    EXPECT_EQ(entity.components.size(), 1u);

    std::weak_ptr<Velocity> old = shared;
    // Dropping the local owner leaves the entity as the only one, so the weak pointer expires
    // exactly when the next add replaces the component.
    shared.reset();
    entity.add<Velocity>(1.0f);
    EXPECT_TRUE(old.expired()) << "the replaced component is released";
}

TEST_F(EntityManagerTest, AddingRegistersInEveryMatchingSignatureThenAnnounces)
{
    auto moving = makeMoving();
    auto still = std::make_shared<Entity>();
    still->add<Position>();
    bool sawFullRegistration = false;
    Runtime::getEventManager().event<RuntimeEvents::EntityAdded>().subscribe([&](EntityID id) {
        // Also runs for still, hence the test on the identifier. The flag proves that lookup and
        // signature list were filled before the event went out.
        if (id == moving->id) {
            sawFullRegistration = manager().getEntity(id) == moving.get() &&
                                  listOf(manager().getEntities<MovingSignature>()).size() == 1;
        }
    });

    manager().addEntities({moving, still});

    EXPECT_TRUE(sawFullRegistration);
    EXPECT_EQ(listOf(manager().getEntities<MovingSignature>()), std::vector<Entity*>{moving.get()});
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(listOf(manager().getEntities<PositionSignature>()), (std::vector<Entity*>{moving.get(), still.get()}));
    EXPECT_EQ(events, (std::vector<std::string>{"added " + std::to_string(moving->id), "added " + std::to_string(still->id)}));
    EXPECT_EQ(manager().entities.size(), 2u);
}

TEST_F(EntityManagerTest, ComponentsOnAnUnregisteredEntityAreNotNoticed)
{
    auto entity = std::make_shared<Entity>();
    entity->add<Position>();
    entity->add<Velocity>();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(listOf(manager().getEntities<MovingSignature>()).empty());
    manager().addEntity(entity);
    EXPECT_EQ(listOf(manager().getEntities<MovingSignature>()).size(), 1u);
}

TEST_F(EntityManagerTest, CompletingASignatureAppendsAtTheEndReplacingDoesNotMove)
{
    auto first = std::make_shared<Entity>();
    first->add<Position>();
    auto second = makeMoving();
    manager().addEntities({first, second});
    events.clear();

    // first was registered with a Position only, so the moving list holds just second. The new
    // Velocity completes the signature and appends first, giving second, first although first was
    // registered earlier.
    first->add<Velocity>();
    EXPECT_EQ(listOf(manager().getEntities<MovingSignature>()), (std::vector<Entity*>{second.get(), first.get()}));
    EXPECT_EQ(events, std::vector<std::string>{"modified " + std::to_string(first->id)});

    // Position is already present, so this swaps the component without touching membership or
    // order in either list.
    second->add<Position>();
    EXPECT_EQ(listOf(manager().getEntities<MovingSignature>()), (std::vector<Entity*>{second.get(), first.get()}));
    EXPECT_EQ(listOf(manager().getEntities<PositionSignature>()), (std::vector<Entity*>{first.get(), second.get()}));
}

TEST_F(EntityManagerTest, RemovalAnnouncesWhileRegisteredThenClosesTheGaps)
{
    auto a = makeMoving();
    auto b = makeMoving();
    auto c = makeMoving();
    manager().addEntities({a, b, c});
    bool visibleDuringAnnouncement = false;
    // The event must go out before anything is taken apart, so that subscribers can still look up
    // the entity, read its components and find it in the lists.
    Runtime::getEventManager().event<RuntimeEvents::EntityRemoved>().subscribe([&](EntityID id) {
        Entity* entity = manager().getEntity(id);
        const auto& list = listOf(manager().getEntities<MovingSignature>());
        visibleDuringAnnouncement = entity != nullptr && entity->hasComponent<Velocity>() &&
                                    std::find(list.begin(), list.end(), entity) != list.end();
    });

    manager().removeEntity(b->id);

    EXPECT_TRUE(visibleDuringAnnouncement);
    EXPECT_EQ(manager().getEntity(b->id), nullptr);
    EXPECT_EQ(listOf(manager().getEntities<MovingSignature>()), (std::vector<Entity*>{a.get(), c.get()}));
    EXPECT_EQ(manager().entities.size(), 2u);
    // Before the removal c was at index 2 and now it is at 1, so an index into this vector does
    // not survive a removal.
    EXPECT_EQ(manager().entities[0], a);
    EXPECT_EQ(manager().entities[1], c);
}

TEST_F(EntityManagerTest, UnknownIdentifiersChangeNothingAndEmitNothing)
{
    auto entity = makeMoving();
    manager().addEntity(entity);
    // Makes entity->id an identifier that was once registered, so the calls below cover a stale
    // identifier as well as an unknown one.
    manager().removeEntity(entity->id);
    events.clear();

    manager().removeEntity(entity->id);
    manager().removeEntity(123456);
    manager().updateEntity(entity->id);
    manager().removeEntities({});
    manager().addEntities({});

    EXPECT_TRUE(events.empty());
    EXPECT_EQ(manager().getEntity(123456), nullptr);
}

TEST_F(EntityManagerTest, RemovedEntityKeepsItsComponentsAndCanBeRegisteredAgain)
{
    auto a = makeMoving();
    auto b = makeMoving();
    manager().addEntities({a, b});
    manager().removeEntity(a->id);
    EXPECT_TRUE(a->hasComponent<Velocity>());

    // Registering again counts as new: a goes behind b in both the registry and the moving list
    // instead of returning to its old place.
    manager().addEntity(a);
    EXPECT_EQ(manager().entities.back(), a);
    EXPECT_EQ(listOf(manager().getEntities<MovingSignature>()), (std::vector<Entity*>{b.get(), a.get()}));
}

TEST_F(EntityManagerTest, RegistryHoldingTheLastOwnerDestroysTheEntityOnRemoval)
{
    auto entity = makeMoving();
    const EntityID id = entity->id;
    std::weak_ptr<Entity> watch = entity;
    // The manager now holds the only shared_ptr. The signature lists hold raw pointers and keep
    // nothing alive, so the entity dies once the manager lets go.
    manager().addEntity(std::move(entity));
    manager().removeEntity(id);
    EXPECT_TRUE(watch.expired());
}

TEST_F(EntityManagerTest, SecondRegistrationIsRefusedAndChangesNothing)
{
    auto entity = makeMoving();
    manager().addEntity(entity);
    events.clear();

    // The refusal must come before any list is changed: a duplicate entry would be left behind by
    // the single removal further down.
    EXPECT_THROW(manager().addEntity(entity), std::invalid_argument);

    EXPECT_TRUE(events.empty());
    EXPECT_EQ(manager().entities.size(), 1u);
    EXPECT_EQ(listOf(manager().getEntities<MovingSignature>()).size(), 1u);
    manager().removeEntity(entity->id);
    EXPECT_TRUE(listOf(manager().getEntities<MovingSignature>()).empty());
    EXPECT_TRUE(manager().entities.empty());
}

TEST_F(EntityManagerTest, NullEntityIsRefused)
{
    EXPECT_THROW(manager().addEntity(nullptr), std::invalid_argument);
    EXPECT_TRUE(events.empty());
}

TEST_F(EntityManagerTest, RemovingItselfFromItsOwnRemovalSubscriberIsSafe)
{
    auto entity = makeMoving();
    const EntityID id = entity->id;
    manager().addEntity(std::move(entity));
    int announcements = 0;
    Runtime::getEventManager().event<RuntimeEvents::EntityRemoved>().subscribe([&](EntityID removed) {
        ++announcements;
        // The entity is already being removed, so this nested call has to return without a second
        // event or an early erase; a new announcement would call this subscriber again without
        // end.
        manager().removeEntity(removed);
        // Later subscribers still see a fully registered entity.
        EXPECT_NE(manager().getEntity(removed), nullptr);
    });
    int laterSawEntity = 0;
    Runtime::getEventManager().event<RuntimeEvents::EntityRemoved>().subscribe([&](EntityID removed) {
        laterSawEntity += manager().getEntity(removed) != nullptr ? 1 : 0;
    });

    manager().removeEntity(id);

    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(laterSawEntity, 1);
    EXPECT_EQ(manager().getEntity(id), nullptr);
    EXPECT_TRUE(manager().entities.empty());
    EXPECT_TRUE(listOf(manager().getEntities<MovingSignature>()).empty());
}

TEST_F(EntityManagerTest, SubscriberRemovingOtherEntitiesCascadesDeepestFirst)
{
    // A chain root <- child <- grandchild, removed from the announcement as the transform system does.
    auto root = makeMoving();
    auto child = makeMoving();
    auto grandchild = makeMoving();
    manager().addEntities({root, child, grandchild});
    const std::map<EntityID, EntityID> childOf{{root->id, child->id}, {child->id, grandchild->id}};
    Runtime::getEventManager().event<RuntimeEvents::EntityRemoved>().subscribe([&](EntityID id) {
        const auto found = childOf.find(id);
        if (found != childOf.end()) {
            // Runs the child's whole removal inside the parent's announcement, so the "done"
            // entries are written only as the nested calls return.
            manager().removeEntity(found->second);
        }
        record("done", id);
    });
    events.clear();

    manager().removeEntity(root->id);

    const std::string r = std::to_string(root->id), c = std::to_string(child->id), g = std::to_string(grandchild->id);
    // The fixture logs "removed" before the cascade goes one level deeper, which gives root,
    // child, grandchild; "done" then follows in reverse.
    EXPECT_EQ(events, (std::vector<std::string>{"removed " + r, "removed " + c, "removed " + g, "done " + g, "done " + c,
                                                "done " + r}));
    EXPECT_TRUE(manager().entities.empty());
}

TEST_F(EntityManagerTest, ThrowingRemovalSubscriberLeavesTheEntityRegistered)
{
    auto entity = makeMoving();
    manager().addEntity(entity);
    bool fail = true;
    Runtime::getEventManager().event<RuntimeEvents::EntityRemoved>().subscribe([&](EntityID) {
        if (fail) {
            throw std::runtime_error("refused");
        }
    });
    // The exception leaves removeEntity during the announcement, before the erase. The second call
    // below must run a full removal, so the failed attempt must not leave the entity counted as
    // being removed.
    EXPECT_THROW(manager().removeEntity(entity->id), std::runtime_error);
    EXPECT_EQ(manager().getEntity(entity->id), entity.get());
    EXPECT_EQ(listOf(manager().getEntities<MovingSignature>()).size(), 1u);

    fail = false;
    manager().removeEntity(entity->id);
    EXPECT_EQ(manager().getEntity(entity->id), nullptr);
}

TEST_F(EntityManagerTest, ClearEntitiesIsSilentAndKeepsSignaturesRegistered)
{
    auto a = makeMoving();
    std::weak_ptr<Entity> watch = a;
    manager().addEntity(std::move(a));
    manager().addEntity(makeMoving());
    events.clear();

    // Unlike removeEntity this emits no removed event, so subscribers that keep data for each
    // entity are not told.
    manager().clearEntities();

    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(manager().entities.empty());
    EXPECT_TRUE(manager().entityMap.empty());
    EXPECT_TRUE(listOf(manager().getEntities<MovingSignature>()).empty());
    EXPECT_TRUE(listOf(manager().getEntities<PositionSignature>()).empty());

    // The signatures stay known: a new entity is sorted into the moving list without another
    // addSignature call.
    auto again = makeMoving();
    manager().addEntity(again);
    EXPECT_EQ(listOf(manager().getEntities<MovingSignature>()), std::vector<Entity*>{again.get()});
}

TEST_F(EntityManagerTest, AddEntitiesAnnouncesOneByOneInVectorOrder)
{
    auto a = makeMoving();
    auto b = makeMoving();
    auto c = makeMoving();
    std::vector<std::string> registeredWhenAnnounced;
    Runtime::getEventManager().event<RuntimeEvents::EntityAdded>().subscribe([&](EntityID id) {
        // Adds one digit each for a, b and c, 1 if registered at this moment. "100" for a means b
        // and c are not registered yet, so addEntities finishes one entity, event included, before
        // it starts the next.
        std::string seen = std::to_string(id) + ":";
        for (const auto& entity : {a, b, c}) {
            seen += manager().getEntity(entity->id) != nullptr ? "1" : "0";
        }
        registeredWhenAnnounced.push_back(seen);
    });
    manager().addEntities({a, b, c});
    EXPECT_EQ(registeredWhenAnnounced, (std::vector<std::string>{std::to_string(a->id) + ":100",
                                                                 std::to_string(b->id) + ":110",
                                                                 std::to_string(c->id) + ":111"}));
}
