#pragma once
// NetworkSettings: the one named static setting of content delivery. AddressablesLoadPath is the
// base URL of the content server in use; the catalogue resolves every remote location against it.
// The value lives in the World's catalogue (so two worlds never share it); this is a facade.

#include <string>

namespace hm::core {
class World;
} // namespace hm::core

namespace hm::game::content {}

namespace hm::game::content {

class NetworkSettings {
public:
    NetworkSettings() = delete;
    /// The base URL in use; empty until the start scene sets it.
    static const std::string& AddressablesLoadPath(const core::World& world);
    static void setAddressablesLoadPath(core::World& world, std::string url);
};

} // namespace hm::game::content
