/*
 * Registers nothing: the registry passed in is left unchanged.
 */
#include "engine/prefs/Register.hpp"

namespace hm::prefs {

void registerTypes(reflect::Registry&) {}

} // namespace hm::prefs
