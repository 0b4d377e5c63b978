#pragma once
// InputButton: an on-screen button that holds a virtual button of the input layer ("Jump",
// "Fire1"...) while a pointer is down on it, so touch controls drive the same buttons as the
// keyboard and a pad. Like any press it shows in the input phase after the pointer went down.
// Deactivating it lets go.

#include "engine/core/Behaviour.hpp"
#include "engine/ui/EventSystem.hpp"

#include <string>

namespace hm::ui {

class InputButton : public core::Behaviour, public PointerDownHandler, public PointerUpHandler {
    HM_COMPONENT(InputButton)
public:
    InputButton() { setHooks(None); }
    InputButton(const InputButton&) = default;

    /// The virtual button held ("" = none).
    std::string button;

    /// True while this button holds its input button.
    bool held() const { return held_; }

    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onDeactivate() override;

private:
    void hold(bool on);
    bool held_ = false;
};

} // namespace hm::ui
