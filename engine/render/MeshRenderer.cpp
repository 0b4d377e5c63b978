/*
 * Ties a renderer's mesh and material slots to the render scene, which is joined on activation and
 * left on deactivation. A slot starts out shared; material() swaps in a private copy and records
 * that in state_.owned, while the shared setters reset the record, so flags and slots have to
 * change together.
 */
#include "engine/render/MeshRenderer.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/render/RenderScene.hpp"

namespace hm::render {

const reflect::TypeInfo& MeshRenderer::staticType() {
    static const auto info = reflect::TypeBuilder<MeshRenderer>("MeshRenderer")
                                 .field("mesh", &MeshRenderer::settings_, &Settings::mesh)
                                 .field("materials", &MeshRenderer::settings_, &Settings::materials)
                                 .build();
    return info;
}

MeshRenderer::MeshRenderer() {
    // No per-frame hook is needed: syncInstances() in the render scene reads mesh, material and
    // transform from here.
    setHooks(None);
}

std::shared_ptr<Material> MeshRenderer::sharedMaterial(std::size_t index) const {
    return index < settings_.materials.size() ? settings_.materials[index] : nullptr;
}

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> material, std::size_t index) {
    // Slots skipped by the growth are null: index 3 on a one-slot list leaves 1 and 2 empty.
    if (index >= settings_.materials.size()) settings_.materials.resize(index + 1);
    settings_.materials[index] = std::move(material);
    // Without this, material() would hand out the newly assigned shared asset as if it were a
    // private copy.
    if (index < state_.owned.size()) state_.owned[index] = false;
}

void MeshRenderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    settings_.materials = std::move(materials);
    state_.owned.clear();
}

std::shared_ptr<Material> MeshRenderer::material(std::size_t index) {
    auto& slots = settings_.materials;
    if (index >= slots.size() || !slots[index]) return nullptr;
    auto& owned = state_.owned;
    // The flags are grown lazily, so a missing entry means the slot is still shared.
    if (owned.size() < slots.size()) owned.resize(slots.size(), false);
    if (!owned[index]) {
        auto own = std::make_shared<Material>(*slots[index]);
        own->name = slots[index]->name + " (Instance)";
        // The new address in the slot is what makes syncInstances() look the material up again.
        slots[index] = std::move(own);
        owned[index] = true;
    }
    return slots[index];
}

void MeshRenderer::onActivate() {
    world().service<RenderScene>().add(*this);
}

void MeshRenderer::onDeactivate() {
    if (auto* scene = world().findService<RenderScene>()) scene->remove(*this);
}

} // namespace hm::render
