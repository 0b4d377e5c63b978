/*
 * Firing is split between two hooks that share the Shoot flag. onUpdate() reads the mouse, runs
 * the fire and flicker timers, spends the bullet and raises Shoot; onPhysicsStep() casts the ray,
 * applies the damage and lowers the flag. Damage is written straight into the ZombieLogic and
 * ZombieLife of the zombie's root object. A reload is only requested here: PlayerControl refills
 * BulletsCount later.
 */
#include "game/encounter/Shooting.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "game/encounter/EncounterUtil.hpp"
#include "game/encounter/PlayerControl.hpp"
#include "game/encounter/ZombieLife.hpp"
#include "game/encounter/ZombieLogic.hpp"

#include <limits>

namespace hm::game::encounter {

const reflect::TypeInfo& Shooting::staticType() {
    static const auto info = reflect::TypeBuilder<Shooting>("Shooting")
                                 .field("Light", &Shooting::Light)
                                 .field("PlayerAnim", &Shooting::PlayerAnim)
                                 .field("Flashes", &Shooting::Flashes)
                                 .field("TimingQueue", &Shooting::TimingQueue)
                                 .field("MaxTiming", &Shooting::MaxTiming)
                                 .field("LightIntensity", &Shooting::LightIntensity)
                                 .field("LitQueue", &Shooting::LitQueue)
                                 .field("DelayHurt", &Shooting::DelayHurt)
                                 .field("charging", &Shooting::charging)
                                 .field("Shoot", &Shooting::Shoot)
                                 .field("reloading", &Shooting::reloading)
                                 .field("Lit", &Shooting::Lit)
                                 .field("Spawner", &Shooting::Spawner)
                                 .field("ExploBlood", &Shooting::ExploBlood)
                                 .field("ShootSound", &Shooting::ShootSound)
                                 .field("ReloadingSound", &Shooting::ReloadingSound)
                                 .field("BulletsFlyBy", &Shooting::BulletsFlyBy)
                                 .field("EnoughSound", &Shooting::EnoughSound)
                                 .field("BloodHits", &Shooting::BloodHits)
                                 .field("BulletsCount", &Shooting::BulletsCount)
                                 .field("capacity", &Shooting::capacity)
                                 .build();
    return info;
}

// The magazine is filled here whatever BulletsCount held before. Lit stays null without a Light
// object, which setLight() tolerates.
void Shooting::onStart() {
    Lit = Light ? Light->getComponent<hm::render::Light>() : nullptr;
    BulletsCount = 100;
}

void Shooting::setLight(float intensity) {
    if (Lit) Lit->intensity = intensity;
}

void Shooting::onUpdate() {
    const float dt = world().time().deltaTime;
    const auto& in = world().service<input::Input>();
    auto* audio = object().getComponent<audio::AudioSource>();

    // Only a fresh press clicks; holding the button on an empty magazine does nothing more.
    if (in.getMouseButtonDown(0) && BulletsCount <= 0) {
        detail::oneShot(audio, detail::clipAt(EnoughSound, 0), 0.7f);
        reloading = true;
    }
    if (reloading) {
        // The request is dropped after this one check, granted or not. With BulletsCount 0 and
        // capacity 0 the trigger just clicks.
        if (BulletsCount <= 0 && capacity >= 1) {
            if (PlayerAnim)
                if (auto* pc = PlayerAnim->getComponent<PlayerControl>()) pc->reload = true;
            detail::oneShot(audio, ReloadingSound, 1.0f);
        }
        reloading = false;
    }
    if (in.getMouseButton(0) && BulletsCount >= 1) {
        charging = true;
        TimingQueue += dt;
        LitQueue += dt;
        // With dt = 0.03 LitQueue runs 0.03, 0.06, 0.09, 0.12: the light comes on in the second
        // frame and goes out in the fourth, where the timer restarts.
        if (LitQueue >= 0.05f) setLight(LightIntensity);
        if (LitQueue >= 0.1f) {
            setLight(0.0f);
            LitQueue = 0.0f;
        }
        // At most one shot leaves per frame, and excess time is dropped. With dt = 0.03 and
        // MaxTiming = 0.1 a shot falls on every fourth frame, 0.12 s apart.
        if (TimingQueue >= MaxTiming) {
            Shoot = true;
            if (audio && audio->clip) audio->play();
            if (!BulletsFlyBy.empty())
                detail::oneShot(audio,
                                detail::clipAt(BulletsFlyBy, world().random().range(
                                                                 0, static_cast<int>(BulletsFlyBy.size()))),
                                0.7f);
            if (Flashes) Flashes->play();
            BulletsCount -= 1;
            // At zero bullets neither the hold branch nor the release branch below runs again
            // until a refill, so the light has to go out here.
            if (BulletsCount <= 0) {
                detail::oneShot(audio, detail::clipAt(EnoughSound, 1), 1.0f);
                setLight(0.0f);
            }
            charging = false;
            TimingQueue = 0.0f;
        }
    }
    if (in.getMouseButtonUp(0) && BulletsCount >= 1) {
        setLight(0.0f);
        TimingQueue = 0.0f;
        charging = false;
        Shoot = false;
    }
}

void Shooting::onPhysicsStep() {
    // A pending shot is the only thing that needs the ray; without one the cast changes nothing.
    if (!Shoot || !Spawner) return;
    auto& physics = world().service<physics::PhysicsWorld>();
    const auto hit = physics.raycast(Spawner->position(), Spawner->forward(),
                                     std::numeric_limits<float>::infinity(), physics::kDefaultRaycastLayers);
    if (!hit || !hit->object) return; // stays pending until the muzzle points at something
    core::SceneObject& struck = *hit->object;
    if (struck.compareTag("Enemy")) {
        // Attack volumes are tagged "Enemy" too; one that names no zombie root takes the bullet
        // without hurting anyone.
        auto* volume = struck.getComponent<ZombieLife>();
        // The struck volume's own ZombieLife serves only to name the root object; health and the
        // bullet count are changed on the root.
        core::SceneObject* zombie = volume ? volume->Zombie.get() : nullptr;
        auto* logic = zombie ? zombie->getComponent<ZombieLogic>() : nullptr;
        auto* life = zombie ? zombie->getComponent<ZombieLife>() : nullptr;
        if (ExploBlood) world().spawn(*ExploBlood, hit->point, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        auto* audio = object().getComponent<audio::AudioSource>();
        if (!BloodHits.empty())
            detail::oneShot(
                audio,
                detail::clipAt(BloodHits, world().random().range(0, static_cast<int>(BloodHits.size()))),
                0.5f);
        // Grows by one fixed step per enemy hit, not with elapsed time. With a step of 0.02 the
        // third hit reaches 0.06, plays the hurt sound and restarts the count. A BigZombie makes
        // no sound but restarts it too.
        DelayHurt += world().time().fixedDeltaTime;
        if (DelayHurt >= 0.05f) {
            if (logic && !logic->BigZombie)
                detail::oneShot(detail::audioOf(zombie),
                                detail::clipAt(logic->ZombieHurts, world().random().range(0, 2)), 1.0f);
            DelayHurt = 0.0f;
        }
        if (logic) logic->life -= 10.0f;
        // receive is the handover to ZombieLife::onUpdate(), which plays the hit reaction and
        // clears it.
        if (life) {
            life->bullets += 1.0f;
            life->receive = true;
        }
    }
    // Reached for whatever object the ray met, so a wall uses up the shot just as a zombie does.
    Shoot = false;
}

// After the first contact with an "Axe" object the physics world ignores that pair of colliders.
// Nothing happens if this object has no collider of its own.
void Shooting::onCollisionEnter(const physics::Collision& collision) {
    if (!collision.object || !collision.object->compareTag("Axe") || !collision.collider) return;
    if (auto* own = object().getComponent<physics::Collider>())
        world().service<physics::PhysicsWorld>().ignoreCollision(*collision.collider, *own, true);
}

} // namespace hm::game::encounter
