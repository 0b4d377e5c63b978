/*
 * Makes a single connectivity request and reports how it ended. onStart launches the check
 * routine, which waits without blocking the frame loop and then writes to the log and, on failure,
 * to the status text.
 */
#include "game/content/CheckInternet.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/ui/Graphic.hpp"
#include "game/content/ContentSettings.hpp"

namespace hm::game::content {

const reflect::TypeInfo& CheckInternet::staticType() {
    static const auto info = reflect::TypeBuilder<CheckInternet>("CheckInternet")
                                 .field("InternetStatus", &CheckInternet::InternetStatus)
                                 .build();
    return info;
}

void CheckInternet::onStart() {
    startRoutine(check());
}

core::Routine CheckInternet::check() {
    request_ = web::WebRequest::get(world(), world().service<ContentSettings>().probeUrl);
    request_.send();
    co_await core::waitUntil([this] { return request_.isDone(); });
    // An empty error string means success. In that case the status text is left as the scene set
    // it.
    if (!request_.error().empty()) {
        world().log().info("Errors " + request_.error());
        if (InternetStatus)
            if (auto* t = InternetStatus->getComponent<ui::Text>())
                t->setText("PROBLEM WITH INTERNET CONNECTION " + request_.error());
    } else {
        world().log().info("No Errors ");
    }
}

} // namespace hm::game::content
