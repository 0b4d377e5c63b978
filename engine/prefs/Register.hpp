#pragma once
// Type registration of the prefs module (it has no components or assets).

namespace hm::reflect {
class Registry;
}

namespace hm::prefs {

/// Adds the module's types to `r` (none today; kept so every module registers the same way).
void registerTypes(reflect::Registry& r);

} // namespace hm::prefs
