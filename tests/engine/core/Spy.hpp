/*
 * Appends one "label.hook" string to a journal for each hook call, so a test can compare the order
 * of calls across objects as a plain list. Several spies may share one journal and are told apart
 * by label.
 */
#pragma once
// A behaviour that records every hook it receives, for pinning the frame order.

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

#include <string>
#include <vector>

namespace hm::test {

class Spy : public core::Behaviour {
    HM_COMPONENT(Spy)
public:
    std::string label = "spy";
    // Not owned. It must outlive the spy, since onDestroy writes to it too; while null, hooks
    // record nothing.
    std::vector<std::string>* journal = nullptr;

    void record(const std::string& what) {
        if (journal) journal->push_back(label + "." + what);
    }
    void onCreate() override { record("create"); }
    void onStart() override { record("start"); }
    void onActivate() override { record("activate"); }
    void onDeactivate() override { record("deactivate"); }
    void onUpdate() override { record("update"); }
    void onLateUpdate() override { record("late"); }
    void onPhysicsStep() override { record("physics"); }
    void onDestroy() override { record("destroy"); }
};

inline const reflect::TypeInfo& Spy::staticType() {
    static const auto info = reflect::TypeBuilder<Spy>("Spy").field("label", &Spy::label).build();
    return info;
}

} // namespace hm::test
