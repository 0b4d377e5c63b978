/*
 * Runs a zombie as one ordered pass per frame: wake-up, then death, then voices and movement while
 * `free` is set, then the big-zombie steps, which do not wait for `free`. Movement picks attack or
 * locomotion by the distance measured earlier in the same frame. Attack timing lives in
 * coroutines: the frame code clears `Waiting` when it starts them, and the collider routine sets
 * it again when the attack window closes. `IDAttack` is shared between the two, so clips,
 * colliders and swooshes agree on the current attack. Death runs its one-time work once, reports
 * the kill to the camera's PlayerControl, and removes the object after a delay.
 */
#include "game/encounter/ZombieLogic.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/Collider.hpp"
#include "game/encounter/CameraShake.hpp"
#include "game/encounter/EncounterUtil.hpp"
#include "game/encounter/PlayerControl.hpp"
#include "game/encounter/ZombieLife.hpp"

#include <glm/glm.hpp>

namespace hm::game::encounter {

using detail::clipAt;
using detail::oneShot;

namespace {
// Seconds for clip fades.
constexpr float kFade = 0.3f;
// Inclusive limit: at exactly 5.0 from the target the zombie attacks instead of moving on.
constexpr float kAttackDistance = 5.0f;
constexpr float kBigZombieArrival = 45.0f;
constexpr float kCorpseSeconds = 5.0f;
} // namespace

// The type description is built once, on the first call. The strings are the names under which
// fields are reached from outside the code, so renaming a member must leave its string alone. The
// private timers and lookups are not registered.
const reflect::TypeInfo& ZombieLogic::staticType() {
    static const auto info = reflect::TypeBuilder<ZombieLogic>("ZombieLogic")
                                 .field("agent", &ZombieLogic::agent)
                                 .field("target", &ZombieLogic::target)
                                 .field("anim", &ZombieLogic::anim)
                                 .field("HandItem", &ZombieLogic::HandItem)
                                 .field("HandItems", &ZombieLogic::HandItems)
                                 .field("itemID", &ZombieLogic::itemID)
                                 .field("IDPose", &ZombieLogic::IDPose)
                                 .field("IDAttack", &ZombieLogic::IDAttack)
                                 .field("Cap", &ZombieLogic::Cap)
                                 .field("life", &ZombieLogic::life)
                                 .field("free", &ZombieLogic::free)
                                 .field("firstAction", &ZombieLogic::firstAction)
                                 .field("walkingVoice", &ZombieLogic::walkingVoice)
                                 .field("Waiting", &ZombieLogic::Waiting)
                                 .field("DeathCap", &ZombieLogic::DeathCap)
                                 .field("SledgeHammer", &ZombieLogic::SledgeHammer)
                                 .field("Epileptic", &ZombieLogic::Epileptic)
                                 .field("Bottle", &ZombieLogic::Bottle)
                                 .field("ActivateActionAfterFirst", &ZombieLogic::ActivateActionAfterFirst)
                                 .field("Impact", &ZombieLogic::Impact)
                                 .field("RandomMoves", &ZombieLogic::RandomMoves)
                                 .field("BottleStanding", &ZombieLogic::BottleStanding)
                                 .field("Stopped", &ZombieLogic::Stopped)
                                 .field("changeStand", &ZombieLogic::changeStand)
                                 .field("BigZombie", &ZombieLogic::BigZombie)
                                 .field("resetShake", &ZombieLogic::resetShake)
                                 .field("Dead", &ZombieLogic::Dead)
                                 .field("BottleMesh", &ZombieLogic::BottleMesh)
                                 .field("LookHolder", &ZombieLogic::LookHolder)
                                 .field("HeadHolder", &ZombieLogic::HeadHolder)
                                 .field("SFX", &ZombieLogic::SFX)
                                 .field("ChannelSFX_1", &ZombieLogic::ChannelSFX_1)
                                 .field("ChannelSFX_2", &ZombieLogic::ChannelSFX_2)
                                 .field("MainCam", &ZombieLogic::MainCam)
                                 .field("ThunderSource", &ZombieLogic::ThunderSource)
                                 .field("EpicAxeSource", &ZombieLogic::EpicAxeSource)
                                 .field("ZombieVoices", &ZombieLogic::ZombieVoices)
                                 .field("ZombieHurts", &ZombieLogic::ZombieHurts)
                                 .field("KickColliders", &ZombieLogic::KickColliders)
                                 .field("HitSwooshes", &ZombieLogic::HitSwooshes)
                                 .field("ZombieFoot", &ZombieLogic::ZombieFoot)
                                 .field("ZombieDead", &ZombieLogic::ZombieDead)
                                 .field("SledgeImpact", &ZombieLogic::SledgeImpact)
                                 .field("ThrowBottleTime", &ZombieLogic::ThrowBottleTime)
                                 .field("ZombieColliders", &ZombieLogic::ZombieColliders)
                                 .field("upperBody", &ZombieLogic::upperBody)
                                 .operation("HideBottleMesh", &ZombieLogic::HideBottleMesh)
                                 .build();
    return info;
}

// Each lookup is redone only while nothing is found, so a component added or removed later is
// still seen exactly as a fresh search would.
audio::AudioSource* ZombieLogic::ownAudio() const {
    if (auto* a = lookups_.audio.get()) return a;
    lookups_.audio = object().getComponent<audio::AudioSource>();
    return lookups_.audio.get();
}

ZombieLife* ZombieLogic::ownLife() const {
    if (auto* l = lookups_.life.get()) return l;
    lookups_.life = object().getComponent<ZombieLife>();
    return lookups_.life.get();
}

// The control sits on the camera object, so the cache is valid only for the camera it was found
// on. A different `MainCam`, or a control that has gone, leads to a new search. Returns null
// without a camera or a control, and callers must check.
PlayerControl* ZombieLogic::playerControl() const {
    const core::SceneObject* cam = MainCam.get();
    if (!cam) return nullptr;
    if (cam == lookups_.playerFrom)
        if (auto* p = lookups_.player.get()) return p;
    lookups_.playerFrom = cam;
    lookups_.player = cam->getComponent<PlayerControl>();
    return lookups_.player.get();
}

// Only raises a flag on the CameraShake beside this component; a zombie without one does nothing
// here. Density and decay stay as they were.
void ZombieLogic::shake() {
    CameraShake* s = lookups_.shake.get();
    if (!s) {
        lookups_.shake = object().getComponent<CameraShake>();
        s = lookups_.shake.get();
    }
    if (s) s->Shaking = true;
}

// ---- start -------------------------------------------------------------------------------------

void ZombieLogic::onStart() {
    // These two lookups replace whatever the scene had assigned.
    SFX = world().find("SFX");
    MainCam = world().find("Main Camera");
    // `Cap` gates both dying and attacking, and `Waiting` means that no attack window is open, so
    // both must be true before the first frame.
    Cap = true;
    Waiting = true;
    // The upper bound is exclusive, so the first wait is 2, 3 or 4 whole seconds.
    randomTimeVoice = static_cast<float>(world().random().range(2, 5));
    // Bottle throwers and the big zombie keep the targets they were given.
    if (!BottleStanding && !BigZombie) {
        target.clear();
        for (core::SceneObject* p : world().findAllWithTag("Player"))
            target.emplace_back(p);
    }
    agent = object().getComponent<nav::NavAgent>();
    anim = object().getComponent<anim::ClipPlayer>();
    // For the running thrower, the throw goes on its own layer and is limited to the upper body
    // when that bone is set, so the legs can keep playing "Run" beneath it.
    if (BottleStanding && !Stopped && anim) {
        anim->state("AttackBottle").setLayer(5);
        if (upperBody) anim->addMixingTransform("AttackBottle", *upperBody);
    }
}

// ---- every frame -------------------------------------------------------------------------------

void ZombieLogic::onUpdate() {
    const float dt = world().time().deltaTime;

    // Waking comes before the death check, so a zombie woken and killed in the same frame already
    // has `ActivateActionAfterFirst` set when its kill is counted.
    if (firstAction) awaken();

    // Runs each frame while the corpse lies there. The first such frame clears `free`, which also
    // skips the movement block below.
    if (life <= 0.0f && Cap) dieFrame(dt);
    // The corpse may have been removed this frame: nothing below may touch it.
    if (object().isDestroyRequested()) return;

    if (free) {
        if (walkingVoice) {
            changeTimeVoices += dt;
            if (changeTimeVoices >= randomTimeVoice) {
                const int n = static_cast<int>(ZombieVoices.size());
                // Entry 0 is left out because it is the wake-up voice: with 4 clips the draw is 1,
                // 2 or 3. With fewer than two clips nothing plays, but the timer still restarts
                // below.
                if (auto* a = ownAudio(); a && n > 1) {
                    a->clip = ZombieVoices[static_cast<std::size_t>(world().random().range(1, n))];
                    a->loop = true;
                    a->volume = 0.45f;
                    a->play();
                }
                randomTimeVoice = static_cast<float>(world().random().range(2, 5));
                changeTimeVoices = 0.0f;
            }
        }
        if (!Stopped) {
            if (core::SceneObject* t = detail::objectAt(target, 0)) {
                // The distance is taken before any branch uses it. Without a target, the last
                // measured value stays in place.
                const glm::vec3 goal = t->transform().position();
                if (agent) agent->setDestination(goal);
                distance = glm::distance(goal, transform().position());
                distanceMeasured_ = true;
            }
            if (!HandItem) {
                if (RandomMoves && !BottleStanding) chaseAndAttack(dt);
                if (BottleStanding && !BigZombie) runningThrower(dt);
            }
        }
        if (BottleStanding && Stopped && !BigZombie) standingThrower(dt);
    }

    // Standing is tested before approaching, so a big zombie that arrives in this frame begins its
    // standing cycle in the next one.
    if (BigZombie && Stopped && !Dead) bigZombieStanding(dt);
    if (BigZombie && !Stopped && !Dead) bigZombieApproach(dt);
}

// Runs once per request, since it clears `firstAction` itself. It starts the wake-up sounds and
// the delayed music, enables the agent, and marks this zombie's later death as the one that starts
// wave 1.
void ZombieLogic::awaken() {
    detail::playAssigned(SFX.get());
    startRoutine(PlayAction());
    if (agent) agent->setEnabled(true);
    firstAction = false;
    if (auto* a = ownAudio()) {
        a->clip = clipAt(ZombieVoices, 0);
        a->stop();
        a->volume = 0.75f;
        a->maxDistance = 50.0f;
        a->loop = false;
        if (a->clip) a->play();
    }
    detail::playAssigned(ThunderSource.get());
    // Clears the dormant mark on the life component, which holds the zombie back until its first
    // hit.
    if (auto* l = ownLife()) l->FirstAction = false;
    ActivateActionAfterFirst = true;
}

// `DeathCap` separates the one-time work of dying from the corpse timer, which runs on every call.
void ZombieLogic::dieFrame(float dt) {
    if (!DeathCap) {
        free = false;
        Dead = true;
        // The life component frees the zombie whenever no hit reaction plays, so it is switched
        // off to keep the corpse from moving again.
        if (auto* l = ownLife()) l->setEnabled(false);
        detail::setActive(detail::objectAt(KickColliders, 0), false);
        detail::setActive(detail::objectAt(KickColliders, 1), false);
        for (const auto& c : ZombieColliders)
            detail::setActive(c.get(), false);
        if (auto* a = ownAudio()) {
            // A walking voice may still be looping, so it is stopped and looping is turned off
            // before the death clip is assigned.
            a->stop();
            a->loop = false;
            a->clip = ZombieDead;
            if (a->clip) a->play();
        }
        // Draws 0, 1 or 2, matching the three entries of `kDeaths`. The big zombie ignores the
        // draw and uses "Death01".
        DeathRandom = world().random().range(0, 3);
        if (anim) {
            static constexpr const char* kDeaths[] = {"Death01", "Death22", "Death11"};
            anim->crossFade(BigZombie ? "Death01" : kDeaths[DeathRandom], kFade);
        }
        if (agent) agent->setSpeed(0.0f);
        // A dormant first-action zombie killed before it was ever shot (the axe) would otherwise
        // never start wave 1 and the level could not go on: its death counts as its awakening.
        if (auto* l = ownLife(); l && l->FirstAction) {
            l->FirstAction = false;
            ActivateActionAfterFirst = true;
        }
        // Must follow the dormant check above, because `countKill` reads
        // `ActivateActionAfterFirst`.
        countKill();
        DeathCap = true;
    }
    // The time is tested before it is advanced. With frames of 0.5 s the timer reads 5.0 after ten
    // frames, an eleventh still adds to it, and the twelfth requests removal.
    if (AnimSDeathTime <= kCorpseSeconds)
        AnimSDeathTime += dt;
    else
        world().destroy(object());
}

// Advances the waves from the kill count. The tests run in sequence, not as alternatives, so a
// stage change in one is seen by the next. Resetting `Kills` to 0 along with the stage keeps one
// death from passing through two stages: the first kill in stage 1 gives stage 2 with 0 kills,
// which fails the test for 6.
void ZombieLogic::countKill() {
    PlayerControl* p = playerControl();
    if (!p) return;
    p->Kills += 1;
    if (p->ActionNum == 0 && p->Kills == 1) {
        p->idx_mus = 0;
        p->changeMusic = true;
    }
    if (p->ActionNum == 1 && p->Kills == 1) {
        p->Kills = 0;
        p->ActionNum = 2;
        p->nextAction = true;
    }
    if (p->ActionNum == 2 && p->Kills == 6) {
        p->idx_mus = 0;
        p->changeMusic = true;
        p->Kills = 0;
        p->ActionNum = 3;
        p->nextAction = true;
    }
    // Stage 3 repeats: each sixth kill restarts the count and asks for a music change, without
    // requesting a next action.
    if (p->ActionNum == 3 && p->Kills == 6) {
        p->idx_mus = 0;
        p->changeMusic = true;
        p->Kills = 0;
        p->ActionNum = 3;
    }
    // Comes last so that it overrides the counting above: whatever the stage was, the death of the
    // awakened zombie leaves stage 1 with 0 kills. Clearing the flag makes this happen once.
    if (ActivateActionAfterFirst) {
        p->Kills = 0;
        p->ActionNum = 1;
        p->nextAction = true;
        ActivateActionAfterFirst = false;
    }
}

// ---- chasing and attacking ---------------------------------------------------------------------

void ZombieLogic::chaseAndAttack(float dt) {
    if (Epileptic && anim) {
        // The twitch layer is set up once; adding the bone again each frame would only pile up
        // duplicate mixing entries.
        if (!epilepticMixing_) {
            anim->state("Hit").setLayer(5);
            if (upperBody) anim->addMixingTransform("Hit", *upperBody);
            epilepticMixing_ = true;
        }
        anim->blend("Hit", 1.0f, kFade);
    }
    ChangePoseTime += dt;
    // The threshold is drawn anew each frame, so the pose can change as soon as 2 seconds have
    // passed and does so at 4 seconds at the latest. The new pose is 0 or 1, which replaces a
    // scene value of 2.
    const int threshold = world().random().range(2, 5);
    if (ChangePoseTime >= static_cast<float>(threshold)) {
        IDPose = world().random().range(0, 2);
        ChangePoseTime = 0.0f;
    }
    if (distance <= kAttackDistance)
        attackBranch();
    else
        locomotionBranch(dt);
}

void ZombieLogic::attackBranch() {
    if (!Cap) return;
    // Opens one attack window. Both routines start from the same `IDAttack`, and clearing
    // `Waiting` keeps later frames from starting them again until the collider routine is done.
    if (Waiting) {
        startRoutine(ResetHitColliders());
        startRoutine(SwooshSounds());
        Waiting = false;
    }
    // The weapon flags are exclusive cases: a zombie with both set matches none of the three.
    const bool plain = !SledgeHammer && !Bottle;
    const bool bottleOnly = Bottle && !SledgeHammer;
    const bool sledgeOnly = SledgeHammer && !Bottle;
    // Pose 2 suppresses the clips and the slowdown here, but the window above has already been
    // opened.
    if (plain && IDPose != 2 && anim && agent) {
        if (IDAttack == 0) {
            agent->setSpeed(0.5f);
            anim->crossFade("Attack", kFade);
        } else if (IDAttack == 1) {
            agent->setSpeed(0.5f);
            anim->crossFade("Kick", kFade);
        }
    }
    if (bottleOnly && IDPose != 2 && anim && agent) {
        if (IDAttack == 0) {
            agent->setSpeed(0.5f);
            anim->crossFade("AttackBottle", kFade);
        } else if (IDAttack == 1) {
            agent->setSpeed(0.5f);
            anim->crossFade("Kick", kFade);
        }
    }
    if (sledgeOnly && anim) {
        if (agent) agent->setSpeed(0.5f);
        anim::ClipState& swing = anim->state("AttackAxe");
        sledgeAnimTime = swing.length();
        // The impact falls in the last 0.7 s of the swing: for a 3 s clip, from 2.3 s on. `Impact`
        // limits it to once per swing.
        if (swing.time() >= sledgeAnimTime - 0.7f && !Impact) {
            oneShot(detail::audioOf(SFX.get()), SledgeImpact, 1.5f);
            shake();
            Impact = true;
        }
        // Rewinds for the next swing and rearms the impact. This follows the impact test, so a
        // long frame that jumps straight to the end still plays the impact first.
        if (swing.time() >= sledgeAnimTime) {
            Impact = false;
            swing.setTime(0.0f);
        }
        anim->crossFade("AttackAxe", kFade);
    }
}

// The timer is shared by all gaits and restarts from 0, dropping any overshoot. With 0.5 s
// gathered while walking, a change to the 0.3 s running period sounds a step at once.
void ZombieLogic::footstep(float dt, float period) {
    footStepTime += dt;
    if (footStepTime >= period) {
        oneShot(ownAudio(), ZombieFoot, 1.0f);
        footStepTime = 0.0f;
    }
}

void ZombieLogic::locomotionBranch(float dt) {
    const bool plain = !SledgeHammer && !Bottle;
    const bool bottleOnly = Bottle && !SledgeHammer;
    const bool sledgeOnly = SledgeHammer && !Bottle;
    // Speed is set again each frame because an attack lowers it to 0.5, and nothing else here
    // restores it.
    auto drive = [&](float speed, float acceleration) {
        if (!agent) return;
        agent->setSpeed(speed);
        agent->setAcceleration(acceleration);
    };
    auto fade = [&](const char* clip) {
        if (anim) anim->crossFade(clip, kFade);
    };
    if (IDPose == 0) {
        footstep(dt, 0.7f);
        walkingVoice = true;
        if (plain)
            fade("Walk");
        else if (sledgeOnly)
            fade("WalkAxe");
        else if (bottleOnly)
            fade("WalkBottle");
        drive(1.5f, 8.0f);
    } else if (IDPose == 1) {
        // The sledgehammer has no running clip: it keeps "WalkAxe" and the slow step period, and
        // only moves faster, 5.0 against 1.5.
        if (plain) {
            footstep(dt, 0.3f);
            drive(6.0f, 10.0f);
            fade("Run");
        } else if (bottleOnly) {
            footstep(dt, 0.3f);
            drive(6.0f, 10.0f);
            fade("RunBottle");
        } else if (sledgeOnly) {
            footstep(dt, 0.7f);
            drive(5.0f, 10.0f);
            fade("WalkAxe");
        }
    }
}

// ---- throwers and the big zombie ---------------------------------------------------------------

void ZombieLogic::runningThrower(float dt) {
    footStepTime += dt;
    ThrowBottleTime += dt;
    if (footStepTime >= 0.3f) {
        oneShot(ownAudio(), ZombieFoot, 1.0f);
        footStepTime = 0.0f;
    }
    // One throw takes 2 seconds: the clip is requested from 1.0, the bottle is hidden from 1.7 and
    // shown again at 2.0. The restart must come before the two tests below, or the frame that
    // shows the bottle would hide it again.
    if (ThrowBottleTime >= 2.0f) {
        detail::setActive(BottleMesh.get(), true);
        ThrowBottleTime = 0.0f;
    }
    if (ThrowBottleTime >= 1.0f && anim) anim->crossFade("AttackBottle", kFade);
    if (ThrowBottleTime >= 1.7f) detail::setActive(BottleMesh.get(), false);
    if (agent) {
        agent->setSpeed(6.0f);
        agent->setAcceleration(10.0f);
    }
    if (anim) anim->crossFade("Run", kFade);
}

void ZombieLogic::standingThrower(float dt) {
    if (agent) agent->setEnabled(false);
    ThrowBottleTime += dt;
    // `changeStand` is true while idling and ready to throw. Clearing it here keeps the clip from
    // being requested again on later frames of the same throw.
    if (ThrowBottleTime >= 5.0f && changeStand) {
        if (anim) anim->crossFade("AttackBottle", kFade);
        changeStand = false;
    }
    // The cycle is 5.6 s long: bottle in hand from 3.0, throw at 5.0, bottle gone at 5.2.
    // Restarting here lets the last test return to idle in the same frame and rearm the throw.
    if (ThrowBottleTime >= 5.6f) ThrowBottleTime = 0.0f;
    if (ThrowBottleTime >= 3.0f && ThrowBottleTime < 5.2f) detail::setActive(BottleMesh.get(), true);
    if (ThrowBottleTime >= 5.2f) detail::setActive(BottleMesh.get(), false);
    if (ThrowBottleTime <= 1.0f && !changeStand) {
        if (anim) anim->crossFade("Idle2", kFade);
        changeStand = true;
    }
}

void ZombieLogic::bigZombieStanding(float dt) {
    if (agent) agent->setEnabled(false);
    if (anim) {
        // At a fifth of normal speed, the 3 seconds between the start of the swing at 5.0 and the
        // shake at 8.0 cover 0.6 s of the clip. Changing this speed shifts the shake against the
        // swing.
        if (auto* s = anim->find("AttackAxe")) s->setSpeed(0.2f);
        if (auto* s = anim->find("Idle2")) s->setSpeed(0.2f);
    }
    ThrowBottleTime += dt;
    if (ThrowBottleTime >= 5.0f && changeStand) {
        const int n = static_cast<int>(ZombieVoices.size());
        if (n > 0) oneShot(ownAudio(), clipAt(ZombieVoices, world().random().range(0, n)), 1.0f);
        detail::playAssigned(EpicAxeSource.get());
        if (anim) anim->crossFade("AttackAxe", kFade);
        changeStand = false;
    }
    // `resetShake` allows one shake per cycle and is rearmed when the zombie goes back to idle.
    // The slam sets its own density and decay, unlike `shake()`.
    if (ThrowBottleTime >= 8.0f && resetShake) {
        if (auto* s = object().getComponent<CameraShake>()) {
            s->SetDensity = 0.2f;
            s->SetDecay = 0.01f;
            s->Shaking = true;
        }
        resetShake = false;
    }
    // Ends the 10.9 s cycle. The idle test below then passes in the same frame and rearms both the
    // swing and the shake.
    if (ThrowBottleTime >= 10.9f) ThrowBottleTime = 0.0f;
    if (ThrowBottleTime <= 1.0f && !changeStand) {
        if (anim) anim->crossFade("Idle2", kFade);
        changeStand = true;
        resetShake = true;
    }
}

void ZombieLogic::bigZombieApproach(float dt) {
    footStepTime += dt;
    if (footStepTime >= 2.8f) {
        // The step sound is whatever clip the zombie's own audio source currently holds.
        if (auto* a = ownAudio(); a && a->clip) a->play();
        shake();
        footStepTime = 0.0f;
    }
    if (SledgeHammer && !Bottle && anim) anim->crossFade("WalkAxe", kFade);
    if (anim)
        if (auto* s = anim->find("WalkAxe")) s->setSpeed(0.25f);
    if (agent) {
        agent->setSpeed(10.0f);
        agent->setAcceleration(8.0f);
    }
    // Distance is measured only while the zombie is free and not stopped, so arrival has to wait
    // for that even though the approach itself runs without it.
    if (distanceMeasured_ && distance <= kBigZombieArrival) {
        // The pivots carry the set pieces' smooth look-at component, disabled until now.
        for (core::SceneObject* holder : {LookHolder.get(), HeadHolder.get()}) {
            if (!holder) continue;
            if (auto* look = dynamic_cast<core::Behaviour*>(holder->findComponentByTypeName("SmoothLookAT")))
                look->setEnabled(true);
        }
        // Ends the approach for good as far as this code goes: it also stops the chase in
        // `onUpdate` and hands over to `bigZombieStanding`.
        Stopped = true;
    }
}

// ---- contacts ----------------------------------------------------------------------------------

void ZombieLogic::onTriggerEnter(physics::Collider& other) {
    const core::SceneObject& o = other.object();
    // Sets life to 0 without going through the hit reaction; the next update then starts the
    // death. Contact with a corpse changes nothing, as `DeathCap` is already set.
    if (o.compareTag("Axe") || o.compareTag("Rocket")) life = 0.0f;
}

// ---- routines ----------------------------------------------------------------------------------

core::Routine ZombieLogic::PlayAction() {
    if (auto* a = ownAudio()) a->maxDistance = 25.0f;
    co_await core::waitSeconds(4.0f);
    // The control is looked up after the wait, so a camera replaced during those 4 seconds is
    // respected.
    if (PlayerControl* p = playerControl()) {
        p->idx_mus = 1;
        p->changeMusic = true;
    }
}

// Holds one attack window open and closes it by setting `Waiting`, which lets `attackBranch` start
// the next. The weapon decides which colliders are active and for how long.
core::Routine ZombieLogic::ResetHitColliders() {
    core::SceneObject* k0 = nullptr;
    core::SceneObject* k1 = nullptr;
    // Looks the colliders up again after each wait, because an object may be destroyed while the
    // routine sleeps and a raw pointer kept across it would dangle.
    auto kicks = [&] {
        k0 = detail::objectAt(KickColliders, 0);
        k1 = detail::objectAt(KickColliders, 1);
    };
    if (!SledgeHammer && !Bottle) {
        if (IDAttack == 0) {
            kicks();
            detail::setActive(k0, true);
            detail::setActive(k1, true);
            co_await core::waitSeconds(1.1f);
            kicks();
            detail::setActive(k0, false);
            detail::setActive(k1, false);
            IDAttack = world().random().range(0, 2);
        }
        // Tested after the redraw above, so a swing that draws 1 keeps the window open for another
        // second: 1.1 s for a swing followed by 0, 2.1 s for one followed by 1, and 1.0 s for a
        // window that began as a kick.
        if (IDAttack == 1) {
            co_await core::waitSeconds(1.0f);
            IDAttack = world().random().range(0, 2);
        }
        Waiting = true;
    } else if (SledgeHammer && !Bottle) {
        kicks();
        detail::setActive(k0, true);
        detail::setActive(k1, true);
        co_await core::waitSeconds(2.8f);
        kicks();
        detail::setActive(k0, false);
        detail::setActive(k1, false);
        Waiting = true;
    } else if (Bottle && !SledgeHammer) {
        kicks();
        // The bottle attack uses only the second collider, active for 0.5 + 0.55 = 1.05 s with the
        // shake in between.
        detail::setActive(k1, true);
        co_await core::waitSeconds(0.5f);
        shake();
        co_await core::waitSeconds(0.55f);
        kicks();
        detail::setActive(k0, false);
        detail::setActive(k1, false);
        Waiting = true;
    }
}

// Plays the swooshes beside `ResetHitColliders`, with its own waits. It changes no attack state,
// so it may end before the window does.
core::Routine ZombieLogic::SwooshSounds() {
    if (!SledgeHammer && !Bottle) {
        if (IDAttack == 0) {
            oneShot(ownAudio(), clipAt(HitSwooshes, 0), 1.5f);
            co_await core::waitSeconds(0.5f);
            oneShot(detail::audioOf(ChannelSFX_1.get()), clipAt(HitSwooshes, 1), 1.5f);
            shake();
        }
        // After a swing this test still sees 0: the routine gets here at 0.5 s, while the collider
        // routine redraws `IDAttack` at 1.1 s. Shortening that window below 0.5 s could add a kick
        // sound to a swing.
        if (IDAttack == 1) {
            oneShot(detail::audioOf(ChannelSFX_2.get()), clipAt(HitSwooshes, 0), 1.5f);
            shake();
        }
    } else if (SledgeHammer && !Bottle) {
        co_await core::waitSeconds(0.4f);
        oneShot(ownAudio(), clipAt(HitSwooshes, 0), 1.5f);
        co_await core::waitSeconds(0.2f);
        oneShot(ownAudio(), clipAt(HitSwooshes, 1), 1.5f);
    } else if (Bottle && !SledgeHammer) {
        oneShot(detail::audioOf(ChannelSFX_2.get()), clipAt(HitSwooshes, 0), 1.5f);
    }
}

void ZombieLogic::HideBottleMesh() {
    startRoutine(hideBottleMeshRoutine());
}

// Counted from the call, the bottle disappears at 0.7 s and returns at 1.2 s. The reference is
// read again after each wait, and the throw timers are not touched.
core::Routine ZombieLogic::hideBottleMeshRoutine() {
    co_await core::waitSeconds(0.7f);
    detail::setActive(BottleMesh.get(), false);
    co_await core::waitSeconds(0.5f);
    detail::setActive(BottleMesh.get(), true);
}

} // namespace hm::game::encounter
