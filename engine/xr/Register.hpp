#pragma once
// Type registration of the xr module: the gaze pointer (the device itself is a service).

namespace hm::reflect {
class Registry;
}

namespace hm::xr {

/// Adds the module's types to `r`.
void registerTypes(reflect::Registry& r);

} // namespace hm::xr
