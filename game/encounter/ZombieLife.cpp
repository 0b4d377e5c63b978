/*
 * Plays the hit reaction of a zombie and holds its navigation while it lasts. Shooting raises
 * receive; onUpdate() answers by starting the "Hit" clip, switching the agent off and setting
 * endShoot, then gives control back to ZombieLogic once the clip has stopped. Components with
 * collisions set skip all of this and merely point to their root through Zombie.
 */
#include "game/encounter/ZombieLife.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "game/encounter/ZombieLogic.hpp"

namespace hm::game::encounter {

const reflect::TypeInfo& ZombieLife::staticType() {
    static const auto info = reflect::TypeBuilder<ZombieLife>("ZombieLife")
                                 .field("receive", &ZombieLife::receive)
                                 .field("endShoot", &ZombieLife::endShoot)
                                 .field("collisions", &ZombieLife::collisions)
                                 .field("FirstAction", &ZombieLife::FirstAction)
                                 .field("SledgeHammer", &ZombieLife::SledgeHammer)
                                 .field("BigZombie", &ZombieLife::BigZombie)
                                 .field("cap", &ZombieLife::cap)
                                 .field("anim", &ZombieLife::anim)
                                 .field("AnimLen", &ZombieLife::AnimLen)
                                 .field("currTime", &ZombieLife::currTime)
                                 .field("bullets", &ZombieLife::bullets)
                                 .field("resetPoseTime", &ZombieLife::resetPoseTime)
                                 .field("Zombie", &ZombieLife::Zombie)
                                 .build();
    return info;
}

void ZombieLife::onStart() {
    if (collisions) return;
    anim = object().getComponent<anim::ClipPlayer>();
    logic_ = object().getComponent<ZombieLogic>();
    if (anim) AnimLen = anim->state("Hit").length();
}

// The cached state is valid only for the player it came from, so a changed anim forces a new
// lookup. A failed lookup is not kept as a result and is tried again on the next call.
anim::ClipState& ZombieLife::hitState() {
    anim::ClipPlayer* player = anim.get();
    if (hit_.state && hit_.from.get() == player) return *hit_.state;
    // A player without the clip keeps answering (and warning) through state().
    hit_.from = player;
    hit_.state = player->find("Hit");
    return hit_.state ? *hit_.state : player->state("Hit");
}

void ZombieLife::onUpdate() {
    if (collisions || SledgeHammer || !anim) return;
    ZombieLogic* logic = logic_.get();
    anim::ClipState& hit = hitState();
    // Converts the clip's fraction into seconds: 0.5 of a 1.2 s clip gives 0.6.
    currTime = hit.normalizedTime() * hit.length();

    if (receive) {
        // The first hit passes the wake-up to ZombieLogic once; later hits skip it.
        if (FirstAction) {
            if (logic) logic->firstAction = true;
            FirstAction = false;
        }
        endShoot = false;
        if (currTime < AnimLen) {
            hit.setNormalizedTime(currTime + world().random().range(0.1f, 0.5f));
            if (logic) {
                logic->free = false;
                if (logic->agent) logic->agent->setEnabled(false);
            }
            anim->crossFade("Hit", 0.3f);
        }
        if (currTime > AnimLen) {
            hit.setNormalizedTime(0.3f);
            anim->crossFade("Hit", 0.3f);
        }
        receive = false;
        endShoot = true;
    }
    if (endShoot && !anim->isPlaying("Hit")) endShoot = false;
    // FirstAction holds this back until the first hit, so an untouched zombie does not get its
    // agent enabled from here.
    if (!receive && !endShoot && !FirstAction && logic) {
        if (logic->agent) logic->agent->setEnabled(true);
        logic->free = true;
    }
}

} // namespace hm::game::encounter
