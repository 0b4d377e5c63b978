#pragma once
// Shared pieces of the UI tests: a spy that records every pointer event it gets, a target with
// bound operations, and helpers that build screen-space widgets in code.

#include "engine/core/World.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Register.hpp"

#include <string>
#include <vector>

namespace uitest {

using namespace hm;
using namespace hm::ui;

/// Records "<object>:<event>" into a journal it is given.
class Spy : public hm::core::Behaviour, public PointerHandler, public DragHandler {
    HM_COMPONENT(Spy)
public:
    std::vector<std::string>* journal = nullptr;
    void note(const char* what) {
        if (journal) journal->push_back(object().name() + ":" + what);
    }
    void onPointerEnter(const PointerEvent&) override { note("enter"); }
    void onPointerExit(const PointerEvent&) override { note("exit"); }
    void onPointerDown(const PointerEvent&) override { note("down"); }
    void onPointerUp(const PointerEvent&) override { note("up"); }
    void onPointerClick(const PointerEvent&) override { note("click"); }
    void onSubmit() override { note("submit"); }
    void onDrag(const PointerEvent&) override { note("drag"); }
};

/// Only cares about enter/exit: must not swallow clicks meant for a parent.
class HoverOnly : public hm::core::Behaviour, public PointerEnterHandler, public PointerExitHandler {
    HM_COMPONENT(HoverOnly)
public:
    std::vector<std::string>* journal = nullptr;
    void onPointerEnter(const PointerEvent&) override {
        if (journal) journal->push_back(object().name() + ":enter");
    }
    void onPointerExit(const PointerEvent&) override {
        if (journal) journal->push_back(object().name() + ":exit");
    }
};

/// A target for UI bindings.
class Target : public hm::core::Behaviour {
    HM_COMPONENT(Target)
public:
    std::vector<std::string> calls;
    void go(std::string arg) { calls.push_back("go " + arg); }
    void level(int i) { calls.push_back("level " + std::to_string(i)); }
    void ping() { calls.push_back("ping"); }
};

inline void registerTestTypes(hm::core::World& world) {
    ui::registerTypes(world.types());
    world.types().add<Spy>();
    world.types().add<HoverOnly>();
    world.types().add<Target>();
}

/// An element with an Image, placed by centre and size in screen pixels on a canvas at 1:1.
inline hm::core::SceneObject& widget(hm::core::Scene& scene, hm::core::SceneObject& parent,
                                     const std::string& name, glm::vec2 center, glm::vec2 size) {
    hm::core::SceneObject& o = scene.createObject(name, &parent);
    auto& rt = o.addComponent<RectTransform>();
    // Anchored at the parent's bottom-left corner so positions read as screen pixels.
    rt.anchorMin = rt.anchorMax = glm::vec2(0.0f);
    rt.anchoredPosition = center;
    rt.sizeDelta = size;
    o.addComponent<Image>();
    return o;
}

inline hm::core::SceneObject& canvas(hm::core::Scene& scene, const std::string& name, int sortingOrder = 0) {
    hm::core::SceneObject& o = scene.createObject(name);
    o.addComponent<Canvas>().sortingOrder = sortingOrder;
    return o;
}

} // namespace uitest
