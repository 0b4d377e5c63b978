#pragma once
// MeshRenderer: draws its object's mesh with one material per slot. See Material.hpp for the
// shared-versus-own material rule.

#include "engine/core/Behaviour.hpp"
#include "engine/render/Material.hpp"

#include <memory>
#include <vector>

namespace hm::render {

class MeshRenderer : public core::Behaviour {
    HM_COMPONENT(MeshRenderer)
public:
    MeshRenderer();
    /// Copies the settings: the copy shares the original's material assets and makes its own
    /// copies on first material() use, never sharing the original's own copies.
    MeshRenderer(const MeshRenderer& other);

    /// Any mesh-like asset (a window renderer draws it; headless it is only carried).
    std::shared_ptr<core::Asset> mesh;
    /// Material per slot (scene-set).
    std::vector<std::shared_ptr<Material>> materials;

    /// Number of material slots.
    std::size_t materialCount() const { return materials.size(); }
    /// The asset in slot `index` as assigned (shared with other renderers); null when out of range.
    std::shared_ptr<Material> sharedMaterial(std::size_t index = 0) const;
    /// Puts `material` in slot `index` (growing the list as needed), shared as given.
    void setSharedMaterial(std::shared_ptr<Material> material, std::size_t index = 0);
    /// This renderer's own copy of slot `index`, made from the shared asset on first use and kept
    /// in the slot; null when out of range or the slot is empty.
    std::shared_ptr<Material> material(std::size_t index = 0);
    /// Assigns slot 0 (as Unity-style `renderer.material = m`): used as given, copied on the next
    /// material() read.
    void setMaterial(std::shared_ptr<Material> material) { setSharedMaterial(std::move(material), 0); }
    /// True once slot `index` holds this renderer's own copy.
    bool ownsMaterial(std::size_t index) const { return index < owned_.size() && owned_[index]; }

private:
    std::vector<bool> owned_;
};

} // namespace hm::render
