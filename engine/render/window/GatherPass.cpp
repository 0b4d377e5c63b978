// The gather pass: what this frame draws, read from the render scene's arrays and the UI's
// canvas registry.

#include "engine/core/SceneObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/window/Frame.hpp"
#include "engine/render/window/WindowRenderer.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/xr/XrDevice.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace hm::render::detail {

namespace {

// Later sources win: the camera's background sets the clear colour first, and fog replaces it.
// With no camera or no settings, the defaults of Look stand (ambient 0.2, fog mode 0).
Look lookOf(const RenderScene& scene, const Camera* camera) {
    Look look;
    if (camera) look.clear = camera->backgroundColor();
    if (const RenderSettings* s = scene.look()) {
        look.ambient = glm::vec3(s->ambientLight());
        if (s->fog()) {
            look.fogMode = static_cast<int>(s->fogMode());
            look.fogColor = glm::vec3(s->fogColor());
            look.fogDensity = std::max(s->fogDensity(), 0.0f);
            look.fogStart = s->fogStartDistance();
            look.fogEnd = s->fogEndDistance();
            // Surfaces that fade fully into the fog then meet an empty background of the same
            // colour instead of showing as silhouettes.
            look.clear = glm::vec4(look.fogColor, 1.0f);
        }
    }
    return look;
}

// Fills the fixed arrays in the order lightsFor chose. They hold kMaxLights entries and the loop
// does not check, so the chosen list must not be longer than that.
Lights lightsOf(const RenderScene& scene, const glm::vec3& eye) {
    std::vector<const Light*> chosen;
    scene.lightsFor(eye, chosen);
    Lights out;
    out.count = static_cast<int>(chosen.size());
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const Light& l = *chosen[i];
        const core::Transform& t = l.object().transform();
        // The spot angle is the full cone in degrees, so it is halved. An angle of 60 gives a half
        // angle of 30: cosOuter is about 0.866, and cosInner, at 24 degrees, about 0.914, the
        // larger of the two.
        const float halfAngle = glm::radians(std::clamp(l.spotAngle(), 1.0f, 179.0f) * 0.5f);
        out.type[i] = static_cast<int>(l.type());
        out.position[i] = t.position();
        out.direction[i] = t.forward();
        out.color[i] = glm::vec3(l.color()) * l.intensity();
        out.range[i] = std::max(l.range(), 0.0f);
        out.cosOuter[i] = std::cos(halfAngle);
        out.cosInner[i] = std::cos(halfAngle * 0.8f);
    }
    return out;
}

// Splits the instances by material transparency. Depth stays 0 because it depends on a view's eye,
// and stereo has two of them.
void drawsOf(const RenderScene& scene, Frame& f) {
    for (const RenderInstance& inst : scene.instances()) {
        if (!inst.renderer || !inst.mesh.valid()) continue;
        const Draw d{inst.mesh.index, inst.material, inst.model, 0.0f};
        (scene.materialParams(inst.material).transparent() ? f.transparent : f.opaque).push_back(d);
    }
}

// Brings every particle into world space so that all emitters can share one instance list. Local
// particles go through the emitter's current transform and so move with it; the others are used as
// stored. Only the position is transformed: the emitter's scale does not change the size.
void particlesOf(const RenderScene& scene, Frame& f) {
    f.particles.reserve(scene.liveParticles());
    for (const Emitter& e : scene.emitters()) {
        if (!e.system || e.particles.empty()) continue;
        const ParticleSystem& ps = *e.system;
        const bool local = ps.simulationSpace() == SimulationSpace::Local;
        const glm::mat4 toWorld = local ? ps.object().transform().localToWorld() : glm::mat4(1.0f);
        const float size = std::max(ps.startSize(), 0.0f);
        for (const Particle& p : e.particles) {
            glm::vec4 c = ps.startColor();
            // A start alpha of 0.8 at age 1 of a life of 4 becomes 0.8 * 0.75 = 0.6.
            c.a *= 1.0f - p.age / p.life; // fades out over its life
            const glm::vec3 at = local ? glm::vec3(toWorld * glm::vec4(p.position, 1.0f)) : p.position;
            f.particles.push_back({at, size, c});
        }
    }
}

void uiOf(core::World& world, Font* font, Frame& f) {
    const auto* registry = world.findService<ui::CanvasRegistry>();
    if (!registry) return;
    // Every outermost canvas, in sorting order; each drawn in tree order (parents under children).
    std::vector<const ui::Canvas*> roots;
    // A canvas nested in another has a different root, so it gets no batch of its own here.
    for (const ui::Canvas* c : registry->canvases())
        if (ui::rootCanvasOf(c->object()) == c) roots.push_back(c);
    // Lower orders are built first. The stable sort keeps registry order between equal ones, so
    // overlapping canvases of the same order do not swap places through sorting.
    std::stable_sort(roots.begin(), roots.end(), [](const ui::Canvas* a, const ui::Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    // Starts by clearing all three lists so that it can run twice in a frame. Batches store
    // offsets rather than pointers because uiVertices may reallocate as it grows: canvases of 12
    // and 6 vertices give (0, 12) and (12, 6).
    auto build = [&] {
        f.uiVertices.clear();
        f.worldUi.clear();
        f.screenUi.clear();
        for (const ui::Canvas* c : roots) {
            const std::size_t first = f.uiVertices.size();
            tessellateCanvas(*c, glm::vec2(f.uiSize), font, f.uiVertices);
            if (f.uiVertices.size() == first) continue;
            const UiBatch batch{c, first, f.uiVertices.size() - first};
            (c->renderMode == ui::RenderMode::ScreenSpace ? f.screenUi : f.worldUi).push_back(batch);
        }
    };
    // Read before the first build, since layout may clear the atlas during it. Vertices made
    // before such a clear hold atlas positions that no longer match their glyphs.
    const std::uint64_t generation = font ? font->atlasGeneration() : 0;
    build();
    // A full atlas starts over part-way through: lay the frame's text out again on the new one.
    if (font && font->atlasGeneration() != generation) build();
}

} // namespace

// Without a main camera the views, lights, draws and particles stay empty, but the UI is still
// gathered.
Frame gather(core::World& world, RenderScene& scene, Font* font, glm::ivec2 drawable,
             const WindowOptions& options) {
    // Must come first: drawsOf reads the instance array that this call brings up to date.
    scene.syncInstances();
    Frame f;
    f.drawable = drawable;
    const Camera* camera = scene.mainCamera();
    const xr::XrDevice* xr = world.findService<xr::XrDevice>();
    f.stereo = xr && xr->stereoActive();
    // Set before the views and the UI, which both use it: in stereo it is also the pixel size of
    // each eye's view.
    f.uiSize = uiLayoutSize(drawable, f.stereo);
    f.look = lookOf(scene, camera);
    f.hasCamera = camera != nullptr;
    if (camera) {
        const core::Transform& ct = camera->object().transform();
        glm::quat rotation = ct.rotation();
        // Multiplying on the right applies the head's turn in the camera's own axes, on top of the
        // camera's rotation.
        if (xr) rotation = rotation * xr->viewHeadRotation(); // identity unless the view follows the head
        if (!f.stereo) {
            f.views.push_back(viewOf(*camera, rotation, ct.position(), drawable, scene.scaledSize(drawable)));
        } else {
            // Taken from the combined rotation, so the eyes stay level with the head when it
            // tilts. A separation of 0.06 moves them by -0.03 and +0.03 along this axis, left eye
            // first.
            const glm::vec3 right = rotation * glm::vec3(1, 0, 0);
            for (const float side : {-0.5f, 0.5f})
                f.views.push_back(viewOf(*camera, rotation,
                                         ct.position() + right * (side * options.eyeSeparation), f.uiSize,
                                         scene.scaledSize(f.uiSize)));
        }
        // Chosen once from the point between the eyes, so both eyes are lit by the same set of
        // lights.
        f.lights = lightsOf(scene, ct.position());
        f.highlights = scene.quality().highlights;
        drawsOf(scene, f);
        particlesOf(scene, f);
    }
    uiOf(world, font, f);
    return f;
}

// Our axes put +Z forward, GL looks down -Z, so the view flips z.
View viewOf(const Camera& camera, const glm::quat& rotation, const glm::vec3& position, glm::ivec2 size,
            glm::ivec2 sceneSize) {
    View v;
    v.size = size;
    v.sceneSize = sceneSize;
    v.eye = position;
    // Built from position and rotation alone, so scale on the camera's object does not distort the
    // view. After the inverse and the flip, a point 5 units ahead lands at z = -5, where
    // glm::perspective expects it.
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
    v.view = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(world);
    // Uses the view's own size, not sceneSize, so rounding in the resolution scale cannot change
    // the proportions.
    const float aspect = static_cast<float>(size.x) / static_cast<float>(std::max(size.y, 1));
    const float nearPlane = std::max(camera.nearClipPlane(), 1e-4f);
    // Keeps far beyond near, as equal planes would divide by zero in the projection. Near 0.5 with
    // far 0.1 gives a far plane of 0.5005.
    const float farPlane = std::max(camera.farClipPlane(), nearPlane * 1.001f);
    v.proj = glm::perspective(glm::radians(std::clamp(camera.fieldOfView(), 1.0f, 179.0f)), aspect, nearPlane,
                              farPlane);
    v.viewProj = v.proj * v.view;
    // The frustum's planes from the rows of the combined matrix (Gribb and Hartmann).
    const glm::mat4 m = glm::transpose(v.viewProj);
    // In clip space a visible point has -w <= x <= w, so row 3 plus row 0 is the left plane and
    // row 3 minus row 0 the right; y and z follow likewise. The transpose is needed because glm
    // indexes columns.
    v.planes = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    // Dividing all four components by the normal's length makes the plane equation a distance in
    // world units, which inView compares with a radius.
    for (glm::vec4& p : v.planes)
        p /= std::max(glm::length(glm::vec3(p)), 1e-12f);
    return v;
}

// Integer halving: a window 1281 pixels wide gives eyes of 640 and leaves one column over. The
// height is kept whole.
glm::ivec2 uiLayoutSize(glm::ivec2 drawable, bool stereo) {
    return stereo ? glm::ivec2(std::max(drawable.x / 2, 1), drawable.y) : drawable;
}

// Rejects a sphere once its centre lies more than the radius outside one plane: with radius 2, a
// distance of -1.5 passes and -2.5 fails. A sphere just outside a corner of the frustum can still
// pass, which costs a draw but hides nothing.
bool inView(const View& view, const glm::vec3& centre, float radius) {
    for (const glm::vec4& p : view.planes)
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
    return true;
}

} // namespace hm::render::detail
