#include "render/Register.hpp"

#include "core/SceneObject.hpp"
#include "reflect/Registry.hpp"
#include "render/Camera.hpp"
#include "render/Light.hpp"
#include "render/Material.hpp"
#include "render/Mesh.hpp"
#include "render/MeshRenderer.hpp"
#include "render/ParticleSystem.hpp"
#include "render/RenderSettings.hpp"

namespace hm::render {

void registerTypes(reflect::Registry& r) {
    r.add<Camera>();
    r.add<Light>();
    r.add<MeshRenderer>();
    r.add<ParticleSystem>();
    r.add<RenderSettings>();
    r.add<ImageFill>();
    r.addAsset<Material>("material");
    r.addAsset<Mesh>("mesh");
}

} // namespace hm::render
