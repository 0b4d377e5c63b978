#pragma once
// GazeButton: a self-timed gaze button on an object that the XR layer's gaze pointer (or the UI
// event system) sends pointer-enter and pointer-exit; the scene binds those to GazeOn() and
// GazeOff(). While gazed at, `gazeTimer` runs and `imgCircle` fills radially; once the timer is
// past `totalTime`, `GazeClick` is raised — and raised again every frame until GazeOff(), which a
// held command (walking while looking at the move button) relies on. A binding that must act once
// per dwell calls GazeOff() itself after its action. Deactivating the object freezes the timer,
// so a button hidden while past its time fires in its first frame back.

#include "engine/core/Behaviour.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/UiBinding.hpp"

#include <memory>
#include <vector>

namespace hm::game::frontend {

class GazeButton : public core::Behaviour {
    HM_COMPONENT(GazeButton)
public:
    GazeButton() { setHooks(Update); }

    /// Radial image whose fill amount (0..1) shows the dwell.
    core::Ref<ui::Image> imgCircle;
    /// Raised every frame while the dwell time is passed.
    std::vector<ui::UiBinding> GazeClick;
    /// Dwell time, seconds.
    float totalTime = 2.0f;
    /// Seconds gazed so far.
    float gazeTimer = 0.0f;

private:
    bool gazeStatus = false;

public:
    std::shared_ptr<render::Material> inactiveMaterial;
    std::shared_ptr<render::Material> gazedAtMaterial;
    /// Whether gazing swaps the renderer's material.
    bool materialHover = false;
    /// The renderer on the button's own object, if any (taken when the button starts).
    core::Ref<render::MeshRenderer> myRenderer;

    bool gazed() const { return gazeStatus; }

    void GazeOn();
    void GazeOff();
    void SetGazedAt(bool gazedAt);

    void onStart() override;
    void onUpdate() override;
};

} // namespace hm::game::frontend
