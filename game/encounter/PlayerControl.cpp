/*
 * Request flags are served in onUpdate(), which clears each one as it handles it and moves the
 * player last. Two coroutines carry the work that takes time: Reloaded() keeps DontMove set for
 * the length of a reload, and PlayAction() steps through a wave. A wave changes the music by the
 * same route as outside callers, setting idx_mus and changeMusic for onUpdate() to pick up.
 */
#include "game/encounter/PlayerControl.hpp"

#include "engine/anim/Animator.hpp"
#include "engine/anim/ClipPlayer.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "game/encounter/EncounterUtil.hpp"
#include "game/encounter/Shooting.hpp"

namespace hm::game::encounter {

namespace {
// Returns null both for a null object and for one without a ClipPlayer, so callers need a single
// check.
anim::ClipPlayer* clipsOf(const core::SceneObject* o) {
    return o ? o->getComponent<anim::ClipPlayer>() : nullptr;
}
void playDefault(const core::SceneObject* o) {
    if (auto* c = clipsOf(o)) c->play();
}
} // namespace

// The function-local static builds the table once, on the first call. The private reloading_ is
// not part of it.
const reflect::TypeInfo& PlayerControl::staticType() {
    static const auto info = reflect::TypeBuilder<PlayerControl>("PlayerControl")
                                 .field("speed", &PlayerControl::speed)
                                 .field("Player", &PlayerControl::Player)
                                 .field("FlashLight", &PlayerControl::FlashLight)
                                 .field("Footsteps", &PlayerControl::Footsteps)
                                 .field("audioTime", &PlayerControl::audioTime)
                                 .field("FloorZoneType", &PlayerControl::FloorZoneType)
                                 .field("AnimatedObject", &PlayerControl::AnimatedObject)
                                 .field("run", &PlayerControl::run)
                                 .field("fl", &PlayerControl::fl)
                                 .field("changeMusic", &PlayerControl::changeMusic)
                                 .field("reload", &PlayerControl::reload)
                                 .field("DontMove", &PlayerControl::DontMove)
                                 .field("PlayerKick", &PlayerControl::PlayerKick)
                                 .field("nextAction", &PlayerControl::nextAction)
                                 .field("MusicBackgrounds", &PlayerControl::MusicBackgrounds)
                                 .field("PlayerKickSound", &PlayerControl::PlayerKickSound)
                                 .field("MainBackgroundAudio", &PlayerControl::MainBackgroundAudio)
                                 .field("HitEffectObject", &PlayerControl::HitEffectObject)
                                 .field("DoorHolder", &PlayerControl::DoorHolder)
                                 .field("CapBoardHolder", &PlayerControl::CapBoardHolder)
                                 .field("Copter", &PlayerControl::Copter)
                                 .field("idx_mus", &PlayerControl::idx_mus)
                                 .field("ActionNum", &PlayerControl::ActionNum)
                                 .field("Kills", &PlayerControl::Kills)
                                 .field("stateAnim", &PlayerControl::stateAnim)
                                 .field("ZombieGroupSelection", &PlayerControl::ZombieGroupSelection)
                                 .field("ActionBottles", &PlayerControl::ActionBottles)
                                 .build();
    return info;
}

// Looks the gun up afresh on each call. The result is null when Player is unset or carries no
// Shooting, so it must be checked.
Shooting* PlayerControl::gun() const {
    return Player ? Player->object().getComponent<Shooting>() : nullptr;
}

void PlayerControl::onUpdate() {
    const float dt = world().time().deltaTime;
    auto& in = world().service<input::Input>();
    anim::ClipPlayer* body = AnimatedObject ? clipsOf(&AnimatedObject->object()) : nullptr;

    if (reload) {
        // Pressing the empty trigger again while the magazine is being swapped asks again; a
        // second swap would add another 100 bullets out of nowhere, so it is refused.
        if (!reloading_) {
            DontMove = true;
            if (body) {
                body->stop();
                body->crossFade("ReloadingM4", 0.3f);
            }
            reloading_ = true;
            startRoutine(Reloaded());
        }
        reload = false;
    }
    if (nextAction) {
        // ActionNum is passed by value, so a later change to the field does not redirect a wave
        // that is already waiting.
        startRoutine(PlayAction(ActionNum));
        nextAction = false;
    }
    if (PlayerKick) {
        detail::oneShot(detail::audioOf(MainBackgroundAudio.get()), PlayerKickSound, 0.5f);
        playDefault(HitEffectObject.get());
        PlayerKick = false;
    }
    // idx_mus must hold the wanted index before this flag is served. The old track stops before
    // the clip is swapped, and a null clip leaves silence.
    if (changeMusic) {
        if (auto* music = detail::audioOf(MainBackgroundAudio.get())) {
            music->stop();
            music->clip = detail::clipAt(MusicBackgrounds, idx_mus);
            if (music->clip) music->play();
        }
        changeMusic = false;
    }
    if (in.getKeyDown("F")) {
        // The old value decides which call is made: with fl true a press only switches the light
        // off, with fl false only on.
        const bool old = fl;
        fl = !fl;
        if (old) detail::setActive(FlashLight.get(), false);
        if (fl) detail::setActive(FlashLight.get(), true);
    }
    // The return comes after the request handling, so hits, music, waves and the flashlight still
    // work while a reload blocks movement.
    if (DontMove) return;
    move(dt);
}

// Shifts the player first and picks the gait afterwards, so a speed chosen by locomotion() takes
// effect on the next frame. The axes come from the body, not from Player, so input follows the way
// the body faces. With h = 1, speed = 5 and dt = 0.02 the step is 0.1 units to the body's right.
void PlayerControl::move(float dt) {
    auto& in = world().service<input::Input>();
    const float h = in.getAxis("Horizontal");
    const float v = in.getAxis("Vertical");
    if (Player && AnimatedObject) {
        Player->setPosition(Player->position() + AnimatedObject->right() * h * speed * dt);
        Player->setPosition(Player->position() + AnimatedObject->forward() * v * speed * dt);
    }
    if (h != 0.0f || v != 0.0f) {
        if (in.getKey("LeftShift")) run = true;
        if (in.getKeyUp("LeftShift")) run = false;
        locomotion(dt, run);
    } else {
        stateAnim = 0;
        if (AnimatedObject)
            if (auto* body = clipsOf(&AnimatedObject->object())) body->crossFade("Idle", 0.3f);
    }
}

void PlayerControl::locomotion(float dt, bool running) {
    auto& in = world().service<input::Input>();
    stateAnim = running ? 2 : 1;
    speed = running ? 5.0f : 1.0f;
    const char* clip = running ? "Run" : "Walk";
    const float period = running ? 0.29f : 0.65f;
    anim::ClipPlayer* body = AnimatedObject ? clipsOf(&AnimatedObject->object()) : nullptr;
    // Vertical comes second, so with both axes in use its sign decides the clip's direction. A
    // negative axis plays the clip backwards.
    for (const char* axis : {"Horizontal", "Vertical"}) {
        const float value = in.getAxis(axis);
        if (value == 0.0f || !body) continue;
        body->state(clip).setSpeed(value > 0.0f ? 1.0f : -1.0f);
        body->crossFade(clip, 0.3f);
    }
    audioTime += dt;
    // The timer restarts from zero and drops the excess. Walking with dt = 0.1 from a fresh timer,
    // the step sounds on the seventh frame, at 0.7 against a period of 0.65.
    if (audioTime >= period) {
        audioTime = 0.0f;
        // A zone outside 0..3 stays silent, though the timer has already restarted.
        if (FloorZoneType >= 0 && FloorZoneType <= 3)
            detail::oneShot(object().getComponent<audio::AudioSource>(),
                            detail::clipAt(Footsteps, FloorZoneType), 0.7f);
    }
}

// The two flags are released outside the gun check, so a missing gun cannot leave the player
// blocked. The gun is fetched after the wait rather than held across it.
core::Routine PlayerControl::Reloaded() {
    co_await core::waitSeconds(1.8f);
    if (Shooting* s = gun()) {
        s->BulletsCount += 100;
        s->capacity -= s->BulletsCount;
    }
    DontMove = false;
    reloading_ = false;
}

// Times add up from the start of the routine. Wave 1 brings group 0 and the door at 7 s. Wave 2
// starts the bottles at 5 s, the music at 9 s, the cap board at 12 s, group 1 at 15 s and groups 2
// to 6 at 20 s. Wave 3 brings group 7 at 7 s, the music at 12 s, the remaining groups at 19 s and
// Copter at 26 s. Another number only waits 5 s and ends.
core::Routine PlayerControl::PlayAction(int actionNum) {
    auto group = [this](std::size_t i) { return detail::objectAt(ZombieGroupSelection, i); };
    co_await core::waitSeconds(5.0f);
    if (actionNum == 1) {
        co_await core::waitSeconds(2.0f);
        detail::setActive(group(0), true);
        playDefault(DoorHolder.get());
    } else if (actionNum == 2) {
        // The list is ordered by role: slot 1 only has its Animator enabled, slots 2 and up are
        // activated now, and slot 0 follows 4 s later and is then destroyed after a delay.
        if (core::SceneObject* b = detail::objectAt(ActionBottles, 1))
            if (auto* controller = b->getComponent<anim::Animator>()) controller->setEnabled(true);
        for (std::size_t i = 2; i < ActionBottles.size(); ++i)
            detail::setActive(ActionBottles[i].get(), true);
        co_await core::waitSeconds(4.0f);
        if (core::SceneObject* first = detail::objectAt(ActionBottles, 0)) {
            first->setActive(true);
            world().destroy(*first, 9.0f);
        }
        idx_mus = 1;
        changeMusic = true;
        co_await core::waitSeconds(3.0f);
        playDefault(CapBoardHolder.get());
        co_await core::waitSeconds(3.0f);
        detail::setActive(group(1), true);
        co_await core::waitSeconds(5.0f);
        for (std::size_t i = 2; i <= 6; ++i)
            detail::setActive(group(i), true);
    } else if (actionNum == 3) {
        co_await core::waitSeconds(2.0f);
        detail::setActive(group(7), true);
        co_await core::waitSeconds(5.0f);
        idx_mus = 1;
        changeMusic = true;
        co_await core::waitSeconds(7.0f);
        // Takes in whatever groups the list holds from index 8 on; with eight or fewer entries the
        // loop does nothing.
        for (std::size_t i = 8; i < ZombieGroupSelection.size(); ++i)
            detail::setActive(group(i), true);
        co_await core::waitSeconds(7.0f);
        detail::setActive(Copter.get(), true);
    }
}

} // namespace hm::game::encounter
