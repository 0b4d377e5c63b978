#pragma once
// web: web requests with progress, asset bundles and the versioned bundle cache, for the
// content loaders that fetch packages straight from a URL. Transfers run on worker threads
// (libcurl); this service hands their results to the main thread at the start of each frame,
// so completion callbacks and routine wake-ups happen on the main thread only.

#include "engine/core/Result.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Service.hpp"
#include "engine/web/Transfer.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hm::core {
class World;
} // namespace hm::core

namespace hm::web {}

namespace hm::web {

class WebRequest;
struct RequestState;

class WebService : public core::Service {
public:
    static constexpr int kPhaseOrder = core::service_order::kWeb;
    /// Turns an object document from a bundle into a spawnable template. The default reads it
    /// as a scene file whose "templates" hold the object under its name.
    using ObjectReader = std::function<core::Result<std::shared_ptr<core::Template>>(
        core::World&, std::string_view json, std::string_view objectName, std::string_view label)>;

    explicit WebService(core::World& world);
    ~WebService() override;

    /// The workers every download of this World runs on (the catalogue shares them).
    TransferPool& transfers() { return *pool_; }

    /// Folder of the versioned bundle cache. Default: $XDG_CACHE_HOME (or ~/.cache)
    /// /hollowmere/bundles.
    void setBundleCacheFolder(std::filesystem::path folder) { cacheFolder_ = std::move(folder); }
    const std::filesystem::path& bundleCacheFolder() const { return cacheFolder_; }
    /// Removes every cached bundle. False when something could not be removed (a request
    /// still writing keeps its own temporary file).
    bool clearBundleCache();
    /// The cached file of a URL and version (whether or not it exists).
    std::filesystem::path cachedBundlePath(std::string_view url, std::uint32_t version) const;

    /// Receive speed cap for requests started from now on, bytes/s; 0 = none. [Limit: >= 0]
    void setMaxBytesPerSecond(std::int64_t bytesPerSecond) { maxBytesPerSecond_ = bytesPerSecond; }
    std::int64_t maxBytesPerSecond() const { return maxBytesPerSecond_; }

    void setObjectReader(ObjectReader reader) { objectReader_ = std::move(reader); }
    core::Result<std::shared_ptr<core::Template>>
    readObject(std::string_view json, std::string_view objectName, std::string_view label);

    /// Blocks until a transfer made progress or finished, at most `timeout` (tools and tests
    /// waiting on a real server; never called from a frame).
    void waitForActivity(std::chrono::milliseconds timeout) { pool_->waitForActivity(timeout); }

    void beginFrame() override;

    // ---- for WebRequest ----------------------------------------------------------------
    void submit(std::shared_ptr<RequestState> request);

private:
    void finish(RequestState& r);

    core::World& world_;
    std::unique_ptr<TransferPool> pool_;
    std::filesystem::path cacheFolder_;
    std::int64_t maxBytesPerSecond_ = 0;
    ObjectReader objectReader_;
    std::vector<std::shared_ptr<RequestState>> running_;
};

} // namespace hm::web
