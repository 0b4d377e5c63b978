/*
 * Checks names and moves whole files to and from disk for the caches. The two name checks only
 * inspect text and never touch the disk. Writing goes through a sibling temporary file which
 * commitFile flushes and then renames over the target, so a reader of the target sees the old
 * content or the new, not a mixture. Failures come back as messages rather than exceptions in the
 * steps that take an error_code.
 */
#include "engine/web/Files.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace hm::web {

namespace fs = std::filesystem;

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name == "." || name == "..") return false;
    // Stricter than path rules need: "a..b" is refused too.
    if (name.find("..") != std::string_view::npos) return false;
    // Unsigned, so UTF-8 bytes from 0x80 up don't turn negative and fail the control character
    // test.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':') return false;
    return true;
}

// Checks each piece between slashes, so empty pieces fail: "a//b" gives "a", then "" at index 2. A
// leading or trailing slash is refused the same way.
bool isSafeRelativePath(std::string_view path) {
    if (path.empty() || path.size() > 1024) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::string_view part =
            path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (!isPlainFileName(part)) return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

static void syncFolder(const fs::path& folder) {
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

// The flush comes before the rename, or a crash could leave the final name on incomplete data. The
// caller still owns fd and closes it.
core::Result<void> commitFile(int fd, const fs::path& from, const fs::path& to) {
    if (::fsync(fd) != 0) return core::fail("can't flush " + from.string() + ": " + std::strerror(errno));
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) return core::fail("can't move " + from.string() + " to " + to.string() + ": " + ec.message());
    syncFolder(to.parent_path());
    return {};
}

core::Result<void> renameFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) return core::fail("can't move " + from.string() + " to " + to.string() + ": " + ec.message());
    return {};
}

core::Result<void> writeFileAtomic(const fs::path& target, std::span<const std::uint8_t> bytes) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) return core::fail("can't create " + target.parent_path().string() + ": " + ec.message());
    // The process id keeps two processes writing the same target off each other's temporary file.
    const fs::path temp = target.string() + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return core::fail("can't write " + temp.string() + ": " + std::strerror(errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Taken before close(), which may overwrite errno.
            const std::string why = std::strerror(errno);
            ::close(fd);
            fs::remove(temp, ec);
            return core::fail("can't write " + temp.string() + ": " + why);
        }
        // write() may accept fewer bytes than asked, so the loop continues from there.
        done += static_cast<std::size_t>(n);
    }
    auto committed = commitFile(fd, temp, target);
    ::close(fd);
    if (!committed) fs::remove(temp, ec);
    return committed;
}

core::Result<std::string> readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return core::fail("can't read " + file.string());
    std::ostringstream out;
    out << in.rdbuf();
    // An empty file sets failbit on out, not on in, so it yields an empty string.
    if (in.bad()) return core::fail("error while reading " + file.string());
    return std::move(out).str();
}

} // namespace hm::web
