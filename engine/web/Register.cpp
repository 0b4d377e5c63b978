/*
 * Adds nothing to the registry it is given.
 */
#include "engine/web/Register.hpp"

namespace hm::web {

void registerTypes(reflect::Registry&) {}

} // namespace hm::web
