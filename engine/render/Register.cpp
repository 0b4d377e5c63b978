/*
 * Hands the render module's component types and asset kinds to a registry, the assets each under a
 * text key.
 */
#include "engine/render/Register.hpp"

#include "engine/core/SceneObject.hpp"
#include "engine/reflect/Registry.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/RenderSettings.hpp"

namespace hm::render {

void registerTypes(reflect::Registry& r) {
    r.add<Camera>();
    r.add<Light>();
    r.add<MeshRenderer>();
    r.add<ParticleSystem>();
    r.add<RenderSettings>();
    // The string is the name of the asset kind, so changing it affects content that uses it.
    r.addAsset<Material>("material");
    r.addAsset<Mesh>("mesh");
}

} // namespace hm::render
