/*
 * Treats the children of its object as menu screens and shows one at a time, chosen by name.
 * setState() finds the screen, hides its siblings and then shows it; onCreate() uses the same path
 * to bring the scene's initial activity down to one screen.
 */
#include "engine/ui/MenuStateMachine.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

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
    core::SceneObject* next = nullptr;
    // Gathered as Refs before anything is switched, because activation callbacks may change the
    // child list or destroy a child; each Ref is checked again before use.
    std::vector<core::Ref<core::SceneObject>> others;
    for (const auto& c : object().children()) {
        // The first match wins, and a later child with the same name is hidden with the others.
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
    core::Ref<core::SceneObject> keep(next);
    // The screen being left deactivates before the new one activates and refreshes.
    for (auto& r : others)
        if (core::SceneObject* o = r.get()) o->setActive(false);
    if (core::SceneObject* o = keep.get()) o->setActive(true);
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
    // Without an initial state, the first active child stays and the rest are hidden. If none is
    // active, nothing changes.
    const std::string first = currentState();
    if (!first.empty()) setState(first);
}

} // namespace hm::ui
