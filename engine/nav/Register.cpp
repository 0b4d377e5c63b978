/*
 * Enters this module's two component types into the reflection registry passed in.
 */
#include "engine/nav/Register.hpp"

#include "engine/nav/NavAgent.hpp"
#include "engine/nav/NavMeshSource.hpp"

namespace hm::nav {

void registerTypes(reflect::Registry& r) {
    r.add<NavMeshSource>();
    r.add<NavAgent>();
}

} // namespace hm::nav
