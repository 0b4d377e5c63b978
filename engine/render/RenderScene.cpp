/*
 * Tracks what a World has to draw and refreshes it from the live components. Components enter and
 * leave through add() and remove(); renderers and particle systems get a slot whose index is
 * stored in their own state_.slot and stays fixed while they are registered. syncInstances()
 * copies transforms and turns mesh and material pointers into indices of shared tables, which
 * watch the assets without keeping them alive. render() moves and retires old particles before
 * emitting new ones, because the overall budget depends on how many survive.
 */
#include "engine/render/RenderScene.hpp"

#include "engine/app/Application.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/RenderSettings.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace hm::render {

namespace {

// Mixed into the World's seed so the particle stream is not the gameplay stream's twin.
constexpr std::uint64_t kParticleStream = 0x70a27c1e5ull;

// Adding twice is harmless, and the list keeps registration order, which mainCamera() and ties in
// lightsFor() depend on.
template <class T> void addOnce(std::vector<T*>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}

// Reuses the most recently freed slot before growing. A reused slot is returned as it was left, so
// clearing it is up to the code that frees or takes it.
template <class Slots> std::uint32_t takeSlot(Slots& slots, std::vector<std::uint32_t>& free) {
    if (!free.empty()) {
        const std::uint32_t i = free.back();
        free.pop_back();
        return i;
    }
    slots.emplace_back();
    return static_cast<std::uint32_t>(slots.size() - 1);
}

float clamp01(float v, float fallback) {
    // NaN would pass straight through std::clamp, so non-finite values take the fallback: 1.7
    // becomes 1, but infinity becomes the fallback too.
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : fallback;
}

} // namespace

MaterialParams MaterialParams::of(const Material& m) {
    MaterialParams p;
    p.color = m.color;
    // With the keyword off, emission keeps its default even if the material has an emission
    // colour.
    if (m.isKeywordEnabled(Material::kEmission)) p.emission = glm::vec3(m.emissionColor);
    p.metallic = clamp01(m.getFloat(Material::kMetallic, 0.0f), 0.0f);
    // The first 0.5 is passed as the default for the lookup, the second replaces a non-finite
    // result.
    p.smoothness = clamp01(m.getFloat(Material::kGlossiness, 0.5f), 0.5f);
    p.pattern = m.texturePattern;
    p.patternColor = m.textureColor;
    p.textureScale = m.textureScale;
    p.textureOffset = m.getTextureOffset(Material::kMainTexture);
    return p;
}

RenderScene::RenderScene(core::World& world)
    : world_(world), app_(world.service<app::Application>()), random_(world.seed() ^ kParticleStream) {}

// ---- membership ----------------------------------------------------------------------------

void RenderScene::add(Camera& camera) {
    addOnce(cameras_, camera);
}

void RenderScene::remove(Camera& camera) {
    std::erase(cameras_, &camera);
}

void RenderScene::add(Light& light) {
    addOnce(lights_, light);
}

void RenderScene::remove(Light& light) {
    std::erase(lights_, &light);
}

void RenderScene::add(RenderSettings& settings) {
    addOnce(looks_, settings);
}

void RenderScene::remove(RenderSettings& settings) {
    std::erase(looks_, &settings);
}

void RenderScene::add(MeshRenderer& renderer) {
    std::uint32_t& slot = renderer.state_.slot;
    // Both tests are needed: the index must be in range and the slot must point back at this
    // renderer. An unregistered renderer has UINT32_MAX and fails the first.
    if (slot < instances_.size() && instances_[slot].renderer == &renderer) return;
    slot = takeSlot(instances_, freeInstances_);
    // A fresh instance has no mesh or material handle yet; the next syncInstances() fills them in.
    instances_[slot] = RenderInstance{};
    instances_[slot].renderer = &renderer;
}

void RenderScene::remove(MeshRenderer& renderer) {
    std::uint32_t& slot = renderer.state_.slot;
    if (slot >= instances_.size() || instances_[slot].renderer != &renderer) return;
    // The slot is emptied rather than erased, so the indices held by other renderers do not shift.
    // Loops over the instances skip it by its null renderer.
    instances_[slot] = RenderInstance{};
    freeInstances_.push_back(slot);
    slot = kNoHandle;
}

void RenderScene::add(ParticleSystem& system) {
    std::uint32_t& slot = system.state_.slot;
    if (slot < emitters_.size() && emitters_[slot].system == &system) return;
    slot = takeSlot(emitters_, freeEmitters_);
    emitters_[slot] = Emitter{};
    emitters_[slot].system = &system;
}

void RenderScene::remove(ParticleSystem& system) {
    std::uint32_t& slot = system.state_.slot;
    if (slot >= emitters_.size() || emitters_[slot].system != &system) return;
    // Has to come before the reset, which discards the particles being counted. It keeps the total
    // right until render() recounts.
    liveParticles_ -= emitters_[slot].particles.size();
    emitters_[slot] = Emitter{};
    freeEmitters_.push_back(slot);
    slot = kNoHandle;
}

// ---- cameras, lights ---------------------------------------------------------------------------

Camera* RenderScene::mainCamera() const {
    // If several cameras carry the tag, the one registered first is used.
    for (Camera* c : cameras_)
        if (c->object().compareTag("MainCamera")) return c;
    return nullptr;
}

void RenderScene::lightsFor(const glm::vec3& eye, std::vector<const Light*>& out) const {
    out.clear();
    for (const Light* l : lights_)
        if (l->isLit()) out.push_back(l);
    struct Key {
        bool directional;
        float distance;
    };
    // Each light's kind and distance are worked out once here, so the sort does not query
    // transforms at every comparison.
    std::vector<Key> keys;
    keys.reserve(out.size());
    for (const Light* l : out)
        keys.push_back(
            {l->type() == Light::Type::Directional, glm::distance(l->object().transform().position(), eye)});
    std::vector<std::size_t> order(out.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Stable, so lights at equal distance keep their registration order and do not swap between
    // frames. With a limit of 2, a directional light 100 m away and lamps at 3 m and 8 m, the
    // directional light and the 3 m lamp remain.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (keys[a].directional != keys[b].directional) return keys[a].directional;
        return keys[a].distance < keys[b].distance;
    });
    std::vector<const Light*> sorted;
    sorted.reserve(out.size());
    for (std::size_t i : order)
        sorted.push_back(out[i]);
    // The inner clamp holds the count to the shaders' array size. The min matters as well, since
    // resizing beyond the current length would append null lights.
    sorted.resize(
        std::min(sorted.size(), static_cast<std::size_t>(std::clamp(quality().maxLights, 0, kMaxLights))));
    out = std::move(sorted);
}

// ---- mesh renderers ----------------------------------------------------------------------------

std::uint32_t RenderScene::internMesh(const core::Asset* asset, const std::shared_ptr<core::Asset>& owner) {
    if (auto it = meshIndex_.find(asset); it != meshIndex_.end()) {
        MeshEntry& e = meshes_[it->second];
        // Renderers that share a live mesh all get the same index.
        if (!e.asset.expired()) return it->second;
        // The address of a freed asset, now another's: same slot, new version.
        e.asset = owner;
        // Index and key are unchanged in this case, so the version is the only sign that the slot
        // now stands for a different mesh.
        ++e.version;
        return it->second;
    }
    const std::uint32_t i = takeSlot(meshes_, freeMeshes_);
    meshes_[i].asset = owner;
    meshes_[i].key = asset;
    // Counted up rather than set, because sweepAssets() leaves the old version in a freed slot and
    // a reused slot must not repeat an earlier one.
    ++meshes_[i].version;
    meshIndex_[asset] = i;
    return i;
}

std::uint32_t RenderScene::internMaterial(const Material* material, const std::shared_ptr<Material>& owner) {
    if (auto it = materialIndex_.find(material); it != materialIndex_.end()) {
        MaterialEntry& e = materials_[it->second];
        // No version is needed for materials: syncInstances() recomputes the parameters from the
        // live asset each time.
        if (e.asset.expired()) e.asset = owner;
        return it->second;
    }
    const std::uint32_t i = takeSlot(materials_, freeMaterials_);
    materials_[i].asset = owner;
    materials_[i].key = material;
    materialIndex_[material] = i;
    return i;
}

void RenderScene::sweepAssets() {
    for (std::uint32_t i = 0; i < meshes_.size(); ++i) {
        MeshEntry& e = meshes_[i];
        // A null key marks a slot that is already free; without the test it would be pushed to the
        // free list again on every sweep.
        if (!e.key || !e.asset.expired()) continue;
        meshIndex_.erase(e.key);
        // The version survives the reset: a mesh slot at 3 goes to 4 here and to 5 when it is next
        // taken.
        e = MeshEntry{{}, nullptr, e.version + 1};
        freeMeshes_.push_back(i);
    }
    for (std::uint32_t i = 0; i < materials_.size(); ++i) {
        MaterialEntry& e = materials_[i];
        if (!e.key || !e.asset.expired()) continue;
        materialIndex_.erase(e.key);
        e = MaterialEntry{};
        freeMaterials_.push_back(i);
    }
}

// Brings each registered renderer's instance up to date, then cleans the asset tables. A table
// lookup happens only when the handle is unset, the pointer has changed or the entry has expired;
// the last test catches a new asset allocated at a freed one's address.
void RenderScene::syncInstances() {
    for (RenderInstance& inst : instances_) {
        if (!inst.renderer) continue;
        const MeshRenderer& r = *inst.renderer;
        const auto& mesh = r.mesh();
        if (!mesh) {
            inst.mesh = {};
        } else if (!inst.mesh.valid() || meshes_[inst.mesh.index].key != mesh.get() ||
                   meshes_[inst.mesh.index].asset.expired()) {
            inst.mesh.index = internMesh(mesh.get(), mesh);
        }
        const auto& slots = r.settings().materials;
        // Only slot 0 feeds the instance; an empty list and a null first slot are treated alike.
        const std::shared_ptr<Material>* first = slots.empty() || !slots[0] ? nullptr : &slots[0];
        if (!first) {
            inst.material = {};
        } else if (!inst.material.valid() || materials_[inst.material.index].key != first->get() ||
                   materials_[inst.material.index].asset.expired()) {
            inst.material.index = internMaterial(first->get(), *first);
        }
        inst.model = r.object().transform().localToWorld();
    }
    // Must follow the loop. By now each registered instance has either no handle or one to a live
    // asset, so no instance still refers to a slot freed here.
    sweepAssets();
    // Parameters are read once per material, however many renderers share it, so a property edited
    // on a material shows after the next sync.
    for (MaterialEntry& e : materials_)
        if (auto m = e.asset.lock()) e.params = MaterialParams::of(*m);
}

const MaterialParams& RenderScene::materialParams(MaterialHandle h) const {
    // Stands in for an unset or out-of-range handle, so callers get usable parameters without
    // checking.
    static const MaterialParams kNone = MaterialParams::none();
    return h.valid() && h.index < materials_.size() ? materials_[h.index].params : kNone;
}

// ---- particles -----------------------------------------------------------------------------

std::size_t RenderScene::particleCount(const ParticleSystem& system) const {
    const std::uint32_t slot = system.state_.slot;
    return slot < emitters_.size() && emitters_[slot].system == &system ? emitters_[slot].particles.size()
                                                                        : 0;
}

int RenderScene::particleCap(const ParticleSystem& system) const {
    const int most = std::max(system.maxParticles(), 0);
    // Rounding up lets a small effect survive low quality: a maximum of 3 at a share of 0.25 gives
    // 0.75, hence 1 particle. The outer min keeps the result within the effect's own maximum.
    return std::min(most, static_cast<int>(std::ceil(static_cast<float>(most) * quality().particleShare)));
}

void RenderScene::render() {
    const float dt = world_.time().deltaTime;
    // Everything alive moves and ages first, so the budget left for new particles is known.
    std::size_t alive = 0;
    for (Emitter& e : emitters_) {
        if (!e.system) continue;
        stepEmitter(e, dt);
        alive += e.particles.size();
    }
    const auto budget = static_cast<std::size_t>(std::max(quality().particleBudget, 0));
    // With a budget of 1000 and 950 alive, 50 may be born. All emitters draw on this one number by
    // reference, so those in earlier slots are served first.
    std::size_t room = alive < budget ? budget - alive : 0;
    for (Emitter& e : emitters_) {
        if (!e.system || !e.system->isEmitting()) continue;
        const ParticleSystem& ps = *e.system;
        // The fraction carries over so that low rates work at high frame rates: 10 per second at
        // 0.016 s adds 0.16 a frame, and the seventh frame reaches 1.12, emits one and keeps 0.12.
        e.carry += std::max(ps.emissionRate(), 0.0f) * dt;
        const float whole = std::floor(e.carry);
        e.carry -= whole;
        // The limit is applied while the value is still a float, since converting one too large
        // for int is undefined. Particles that emit() drops are not made up later, as the carry
        // has already been reduced.
        emit(e, ps, static_cast<int>(std::min(whole, 1e6f)), dt, room);
    }
    liveParticles_ = 0;
    for (const Emitter& e : emitters_)
        liveParticles_ += e.particles.size();
}

void RenderScene::stepEmitter(Emitter& e, float dt) {
    const ParticleSystem& ps = *e.system;
    // Forgetting the last origin along with the particles stops a later play() from spreading its
    // first particles along the way from the old place.
    if (!ps.isPlaying()) {
        e.particles.clear();
        e.carry = 0.0f;
        e.hasLast = false;
        return;
    }
    glm::vec3 gravity(0.0f, -9.81f * ps.gravityModifier(), 0.0f);
    // Local particles are stored in the emitter's axes, so world-down is turned into those axes to
    // keep them falling downwards when the emitter is tilted.
    if (ps.simulationSpace() == SimulationSpace::Local)
        gravity = glm::inverse(ps.object().transform().rotation()) * gravity;
    for (Particle& p : e.particles) {
        p.age += dt;
        // Velocity is updated before position, so the position step already uses this frame's
        // gravity.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(e.particles, [](const Particle& p) { return p.age >= p.life; });
}

void RenderScene::emit(Emitter& e, const ParticleSystem& ps, int count, float dt, std::size_t& room) {
    const core::Transform& tf = ps.object().transform();
    const bool local = ps.simulationSpace() == SimulationSpace::Local;
    const glm::vec3 origin = tf.position();
    // On the first emission there is no earlier place, so the emitter counts as not having moved.
    const glm::vec3 from = e.hasLast ? e.lastOrigin : origin;
    // Stored before the loop because the loop can return early. render() also calls this with a
    // count of 0, so the origin stays current on frames that emit nothing.
    e.lastOrigin = origin;
    e.hasLast = true;
    const int cap = particleCap(ps);
    const float cone = glm::radians(std::clamp(ps.coneAngle(), 0.0f, 180.0f));
    const float speed = std::max(ps.startSpeed(), 0.0f);
    // At least a millisecond, so the lifetime is never zero or negative.
    const float life = std::max(ps.startLifetime(), 1e-3f);
    for (int i = 0; i < count; ++i) {
        if (static_cast<int>(e.particles.size()) >= cap || room == 0) return; // the rest are dropped
        // A direction inside the cone around the emitter's forward axis.
        const float cosA = 1.0f - random_.value() * (1.0f - std::cos(cone));
        // Picking the cosine evenly, rather than the angle, spreads directions evenly over the
        // cone's cap instead of crowding its axis. The max keeps a rounding error from putting a
        // negative number under the root.
        const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
        const float phi = glm::two_pi<float>() * random_.value();
        const glm::vec3 dir(sinA * std::cos(phi), sinA * std::sin(phi), cosA);
        glm::vec3 start(0.0f);
        if (ps.shape() == EmitterShape::Box) {
            // Separate declarations fix the order of the three draws; as constructor arguments
            // their order would be up to the compiler, and the same seed could give different
            // particles.
            const float x = random_.value(), y = random_.value(), z = random_.value();
            start = (glm::vec3(x, y, z) - 0.5f) * ps.boxSize();
        }
        // Born part-way through the frame, at the emitter's place at that moment.
        const float born = (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
        Particle p;
        // With count 2 and dt 0.02, born is 0.25 and 0.75, giving ages of 0.015 and 0.005. This
        // spreads births over the frame instead of releasing them in clumps.
        p.age = (1.0f - born) * dt;
        p.life = life;
        // In a long frame a short-lived particle may already be over; skipping it uses up none of
        // the room.
        if (p.age >= p.life) continue;
        if (local) {
            p.position = start;
            p.velocity = dir * speed;
        } else {
            p.velocity = tf.transformDirection(dir) * speed;
            // The path between the last and current origin gives the birthplace. The box offset is
            // turned and scaled by the transform, with the origin subtracted so that it is not
            // added twice.
            p.position = glm::mix(from, origin, born) + (tf.transformPoint(start) - origin);
        }
        // Covers the distance travelled since birth at launch velocity; gravity starts with the
        // next step.
        p.position += p.velocity * p.age;
        e.particles.push_back(p);
        --room;
    }
}

// ---- quality -------------------------------------------------------------------------------

int RenderScene::qualityLevel() const {
    return app_.qualityLevel();
}

glm::ivec2 RenderScene::scaledSize(glm::ivec2 full) const {
    // Uses the expensive level, not the current one, so render targets are not resized by every
    // quality change. A 1280x720 view at 0.75 becomes 960x540, and an empty window still yields
    // 1x1.
    const float s = renderQuality(app_.expensiveQualityLevel()).resolutionScale;
    return glm::max(glm::ivec2(glm::round(glm::vec2(full) * s)), glm::ivec2(1));
}

float RenderScene::shadowDistance() const {
    return app_.shadowDistance();
}

} // namespace hm::render
