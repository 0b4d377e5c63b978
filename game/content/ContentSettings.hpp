#pragma once
// The build settings of content delivery: where the production and development content servers
// are and which page the connectivity probe fetches. Defaults come from the build (CMake cache
// variables HM_PRODUCTION_CONTENT_URL, HM_DEVELOPMENT_CONTENT_URL, HM_PROBE_URL); the app may
// override them from its command line, tests set them to servers on 127.0.0.1.

#include "engine/core/Service.hpp"

#include <string>

namespace hm::game::content {

class ContentSettings : public core::Service {
public:
    explicit ContentSettings(core::World&);

    /// Base URL of the production content server; its path ends in "/production/hollowmere/11".
    std::string productionUrl;
    /// Base URL of the development content server (its root, no path).
    std::string developmentUrl;
    /// The run asks for the development server (`hollowmere --dev`): the start screen takes it
    /// whatever its scene says.
    bool useDevelopmentServer = false;
    /// A well-known, always-available web page fetched to test connectivity.
    std::string probeUrl;
    /// Base URL of the development server's asset-bundle folder ("/AssetBundles/Android/").
    std::string developmentBundleUrl() const;
};

} // namespace hm::game::content
