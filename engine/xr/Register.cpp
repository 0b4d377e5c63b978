#include "engine/xr/Register.hpp"

namespace hm::xr {

void registerTypes(reflect::Registry&) {}

} // namespace hm::xr
