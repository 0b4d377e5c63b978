/*
 * Looks up one row of a constant table, so the returned reference stays valid for the whole run.
 */
#include "engine/render/RenderQuality.hpp"

#include <algorithm>
#include <array>

namespace hm::render {

const RenderQuality& renderQuality(int level) {
    static constexpr std::array<RenderQuality, 6> kLevels = {{
        {0.5f, 0.25f, 1000, 2, false},
        {0.6f, 0.4f, 2000, 3, false},
        {0.75f, 0.6f, 4000, 4, true},
        {0.85f, 0.8f, 8000, 6, true},
        {1.0f, 1.0f, 16000, 8, true},
        {1.0f, 1.0f, 32000, 8, true},
    }};
    // Level -1 reads row 0 and level 9 reads row 5.
    return kLevels[static_cast<std::size_t>(std::clamp(level, 0, static_cast<int>(kLevels.size()) - 1))];
}

} // namespace hm::render
