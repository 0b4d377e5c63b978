#pragma once
// WebRequest: one GET of a URL with progress, for game code. Copies share one request. send()
// starts it and returns an operation that completes (on the main thread, at the start of a
// frame) when the answer is in; a routine can co_await waitFor(request) or the operation.

#include "engine/core/AsyncOperation.hpp"
#include "engine/web/AssetBundle.hpp"
#include "engine/web/Transfer.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace hm::core {
class World;
} // namespace hm::core

namespace hm::web {}

namespace hm::web {

struct RequestState {
    enum class Kind { Plain, Bundle };
    core::World* world = nullptr;
    Kind kind = Kind::Plain;
    std::string url;
    std::uint32_t version = 0; // Bundle: 0 = not cached, else the cache version
    bool sent = false;
    bool done = false;
    bool disposed = false;
    bool fromCache = false;
    core::AsyncOperation op;
    std::shared_ptr<Transfer> transfer;
    std::filesystem::path cacheFile;
    std::filesystem::path partialFile;
    std::string error;
    bool networkError = false;
    bool httpError = false;
    long responseCode = 0;
    std::int64_t downloaded = 0;
    std::vector<std::uint8_t> body;
    std::shared_ptr<AssetBundle> bundle;
    bool bundleParsed = false;
};

class WebRequest {
public:
    WebRequest() = default;
    /// A plain GET; the body is kept in memory.
    static WebRequest get(core::World& world, std::string url);
    /// A GET of an asset bundle. With `version` > 0 it goes through the versioned bundle cache:
    /// a copy cached for the same URL and version is served from disk; another version is
    /// downloaded and replaces it. Version 0 always downloads and caches nothing.
    static WebRequest getAssetBundle(core::World& world, std::string url, std::uint32_t version = 0);

    /// Starts the request (once). The operation fails when the request does.
    core::AsyncOperation send();

    bool valid() const { return static_cast<bool>(state_); }
    const std::string& url() const { return state_->url; }
    bool isDone() const { return state_ && state_->done; }
    /// 0..1; 1 once done.
    float downloadProgress() const;
    /// Bytes of the body received so far.
    std::int64_t downloadedBytes() const;
    /// Empty on success; otherwise what went wrong ("HTTP/1.1 404 Not Found", a connection
    /// error...).
    const std::string& error() const { return state_->error; }
    /// No answer, or the transfer broke off, or the answer wasn't a bundle when one was asked.
    bool isNetworkError() const { return state_->networkError; }
    /// The server answered with a status of 400 or more.
    bool isHttpError() const { return state_->httpError; }
    long responseCode() const { return state_->responseCode; }
    /// True when a bundle request was served from the bundle cache.
    bool fromCache() const { return state_->fromCache; }
    std::span<const std::uint8_t> data() const { return state_->body; }
    std::string text() const { return std::string(state_->body.begin(), state_->body.end()); }
    /// The bundle: for a bundle request once done; for a plain request the body read as one.
    /// Null when there is none (not done, failed, or the body is not a bundle).
    std::shared_ptr<AssetBundle> assetBundle() const;
    /// Stops a running request and frees the body; the request reads as done and failed.
    void dispose();

private:
    explicit WebRequest(std::shared_ptr<RequestState> s) : state_(std::move(s)) {}
    std::shared_ptr<RequestState> state_;
};

} // namespace hm::web
