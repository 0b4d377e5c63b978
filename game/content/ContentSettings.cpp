/*
 * Takes the content server addresses from build macros and derives the bundle folder's URL.
 */
#include "game/content/ContentSettings.hpp"

namespace hm::game::content {

ContentSettings::ContentSettings(core::World&)
    : productionUrl(HM_PRODUCTION_CONTENT_URL), developmentUrl(HM_DEVELOPMENT_CONTENT_URL),
      probeUrl(HM_PROBE_URL) {}

std::string ContentSettings::developmentBundleUrl() const {
    std::string base = developmentUrl;
    // Trailing slashes go first, so "host" and "host//" both give "host/AssetBundles/Android/".
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/AssetBundles/Android/";
}

} // namespace hm::game::content
