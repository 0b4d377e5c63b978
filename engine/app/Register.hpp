#pragma once
// Type registration of the app module (a service only; no components).

namespace hm::reflect {
class Registry;
}

namespace hm::app {

/// Adds the module's types to `r` (none today).
void registerTypes(reflect::Registry& r);

} // namespace hm::app
