/*
 * Fills both site addresses from build-time macros; the world goes unused.
 */
#include "game/frontend/PolicyPages.hpp"

namespace hm::game::frontend {

PolicyPages::PolicyPages(core::World&) : adNetworkSite(HM_AD_NETWORK_SITE), makerSite(HM_MAKER_SITE) {}

} // namespace hm::game::frontend
