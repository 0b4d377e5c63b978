/*
 * Passes reads and writes of the load path on to the world's catalogue.
 */
#include "game/content/NetworkSettings.hpp"

#include "engine/catalogue/Catalogue.hpp"

namespace hm::game::content {

const std::string& NetworkSettings::AddressablesLoadPath(const core::World& world) {
    // The function returns a reference, so the fallback for a world without a catalogue must
    // outlive the call; a plain local would dangle.
    static const std::string none;
    const auto* c = world.findService<catalogue::Catalogue>();
    return c ? c->loadPath() : none;
}

void NetworkSettings::setAddressablesLoadPath(core::World& world, std::string url) {
    world.service<catalogue::Catalogue>().setLoadPath(std::move(url));
}

} // namespace hm::game::content
