#pragma once
// Transfers: HTTP(S)/file downloads run by a small pool of worker threads (libcurl), so no frame
// ever waits on the network. The main thread reads a transfer's progress counters at any time
// and its result once finished() is true; the services hand results over in their beginFrame.
//
// A transfer to a file can resume a partial file with a range request, verify the finished file
// against a SHA-256 and move it into place atomically: the file under its final name is always
// complete and verified, as far as every running process can see.
//
// Durability is a separate question. With `syncBeforeCommit` the data and the folder are fsynced
// around the rename, so the final name survives a power loss intact; that costs a wait for the
// disk on every file (on the machines we measured, more than the download itself). Without it the
// rename is still atomic, but after a power loss the file under its final name may be short or
// hold blocks that never reached the disk. That is only acceptable for a cache that never trusts
// a stored file on its word: the content catalogue treats a file of the wrong size as missing and
// checks a bundle's SHA-256 again each time it reads it, dropping and fetching again one that
// fails. A torn file therefore costs a download, never a wrong load. The versioned bundle cache
// has no digest to check against and keeps the fsync.
//
// The write path: curl hands over up to 128 KiB per call, which goes straight to write(2); a copy
// goes to the digest, which each worker runs on a hasher thread of its own (at most 1 MiB in
// flight), so one download costs receive+write on its thread, not receive+write+hash. Four
// workers, one connection each, keep the loopback link and the page cache busy. A resumed part
// whose digest fails is fetched whole once more. No speed cap means no clock read at all.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hm::web {

struct TransferRequest {
    /// http://, https:// or file:// URL. Other schemes are refused.
    std::string url;
    /// Where the body goes while it arrives; empty keeps it in memory (Transfer::body()).
    std::filesystem::path partialFile;
    /// Where the finished (and verified) file is moved; empty leaves it at `partialFile`.
    std::filesystem::path finalFile;
    /// Continue an existing `partialFile` with a range request instead of starting over.
    bool resume = false;
    /// Bytes the complete body must have; more is an error, fewer a failed (resumable)
    /// transfer. -1 = unknown. [Limit: >= -1]
    std::int64_t expectedSize = -1;
    /// SHA-256 (lowercase hex) the complete body must have; empty = not checked.
    std::string expectedSha256;
    /// Receive speed cap in bytes per second; 0 = none. [Limit: >= 0]
    std::int64_t maxBytesPerSecond = 0;
    /// Connection time limit, seconds. [Limit: >= 1]
    long connectTimeoutSeconds = 10;
    /// Largest body kept in memory, bytes. [Limit: >= 0]
    std::int64_t maxMemoryBody = 512ll << 20;
    /// fsync the finished file (and its folder) before and after the rename into `finalFile`.
    /// A cache that checks every file's SHA-256 again before using it may switch this off: see
    /// the note at the top of this header.
    bool syncBeforeCommit = true;
};

class TransferPool;

/// One download. Counters are safe to read from any thread; the result fields are valid once
/// finished() returns true.
class Transfer {
public:
    /// Bytes of the body the destination holds now (resumed bytes included).
    std::int64_t received() const { return received_.load(std::memory_order_relaxed); }
    /// Bytes that came over the network in this transfer.
    std::int64_t fetched() const { return fetched_.load(std::memory_order_relaxed); }
    /// Size of the whole body, -1 while unknown.
    std::int64_t total() const { return total_.load(std::memory_order_relaxed); }
    bool finished() const { return finished_.load(std::memory_order_acquire); }
    /// Asks the worker to stop; the transfer then finishes as failed.
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }

    // ---- valid once finished() ---------------------------------------------------------
    /// True when the body arrived completely (and verified, when a hash was given).
    bool ok() const { return ok_; }
    /// The transport failed (no connection, reset, truncated, timeout).
    bool networkError() const { return networkError_; }
    /// The server answered with a status of 400 or more.
    bool httpError() const { return httpError_; }
    /// The HTTP status (0 for file:// or when no answer came).
    long responseCode() const { return responseCode_; }
    /// What went wrong, for a person; empty when ok().
    const std::string& error() const { return error_; }
    /// The body, when no file was given.
    const std::vector<std::uint8_t>& body() const { return body_; }
    std::vector<std::uint8_t> takeBody() { return std::move(body_); }
    /// True when the server answered a range request with the missing part only.
    bool resumed() const { return resumed_; }
    const TransferRequest& request() const { return request_; }

private:
    friend class TransferPool;
    friend struct TransferRun;
    explicit Transfer(TransferRequest r) : request_(std::move(r)) {}

    TransferRequest request_;
    std::atomic<std::int64_t> received_{0};
    std::atomic<std::int64_t> fetched_{0};
    std::atomic<std::int64_t> total_{-1};
    std::atomic<bool> finished_{false};
    std::atomic<bool> cancelled_{false};
    bool ok_ = false;
    bool networkError_ = false;
    bool httpError_ = false;
    bool resumed_ = false;
    long responseCode_ = 0;
    std::string error_;
    std::vector<std::uint8_t> body_;
};

/// Worker threads that run transfers in the order they were started.
class TransferPool {
public:
    /// `threads` workers (each runs one transfer at a time). [Limit: >= 1]
    explicit TransferPool(int threads = 4);
    ~TransferPool();
    TransferPool(const TransferPool&) = delete;
    TransferPool& operator=(const TransferPool&) = delete;

    /// Queues a transfer; it starts as soon as a worker is free.
    std::shared_ptr<Transfer> start(TransferRequest request);
    /// Blocks until some transfer made progress or finished, or `timeout` passed. For tools
    /// and tests that wait on real servers; a frame never calls it.
    void waitForActivity(std::chrono::milliseconds timeout);
    /// Transfers queued or running.
    std::size_t pending() const;

private:
    void workerLoop();
    void signalActivity();
    friend struct TransferRun;

    mutable std::mutex mutex_;
    std::condition_variable work_;
    std::deque<std::shared_ptr<Transfer>> queue_;
    std::size_t running_ = 0;
    bool stopping_ = false;
    std::atomic<bool> stoppingFlag_{false};
    std::mutex activityMutex_;
    std::condition_variable activity_;
    std::uint64_t activitySerial_ = 0;
    std::vector<std::thread> workers_;
};

} // namespace hm::web
