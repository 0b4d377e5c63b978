#pragma once
// RenderQuality: what each graphics quality level means to the renderer. The levels are the
// Application's (engine/app: 0 "Very Low" .. 5 "Ultra", where a fresh start is); the render
// scene reads the current one every frame, so a change shows in the next frame drawn.
//
// | level | name      | resolution | particles per | particles | lights per | highlights | shadow   |
// |       |           | scale      | effect        | in all    | surface    |            | distance |
// |-------|-----------|------------|---------------|-----------|------------|------------|----------|
// | 0     | Very Low  | 0.5        | 25 %          | 1,000     | 2          | off        | 15 m     |
// | 1     | Low       | 0.6        | 40 %          | 2,000     | 3          | off        | 20 m     |
// | 2     | Medium    | 0.75       | 60 %          | 4,000     | 4          | on         | 20 m     |
// | 3     | High      | 0.85       | 80 %          | 8,000     | 6          | on         | 40 m     |
// | 4     | Very High | 1          | 100 %         | 16,000    | 8          | on         | 70 m     |
// | 5     | Ultra     | 1          | 100 %         | 32,000    | 8          | on         | 150 m    |
//
// - Resolution scale: the 3D view is drawn at this fraction of the window's (or each eye's)
//   pixels along each axis and stretched to fill it; UI is always drawn at full resolution.
//   Changing it reallocates render targets, so it is an expensive change: it follows the level
//   last set with applyExpensiveChanges (Application::expensiveQualityLevel()).
// - Particles per effect: the share of an effect's maxParticles that may be alive (rounded
//   up); particles in all: the most alive in the whole render scene. Emission beyond either is
//   dropped, effects registered first filling first.
// - Lights per surface: the most lights shading one surface: directional lights first, then the
//   nearest to the camera (RenderScene::lightsFor).
// - Highlights: specular highlights of lights on surfaces.
// - Shadow distance: the Application's per-level value (Application::shadowDistance(), which
//   game code may override); shadows are drawn no farther than this from the camera.

namespace hm::render {

struct RenderQuality {
    float resolutionScale = 1.0f;
    float particleShare = 1.0f;
    int particleBudget = 32000;
    int maxLights = 8;
    bool highlights = true;
};

/// Most lights a surface is shaded by at any level (the shaders' array size).
inline constexpr int kMaxLights = 8;

/// The table above; a level outside 0..5 reads as the nearest one.
const RenderQuality& renderQuality(int level);

} // namespace hm::render
