#pragma once
// What the HQ screens write into their texts: a Text set by object, the texts in the current
// language, and the number forms they use (a balance as a float in its general form, a price
// as a decimal integer).

#include "engine/core/World.hpp"

#include <string>
#include <string_view>

namespace hm::game::hq {

/// Sets the text of the Text on `object`. When the scene gives no object or no Text, a warning
/// names `who` (the screen) and nothing changes.
void setText(core::World& world, core::SceneObject* object, std::string text, std::string_view who);

/// `english` in the current language, "{0}" replaced by `arg`. The English text is the string
/// table's key, so a language without an entry for it shows the English text as written.
std::string translate(core::World& world, std::string_view english, std::string_view arg = {});

/// A gem balance as the screens write it: the general form of a float (200, 212.5; a whole
/// number has no decimal point).
std::string balanceText(float gems);

} // namespace hm::game::hq
