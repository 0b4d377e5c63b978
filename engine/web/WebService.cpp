/*
 * Runs web requests from submission to completion and keeps versioned bundles on disk. submit()
 * either notes a cache hit or starts a transfer, and parks the request in running_. Each
 * beginFrame() passes the requests whose transfer has finished, or that have none, to finish(),
 * which fills in the shared state and completes the operation. A cached bundle that can't be read
 * goes round again as a download. Workers touch the Transfer and its file, while the request state
 * is changed on the thread that calls beginFrame().
 */
#include "engine/web/WebService.hpp"

#include "engine/core/World.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/web/Files.hpp"
#include "engine/web/Sha256.hpp"
#include "engine/web/WebRequest.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace hm::web {

namespace fs = std::filesystem;

namespace {
// A variable that is set but empty counts as unset, so the cache never lands in a path relative to
// the working folder.
fs::path defaultCacheRoot() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return fs::path(xdg) / "hollowmere";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".cache" / "hollowmere";
    return fs::temp_directory_path() / "hollowmere-cache";
}
} // namespace

WebService::WebService(core::World& world)
    : world_(world), pool_(std::make_unique<TransferPool>(4)), cacheFolder_(defaultCacheRoot() / "bundles") {}

WebService::~WebService() {
    // Cancelling first lets the join below end without waiting for whole downloads.
    for (auto& r : running_)
        if (r->transfer) r->transfer->cancel();
    pool_.reset(); // joins the workers before the requests they write into go away
}

fs::path WebService::cachedBundlePath(std::string_view url, std::uint32_t version) const {
    // One folder per URL, named by the first 32 hex digits of its digest, with one file per
    // version: version 3 is "3.bundle". finish() relies on this layout to find the other versions
    // of a URL.
    return cacheFolder_ / sha256Hex(url).substr(0, 32) / (std::to_string(version) + ".bundle");
}

bool WebService::clearBundleCache() {
    std::error_code ec;
    if (!fs::exists(cacheFolder_, ec)) return true;
    bool ok = true;
    for (const auto& dir : fs::directory_iterator(cacheFolder_, ec)) {
        if (!dir.is_directory()) continue;
        for (const auto& f : fs::directory_iterator(dir.path(), ec)) {
            // A download in progress is named like "3.bundle.part", whose extension is ".part", so
            // it is passed over here.
            if (f.path().extension() != ".bundle") continue;
            std::error_code rm;
            fs::remove(f.path(), rm);
            if (rm) ok = false;
        }
        std::error_code rm;
        // A folder that still holds a partial file isn't empty and stays.
        if (fs::is_empty(dir.path(), rm)) fs::remove(dir.path(), rm);
    }
    return ok && !ec;
}

core::Result<std::shared_ptr<core::Template>>
WebService::readObject(std::string_view json, std::string_view objectName, std::string_view label) {
    // A reader that has been set replaces the scene-file route entirely, its errors included.
    if (objectReader_) return objectReader_(world_, json, objectName, label);
    auto scene = scene::buildScene(world_, json, label);
    if (!scene) return core::fail(scene.error());
    // Templates are looked up under a prefixed key: "lamp" is found as "template:lamp".
    auto t = scene.value()->asset<core::Template>("template:" + std::string(objectName));
    if (!t) return core::fail(std::string(label) + ": no template named '" + std::string(objectName) + "'");
    return t;
}

void WebService::submit(std::shared_ptr<RequestState> r) {
    r->sent = true;
    std::error_code ec;
    if (r->kind == RequestState::Kind::Bundle && r->version > 0) {
        r->cacheFile = cachedBundlePath(r->url, r->version);
        if (fs::exists(r->cacheFile, ec)) {
            // With fromCache set and no transfer, finish() knows that it has to read the file.
            r->fromCache = true; // read in the next frame, like a download that was instant
            running_.push_back(std::move(r));
            return;
        }
        r->partialFile = r->cacheFile.string() + ".part";
    }
    TransferRequest t;
    t.url = r->url;
    // Empty for plain requests and version 0, which keeps the body in memory. finalFile stays
    // unset because finish() moves the file into the cache itself, after it has parsed as a
    // bundle.
    t.partialFile = r->partialFile;
    t.maxBytesPerSecond = maxBytesPerSecond_;
    r->transfer = pool_->start(std::move(t));
    running_.push_back(std::move(r));
}

void WebService::beginFrame() {
    if (running_.empty()) return;
    // The list is taken out first, so a request submitted while an operation completes joins the
    // new list and doesn't disturb this loop.
    auto running = std::move(running_);
    running_.clear();
    for (auto& r : running) {
        // A disposed request also waits here until its worker has let go of the partial file,
        // which finish() then removes.
        if (r->transfer && !r->transfer->finished()) {
            r->downloaded = r->transfer->received();
            running_.push_back(std::move(r));
            continue;
        }
        finish(*r);
        if (!r->done && !r->disposed) running_.push_back(std::move(r)); // went from cache to download
    }
}

void WebService::finish(RequestState& r) {
    std::error_code ec;
    // dispose() has already completed the operation if it was still open, so cleaning up is all
    // that remains.
    if (r.disposed) {
        if (!r.partialFile.empty()) fs::remove(r.partialFile, ec);
        return;
    }
    auto succeed = [&] {
        // Set before the operation completes, so whatever it wakes finds the request done and its
        // results in place.
        r.done = true;
        r.op.complete(core::OperationStatus::Succeeded);
    };
    auto failWith = [&](std::string why) {
        r.done = true;
        r.error = why;
        r.op.complete(core::OperationStatus::Failed, std::move(why));
    };

    if (r.fromCache && !r.transfer) {
        auto bundle = AssetBundle::fromFile(r.cacheFile);
        if (bundle) {
            r.bundle = std::move(bundle).value();
            // Keeps assetBundle() from parsing the body, which is empty for a bundle read from
            // disk.
            r.bundleParsed = true;
            // No server was asked; a cache hit reports the status of a successful answer.
            r.responseCode = 200;
            r.downloaded = static_cast<std::int64_t>(fs::file_size(r.cacheFile, ec));
            succeed();
            return;
        }
        // A damaged cache entry: drop it and fetch the bundle again.
        world_.log().warning("bundle cache: dropping unreadable " + r.cacheFile.string() + ": " +
                             bundle.error());
        fs::remove(r.cacheFile, ec);
        // Cleared so that the next finish() takes the download path. Returning with done still
        // false makes beginFrame() keep the request.
        r.fromCache = false;
        r.partialFile = r.cacheFile.string() + ".part";
        TransferRequest t;
        t.url = r.url;
        t.partialFile = r.partialFile;
        t.maxBytesPerSecond = maxBytesPerSecond_;
        r.transfer = pool_->start(std::move(t));
        return;
    }

    Transfer& t = *r.transfer;
    r.responseCode = t.responseCode();
    r.downloaded = t.received();
    r.networkError = t.networkError();
    r.httpError = t.httpError();
    if (!t.ok()) {
        // Nothing is resumed here, so the partial file of a failed transfer has no further use.
        if (!r.partialFile.empty()) fs::remove(r.partialFile, ec);
        failWith(t.error().empty() ? "request failed" : t.error());
        return;
    }
    if (r.kind == RequestState::Kind::Plain) {
        r.body = t.takeBody();
        succeed();
        return;
    }
    // A bundle: it must read as one before it is handed out or cached.
    core::Result<std::shared_ptr<AssetBundle>> bundle = core::fail("");
    if (r.partialFile.empty()) {
        // Without a cache file the raw bytes stay in the state, so data() works as well as
        // assetBundle(). A cached bundle leaves the body empty.
        r.body = t.takeBody();
        bundle = AssetBundle::fromBytes(r.body, r.url);
    } else {
        auto bytes = readFile(r.partialFile);
        bundle = bytes ? AssetBundle::fromBytes(
                             {reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}, r.url)
                       : core::Result<std::shared_ptr<AssetBundle>>(core::fail(bytes.error()));
    }
    r.bundleParsed = true;
    if (!bundle) {
        if (!r.partialFile.empty()) fs::remove(r.partialFile, ec);
        // The transfer itself succeeded, but an answer that is no bundle is reported in the same
        // way as a broken connection.
        r.networkError = true;
        failWith(bundle.error());
        return;
    }
    r.bundle = std::move(bundle).value();
    if (!r.partialFile.empty()) {
        const int fd = ::open(r.partialFile.c_str(), O_RDONLY | O_CLOEXEC);
        auto stored = fd >= 0 ? commitFile(fd, r.partialFile, r.cacheFile)
                              : core::Result<void>(core::fail("can't reopen"));
        if (fd >= 0) ::close(fd);
        // A failure to store costs the cache entry, not the request: the bundle is already parsed
        // and the request still succeeds.
        if (!stored) {
            fs::remove(r.partialFile, ec);
            world_.log().warning("bundle cache: " + stored.error());
        } else {
            // Other versions of this URL are stale now.
            for (const auto& f : fs::directory_iterator(r.cacheFile.parent_path(), ec))
                if (f.path() != r.cacheFile && f.path().extension() == ".bundle") fs::remove(f.path(), ec);
        }
    }
    succeed();
}

} // namespace hm::web
