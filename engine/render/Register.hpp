#pragma once
// Type registration of the render module: Camera, Light, MeshRenderer, ParticleSystem and the
// "material" asset kind.

namespace hm::reflect {
class Registry;
}

namespace hm::render {

/// Adds the module's components and asset kinds to `r`.
void registerTypes(reflect::Registry& r);

} // namespace hm::render
