/*
 * Checks how a signature selects entities by their components and keeps them in a list of raw
 * pointers. The first tests call matches, refresh and erase on a signature directly. The later
 * ones register signatures with the manager that Runtime hands out and compare the lists after
 * entities are added, changed or removed. Entities from makeWith stay unregistered until a test
 * passes them to that manager.
 */
#include "EntityManager.hpp"
#include "Runtime.hpp"
#include "Signatures.hpp"

#include <gtest/gtest.h>

using namespace ZORVA::Engine;

namespace {
    struct A {};
    struct B {};
    struct C {};
    struct ABSignature : Signature<A, B> {};
    // Shares its base with ABSignature, so getType is equal for both while the concrete classes
    // differ.
    struct SameComponentsSignature : Signature<A, B> {};
    struct CSignature : Signature<C> {};
    // Must not be passed to addSignature in any test, because UnregisteredTypeThrows relies on its
    // absence.
    struct NeverRegistered : Signature<A> {};

    EntityManager& manager() { return Runtime::getEntityManager(); }

    template <typename... Components>
    std::shared_ptr<Entity> makeWith()
    {
        // The fold below adds the components left to right, and an empty pack adds nothing, so
        // makeWith<>() gives a bare entity.
        auto entity = std::make_shared<Entity>();
        (entity->add<Components>(), ...);
        return entity;
    }
} // namespace

TEST(Signature, MatchesEveryListedComponentExtraComponentsAllowed)
{
    ABSignature signature;
    struct Case {
        std::shared_ptr<Entity> entity;
        bool matches;
    };
    // A or B alone must fail, while B, A, C passes: neither the order of adding nor an extra
    // component matters.
    const Case cases[] = {
        {makeWith<>(), false}, {makeWith<A>(), false}, {makeWith<B>(), false},
        {makeWith<A, B>(), true}, {makeWith<B, A, C>(), true},
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(signature.matches(entry.entity.get()), entry.matches) << "entity " << entry.entity->id;
    }
}

TEST(Signature, TypeIsThePointerTypeOfTheInstantiation)
{
    ABSignature signature;
    SameComponentsSignature other;
    EXPECT_EQ(signature.getType(), std::type_index(typeid(Signature<A, B>*)));
    EXPECT_EQ(signature.getType(), other.getType());
}

TEST(Signature, RefreshAppendsDropsAndNeverMoves)
{
    ABSignature signature;
    auto first = makeWith<A, B>();
    auto second = makeWith<A, B>();
    auto lacking = makeWith<A>();
    signature.refresh(first.get());
    signature.refresh(second.get());
    // An entity that never matched leaves the list alone, and refreshing first again neither
    // duplicates it nor moves it behind second.
    signature.refresh(lacking.get());
    signature.refresh(first.get());
    EXPECT_EQ(signature.entities, (std::vector<Entity*>{first.get(), second.get()}));

    // Taken straight out of the component map, so the explicit refresh below is what notices the
    // loss.
    first->components.erase(std::type_index(typeid(B)));
    signature.refresh(first.get());
    EXPECT_EQ(signature.entities, std::vector<Entity*>{second.get()});
    signature.erase(lacking.get());
    EXPECT_EQ(signature.entities, std::vector<Entity*>{second.get()});
}

TEST(SignatureRegistry, RegisteredAfterEntitiesListsTheMatchingOnesInRegistrationOrder)
{
    auto one = makeWith<A, B>();
    auto two = makeWith<C>();
    auto three = makeWith<B, A>();
    // Added before the signature exists, so addSignature has to look through the entities already
    // present.
    manager().addEntities({one, two, three});
    manager().addSignature<ABSignature>();
    EXPECT_EQ(manager().getEntities<ABSignature>()->entities, (std::vector<Entity*>{one.get(), three.get()}));
}

TEST(SignatureRegistry, SecondRegistrationKeepsTheFirstObject)
{
    manager().addSignature<ABSignature>();
    ABSignature* registered = manager().getEntities<ABSignature>();
    auto entity = makeWith<A, B>();
    // Added between the two registrations: a replaced or emptied signature would lose this entry.
    manager().addEntity(entity);
    manager().addSignature<ABSignature>();
    EXPECT_EQ(manager().getEntities<ABSignature>(), registered);
    EXPECT_EQ(registered->entities, std::vector<Entity*>{entity.get()});
}

TEST(SignatureRegistry, ConcreteTypesOverTheSameComponentsAreDistinctEntries)
{
    manager().addSignature<ABSignature>();
    manager().addSignature<SameComponentsSignature>();
    // The two pointer types are unrelated, so both are cast to the common base to compare
    // addresses.
    EXPECT_NE(static_cast<SignatureBase*>(manager().getEntities<ABSignature>()),
              static_cast<SignatureBase*>(manager().getEntities<SameComponentsSignature>()));
}

TEST(SignatureRegistry, UnregisteredTypeThrows)
{
    try {
        manager().getEntities<NeverRegistered>();
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Signature not registered.");
    }
}

TEST(SignatureRegistry, MembershipFollowsAddModifyRemove)
{
    manager().addSignature<ABSignature>();
    manager().addSignature<CSignature>();
    auto entity = makeWith<A>();
    manager().addEntity(entity);
    EXPECT_TRUE(manager().getEntities<ABSignature>()->entities.empty());
    // No refresh is called here, so adding a component to a registered entity must itself update
    // the lists.
    entity->add<B>();
    // C completes CSignature, and this further change must not list the entity twice in
    // ABSignature.
    entity->add<C>();
    EXPECT_EQ(manager().getEntities<ABSignature>()->entities, std::vector<Entity*>{entity.get()});
    EXPECT_EQ(manager().getEntities<CSignature>()->entities, std::vector<Entity*>{entity.get()});
    manager().removeEntity(entity->id);
    EXPECT_TRUE(manager().getEntities<ABSignature>()->entities.empty());
    EXPECT_TRUE(manager().getEntities<CSignature>()->entities.empty());
}

TEST(CoreSignatures, SelectTransformAndParentEntities)
{
    manager().addSignature<TransformSignature>();
    manager().addSignature<ParentSignature>();
    auto root = std::make_shared<Entity>();
    root->add<TransformComponent>();
    auto child = std::make_shared<Entity>();
    child->add<TransformComponent>();
    // The parent is named by its id, which root already has before it is registered.
    child->add<ParentComponent>(root->id);
    manager().addEntities({root, child});
    EXPECT_EQ(manager().getEntities<TransformSignature>()->entities, (std::vector<Entity*>{root.get(), child.get()}));
    EXPECT_EQ(manager().getEntities<ParentSignature>()->entities, std::vector<Entity*>{child.get()});
}
