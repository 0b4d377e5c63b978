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
//
// Writes that belong together (a price and what it buys) go through transaction(): they are
// committed as one, so a process killed at any moment leaves all of them or none.

#include "engine/core/Result.hpp"
#include "engine/core/Service.hpp"

#include <functional>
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

    class Batch;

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

    /// Runs `body` inside one transaction and commits every write it makes through the batch
    /// together, durably, before returning — or none of them. The write lock is taken before
    /// `body` runs, so what it reads cannot change under it (another process's writes wait).
    /// A failed write inside `body` makes the batch skip the rest and roll everything back;
    /// an exception leaving `body` rolls back and goes on. Fails (nothing written) when the
    /// store cannot start or commit the transaction, or when called from inside another
    /// transaction's body.
    core::Result<void> transaction(const std::function<void(Batch&)>& body);
    /// True while a transaction's body runs.
    bool inTransaction() const { return inTransaction_; }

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
    bool inTransaction_ = false;
};

/// The reads and writes of one transaction (see Prefs::transaction). Reads see the batch's own
/// earlier writes; they follow the same type rules as the Prefs getters.
class Prefs::Batch {
public:
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    int getInt(const std::string& key, int def = 0) const { return prefs_.getInt(key, def); }
    float getFloat(const std::string& key, float def = 0.0f) const { return prefs_.getFloat(key, def); }
    std::string getString(const std::string& key, const std::string& def = "") const {
        return prefs_.getString(key, def);
    }
    bool hasKey(const std::string& key) const { return prefs_.hasKey(key); }

    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);
    void deleteKey(const std::string& key);

    /// True once a write of this batch failed: the rest are skipped and nothing is committed.
    bool failed() const { return failed_; }

private:
    friend class Prefs;
    explicit Batch(Prefs& prefs) : prefs_(prefs) {}
    template <class F> void write(F&& f);

    Prefs& prefs_;
    bool failed_ = false;
};

/// Name of a stored type as the prefs command writes it: "int", "float" or "string".
const char* prefsTypeName(Prefs::Type type);

} // namespace hm::prefs
