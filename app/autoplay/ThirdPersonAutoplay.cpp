/*
 * Plays a fixed timetable of input actions: the constructor builds the list, and play() runs each
 * entry once, in order, when its time has come. The position in the list and the start time carry
 * over between frames, and a frame without the scene resets both, so a later visit replays the
 * tour from the start.
 */
#include "app/autoplay/ThirdPersonAutoplay.hpp"

#include "engine/input/Input.hpp"

#include <cstdio>

namespace hm::bootstrap {

namespace {

auto stick(float x, float y) {
    return [x, y](input::Input& in) {
        in.setAxis("Horizontal", x);
        in.setAxis("Vertical", y);
    };
}
auto mouseX(float v) {
    return [v](input::Input& in) { in.setAxis("Mouse X", v); };
}
auto tapMouse(int button) {
    return [button](input::Input& in) { in.pressMouseButton(button); };
}
auto releaseMouse(int button) {
    return [button](input::Input& in) { in.releaseMouseButton(button); };
}
// Captures the pointer, not the text, so the key must outlive the plan; the string literals passed
// here do.
auto tapKey(const char* key) {
    return [key](input::Input& in) { in.pressKey(key); };
}
auto releaseKey(const char* key) {
    return [key](input::Input& in) { in.releaseKey(key); };
}

} // namespace

ThirdPersonAutoplay::ThirdPersonAutoplay() {
    // A press is let go 0.1 s later: one press, one trigger.
    plan_ = {
        {0.5, "walk forward", stick(0, 1)},
        {1.0, "walk right", stick(1, 0)},
        {1.5, "walk back", stick(0, -1)},
        {2.0, "walk left", stick(-1, 0)},
        {2.5, "stand", stick(0, 0)},
        {3.0, "jump", [](input::Input& in) { in.pressButton("Jump"); }},
        {3.1, "", [](input::Input& in) { in.releaseButton("Jump"); }},
        {4.2, "attack", tapMouse(0)},
        {4.3, "", releaseMouse(0)},
        {5.5, "ability", tapMouse(1)},
        {5.6, "", releaseMouse(1)},
        {7.5, "aim", tapKey("F")},
        {7.6, "", releaseKey("F")},
        {7.8, "turn the camera", mouseX(1.5f)},
        {8.8, "", mouseX(0)},
        {9.2, "walk forward, aiming", stick(0, 1)},
        {9.7, "stand", stick(0, 0)},
        {10.0, "aim off", tapKey("F")},
        {10.1, "", releaseKey("F")},
        {10.6, "", {}}, // where the tour ended
        {10.7, "back to the menu", tapKey("Escape")},
        {10.8, "", releaseKey("Escape")},
    };
}

bool ThirdPersonAutoplay::play(core::World& world) {
    if (!world.findScene("ThirdPerson")) {
        since_ = -1.0;
        next_ = 0;
        return false;
    }
    const double now = world.time().time;
    if (since_ < 0.0) since_ = now;
    auto& in = world.service<input::Input>();
    // Entries must stay sorted by time, since the loop stops at the first one not yet due. One
    // frame can run several: if the elapsed time goes from 2.4 to 3.0 s, "stand" and then "jump"
    // both run.
    while (next_ < plan_.size() && now - since_ >= plan_[next_].at) {
        const Step& s = plan_[next_++];
        if (!s.what.empty()) world.log().info("autoplay: " + s.what);
        // The entry at 10.6 s has an empty function, which tests false here and selects the
        // position report; without a hero it logs nothing.
        if (s.act) {
            s.act(in);
        } else if (core::SceneObject* hero = world.find("Hero")) {
            const glm::vec3 p = hero->transform().position();
            char text[96];
            std::snprintf(text, sizeof text, "autoplay: the hero stands at %.2f %.2f %.2f", p.x, p.y, p.z);
            world.log().info(text);
        }
    }
    return true;
}

} // namespace hm::bootstrap
