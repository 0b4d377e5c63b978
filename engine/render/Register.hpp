#pragma once
// Type registration of the render module: Camera, Light, MeshRenderer, ParticleSystem,
// RenderSettings and the "material" and "mesh" asset kinds.

namespace hm::reflect {
class Registry;
}

namespace hm::render {

/// Adds the module's components and asset kinds to `r`.
void registerTypes(reflect::Registry& r);

} // namespace hm::render
