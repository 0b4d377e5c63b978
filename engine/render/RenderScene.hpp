#pragma once
// RenderScene: the render module's server. Cameras, lights, mesh renderers, particle systems and
// render settings join it when they become active and enabled and leave when they stop being
// (deactivated, disabled or destroyed), as colliders do with the physics world. It keeps what
// is drawn in arrays, and whatever draws (the window renderer) reads those arrays; nothing
// searches the scene tree to find what to draw.
//
// In the frame (Behaviour.hpp's steps): particle effects' clocks advance in step 4 (their
// onUpdate); in step 8 (render) the render scene moves, retires and emits particles with the
// frame time, after every update, routine and late update, so an emitter is where its object
// ended up this frame. The window renderer, when there is one, draws after that in the same
// step (the render scene's place in the services' phase order comes before the window's).
//
// Random numbers: particles draw from the render scene's own generator, seeded from the
// World's seed (World::seed()), never from world.random(): how many particles a frame emits (the
// quality level decides part of that) must not shift the random numbers gameplay draws, so a
// run's log is the same with or without particles, and the same seed gives the same particles.
//
// Handles: a mesh renderer's mesh and material are known here by handle (an index into
// meshes() and materials()); an instance is the per-draw data of one renderer (its handles
// and its model matrix). A mesh slot's `version` changes whenever the slot is given to another
// asset, so GPU data kept per handle knows when to be made again. Material values are read
// from the assets on every sync: game code changes materials at any time.

#include "engine/core/Random.hpp"
#include "engine/core/Service.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/RenderQuality.hpp"

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <unordered_map>
#include <vector>

namespace hm::core {
class Asset;
class World;
} // namespace hm::core

namespace hm::app {
class Application;
} // namespace hm::app

namespace hm::render {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;
class RenderSettings;

inline constexpr std::uint32_t kNoHandle = UINT32_MAX;

struct MeshHandle {
    std::uint32_t index = kNoHandle;
    bool valid() const { return index != kNoHandle; }
};

struct MaterialHandle {
    std::uint32_t index = kNoHandle;
    bool valid() const { return index != kNoHandle; }
};

/// A mesh asset in use. `asset` is empty while the slot is free.
struct MeshEntry {
    std::weak_ptr<const core::Asset> asset;
    const core::Asset* key = nullptr;
    std::uint32_t version = 0;
};

/// A material's values as the draw passes take them (Material.hpp says what each means).
struct MaterialParams {
    /// The look of a renderer with no material.
    static MaterialParams none() { return {}; }
    /// Reads `m`: emission only while its "_EMISSION" keyword is on; metallic and smoothness
    /// clamped to 0..1 (a non-finite value reads as the default).
    static MaterialParams of(const Material& m);

    glm::vec4 color{0.8f, 0.8f, 0.8f, 1.0f};
    glm::vec3 emission{0.0f};
    float metallic = 0.0f;
    float smoothness = 0.5f;
    TexturePattern pattern = TexturePattern::None;
    glm::vec4 patternColor{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec2 textureScale{1.0f};
    glm::vec2 textureOffset{0.0f};

    /// Drawn after the solid surfaces, far to near, blended.
    bool transparent() const { return color.a < 0.999f; }
};

struct MaterialEntry {
    std::weak_ptr<const Material> asset;
    const Material* key = nullptr;
    MaterialParams params;
};

/// The per-draw data of one mesh renderer. `renderer` is null while the slot is free.
struct RenderInstance {
    const MeshRenderer* renderer = nullptr;
    /// Invalid while the renderer has no mesh.
    MeshHandle mesh;
    /// Slot 0's material; invalid when the slot is empty (drawn as MaterialParams::none()).
    MaterialHandle material;
    glm::mat4 model{1.0f};
};

/// One particle, in world space or in its emitter's space (ParticleSystem::simulationSpace).
struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    /// Seconds since it was emitted; it is retired once this reaches `life`.
    float age = 0.0f;
    float life = 1.0f;
};

/// The particles of one particle system. `system` is null while the slot is free.
struct Emitter {
    const ParticleSystem* system = nullptr;
    std::vector<Particle> particles;
    /// Fraction of a particle owed to the emission rate, carried to the next frame.
    float carry = 0.0f;
    /// Where the emitter was last frame (world space): this frame's particles are born along
    /// the way from there, so a moving emitter leaves a trail rather than clumps.
    glm::vec3 lastOrigin{0.0f};
    bool hasLast = false;
};

class RenderScene : public core::Service {
public:
    static constexpr int kPhaseOrder = core::service_order::kRenderScene;
    explicit RenderScene(core::World& world);

    // ---- membership (the components call these on activate and deactivate) ---------------
    void add(Camera& camera);
    void remove(Camera& camera);
    void add(Light& light);
    void remove(Light& light);
    void add(MeshRenderer& renderer);
    void remove(MeshRenderer& renderer);
    void add(ParticleSystem& system);
    void remove(ParticleSystem& system);
    void add(RenderSettings& settings);
    void remove(RenderSettings& settings);

    // ---- cameras, lights and the look --------------------------------------------------------
    /// Active, enabled cameras in activation order.
    const std::vector<Camera*>& cameras() const { return cameras_; }
    /// The first listed camera whose object is tagged "MainCamera", or null.
    Camera* mainCamera() const;
    /// Active, enabled lights in activation order (lit or not).
    const std::vector<Light*>& lights() const { return lights_; }
    /// The lights that shade a view from `eye` into `out` (cleared first): lit ones only,
    /// directional first (they reach everything), then the nearest to `eye`, at most the
    /// quality level's lights per surface.
    void lightsFor(const glm::vec3& eye, std::vector<const Light*>& out) const;
    /// The scene's look: the first active, enabled RenderSettings, or null.
    RenderSettings* look() const { return looks_.empty() ? nullptr : looks_.front(); }
    /// Active, enabled render settings in activation order.
    const std::vector<RenderSettings*>& looks() const { return looks_; }

    // ---- mesh renderers --------------------------------------------------------------------
    /// Refreshes every instance (model matrix, mesh and material handles) and every material's
    /// values, and frees the slots of assets nothing uses any more. Whatever draws calls it once
    /// per frame drawn; headless nothing does, so headless frames never pay for it.
    void syncInstances();
    /// Instance slots, free ones included (renderer null).
    const std::vector<RenderInstance>& instances() const { return instances_; }
    std::size_t instanceCount() const { return instances_.size() - freeInstances_.size(); }
    const std::vector<MeshEntry>& meshes() const { return meshes_; }
    const std::vector<MaterialEntry>& materials() const { return materials_; }
    /// The values instance data refers to: the material's, or MaterialParams::none().
    const MaterialParams& materialParams(MaterialHandle h) const;

    // ---- particles -------------------------------------------------------------------------
    /// Emitter slots, free ones included (system null).
    const std::vector<Emitter>& emitters() const { return emitters_; }
    /// Particles alive in `system` (0 when it is not part of the render scene).
    std::size_t particleCount(const ParticleSystem& system) const;
    /// Particles alive in the whole render scene.
    std::size_t liveParticles() const { return liveParticles_; }
    /// The most particles `system` may have alive at the current quality level.
    int particleCap(const ParticleSystem& system) const;

    // ---- quality ---------------------------------------------------------------------------
    /// The Application's current quality level.
    int qualityLevel() const;
    /// What that level means here (RenderQuality.hpp).
    const RenderQuality& quality() const { return renderQuality(qualityLevel()); }
    /// The pixels the 3D view is drawn at for a view of `full` pixels: the resolution scale
    /// of the level last set with its expensive changes applied; at least 1 x 1.
    glm::ivec2 scaledSize(glm::ivec2 full) const;
    /// Distance from the camera within which shadows are drawn, metres (the Application's).
    float shadowDistance() const;

    /// Frame step 8: moves, retires and emits particles.
    void render() override;

private:
    std::uint32_t internMesh(const core::Asset* asset, const std::shared_ptr<core::Asset>& owner);
    std::uint32_t internMaterial(const Material* material, const std::shared_ptr<Material>& owner);
    void sweepAssets();
    void stepEmitter(Emitter& e, float dt);
    void emit(Emitter& e, const ParticleSystem& ps, int count, float dt, std::size_t& room);

    core::World& world_;
    app::Application& app_;
    core::Random random_;

    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<RenderSettings*> looks_;

    std::vector<RenderInstance> instances_;
    std::vector<std::uint32_t> freeInstances_;
    std::vector<MeshEntry> meshes_;
    std::vector<std::uint32_t> freeMeshes_;
    std::unordered_map<const core::Asset*, std::uint32_t> meshIndex_;
    std::vector<MaterialEntry> materials_;
    std::vector<std::uint32_t> freeMaterials_;
    std::unordered_map<const Material*, std::uint32_t> materialIndex_;

    std::vector<Emitter> emitters_;
    std::vector<std::uint32_t> freeEmitters_;
    std::size_t liveParticles_ = 0;
};

} // namespace hm::render
