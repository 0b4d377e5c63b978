#pragma once
// Type registration of the xr module (a service only; no components).

namespace hm::reflect {
class Registry;
}

namespace hm::xr {

/// Adds the module's types to `r` (none today).
void registerTypes(reflect::Registry& r);

} // namespace hm::xr
