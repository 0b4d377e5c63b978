#pragma once
// prefs: the stored preferences — the one key-value store that outlives scenes and runs.
//
// Each key holds one value of one type: a 32-bit integer, a 32-bit float or a string. Every
// write is a committed SQLite transaction before the call returns (WAL journal,
// synchronous=FULL), so a process killed at any moment keeps every write that returned, and so
// does a power loss or OS crash once the write's fsync is done. Reads go straight to the store.
//
// Reading a key with another type than it holds: int and float convert into each other (a
// float reads as int truncated toward zero, clamped to the int range); a string never reads as
// a number and a number never reads as a string — those reads return the default.
//
// Before open(), or after open(":memory:"), the store lives in memory and ends with the World.
// open() replaces the current store; values written before it are not carried over.

#include "engine/core/Result.hpp"
#include "engine/core/Service.hpp"

#include <memory>
#include <string>
#include <vector>

namespace hm::core {
class World;
} // namespace hm::core

namespace hm::prefs {

class Prefs : public core::Service {
public:
    static constexpr int kPhaseOrder = core::service_order::kPrefs;
    /// The type a key's value is stored with.
    enum class Type { Int, Float, String };
    /// One stored key with its value written as text (for listings and tools).
    struct Entry {
        std::string key;
        Type type = Type::Int;
        std::string value;
    };

    explicit Prefs(core::World& world);
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;
    ~Prefs() override;

    /// Opens (creating if needed) the SQLite file at `path`, or ":memory:". On failure the
    /// previous store stays in use and the error names the path and the reason.
    core::Result<void> open(const std::string& path);
    /// The path given to the last successful open(), ":memory:" before any.
    const std::string& path() const { return path_; }

    /// The stored integer, `def` when absent or a string (a float is truncated).
    int getInt(const std::string& key, int def = 0) const;
    /// Stores an integer under `key`, replacing any value of any type.
    void setInt(const std::string& key, int value);
    /// The stored float, `def` when absent or a string (an integer is converted).
    float getFloat(const std::string& key, float def = 0.0f) const;
    /// Stores a float under `key`, replacing any value of any type.
    void setFloat(const std::string& key, float value);
    /// The stored string, `def` when absent or a number.
    std::string getString(const std::string& key, const std::string& def = "") const;
    /// Stores a string under `key`, replacing any value of any type.
    void setString(const std::string& key, const std::string& value);
    /// True when `key` holds a value of any type.
    bool hasKey(const std::string& key) const;
    /// Removes every key.
    void deleteAll();
    /// Removes one key; no effect when absent.
    void deleteKey(const std::string& key);

    /// Every stored key, sorted by key (byte order).
    std::vector<Entry> entries() const;
    /// The type `key` is stored with; false when absent.
    bool typeOf(const std::string& key, Type& out) const;

    /// The message of the last failed write ("" when the last write succeeded). A failed write
    /// is logged as an error and leaves the earlier value in place.
    const std::string& lastError() const { return lastError_; }

private:
    struct Db;
    bool fetch(const std::string& key, Type& type, double& number, std::string& text) const;
    void write(const std::string& key, Type type, double number, const std::string* text);
    void reportWriteError(const std::string& what);

    core::World& world_;
    std::string path_ = ":memory:";
    std::string lastError_;
    std::unique_ptr<Db> db_;
};

/// Name of a stored type as the prefs command writes it: "int", "float" or "string".
const char* prefsTypeName(Prefs::Type type);

} // namespace hm::prefs
