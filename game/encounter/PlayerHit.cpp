#include "encounter/PlayerHit.hpp"

#include "core/World.hpp"
#include "encounter/PlayerControl.hpp"
#include "physics/Collider.hpp"
#include "reflect/TypeInfo.hpp"

namespace hm::game::encounter {

const reflect::TypeInfo& PlayerHit::staticType() {
    static const auto info =
        reflect::TypeBuilder<PlayerHit>("PlayerHit").field("MainCam", &PlayerHit::MainCam).build();
    return info;
}

void PlayerHit::onStart() {
    MainCam = world().find("Main Camera");
}

void PlayerHit::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag("Enemy") || !MainCam) return;
    if (auto* pc = MainCam->getComponent<PlayerControl>()) pc->PlayerKick = true;
}

} // namespace hm::game::encounter
