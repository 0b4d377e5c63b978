#include "engine/render/MeshRenderer.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"

namespace hm::render {

const reflect::TypeInfo& MeshRenderer::staticType() {
    static const auto info = reflect::TypeBuilder<MeshRenderer>("MeshRenderer")
                                 .field("mesh", &MeshRenderer::mesh)
                                 .field("materials", &MeshRenderer::materials)
                                 .build();
    return info;
}

MeshRenderer::MeshRenderer() {
    setHooks(None);
}

MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : core::Behaviour(other), mesh(other.mesh), materials(other.materials) {
    setHooks(None);
}

std::shared_ptr<Material> MeshRenderer::sharedMaterial(std::size_t index) const {
    return index < materials.size() ? materials[index] : nullptr;
}

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> material, std::size_t index) {
    if (index >= materials.size()) materials.resize(index + 1);
    materials[index] = std::move(material);
    if (index < owned_.size()) owned_[index] = false;
}

std::shared_ptr<Material> MeshRenderer::material(std::size_t index) {
    if (index >= materials.size() || !materials[index]) return nullptr;
    if (owned_.size() < materials.size()) owned_.resize(materials.size(), false);
    if (!owned_[index]) {
        auto own = std::make_shared<Material>(*materials[index]);
        own->name = materials[index]->name + " (Instance)";
        materials[index] = std::move(own);
        owned_[index] = true;
    }
    return materials[index];
}

} // namespace hm::render
