/*
 * Writes the version line once, at start, from the stored development flag, the application's
 * version and the assetVersion field. A later change to one of them does not alter the text
 * already shown.
 */
#include "game/hq/MAIN.hpp"

#include "engine/app/Application.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/prefs/Prefs.hpp"
#include "game/foundation/NumberFormat.hpp"
#include "game/foundation/PrefKeys.hpp"
#include "game/hq/ScreenText.hpp"

namespace hm::game::hq {

namespace keys = foundation::prefkeys;

const reflect::TypeInfo& MAIN::staticType() {
    static const auto info = reflect::TypeBuilder<MAIN>("MAIN")
                                 .field("assetVersion", &MAIN::assetVersion)
                                 .field("AssetsVersion", &MAIN::AssetsVersion)
                                 .build();
    return info;
}

std::string MAIN::versionLine(bool dev, const std::string& appVersion, float assetVersion) {
    return std::string(dev ? "DEV " : "") + "App ver " + appVersion + " Asset Ver " +
           foundation::formatGeneral(assetVersion);
}

void MAIN::onStart() {
    const bool dev = world().service<prefs::Prefs>().getInt(std::string(keys::kDev), keys::kDevDefault) == 1;
    setText(world(), AssetsVersion.get(),
            versionLine(dev, world().service<app::Application>().version(), assetVersion), "MAIN");
}

} // namespace hm::game::hq
