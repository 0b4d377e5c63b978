#pragma once
// MAIN: the HQ's main screen. Writes the version line when it starts:
// ["DEV "] "App ver " <application version> " Asset Ver " <assetVersion>, the "DEV " prefix
// only when the start scene ran against the development content server.

#include "engine/core/Behaviour.hpp"

namespace hm::game::hq {

class MAIN : public core::Behaviour {
    HM_COMPONENT(MAIN)
public:
    MAIN() { setHooks(None); }
    MAIN(const MAIN&) = default;

    /// Version number of the downloaded content, written in the general form of a float.
    float assetVersion = 0.0f;
    /// The object whose Text shows the version line.
    core::Ref<core::SceneObject> AssetsVersion;

    void onStart() override;

    /// The version line for a development flag, application version and asset version.
    static std::string versionLine(bool dev, const std::string& appVersion, float assetVersion);
};

} // namespace hm::game::hq
