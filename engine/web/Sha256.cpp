/*
 * Computes SHA-256 through one OpenSSL context per Sha256 object. The constructor starts a digest,
 * update feeds it, and finishHex ends it, after which reset must run before more bytes are added.
 * The free functions each use a local object for a single digest.
 */
#include "engine/web/Sha256.hpp"

#include <cstdio>
#include <fstream>
#include <openssl/evp.h>
#include <vector>

namespace hm::web {

struct Sha256::Impl {
    EVP_MD_CTX* ctx = nullptr;
};

Sha256::Sha256() : impl_(std::make_unique<Impl>()) {
    impl_->ctx = EVP_MD_CTX_new();
    reset();
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(impl_->ctx);
}

void Sha256::reset() {
    EVP_DigestInit_ex(impl_->ctx, EVP_sha256(), nullptr);
}

// An empty span may carry a null pointer, so zero bytes never reach OpenSSL.
void Sha256::update(const void* data, std::size_t size) {
    if (size > 0) EVP_DigestUpdate(impl_->ctx, data, size);
}

std::string Sha256::finishHex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(impl_->ctx, digest, &length);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: 0x3f becomes "3", then "f".
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 15]);
    }
    return out;
}

std::string sha256Hex(std::span<const std::uint8_t> bytes) {
    Sha256 h;
    h.update(bytes.data(), bytes.size());
    return h.finishHex();
}

std::string sha256Hex(std::string_view text) {
    Sha256 h;
    h.update(text.data(), text.size());
    return h.finishHex();
}

core::Result<std::string> sha256File(const std::filesystem::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return core::fail("can't read " + file.string());
    Sha256 h;
    std::vector<char> buffer(1 << 20);
    std::size_t n = 0;
    // Reads in 1 MiB pieces, so memory use doesn't grow with the file.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0)
        h.update(buffer.data(), n);
    // fread returns 0 at the end and on error alike; ferror tells them apart and needs the file
    // still open.
    const bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) return core::fail("error while reading " + file.string());
    return h.finishHex();
}

// Uppercase is refused because finishHex writes lowercase, and digests are compared as plain
// strings.
bool isSha256Hex(std::string_view text) {
    if (text.size() != 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

} // namespace hm::web
