#pragma once
// File helpers shared by the caches: names that can't leave their folder, and durable writes
// (temporary file, fsync, atomic rename) so a crash never leaves half a file under a final name.

#include "engine/core/Result.hpp"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace hm::web {

/// True for a name that stays inside the folder it is joined to: non-empty, at most 200 bytes,
/// not "." or "..", no "..", no '/', '\\', ':' or control characters (NUL included).
bool isPlainFileName(std::string_view name);
/// True for a relative path of plain names separated by '/' ("scenes/Level1.scene.json").
bool isSafeRelativePath(std::string_view path);

/// Writes `bytes` to `target` durably: a temporary file beside it, fsync, rename, fsync of the
/// folder. The folder is created when missing. On failure nothing is left under `target`.
core::Result<void> writeFileAtomic(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);
/// fsyncs an open file descriptor's file and renames `from` to `to`, then fsyncs the folder.
core::Result<void> commitFile(int fd, const std::filesystem::path& from, const std::filesystem::path& to);
/// Renames `from` to `to` (atomic, replaces `to`) without waiting for the disk: only for caches
/// that verify a file's digest again before using it.
core::Result<void> renameFile(const std::filesystem::path& from, const std::filesystem::path& to);
/// Reads a whole file. Fails with a message naming the file.
core::Result<std::string> readFile(const std::filesystem::path& file);

} // namespace hm::web
