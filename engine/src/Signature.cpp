/*
 * Keeps a signature's matching entities twice, in a vector and in a lookup container for quick
 * membership tests; both must change together.
 */
#include "Signature.hpp"

#include <algorithm>

namespace ZORVA::Engine {

void SignatureBase::insert(Entity* entity)
{
    entities.push_back(entity);
    listed.insert(entity);
}

void SignatureBase::erase(Entity* entity)
{
    const auto found = std::find(entities.begin(), entities.end(), entity);
    if (found == entities.end()) {
        return;
    }
    entities.erase(found);
    listed.erase(listed.find(entity));
}

void SignatureBase::refresh(Entity* entity)
{
    const bool isListed = listed.count(entity) != 0;
    const bool doesMatch = matches(entity);
    // An entity that still matches keeps its place and is not listed twice.
    if (isListed && !doesMatch) {
        erase(entity);
    } else if (!isListed && doesMatch) {
        insert(entity);
    }
}

void SignatureBase::clear()
{
    entities.clear();
    listed.clear();
}

} // namespace ZORVA::Engine
