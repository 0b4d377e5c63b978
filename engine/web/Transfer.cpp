#include "engine/web/Transfer.hpp"

#include "engine/web/Files.hpp"
#include "engine/web/Sha256.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <curl/curl.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace hm::web {

namespace fs = std::filesystem;

namespace {
std::once_flag curlInitOnce;

bool allowedScheme(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0 || url.rfind("file://", 0) == 0;
}

// Progress wake-ups are throttled so a fast loopback transfer doesn't spend its time notifying.
constexpr std::int64_t kActivityStride = 1 << 20;
constexpr std::int64_t kFlushStride = 4 << 20;
} // namespace

// SHA-256 on a thread of its own, fed copies of what the transfer thread wrote. A single download
// then runs at the speed of receive+write rather than receive+write+hash (the digest costs about
// as much per byte as the other two together). The copy is cheap next to the digest, and the few
// chunks in flight bound the memory: the producer waits when the hasher falls behind.
class HashPipe {
public:
    HashPipe() : thread_([this] { run(); }) {}
    ~HashPipe() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    HashPipe(const HashPipe&) = delete;
    HashPipe& operator=(const HashPipe&) = delete;

    /// Adds bytes to the digest (copied; returns once they are queued).
    void update(const char* data, std::size_t n) {
        while (n > 0) {
            Slot& slot = fillSlot();
            const std::size_t take = std::min(n, kChunk - slot.size);
            std::memcpy(slot.bytes.get() + slot.size, data, take);
            slot.size += take;
            data += take;
            n -= take;
            if (slot.size == kChunk) push();
        }
    }
    /// The digest of everything added since the last reset; starts a new one.
    std::string finishHex() {
        if (filling_ && slots_[filling_index()].size > 0) push();
        drain();
        std::string hex = hash_.finishHex();
        hash_.reset();
        return hex;
    }
    /// Forgets everything added so far.
    void reset() {
        if (filling_) slots_[filling_index()].size = 0;
        drain();
        hash_.reset();
    }

private:
    static constexpr std::size_t kChunk = 128 << 10;
    static constexpr std::size_t kSlots = 8;
    struct Slot {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
    };

    // Slots [head_, head_ + queued_) wait for (or are in) the digest; the producer fills the one
    // after them, which the hasher never touches.
    std::size_t filling_index() const { return (head_ + queued_) % kSlots; }

    Slot& fillSlot() {
        if (!filling_) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return queued_ < kSlots; });
            filling_ = true;
            Slot& slot = slots_[(head_ + queued_) % kSlots];
            if (!slot.bytes) slot.bytes = std::make_unique<char[]>(kChunk);
            slot.size = 0;
            return slot;
        }
        std::lock_guard lock(mutex_);
        return slots_[filling_index()];
    }
    void push() {
        {
            std::lock_guard lock(mutex_);
            ++queued_;
            filling_ = false;
        }
        changed_.notify_all();
    }
    void drain() {
        std::unique_lock lock(mutex_);
        filling_ = false;
        changed_.wait(lock, [&] { return queued_ == 0; });
    }
    void run() {
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [&] { return stop_ || queued_ > 0; });
            if (queued_ == 0) return; // stopping, nothing left
            Slot& slot = slots_[head_];
            lock.unlock();
            hash_.update(slot.bytes.get(), slot.size);
            lock.lock();
            head_ = (head_ + 1) % kSlots;
            --queued_;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    Slot slots_[kSlots];
    std::size_t head_ = 0;
    std::size_t queued_ = 0;
    bool filling_ = false; // producer side only, but read under the lock for clarity
    bool stop_ = false;
    Sha256 hash_; // the hasher's while anything is queued; the producer's once drained
    std::thread thread_;
};

// The state of one transfer while a worker runs it.
struct TransferRun {
    TransferPool& pool;
    Transfer& t;
    const TransferRequest& req;
    CURL* easy;
    const std::atomic<bool>& stopping;

    TransferRun(TransferPool& p, Transfer& tr, const TransferRequest& r, CURL* e, const std::atomic<bool>& s,
                HashPipe& h)
        : pool(p), t(tr), req(r), easy(e), stopping(s), hash(h) {
        hash.reset(); // whatever an earlier, failed transfer left queued
    }

    int fd = -1;
    HashPipe& hash;
    std::int64_t offset = 0;
    bool checkedStatus = false;
    bool discarding = false;
    bool tooLarge = false;
    bool writeFailed = false;
    std::string writeError;
    bool usedPartial = false; // the body so far includes bytes kept from an earlier attempt
    bool retryWhole = false;  // ...and failed its digest: fetch the whole file once more
    bool retriedWhole = false;
    std::int64_t lastSignal = 0;
    std::int64_t lastFlush = 0;
    bool paceStarted = false;
    std::chrono::steady_clock::time_point paceStart;
    char curlError[CURL_ERROR_SIZE] = {};

    bool toFile() const { return !req.partialFile.empty(); }

    static size_t onWrite(char* data, size_t size, size_t count, void* self) {
        return static_cast<TransferRun*>(self)->write(data, size * count);
    }

    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* run = static_cast<TransferRun*>(self);
        return (run->t.cancelled_.load(std::memory_order_relaxed) || run->stopping.load()) ? 1 : 0;
    }

    void restartFromZero() {
        if (toFile()) {
            if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
                writeFailed = true;
                writeError = std::strerror(errno);
            }
        }
        hash.reset();
        offset = 0;
        lastFlush = 0;
        t.received_.store(0);
    }

    void checkStatus() {
        checkedStatus = true;
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        if (code >= 400) {
            // An error page: never mix it into the bundle being assembled.
            discarding = true;
            return;
        }
        if (offset > 0) {
            if (code == 206 || code == 0) {
                t.resumed_ = true;
                usedPartial = true;
            } else
                restartFromZero(); // the server ignored the range and sends everything
        }
        if (req.expectedSize < 0) {
            curl_off_t length = -1;
            curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            t.total_.store(length >= 0 ? length + offset : -1);
        }
    }

    size_t write(const char* data, size_t n) {
        if (!checkedStatus) checkStatus();
        if (discarding) return n;
        const std::int64_t have = t.received_.load(std::memory_order_relaxed);
        if (req.expectedSize >= 0 && have + static_cast<std::int64_t>(n) > req.expectedSize) {
            tooLarge = true;
            return 0;
        }
        if (toFile()) {
            std::size_t done = 0;
            while (done < n) {
                const ssize_t w = ::write(fd, data + done, n - done);
                if (w < 0) {
                    if (errno == EINTR) continue;
                    writeFailed = true;
                    writeError = std::strerror(errno);
                    return 0;
                }
                done += static_cast<std::size_t>(w);
            }
        } else {
            if (have + static_cast<std::int64_t>(n) > req.maxMemoryBody) {
                tooLarge = true;
                return 0;
            }
            t.body_.insert(t.body_.end(), data, data + n);
        }
        if (!req.expectedSha256.empty()) hash.update(data, n);
        // Start write-back while the body arrives, so the fsync before the rename finds little
        // left to flush. Pointless (and a stall on a busy disk) when no fsync follows.
        if (toFile() && req.syncBeforeCommit &&
            have + static_cast<std::int64_t>(n) - lastFlush >= kFlushStride) {
            ::sync_file_range(fd, lastFlush, have + static_cast<std::int64_t>(n) - lastFlush,
                              SYNC_FILE_RANGE_WRITE);
            lastFlush = have + static_cast<std::int64_t>(n);
        }
        t.received_.store(have + static_cast<std::int64_t>(n), std::memory_order_relaxed);
        t.fetched_.fetch_add(static_cast<std::int64_t>(n), std::memory_order_relaxed);
        if (req.maxBytesPerSecond > 0) pace();
        if (have + static_cast<std::int64_t>(n) - lastSignal >= kActivityStride) {
            lastSignal = have + static_cast<std::int64_t>(n);
            pool.signalActivity();
        }
        return n;
    }

    // curl's own cap lets the first megabytes through in a burst; holding each read back until
    // the average is under the cap makes a capped transfer take the time it should.
    void pace() {
        const auto now = std::chrono::steady_clock::now();
        if (!paceStarted) {
            paceStarted = true;
            paceStart = now;
            return;
        }
        const double due = static_cast<double>(t.fetched()) / static_cast<double>(req.maxBytesPerSecond);
        const auto target = paceStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                            std::chrono::duration<double>(due));
        while (std::chrono::steady_clock::now() < target && !t.cancelled_.load() && !stopping.load())
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                target - std::chrono::steady_clock::now(), std::chrono::milliseconds(20)));
    }

    void failWith(std::string message, bool network) {
        t.ok_ = false;
        t.networkError_ = network;
        t.error_ = std::move(message);
    }

    bool openFile() {
        std::error_code ec;
        fs::create_directories(req.partialFile.parent_path(), ec);
        if (req.resume && fs::exists(req.partialFile, ec)) {
            offset = static_cast<std::int64_t>(fs::file_size(req.partialFile, ec));
            if (ec || (req.expectedSize >= 0 && offset > req.expectedSize)) offset = 0;
        }
        fd = ::open(req.partialFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            failWith("can't write " + req.partialFile.string() + ": " + std::strerror(errno), false);
            return false;
        }
        if (offset == 0 && ::ftruncate(fd, 0) != 0) {
            failWith("can't write " + req.partialFile.string() + ": " + std::strerror(errno), false);
            return false;
        }
        // The digest covers the whole file, so the part already here is read back once.
        if (offset > 0 && !req.expectedSha256.empty()) {
            std::vector<char> buffer(1 << 20);
            std::int64_t left = offset;
            ::lseek(fd, 0, SEEK_SET);
            while (left > 0) {
                const ssize_t r = ::read(fd, buffer.data(), std::min<std::int64_t>(left, buffer.size()));
                if (r <= 0) {
                    offset = 0;
                    hash.reset();
                    if (::ftruncate(fd, 0) != 0) break;
                    break;
                }
                hash.update(buffer.data(), static_cast<std::size_t>(r));
                left -= r;
            }
        }
        ::lseek(fd, offset, SEEK_SET);
        t.received_.store(offset);
        lastFlush = offset;
        return true;
    }

    void removePartial() {
        std::error_code ec;
        fs::remove(req.partialFile, ec);
    }

    void execute() {
        t.total_.store(req.expectedSize);
        if (!allowedScheme(req.url)) {
            failWith("unsupported URL (only http, https and file): " + req.url, true);
            return;
        }
        if (toFile() && !openFile()) return;
        finish(perform());
        if (retryWhole) {
            // The part kept from an earlier attempt was bad (torn by a power loss, say): one more
            // go at the whole file.
            retryWhole = false;
            retriedWhole = true;
            restartFromZero();
            checkedStatus = false;
            discarding = false;
            t.resumed_ = false;
            t.responseCode_ = 0;
            curlError[0] = '\0';
            finish(writeFailed ? CURLE_WRITE_ERROR : perform());
        }
        if (fd >= 0) ::close(fd);
        fd = -1;
    }

    CURLcode perform() {
        CURLcode res = CURLE_OK;
        const bool alreadyComplete =
            toFile() && req.expectedSize >= 0 && offset == req.expectedSize && offset > 0;
        usedPartial = alreadyComplete;
        if (!alreadyComplete) {
            curl_easy_reset(easy);
            curl_easy_setopt(easy, CURLOPT_URL, req.url.c_str());
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
            curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, req.connectTimeoutSeconds);
            // A stalled server (no byte for 30 s) fails the transfer instead of hanging it.
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 30L);
            // 128 KiB rather than curl's largest (512 KiB): each read is written and copied to the
            // hasher while it is still in the core's cache. Measured on one 200 MB file: about
            // twice the throughput; on many files in parallel no worse.
            long bufferSize = 128L * 1024L;
            // Small reads under a speed cap, so the cap paces the transfer instead of one
            // read swallowing everything the socket buffered.
            if (req.maxBytesPerSecond > 0)
                bufferSize =
                    static_cast<long>(std::clamp<std::int64_t>(req.maxBytesPerSecond / 20, 1024, bufferSize));
            curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, bufferSize);
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &TransferRun::onWrite);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
            curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &TransferRun::onProgress);
            curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
            curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, curlError);
            curl_easy_setopt(easy, CURLOPT_USERAGENT, "Hollowmere");
            if (req.maxBytesPerSecond > 0)
                curl_easy_setopt(easy, CURLOPT_MAX_RECV_SPEED_LARGE,
                                 static_cast<curl_off_t>(req.maxBytesPerSecond));
            // A plain Range header rather than curl's resume option: with the latter curl gives up
            // on a server that answers 200 with the whole file, and the part on disk would make
            // every later attempt fail the same way. Here checkStatus() starts the file over.
            const std::string range = std::to_string(offset) + "-";
            if (offset > 0) curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());
            res = curl_easy_perform(easy);
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &t.responseCode_);
            if (!checkedStatus && res == CURLE_OK) checkStatus(); // an empty body still has a status
        }
        return res;
    }

    void finish(CURLcode res) {
        const std::int64_t have = t.received_.load();
        if (writeFailed) {
            failWith("can't write " + req.partialFile.string() + ": " + writeError, false);
        } else if (tooLarge) {
            failWith(req.url + ": the server sent more than the expected " +
                         std::to_string(req.expectedSize >= 0 ? req.expectedSize : req.maxMemoryBody) +
                         " bytes",
                     true);
            if (toFile()) removePartial();
            return;
        } else if (discarding || t.responseCode_ >= 400) {
            t.httpError_ = true;
            failWith("HTTP/1.1 " + std::to_string(t.responseCode_) + " " + reasonOf(t.responseCode_), false);
        } else if (res != CURLE_OK) {
            const bool cancelled = res == CURLE_ABORTED_BY_CALLBACK;
            std::string why = cancelled ? "cancelled" : (curlError[0] ? curlError : curl_easy_strerror(res));
            failWith(why, true);
        } else if (req.expectedSize >= 0 && have != req.expectedSize) {
            failWith(req.url + ": incomplete, " + std::to_string(have) + " of " +
                         std::to_string(req.expectedSize) + " bytes arrived",
                     true);
        } else {
            if (!req.expectedSha256.empty()) {
                const std::string got = hash.finishHex();
                if (got != req.expectedSha256) {
                    if (toFile() && usedPartial && !retriedWhole) {
                        retryWhole = true;
                        return;
                    }
                    failWith(req.url + ": SHA-256 mismatch (expected " + req.expectedSha256 + ", got " + got +
                                 ")",
                             false);
                    if (toFile()) removePartial();
                    return;
                }
            }
            t.total_.store(have);
            if (toFile() && !req.finalFile.empty()) {
                std::error_code ec;
                fs::create_directories(req.finalFile.parent_path(), ec);
                auto moved = req.syncBeforeCommit ? commitFile(fd, req.partialFile, req.finalFile)
                                                  : renameFile(req.partialFile, req.finalFile);
                if (!moved) {
                    failWith(moved.error(), false);
                    return;
                }
            }
            t.ok_ = true;
            return;
        }
        // A failed transfer keeps a non-empty partial file for the next attempt's range request.
        std::error_code ec;
        if (toFile() && fs::exists(req.partialFile, ec) && fs::file_size(req.partialFile, ec) == 0)
            removePartial();
    }

    static std::string reasonOf(long code) {
        switch (code) {
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 416:
            return "Range Not Satisfiable";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        default:
            return "Error";
        }
    }
};

TransferPool::TransferPool(int threads) {
    std::call_once(curlInitOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (threads < 1) threads = 1;
    for (int i = 0; i < threads; ++i)
        workers_.emplace_back([this] { workerLoop(); });
}

TransferPool::~TransferPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        stoppingFlag_.store(true);
    }
    work_.notify_all();
    for (auto& w : workers_)
        w.join();
    for (auto& t : queue_) {
        t->error_ = "cancelled";
        t->networkError_ = true;
        t->finished_.store(true, std::memory_order_release);
    }
}

std::shared_ptr<Transfer> TransferPool::start(TransferRequest request) {
    auto t = std::shared_ptr<Transfer>(new Transfer(std::move(request)));
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(t);
    }
    work_.notify_one();
    return t;
}

std::size_t TransferPool::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size() + running_;
}

void TransferPool::signalActivity() {
    {
        std::lock_guard lock(activityMutex_);
        ++activitySerial_;
    }
    activity_.notify_all();
}

void TransferPool::waitForActivity(std::chrono::milliseconds timeout) {
    std::unique_lock lock(activityMutex_);
    const std::uint64_t seen = activitySerial_;
    activity_.wait_for(lock, timeout, [&] { return activitySerial_ != seen; });
}

void TransferPool::workerLoop() {
    CURL* easy = curl_easy_init();
    HashPipe hash;
    while (true) {
        std::shared_ptr<Transfer> t;
        {
            std::unique_lock lock(mutex_);
            work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) break;
            t = std::move(queue_.front());
            queue_.pop_front();
            ++running_;
        }
        TransferRun run{*this, *t, t->request_, easy, stoppingFlag_, hash};
        run.execute();
        {
            std::lock_guard lock(mutex_);
            --running_;
        }
        t->finished_.store(true, std::memory_order_release);
        signalActivity();
    }
    curl_easy_cleanup(easy);
}

} // namespace hm::web
