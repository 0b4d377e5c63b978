#pragma once
// What the window renderer keeps on the GPU between frames: the programs (with the locations
// of their uniforms, looked up once at link time), render targets, the meshes uploaded per
// render-scene mesh handle, and the streaming buffers of particles and UI. Only the window
// renderer's own sources include this.

#include "engine/core/Result.hpp"
#include "engine/render/RenderQuality.hpp"
#include "engine/render/window/Font.hpp"
#include "engine/render/window/Gl.hpp"

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace hm::render::detail {

/// A colour texture and a depth buffer to draw into, remade when the size changes.
struct Target {
    gl::Framebuffer fbo;
    gl::Texture color;
    gl::Renderbuffer depth;
    glm::ivec2 size{0};

    void ensure(glm::ivec2 want);
};

/// A mesh asset's triangles on the GPU; `version` is the render scene's for its handle.
struct GpuMesh {
    std::uint32_t version = 0;
    bool failed = false; // reported once and not drawn
    gl::VertexArray vao;
    gl::Buffer vbo, ebo;
    GLsizei count = 0;
    /// A sphere around every vertex, in the mesh's own space (for view culling).
    glm::vec3 centre{0.0f};
    float radius = 0.0f;
};

struct FogUniforms {
    GLint mode = -1, color = -1, density = -1, start = -1, end = -1;
};

struct LitProgram {
    gl::Program program;
    GLint viewProj = -1, model = -1, normalMat = -1, camPos = -1, ambient = -1, sky = -1;
    GLint color = -1, emission = -1, metallic = -1, smoothness = -1, pattern = -1, patternColor = -1;
    GLint texScale = -1, texOffset = -1, highlights = -1;
    GLint lightCount = -1, lightType = -1, lightPos = -1, lightDir = -1, lightColor = -1, lightRange = -1,
          lightCosOuter = -1, lightCosInner = -1;
    FogUniforms fog;
};

struct ParticleProgram {
    gl::Program program;
    GLint view = -1, proj = -1;
    FogUniforms fog;
};

struct UiProgram {
    gl::Program program;
    GLint matrix = -1, atlas = -1;
};

struct LensProgram {
    gl::Program program;
    GLint eye = -1, k = -1;
};

struct Gpu {
    LitProgram lit;
    ParticleProgram particles;
    UiProgram ui;
    LensProgram lens;
    gl::VertexArray uiVao, particleVao, emptyVao;
    gl::Buffer uiVbo, particleQuad, particleVbo;
    gl::Texture atlas;
    std::uint64_t atlasVersion = 0;
    /// The window's frame (what screenshots read), the 3D view drawn at the resolution scale when
    /// that is below 1, and per eye the same two.
    Target main, scene, eyes[2], eyeScenes[2];
    /// Indexed by the render scene's mesh handles.
    std::vector<GpuMesh> meshes;
    std::unique_ptr<Font> font;
    bool drewFrame = false;

    /// Compiles and links every program and makes the fixed vertex layouts. Fails naming the
    /// program that did not build.
    static core::Result<std::unique_ptr<Gpu>> create();
};

} // namespace hm::render::detail
