#pragma once
// CheckInternet: once, when it starts, fetches the connectivity probe page and reports a failure
// in the log and (when set) in a status text. It never blocks or changes any other flow.

#include "engine/core/World.hpp"
#include "engine/web/WebRequest.hpp"

namespace hm::game::content {

class CheckInternet : public core::Behaviour {
    HM_COMPONENT(CheckInternet)
public:
    /// Object with the UI text that receives the failure message; may be empty.
    core::Ref<core::SceneObject> InternetStatus;

    void onStart() override;

private:
    core::Routine check();
    web::WebRequest request_;
};

} // namespace hm::game::content
