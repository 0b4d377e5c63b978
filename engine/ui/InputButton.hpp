#pragma once
// InputButton: an on-screen button that holds a virtual button of the input layer ("Jump",
// "Fire1"...) while a pointer is down on it, so touch controls drive the same buttons as the
// keyboard and a pad. Like any press it shows in the input phase after the pointer went down.
// Deactivating it lets go.

#include "engine/core/Behaviour.hpp"
#include "engine/core/NotCopied.hpp"
#include "engine/ui/EventSystem.hpp"

#include <string>

namespace hm::ui {

/// Scene-set: the virtual button held ("" = none).
struct InputButtonSettings {
    std::string button;
};

namespace detail {
/// Whether this button holds its input button now; a copy holds nothing.
struct InputButtonHold {
    bool held_ = false;
};
} // namespace detail

class InputButton : public core::Behaviour,
                    public PointerDownHandler,
                    public PointerUpHandler,
                    public InputButtonSettings,
                    private core::NotCopied<detail::InputButtonHold> {
    HM_COMPONENT(InputButton)
public:
    InputButton() { setHooks(None); }

    /// True while this button holds its input button.
    bool held() const { return held_; }

    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onDeactivate() override;

private:
    void hold(bool on);
};

} // namespace hm::ui
