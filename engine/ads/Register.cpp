#include "engine/ads/Register.hpp"

namespace hm::ads {

void registerTypes(reflect::Registry& /*r*/) {}

} // namespace hm::ads
