/*
 * Turns a steady gaze into a repeated click. GazeOn raises a flag; while it is up, the per-frame
 * update adds the frame time to the timer and redraws the radial fill, then tests the timer
 * against the limit. GazeOff clears flag, timer and fill together, so the next dwell starts from
 * zero. The material swap runs beside this and does not affect the timing.
 */
#include "game/frontend/GazeButton.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

namespace hm::game::frontend {

const reflect::TypeInfo& GazeButton::staticType() {
    using T = GazeButton;
    static const auto info = reflect::TypeBuilder<T>("GazeButton")
                                 .field("imgCircle", &T::imgCircle)
                                 .field("GazeClick", &T::GazeClick)
                                 .field("totalTime", &T::totalTime)
                                 .range(0.0, 3600.0, "s")
                                 .field("gazeTimer", &T::gazeTimer)
                                 .unit("s")
                                 .field("inactiveMaterial", &T::inactiveMaterial)
                                 .field("gazedAtMaterial", &T::gazedAtMaterial)
                                 .field("materialHover", &T::materialHover)
                                 .field("myRenderer", &T::myRenderer)
                                 .operation("GazeOn", &T::GazeOn)
                                 .operation("GazeOff", &T::GazeOff)
                                 .operation("SetGazedAt", &T::SetGazedAt)
                                 .build();
    return info;
}

void GazeButton::onStart() {
    myRenderer = object().getComponent<render::MeshRenderer>();
    // Applies the idle material whatever materialHover says, so the renderer has to be looked up
    // first.
    SetGazedAt(false);
}

void GazeButton::GazeOn() {
    gazeStatus = true;
    if (materialHover) SetGazedAt(true);
}

void GazeButton::GazeOff() {
    gazeStatus = false;
    gazeTimer = 0.0f;
    if (ui::Image* img = imgCircle.get()) img->setFillAmount(0.0f);
    if (materialHover) SetGazedAt(false);
}

void GazeButton::SetGazedAt(bool gazedAt) {
    render::MeshRenderer* r = myRenderer.get();
    // Both materials are needed even for one direction, so a button with only one of them keeps
    // the material it has.
    if (!inactiveMaterial || !gazedAtMaterial || !r) return;
    r->setMaterial(gazedAt ? gazedAtMaterial : inactiveMaterial);
}

void GazeButton::onUpdate() {
    if (gazeStatus) {
        gazeTimer += world().time().deltaTime;
        if (ui::Image* img = imgCircle.get()) img->setFillAmount(gazeTimer / totalTime);
    }
    // Strictly past the limit: with totalTime 2, a timer at exactly 2.0 fills the circle but does
    // not click yet.
    if (gazeTimer > totalTime) invokeBindings(world(), GazeClick);
}

} // namespace hm::game::frontend
