/*
 * Stores typed key-value pairs in one SQLite table, using statements that open() prepares once and
 * later calls reuse. The getters share fetch(), which decides whether a row is readable, then
 * apply their own conversion or default. The setters share write(), which leaves its outcome in
 * lastError_; a Batch reads that string after each write to decide whether the transaction may
 * commit. Both rest on db_, which open() replaces only once the new connection and its statements
 * are ready. The connection has no mutex of its own, so one Prefs must not be used from two
 * threads at once.
 */
#include "engine/prefs/Prefs.hpp"

#include "engine/core/World.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <sqlite3.h>

namespace hm::prefs {

namespace {

// The type column holds these codes; values live in a column without affinity so each keeps
// its own storage class (INTEGER, REAL or TEXT).
constexpr int kInt = 0, kFloat = 1, kString = 2;

struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
struct DbDeleter {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// Resets a statement on scope exit so every path leaves it ready for the next call.
struct ResetOnExit {
    sqlite3_stmt* s;
    ~ResetOnExit() {
        // Reset ends the read a SELECT holds while it stands on a row. Clearing the bindings drops
        // pointers into the caller's strings, which were bound as SQLITE_STATIC and may be gone by
        // the next call.
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

// Clamps before casting, because casting a double outside the int range is undefined behaviour.
// 2.9 gives 2, -2.9 gives -2, 3e9 gives 2147483647, and NaN gives `def`.
int floatToInt(double v, int def) {
    if (std::isnan(v)) return def;
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v); // truncates toward zero
}

std::string formatFloat(float v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

} // namespace

// Connection and statements form one unit, so replacing the pointer in open() can never pair a
// statement with another connection.
struct Prefs::Db {
    std::unique_ptr<sqlite3, DbDeleter> db;
    Stmt select, upsert, remove, removeAll, list, begin, commit, rollback;
    // Statements are finalised before the connection closes (members die in reverse order).
};

const char* prefsTypeName(Prefs::Type type) {
    switch (type) {
    case Prefs::Type::Int:
        return "int";
    case Prefs::Type::Float:
        return "float";
    case Prefs::Type::String:
        return "string";
    }
    // Reached only if `type` holds a value outside the enumerators.
    return "int";
}

// Starts with a store in memory so that reads and writes work before open(). If even that fails,
// db_ stays null and fetch() reports every key as absent.
Prefs::Prefs(core::World& world) : world_(world) {
    auto mem = open(":memory:");
    // An in-memory database only fails to open when the process is out of memory.
    if (!mem) world_.log().error(mem.error());
}

Prefs::~Prefs() = default;

core::Result<void> Prefs::open(const std::string& path) {
    if (path.empty()) return core::fail("Prefs: no path given (use \":memory:\" for a store in memory)");
    // c_str() would end at the NUL, so SQLite would open a different file from the one path_
    // records.
    if (path.find('\0') != std::string::npos) return core::fail("Prefs: the path contains a NUL character");
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    auto db = std::make_unique<Db>();
    // SQLite usually hands back a handle even when opening fails, and it must still be closed.
    // Taking ownership before checking rc covers every early return below.
    db->db.reset(raw);
    auto failWith = [&](const std::string& what) -> core::Result<void> {
        // raw is null when SQLite could not allocate the connection; only the result code can then
        // explain the failure.
        std::string reason = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        return core::fail("Prefs: cannot open \"" + path + "\": " + what + ": " + reason);
    };
    if (rc != SQLITE_OK) return failWith("open failed");
    sqlite3_extended_result_codes(raw, 1);
    // Another process (the prefs command) may hold the file briefly.
    sqlite3_busy_timeout(raw, 2000);

    auto exec = [&](const char* sql) { return sqlite3_exec(raw, sql, nullptr, nullptr, nullptr); };
    // WAL keeps a write to one append and lets readers run beside a writer. FULL syncs the WAL on
    // every commit: preferences hold the player's currency and purchases, and are written only
    // from UI actions, so an fsync per write costs nothing the player notices.
    if (path != ":memory:" && exec("PRAGMA journal_mode=WAL") != SQLITE_OK) return failWith("journal mode");
    if (exec("PRAGMA synchronous=FULL") != SQLITE_OK) return failWith("synchronous mode");
    // An existing table is left as it is, whatever its columns. Preparing the statements below is
    // what detects one that lacks the columns used here.
    if (exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
             "value) WITHOUT ROWID") != SQLITE_OK)
        return failWith("creating the table");

    // The persistent flag tells SQLite that the statement will be kept and reused for a long time.
    // `out` owns the result before the code is checked, so a failure part-way through leaks
    // nothing.
    auto prepare = [&](Stmt& out, const char* sql) {
        sqlite3_stmt* s = nullptr;
        int r = sqlite3_prepare_v3(raw, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
        out.reset(s);
        return r == SQLITE_OK;
    };
    if (!prepare(db->select, "SELECT type, value FROM prefs WHERE key = ?1") ||
        !prepare(db->upsert, "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
                             "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value") ||
        !prepare(db->remove, "DELETE FROM prefs WHERE key = ?1") ||
        !prepare(db->removeAll, "DELETE FROM prefs") ||
        !prepare(db->list, "SELECT key, type, value FROM prefs ORDER BY key") ||
        // IMMEDIATE takes the write lock at once: a read-decide-write body sees no other
        // writer between its reads and its commit.
        !prepare(db->begin, "BEGIN IMMEDIATE") || !prepare(db->commit, "COMMIT") ||
        !prepare(db->rollback, "ROLLBACK"))
        return failWith("the prefs table does not have the expected layout");

    // Everything that can fail is done by now. The assignment destroys the previous Db, finalising
    // its statements and closing its connection; a store in memory loses its contents here.
    db_ = std::move(db);
    path_ = path;
    return {};
}

// Returns true only for a readable row, and then sets `type` plus either `text` (String) or
// `number` (Int and Float). When it returns false the outputs keep what they held, so callers must
// test the result before looking at `type`.
bool Prefs::fetch(const std::string& key, Type& type, double& number, std::string& text) const {
    if (!db_) return false;
    sqlite3_stmt* s = db_->select.get();
    ResetOnExit guard{s};
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (sqlite3_step(s) != SQLITE_ROW) return false;
    const int code = sqlite3_column_int(s, 0);
    // The storage class is read before any value is extracted, because SQLite leaves it undefined
    // after a type conversion.
    const int storage = sqlite3_column_type(s, 1);
    if (code == kString && storage == SQLITE_TEXT) {
        type = Type::String;
        // Text is fetched before its byte count, so the count refers to the UTF-8 form. It is
        // copied because the pointer dies when the guard resets the statement.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        text.assign(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 1)));
        return true;
    }
    // An int code may sit on a REAL value written by another tool; column_int64 then truncates it,
    // so 2.7 reads as 2. Both kinds leave as a double, which holds every 32-bit integer exactly.
    if ((code == kInt || code == kFloat) && (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)) {
        type = code == kInt ? Type::Int : Type::Float;
        number = code == kInt ? static_cast<double>(sqlite3_column_int64(s, 1)) : sqlite3_column_double(s, 1);
        return true;
    }
    // A row another tool wrote with a type and value that do not match reads as absent.
    return false;
}

int Prefs::getInt(const std::string& key, int def) const {
    Type t;
    double n = 0;
    std::string s;
    // `t` is uninitialised until fetch() succeeds; the order of the two tests keeps it from being
    // read too early.
    if (!fetch(key, t, n, s) || t == Type::String) return def;
    return floatToInt(n, def);
}

float Prefs::getFloat(const std::string& key, float def) const {
    Type t;
    double n = 0;
    std::string s;
    if (!fetch(key, t, n, s) || t == Type::String) return def;
    // Integers beyond 24 bits may round here: a stored 16777217 reads as 16777216.
    return static_cast<float>(n);
}

std::string Prefs::getString(const std::string& key, const std::string& def) const {
    Type t;
    double n = 0;
    std::string s;
    if (!fetch(key, t, n, s) || t != Type::String) return def;
    return s;
}

// Goes through fetch() rather than a plain existence query, so a row the getters cannot read also
// counts as absent.
bool Prefs::hasKey(const std::string& key) const {
    Type t;
    double n = 0;
    std::string s;
    return fetch(key, t, n, s);
}

bool Prefs::typeOf(const std::string& key, Type& out) const {
    double n = 0;
    std::string s;
    return fetch(key, out, n, s);
}

// Call this before any other SQLite call on the connection, because sqlite3_errmsg describes the
// latest one. The message it leaves is never empty, which Batch::write relies on to notice a
// failure.
void Prefs::reportWriteError(const std::string& what) {
    lastError_ = "Prefs: " + what + ": " + (db_ ? sqlite3_errmsg(db_->db.get()) : "no store");
    world_.log().error(lastError_);
}

// `text` is dereferenced only for Type::String and may be null otherwise; `number` is ignored for
// strings. Integers pass through the double without loss.
void Prefs::write(const std::string& key, Type type, double number, const std::string* text) {
    if (!db_) return reportWriteError("cannot store \"" + key + "\"");
    sqlite3_stmt* s = db_->upsert.get();
    ResetOnExit guard{s};
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    switch (type) {
    case Type::Int:
        sqlite3_bind_int(s, 2, kInt);
        sqlite3_bind_int64(s, 3, static_cast<sqlite3_int64>(number));
        break;
    case Type::Float:
        sqlite3_bind_int(s, 2, kFloat);
        sqlite3_bind_double(s, 3, number);
        break;
    case Type::String:
        sqlite3_bind_int(s, 2, kString);
        sqlite3_bind_text(s, 3, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
        break;
    }
    // Outside a transaction, reaching DONE also commits the row. The error is reported before the
    // guard resets the statement.
    if (sqlite3_step(s) != SQLITE_DONE) return reportWriteError("cannot store \"" + key + "\"");
    lastError_.clear();
}

void Prefs::setInt(const std::string& key, int value) {
    write(key, Type::Int, value, nullptr);
}

void Prefs::setFloat(const std::string& key, float value) {
    // Widening to double is exact, so getFloat() narrows back to the very same float.
    write(key, Type::Float, value, nullptr);
}

void Prefs::setString(const std::string& key, const std::string& value) {
    write(key, Type::String, 0.0, &value);
}

void Prefs::deleteKey(const std::string& key) {
    if (!db_) return;
    sqlite3_stmt* s = db_->remove.get();
    ResetOnExit guard{s};
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    // Deleting a key that does not exist also ends in DONE and counts as success.
    if (sqlite3_step(s) != SQLITE_DONE) return reportWriteError("cannot delete \"" + key + "\"");
    lastError_.clear();
}

void Prefs::deleteAll() {
    if (!db_) return;
    sqlite3_stmt* s = db_->removeAll.get();
    ResetOnExit guard{s};
    if (sqlite3_step(s) != SQLITE_DONE) return reportWriteError("cannot delete all keys");
    lastError_.clear();
}

core::Result<void> Prefs::transaction(const std::function<void(Batch&)>& body) {
    // Returned without touching lastError_, so a refused inner call does not make the outer batch
    // look failed.
    if (inTransaction_) return core::fail("Prefs: a transaction cannot start inside another one");
    if (!db_) return core::fail("Prefs: no store");
    auto step = [this](Stmt& statement) {
        sqlite3_stmt* s = statement.get();
        ResetOnExit guard{s};
        return sqlite3_step(s) == SQLITE_DONE;
    };
    auto failure = [this](const std::string& what) {
        reportWriteError(what);
        return core::fail(lastError_);
    };
    // Waits up to the two-second busy timeout for another writer. It runs before Scope exists, so
    // a failed BEGIN triggers no rollback.
    if (!step(db_->begin)) return failure("cannot start a transaction");
    // Whatever happens in the body, the transaction ends before this returns.
    struct Scope {
        Prefs& prefs;
        // Stays true until COMMIT succeeds, so an exception, a failed batch and a failed commit
        // all end in the rollback below.
        bool open = true;
        ~Scope() {
            prefs.inTransaction_ = false;
            if (open && prefs.db_) {
                sqlite3_stmt* s = prefs.db_->rollback.get();
                ResetOnExit guard{s};
                // The result is ignored: after some errors SQLite has already rolled back by
                // itself, and ROLLBACK then merely reports that no transaction is active.
                sqlite3_step(s);
            }
        }
    } scope{*this};
    inTransaction_ = true;
    Batch batch(*this);
    body(batch);
    inTransaction_ = false;
    if (batch.failed()) {
        // Batch skips its writes after the first failure, so this is normally that failure's
        // message. It can be empty if the body then wrote successfully through Prefs directly,
        // which clears lastError_; hence the fallback text.
        const std::string why = lastError_;
        // Scope rolls back; the error of the failed write is what the caller hears.
        return core::fail(why.empty() ? "Prefs: a write of the transaction failed" : why);
    }
    if (!step(db_->commit)) return failure("cannot commit a transaction");
    scope.open = false;
    // An empty body never touches lastError_, so an error from before the transaction would
    // otherwise remain after this success.
    lastError_.clear();
    return {};
}

// Works because each wrapped call either clears lastError_ or fills it. If the second of three
// writes fails, the third never reaches the store and the second's message survives for
// transaction() to return.
template <class F> void Prefs::Batch::write(F&& f) {
    if (failed_) return;
    f();
    if (!prefs_.lastError().empty()) failed_ = true;
}

void Prefs::Batch::setInt(const std::string& key, int value) {
    write([&] { prefs_.setInt(key, value); });
}

void Prefs::Batch::setFloat(const std::string& key, float value) {
    write([&] { prefs_.setFloat(key, value); });
}

void Prefs::Batch::setString(const std::string& key, const std::string& value) {
    write([&] { prefs_.setString(key, value); });
}

void Prefs::Batch::deleteKey(const std::string& key) {
    write([&] { prefs_.deleteKey(key); });
}

std::vector<Prefs::Entry> Prefs::entries() const {
    std::vector<Entry> out;
    if (!db_) return out;
    sqlite3_stmt* s = db_->list.get();
    ResetOnExit guard{s};
    while (sqlite3_step(s) == SQLITE_ROW) {
        Entry e;
        const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        // The key must be copied now, since the next step invalidates the column pointers.
        e.key.assign(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
        const int code = sqlite3_column_int(s, 1);
        const int storage = sqlite3_column_type(s, 2);
        if (code == kString && storage == SQLITE_TEXT) {
            e.type = Type::String;
            const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
            e.value.assign(v ? v : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 2)));
        } else if (code == kInt && storage == SQLITE_INTEGER) {
            e.type = Type::Int;
            e.value = std::to_string(sqlite3_column_int64(s, 2));
        } else if ((code == kFloat || code == kInt) &&
                   (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
            e.type = code == kInt ? Type::Int : Type::Float;
            const double d = sqlite3_column_double(s, 2);
            // An int code on a REAL value is listed as getInt() would return it: 2.7 becomes "2",
            // and values past the int range are clamped.
            e.value = code == kInt ? std::to_string(floatToInt(d, 0)) : formatFloat(static_cast<float>(d));
        } else {
            continue; // unreadable row: hasKey() reports it absent too
        }
        out.push_back(std::move(e));
    }
    return out;
}

} // namespace hm::prefs
