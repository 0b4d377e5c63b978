/*
 * Builds requests and reads them back through a state that the handle's copies share with
 * WebService. send() passes that state to the service, which fills in the result on a later frame.
 * The getters read whatever the state holds at the time, and dispose() ends the request early.
 */
#include "engine/web/WebRequest.hpp"

#include "engine/core/World.hpp"
#include "engine/web/WebService.hpp"

namespace hm::web {

WebRequest WebRequest::get(core::World& world, std::string url) {
    auto s = std::make_shared<RequestState>();
    s->world = &world;
    s->url = std::move(url);
    return WebRequest(std::move(s));
}

WebRequest WebRequest::getAssetBundle(core::World& world, std::string url, std::uint32_t version) {
    auto s = std::make_shared<RequestState>();
    s->world = &world;
    s->kind = RequestState::Kind::Bundle;
    s->url = std::move(url);
    s->version = version;
    return WebRequest(std::move(s));
}

core::AsyncOperation WebRequest::send() {
    if (!state_->sent && !state_->disposed) state_->world->service<WebService>().submit(state_);
    return state_->op;
}

float WebRequest::downloadProgress() const {
    if (!state_) return 0.0f;
    if (state_->done) return 1.0f;
    if (!state_->transfer) return 0.0f;
    const std::int64_t total = state_->transfer->total();
    // A total of -1 (unknown) or 0 reads as no progress; 300 of 1200 bytes gives 0.25.
    if (total <= 0) return 0.0f;
    const double p = static_cast<double>(state_->transfer->received()) / static_cast<double>(total);
    return static_cast<float>(std::min(p, 1.0));
}

std::int64_t WebRequest::downloadedBytes() const {
    if (!state_) return 0;
    if (!state_->done && state_->transfer) return state_->transfer->received();
    return state_->downloaded;
}

std::shared_ptr<AssetBundle> WebRequest::assetBundle() const {
    if (!state_ || !state_->done || state_->disposed || !state_->error.empty()) return nullptr;
    // Set before parsing, so a body that isn't a bundle is tried once and later calls return null.
    if (!state_->bundleParsed) {
        state_->bundleParsed = true;
        auto b = AssetBundle::fromBytes(state_->body, state_->url);
        if (b) state_->bundle = std::move(b).value();
    }
    return state_->bundle;
}

void WebRequest::dispose() {
    if (!state_ || state_->disposed) return;
    state_->disposed = true;
    // Cancelling is a request to the worker, so the service keeps the state until the transfer has
    // finished.
    if (state_->transfer) state_->transfer->cancel();
    state_->body.clear();
    state_->body.shrink_to_fit();
    // A request that is already done keeps its outcome.
    if (!state_->done) {
        state_->done = true;
        state_->error = "disposed";
        state_->op.complete(core::OperationStatus::Failed, "disposed");
    }
}

} // namespace hm::web
