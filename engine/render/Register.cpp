#include "render/Register.hpp"

#include "core/SceneObject.hpp"
#include "reflect/Registry.hpp"
#include "render/Camera.hpp"
#include "render/Light.hpp"
#include "render/Material.hpp"
#include "render/MeshRenderer.hpp"
#include "render/ParticleSystem.hpp"

namespace hm::render {

void registerTypes(reflect::Registry& r) {
    r.add<Camera>();
    r.add<Light>();
    r.add<MeshRenderer>();
    r.add<ParticleSystem>();
    r.addAsset<Material>("material");
}

} // namespace hm::render
