#pragma once
// The maker's developer page on the app store, which the HQ's "other games" link opens. A build
// setting (CMake cache variable HM_DEVELOPER_PAGE).

#include "engine/core/Service.hpp"

#include <string>

namespace hm::core {
class World;
} // namespace hm::core

namespace hm::game::hq {

class DeveloperPage : public core::Service {
public:
    explicit DeveloperPage(core::World&);
    /// A full https:// address.
    std::string address;
};

} // namespace hm::game::hq
