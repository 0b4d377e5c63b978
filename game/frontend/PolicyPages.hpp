#pragma once
// The web pages the menus open in the browser: the ad network's user-consent policy and the
// game's privacy policy. The sites are build settings (CMake cache variables HM_AD_NETWORK_SITE
// and HM_MAKER_SITE); the pages' paths on them are fixed.

#include "engine/core/Service.hpp"

#include <string>

namespace hm::core {
class World;
} // namespace hm::core

namespace hm::game::frontend {

class PolicyPages : public core::Service {
public:
    explicit PolicyPages(core::World&);

    /// The ad network's company site, scheme and host ("https://www.example.com"), no slash.
    std::string adNetworkSite;
    /// The game maker's web site, scheme and host, no slash.
    std::string makerSite;

    /// The ad network's user-consent policy page.
    std::string adNetworkConsentPolicyUrl() const {
        return adNetworkSite + "/about/company/user-consent-policy/";
    }
    /// The game's privacy policy page.
    std::string privacyPolicyUrl() const { return makerSite + "/privacy/privacy_policy.html"; }
};

} // namespace hm::game::frontend
