/*
 * Supplies the input module's registration call, which leaves the registry untouched.
 */
#include "engine/input/Register.hpp"

namespace hm::input {
void registerTypes(reflect::Registry&) {}
} // namespace hm::input
