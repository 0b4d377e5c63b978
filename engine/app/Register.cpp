/*
 * Leaves the registry untouched, as the module has no types.
 */
#include "engine/app/Register.hpp"

namespace hm::app {

void registerTypes(reflect::Registry&) {}

} // namespace hm::app
