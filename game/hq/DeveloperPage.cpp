/*
 * Copies the build-time HM_DEVELOPER_PAGE into the address.
 */
#include "game/hq/DeveloperPage.hpp"

namespace hm::game::hq {

DeveloperPage::DeveloperPage(core::World&) : address(HM_DEVELOPER_PAGE) {}

} // namespace hm::game::hq
