#include "content/CheckInternet.hpp"

#include "content/ContentSettings.hpp"
#include "reflect/TypeInfo.hpp"
#include "ui/Graphic.hpp"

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

Routine CheckInternet::check() {
    request_ = web::WebRequest::get(world(), world().service<ContentSettings>().probeUrl);
    request_.send();
    co_await waitUntil([this] { return request_.isDone(); });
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
