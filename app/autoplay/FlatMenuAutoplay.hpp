#pragma once
// The autoplayer's way through the flat front door: English, non-personalised ads, the notice,
// the settings as they are, then the HQ: three rewarded videos, a health upgrade, one upgrade
// too many (the store sends it to "NOCOINS"), and the first mission, whose level it then plays.

#include "app/Autoplayer.hpp"

#include <memory>

namespace hm::bootstrap::autoplay {

std::unique_ptr<ScenePlayer> flatMenuPlayer();

} // namespace hm::bootstrap::autoplay
