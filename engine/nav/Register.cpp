#include "nav/Register.hpp"

#include "nav/NavAgent.hpp"
#include "nav/NavMeshSource.hpp"

namespace hm::nav {

void registerTypes(reflect::Registry& r) {
    r.add<NavMeshSource>();
    r.add<NavAgent>();
}

} // namespace hm::nav
