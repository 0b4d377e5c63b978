#pragma once
// MeshRenderer: draws its object's mesh with one material per slot. It joins the render scene
// while active and enabled. See Material.hpp for the shared-versus-own material rule.

#include "engine/core/Behaviour.hpp"
#include "engine/core/NotCopied.hpp"
#include "engine/render/Material.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace hm::render {

/// A mesh renderer's scene-set values.
struct MeshRendererSettings {
    /// Any mesh-like asset (a window renderer draws a Mesh; headless it is only carried).
    std::shared_ptr<core::Asset> mesh;
    /// Material per slot.
    std::vector<std::shared_ptr<Material>> materials;
};

/// A mesh renderer's runtime state: which slots hold its own material copies, its place in the
/// render scene.
struct MeshRendererState {
    std::vector<bool> owned;
    std::uint32_t slot = UINT32_MAX; // index in the render scene's instances while registered
};

class MeshRenderer : public core::Behaviour {
    HM_COMPONENT(MeshRenderer)
public:
    using Settings = MeshRendererSettings;
    MeshRenderer();

    const Settings& settings() const { return settings_; }
    const std::shared_ptr<core::Asset>& mesh() const { return settings_.mesh; }
    void setMesh(std::shared_ptr<core::Asset> mesh) { settings_.mesh = std::move(mesh); }

    /// Number of material slots.
    std::size_t materialCount() const { return settings_.materials.size(); }
    /// The asset in slot `index` as assigned (shared with other renderers); null when out of range.
    std::shared_ptr<Material> sharedMaterial(std::size_t index = 0) const;
    /// The slot's asset without taking a share of it (what the render scene reads every frame).
    const Material* peekMaterial(std::size_t index = 0) const {
        return index < settings_.materials.size() ? settings_.materials[index].get() : nullptr;
    }
    /// Puts `material` in slot `index` (growing the list as needed), shared as given.
    void setSharedMaterial(std::shared_ptr<Material> material, std::size_t index = 0);
    /// Replaces every slot, shared as given.
    void setSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    /// This renderer's own copy of slot `index`, made from the shared asset on first use and kept
    /// in the slot; null when out of range or the slot is empty. A spawned copy of this renderer
    /// shares what the slots hold and makes its own copies on its own first use.
    std::shared_ptr<Material> material(std::size_t index = 0);
    /// Assigns slot 0 (as Unity-style `renderer.material = m`): used as given, copied on the next
    /// material() read.
    void setMaterial(std::shared_ptr<Material> material) { setSharedMaterial(std::move(material), 0); }
    /// True once slot `index` holds this renderer's own copy.
    bool ownsMaterial(std::size_t index) const { return index < state_.owned.size() && state_.owned[index]; }

    void onActivate() override;
    void onDeactivate() override;

private:
    friend class RenderScene;
    Settings settings_;
    core::NotCopied<MeshRendererState> state_;
};

} // namespace hm::render
