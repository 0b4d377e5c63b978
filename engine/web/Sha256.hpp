#pragma once
// SHA-256 over bytes, streams and files (OpenSSL), as lowercase hex: bundles are stored in the
// caches only once their digest matches the one their catalogue or index promised.

#include "engine/core/Result.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace hm::web {

/// An incremental SHA-256. Not copyable; reset() starts over.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    /// Adds bytes to the digest.
    void update(const void* data, std::size_t size);
    /// The digest of everything added so far, as 64 lowercase hex digits. Ends the stream.
    std::string finishHex();
    /// Starts a new digest.
    void reset();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// The SHA-256 of `bytes` as 64 lowercase hex digits.
std::string sha256Hex(std::span<const std::uint8_t> bytes);
/// The SHA-256 of a string's bytes.
std::string sha256Hex(std::string_view text);
/// The SHA-256 of a whole file. Fails with a message naming the file.
core::Result<std::string> sha256File(const std::filesystem::path& file);
/// True for exactly 64 lowercase hex digits.
bool isSha256Hex(std::string_view text);

} // namespace hm::web
