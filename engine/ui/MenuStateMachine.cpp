#include "ui/MenuStateMachine.hpp"

#include "core/World.hpp"

#include <vector>

namespace hm::ui {

const reflect::TypeInfo& MenuStateMachine::staticType() {
    static const auto info = reflect::TypeBuilder<MenuStateMachine>("MenuStateMachine")
                                 .field("initialState", &MenuStateMachine::initialState)
                                 .operation("setState", &MenuStateMachine::setState)
                                 .operation("changeState", &MenuStateMachine::changeState)
                                 .build();
    return info;
}

MenuStateMachine::MenuStateMachine() {
    setHooks(None);
}

void MenuStateMachine::setState(std::string name) {
    SceneObject* next = nullptr;
    std::vector<Ref<SceneObject>> others;
    for (const auto& c : object().children()) {
        if (!next && c->name() == name)
            next = c.get();
        else
            others.emplace_back(c.get());
    }
    if (!next) {
        // Leaving every screen hidden would strand the player: keep what is shown.
        if (isLive())
            world().log().warning("MenuStateMachine '" + object().name() + "': no state named '" + name +
                                  "'");
        return;
    }
    Ref<SceneObject> keep(next);
    // The screen being left deactivates before the new one activates and refreshes.
    for (auto& r : others)
        if (SceneObject* o = r.get()) o->setActive(false);
    if (SceneObject* o = keep.get()) o->setActive(true);
}

std::string MenuStateMachine::currentState() const {
    for (const auto& c : object().children())
        if (c->activeSelf()) return c->name();
    return {};
}

void MenuStateMachine::onCreate() {
    if (!initialState.empty()) {
        setState(initialState);
        return;
    }
    const std::string first = currentState();
    if (!first.empty()) setState(first);
}

} // namespace hm::ui
