#pragma once
// OtherGames: a link to the maker's other games — its developer page on the app store.

#include "engine/core/Behaviour.hpp"

namespace hm::game::hq {

class OtherGames : public core::Behaviour {
    HM_COMPONENT(OtherGames)
public:
    OtherGames() { setHooks(None); }
    OtherGames(const OtherGames&) = default;

    /// Opens the developer page in the browser.
    void Redirect();
};

} // namespace hm::game::hq
