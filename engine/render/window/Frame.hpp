#pragma once
// One frame of the window renderer as its passes hand it on:
//
//   gather       render scene -> Frame: views, the look, lights, draw lists, particles, UI
//                vertices (RenderScene arrays and the registered canvases; no scene search)
//   upload       Frame -> GPU: meshes new to the render scene, particle instances, UI vertices,
//                the glyph atlas
//   opaque       per view: solid surfaces, culled to the view
//   transparent  per view: see-through surfaces far to near, then world-space canvases
//   particles    per view: every particle, blended, in one instanced draw
//   ui           per view: screen-space canvases on top, at full resolution (in each eye in
//                stereo)
//   present      the lens pass in stereo, then the window
//
// Each pass is a function in its own source file (GatherPass.cpp, UploadPass.cpp,
// ScenePasses.cpp, UiPass.cpp, PresentPass.cpp). Only the window renderer's sources include this.

#include "engine/render/RenderQuality.hpp"
#include "engine/render/RenderScene.hpp"
#include "engine/render/window/Gpu.hpp"

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace hm::core {
class World;
} // namespace hm::core

namespace hm::ui {
class Canvas;
} // namespace hm::ui

namespace hm::render {
class Camera;
struct WindowOptions;
} // namespace hm::render

namespace hm::render::detail {

/// A camera's view for one eye (or the only one).
struct View {
    glm::mat4 view{1.0f}, proj{1.0f}, viewProj{1.0f};
    glm::vec3 eye{0.0f};
    /// Pixels the 3D view is drawn at (after the resolution scale), and the view's own pixels.
    glm::ivec2 sceneSize{1}, size{1};
    /// Inward-facing planes (xyz normal, w offset) of the view's frustum.
    std::array<glm::vec4, 6> planes{};
};

/// The scene's fog and ambient light as the shaders take them.
struct Look {
    glm::vec3 ambient{0.2f};
    int fogMode = 0;
    glm::vec3 fogColor{0.5f};
    float fogDensity = 0.0f, fogStart = 0.0f, fogEnd = 0.0f;
    /// The empty view's colour; also what smooth surfaces reflect.
    glm::vec4 clear{0.0f, 0.0f, 0.0f, 1.0f};
};

/// The lights of the frame as the lit program's uniform arrays take them.
struct Lights {
    int count = 0;
    std::array<int, kMaxLights> type{};
    std::array<glm::vec3, kMaxLights> position{}, direction{}, color{};
    std::array<float, kMaxLights> range{}, cosOuter{}, cosInner{};
};

struct Draw {
    std::uint32_t mesh = 0;
    MaterialHandle material;
    glm::mat4 model{1.0f};
    float depth = 0.0f; // distance from the eye, for the far-to-near order of see-through ones
};

struct ParticleInstance {
    glm::vec3 centre{0.0f};
    float size = 0.0f;
    glm::vec4 color{1.0f};
};

/// Where a UI vertex goes: canvas units, atlas uv (x < 0 = plain colour), colour.
struct UiVertex {
    glm::vec2 pos{0.0f}, uv{0.0f};
    glm::vec4 color{1.0f};
};

/// One canvas's vertices in Frame::uiVertices.
struct UiBatch {
    const ui::Canvas* canvas = nullptr;
    std::size_t first = 0, count = 0;
};

struct Frame {
    glm::ivec2 drawable{1};
    bool stereo = false;
    /// No main camera: the frame is cleared to black and shows the screen UI alone.
    bool hasCamera = false;
    std::vector<View> views;
    Look look;
    Lights lights;
    bool highlights = true;
    std::vector<Draw> opaque, transparent;
    std::vector<ParticleInstance> particles;
    /// The size screen-space canvases are laid out for: the window, or one eye in stereo.
    glm::ivec2 uiSize{1};
    std::vector<UiVertex> uiVertices;
    std::vector<UiBatch> worldUi, screenUi;
};

// ---- the passes ------------------------------------------------------------------------------

/// Reads the render scene (after syncing its instances) and the registered canvases.
Frame gather(core::World& world, RenderScene& scene, Font* font, glm::ivec2 drawable,
             const WindowOptions& options);
/// Appends the triangles of one outermost canvas laid out for `screen` pixels (UiPass.cpp).
void tessellateCanvas(const ui::Canvas& canvas, glm::vec2 screen, Font* font, std::vector<UiVertex>& out);
/// Makes GPU meshes for handles new this frame (a broken mesh is reported once in the world's
/// log and never drawn) and streams particles, UI vertices and the glyph atlas.
void upload(core::World& world, const RenderScene& scene, Gpu& gpu, const Frame& frame);
/// Clears the view's scene target and draws the solid surfaces; returns how many were drawn.
int drawOpaque(const Gpu& gpu, const RenderScene& scene, const Frame& frame, const View& view);
/// See-through surfaces, far to near, then world-space canvases; returns how many were drawn.
int drawTransparent(const Gpu& gpu, const RenderScene& scene, const Frame& frame, const View& view);
void drawParticles(const Gpu& gpu, const Frame& frame, const View& view);
/// Screen-space canvases over the view's own target (bound by the caller).
void drawScreenUi(const Gpu& gpu, const Frame& frame, glm::ivec2 size);
/// Stretches a scaled 3D view to its target's size.
void resolveScene(const Target& from, const Target& to);
/// The lens pass (stereo) from the eyes into the main target, then the main target to the
/// window's own framebuffer (the caller swaps).
void present(Gpu& gpu, const Frame& frame, const WindowOptions& options);

/// A camera's view from `position` turned by `rotation`, for a view of `size` pixels drawn at
/// `sceneSize`.
View viewOf(const Camera& camera, const glm::quat& rotation, const glm::vec3& position, glm::ivec2 size,
            glm::ivec2 sceneSize);
/// The pixels screen-space UI is laid out for in a window of `drawable` pixels: the window, or
/// one eye of it in stereo.
glm::ivec2 uiLayoutSize(glm::ivec2 drawable, bool stereo);
/// True when a sphere (world space) is at least partly inside the view.
bool inView(const View& view, const glm::vec3& centre, float radius);

} // namespace hm::render::detail
