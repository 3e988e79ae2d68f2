#include "platform/Prefs.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "platform/Browser.h"
#include "platform/Log.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

using Value = std::variant<int32_t, float, std::string>;

// SQLite's automatic checkpoint is off: folding the WAL back into the database can stall a
// commit for milliseconds, so the game calls Checkpoint() at quiet moments instead. Should none
// come for a very long time, a Save() that finds the WAL beyond this folds it back all the same,
// so that it never grows without bound.
constexpr int64_t kWalLimitBytes = 8 << 20;
// How long a commit waits for a lock held by another process (a person's sqlite3 shell).
constexpr int kBusyTimeoutMs = 100;

const char* KindName(const Value& v) {
  switch (v.index()) {
    case 0: return "int";
    case 1: return "float";
    default: return "text";
  }
}

bool IsCorruptionCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Strict whole-text parses for values a person typed into the sqlite3 shell as text.
std::optional<int64_t> ParseInteger(std::string_view s) {
  int64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

std::optional<double> ParseReal(const std::string& s) {
  if (s.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size()) return std::nullopt;
  return v;
}

// Outcome of one attempt to open the file.
enum class OpenResult { Ok, Corrupt, Failed };

}  // namespace

struct Prefs::Impl {
  std::string dir;
  std::string path;
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  bool memoryOnly = false;
  bool recovered = false;
  std::string movedAside;
  std::string problem;  // why the last open attempt did not succeed
  int64_t pageSize = 4096;
  int walPages = 0;
  bool lastSaveFailed = false;
  // The file could not be opened for writing (a full disk, a folder that cannot be written, a
  // database another process locks) but what it holds was read: the game plays on it and
  // every Save() tries to open the file again; the first that manages writes everything.
  bool waitingToWrite = false;
  // The file exists but nothing in it could be read: it is never written over in this run, so
  // the player's save is still there for the next one.
  bool keepFileAsItIs = false;

  std::unordered_map<std::string, Value> values;
  std::unordered_set<std::string> unreadable;  // rows of the file skipped at load
  std::unordered_set<std::string> dirty;  // keys changed or deleted since the last Save
  bool dirtyAll = false;                  // DeleteAll since the last Save

  explicit Impl(const std::string& d) : dir(d) {
    if (dir.empty()) {
      memoryOnly = true;
      return;
    }
    path = (fs::path(dir) / "prefs.db").string();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) {
      Log::Error(fmt::format("[Prefs] cannot create the folder {}: preferences are kept in memory only and not saved",
                             dir));
      return;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
      const OpenResult r = TryOpen(true);
      if (r == OpenResult::Ok) return;
      Close();
      values.clear();
      if (r == OpenResult::Corrupt && attempt == 0 && MoveAside()) continue;
      PlayOnWhatCanBeRead(r);
      return;
    }
  }

  // The file cannot be opened for writing. What it holds is read all the same (from the file
  // itself, else from a copy of it with its journal, else from the file alone without taking
  // any lock) so that the player plays on their own progress, and writing is tried again at
  // every Save().
  void PlayOnWhatCanBeRead(OpenResult why) {
    std::error_code ec;
    const bool exists = fs::exists(fs::symlink_status(path, ec));
    const std::string openProblem = problem;
    if (!exists) {
      waitingToWrite = true;
      Log::Error(fmt::format("[Prefs] cannot create {} ({}): playing on, saving is tried again at every save", path,
                             openProblem));
      return;
    }
    std::string how;
    if (why != OpenResult::Corrupt) {
      if (ReadOnlyFrom(fmt::format("file:{}?mode=ro", UriPath(path)))) how = "read-only";
      else if (ReadFromCopy()) how = "from a copy";
      else if (ReadOnlyFrom(fmt::format("file:{}?immutable=1", UriPath(path)))) how = "without its journal";
    }
    if (how.empty()) {
      keepFileAsItIs = true;
      values.clear();
      Log::Error(fmt::format("[Prefs] cannot open or read {} ({}): it is left as it is and this run is not saved",
                             path, openProblem));
      return;
    }
    waitingToWrite = true;
    Log::Error(fmt::format("[Prefs] cannot write {} ({}): read {} keys {}; playing on them, saving is tried again "
                           "at every save",
                           path, openProblem, values.size(), how));
  }

  static std::string UriPath(const std::string& p) {
    std::string out;
    for (char c : fs::absolute(p).string()) {
      if (c == '%' || c == '?' || c == '#') out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
      else out += c;
    }
    return out;
  }

  // Reads every row through a connection that never writes; true when that worked.
  bool ReadOnlyFrom(const std::string& uri) {
    sqlite3* ro = nullptr;
    bool ok = sqlite3_open_v2(uri.c_str(), &ro, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK;
    if (ok) {
      sqlite3_busy_timeout(ro, kBusyTimeoutMs);
      std::swap(db, ro);
      values.clear();
      ok = LoadRows() == SQLITE_OK;
      std::swap(db, ro);
    }
    sqlite3_close_v2(ro);
    if (!ok) values.clear();
    return ok;
  }

  // Copies the file and its journal to a private temporary folder and reads the copy (a
  // database locked by another process, a folder where the journal's index cannot be made).
  bool ReadFromCopy() {
    std::error_code ec;
    std::string tmpl = (fs::temp_directory_path(ec) / "seekwell-prefs-XXXXXX").string();
    if (ec || !mkdtemp(tmpl.data())) return false;
    const fs::path tmp = tmpl;
    bool ok = true;
    for (const char* suffix : {"", "-wal"}) {
      const std::string from = path + suffix;
      if (!fs::exists(from, ec)) continue;
      fs::copy_file(from, tmp / (std::string("prefs.db") + suffix), ec);
      if (ec) ok = false;
    }
    if (ok) ok = ReadOnlyFrom((tmp / "prefs.db").string()) || ReadCopyReadWrite((tmp / "prefs.db").string());
    fs::remove_all(tmp, ec);
    return ok;
  }

  // A copy with a journal needs a connection that may fold it in.
  bool ReadCopyReadWrite(const std::string& copy) {
    sqlite3* rw = nullptr;
    bool ok = sqlite3_open_v2(copy.c_str(), &rw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    if (ok) {
      std::swap(db, rw);
      values.clear();
      ok = LoadRows() == SQLITE_OK;
      std::swap(db, rw);
    }
    sqlite3_close_v2(rw);
    if (!ok) values.clear();
    return ok;
  }

  // Opens the file for writing again, keeping what is held in memory; every key is then
  // written at the next commit (the keys deleted since are in `dirty` already).
  bool TryReopen() {
    if (TryOpen(false) != OpenResult::Ok) {
      Close();
      return false;
    }
    for (const auto& [key, value] : values) dirty.insert(key);
    waitingToWrite = false;
    return true;
  }

  ~Impl() { Close(); }

  void Close() {
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
    upsert = remove = nullptr;
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  OpenResult Fail(int rc, const std::string& what) {
    problem = fmt::format("{}: {}", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    return IsCorruptionCode(rc) ? OpenResult::Corrupt : OpenResult::Failed;
  }

  OpenResult Corrupt(std::string why) {
    problem = std::move(why);
    return OpenResult::Corrupt;
  }

  // Runs a statement that returns at most one text value of interest.
  int QueryText(const char* sql, std::string* out) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      if (out) {
        const auto* t = sqlite3_column_text(st, 0);
        *out = t ? reinterpret_cast<const char*>(t) : "";
      }
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      if (out) out->clear();
      rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return rc;
  }

  // Opens the file for writing; `load` reads its rows into memory.
  OpenResult TryOpen(bool load) {
    std::error_code ec;
    const auto st = fs::symlink_status(path, ec);
    if (fs::exists(st) && !fs::is_regular_file(st)) return Corrupt("not a regular file");

    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, "open");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    // Check the file before anything is written to it, so a damaged file is kept as it was.
    std::string check;
    rc = QueryText("PRAGMA quick_check", &check);
    if (rc != SQLITE_OK) return Fail(rc, "check");
    if (check != "ok") return Corrupt("damaged: " + check);

    std::string type;
    rc = QueryText("SELECT type FROM sqlite_master WHERE name = 'prefs'", &type);
    if (rc != SQLITE_OK) return Fail(rc, "schema");
    if (!type.empty()) {
      if (type != "table") return Corrupt("'prefs' is a " + type + ", not a table");
      if (!HasExpectedShape()) return Corrupt("the prefs table has another shape");
    }

    std::string mode;
    // In the browser there is no shared memory for the WAL's index: a rollback journal there.
    rc = QueryText(browser::kInBrowser ? "PRAGMA journal_mode=DELETE" : "PRAGMA journal_mode=WAL", &mode);
    if (rc != SQLITE_OK) return Fail(rc, "journal");
    rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, "synchronous");
    rc = sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value)",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, "create");
    std::string ps;
    if (QueryText("PRAGMA page_size", &ps) == SQLITE_OK) pageSize = ParseInteger(ps).value_or(4096);

    if (load) {
      rc = LoadRows();
      if (rc != SQLITE_OK) return Fail(rc, "read");
    }

    rc = sqlite3_prepare_v2(db,
                            "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                            "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                            -1, &upsert, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, "prepare");
    rc = sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &remove, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, "prepare");

    sqlite3_wal_autocheckpoint(db, 0);
    sqlite3_wal_hook(
        db,
        [](void* self, sqlite3*, const char*, int pages) {
          static_cast<Impl*>(self)->walPages = pages;
          return SQLITE_OK;
        },
        this);
    return OpenResult::Ok;
  }

  bool HasExpectedShape() {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('prefs')", -1, &st, nullptr) != SQLITE_OK)
      return false;
    std::unordered_map<std::string, int> cols;
    while (sqlite3_step(st) == SQLITE_ROW) {
      const auto* n = sqlite3_column_text(st, 0);
      cols[n ? reinterpret_cast<const char*>(n) : ""] = sqlite3_column_int(st, 1);
    }
    sqlite3_finalize(st);
    return cols.size() == 3 && cols.count("key") && cols["key"] == 1 && cols.count("kind") && cols.count("value");
  }

  int LoadRows() {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    int skipped = 0;
    std::string firstSkipped;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const auto* k = sqlite3_column_text(st, 0);
      if (!k) {
        ++skipped;
        continue;
      }
      std::string key(reinterpret_cast<const char*>(k), static_cast<size_t>(sqlite3_column_bytes(st, 0)));
      const auto* kindText = sqlite3_column_text(st, 1);
      const std::string kind = kindText ? reinterpret_cast<const char*>(kindText) : "";
      if (auto v = ReadValue(st, kind)) {
        values[std::move(key)] = std::move(*v);
      } else {
        if (skipped++ == 0) firstSkipped = key;
        unreadable.insert(std::move(key));
      }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return rc;
    if (skipped > 0)
      Log::Warn(fmt::format("[Prefs] {} row(s) of {} hold a value that does not fit their kind (first: '{}'); "
                            "they are ignored",
                            skipped, path, firstSkipped));
    return SQLITE_OK;
  }

  // One stored value of the given kind, or nullopt when it does not fit that kind.
  static std::optional<Value> ReadValue(sqlite3_stmt* st, const std::string& kind) {
    const int type = sqlite3_column_type(st, 2);
    auto text = [&] {
      const auto* t = sqlite3_column_text(st, 2);
      return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(st, 2)))
               : std::string();
    };
    if (kind == "int") {
      std::optional<int64_t> v;
      if (type == SQLITE_INTEGER) {
        v = sqlite3_column_int64(st, 2);
      } else if (type == SQLITE_FLOAT) {
        const double d = sqlite3_column_double(st, 2);
        if (std::nearbyint(d) == d && std::fabs(d) < 1e18) v = static_cast<int64_t>(d);
      } else if (type == SQLITE_TEXT) {
        v = ParseInteger(text());
      }
      if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
      return Value(static_cast<int32_t>(*v));
    }
    if (kind == "float") {
      std::optional<double> v;
      if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) v = sqlite3_column_double(st, 2);
      else if (type == SQLITE_TEXT) v = ParseReal(text());  // "nan" is stored as text
      if (!v) return std::nullopt;
      return Value(static_cast<float>(*v));
    }
    if (kind == "text") {
      if (type == SQLITE_NULL) return std::nullopt;
      return Value(text());
    }
    return std::nullopt;
  }

  // Moves the unreadable file (and its journal files) aside under a free name. Never deletes.
  bool MoveAside() {
    std::error_code ec;
    std::string target;
    for (int n = 1; n < 1000; ++n) {
      target = fmt::format("{}.corrupt-{}", path, n);
      if (!fs::exists(fs::symlink_status(target, ec))) break;
    }
    fs::rename(path, target, ec);
    if (ec) {
      problem += fmt::format("; cannot move it aside: {}", ec.message());
      return false;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
      const std::string side = path + suffix;
      if (fs::exists(fs::symlink_status(side, ec))) fs::rename(side, target + suffix, ec);
    }
    Log::Error(fmt::format("[Prefs] {} was unreadable ({}); moved it to {} and started fresh preferences", path,
                           problem, target));
    recovered = true;
    movedAside = target;
    return true;
  }

  void Touch(const std::string& key) { dirty.insert(key); }

  bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

  bool BindAndStep(sqlite3_stmt* st, const std::string& key, const Value* v) {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (v) {
      sqlite3_bind_text(st, 2, KindName(*v), -1, SQLITE_STATIC);
      if (auto* i = std::get_if<int32_t>(v)) {
        sqlite3_bind_int64(st, 3, *i);
      } else if (auto* f = std::get_if<float>(v)) {
        // SQLite turns a NaN into NULL; keep it as the text "nan" so it reads back.
        if (std::isnan(*f)) sqlite3_bind_text(st, 3, "nan", -1, SQLITE_STATIC);
        else sqlite3_bind_double(st, 3, *f);
      } else {
        const auto& s = std::get<std::string>(*v);
        sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
      }
    }
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc == SQLITE_DONE;
  }

  bool Pending() const { return dirtyAll || !dirty.empty(); }

  bool Save() {
    if (!Pending()) return true;
    if (memoryOnly) {
      dirty.clear();
      dirtyAll = false;
      return true;
    }
    if (!db && keepFileAsItIs) return SaveFailed("its content could not be read, so it is not written over");
    if (!db && !(waitingToWrite && TryReopen())) return SaveFailed(problem.empty() ? "no database is open" : problem);
    if (!Exec("BEGIN IMMEDIATE")) return SaveFailed(sqlite3_errmsg(db));
    bool ok = !dirtyAll || Exec("DELETE FROM prefs");
    for (auto it = dirty.begin(); ok && it != dirty.end(); ++it) {
      auto found = values.find(*it);
      ok = found != values.end() ? BindAndStep(upsert, *it, &found->second) : BindAndStep(remove, *it, nullptr);
    }
    if (ok) ok = Exec("COMMIT");
    if (!ok) {
      const std::string why = sqlite3_errmsg(db);
      if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
      return SaveFailed(why);
    }
    dirty.clear();
    dirtyAll = false;
    // The browser keeps the file in memory until its storage is written (nothing on the desktop).
    browser::PersistSaves();
    if (lastSaveFailed) Log::Info(fmt::format("[Prefs] saved {} again", path));
    lastSaveFailed = false;
    if (walPages * pageSize > kWalLimitBytes) {
      Log::Info(fmt::format("[Prefs] the journal of {} passed {} bytes without a quiet moment; folding it back now",
                            path, kWalLimitBytes));
      Checkpoint();
    }
    return true;
  }

  bool Checkpoint() {
    if (memoryOnly || !db) return true;
    if (walPages == 0) return true;
    const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      // Another process (a person's sqlite3 shell) may hold the database: the next quiet
      // moment tries again, and nothing committed is at risk.
      Log::Warn(fmt::format("[Prefs] cannot fold the journal of {} back ({}); tried again later", path,
                            sqlite3_errmsg(db)));
      return false;
    }
    walPages = 0;
    return true;
  }

  bool SaveFailed(const std::string& why) {
    // One line per run of failures, not one per call: the game saves often.
    if (!lastSaveFailed)
      Log::Error(fmt::format("[Prefs] cannot save {} ({}): changes are kept and tried again at the next save",
                             path.empty() ? dir : path, why));
    lastSaveFailed = true;
    return false;
  }
};

Prefs::Prefs(const std::string& dir) : mImpl(std::make_unique<Impl>(dir)) {}

Prefs::~Prefs() {
  if (mImpl->Pending()) mImpl->Save();
}

bool Prefs::Checkpoint() { return mImpl->Checkpoint(); }

int32_t Prefs::GetInt(const std::string& key, int32_t def) const {
  auto it = mImpl->values.find(key);
  if (it == mImpl->values.end()) return def;
  const auto* v = std::get_if<int32_t>(&it->second);
  return v ? *v : def;
}

float Prefs::GetFloat(const std::string& key, float def) const {
  auto it = mImpl->values.find(key);
  if (it == mImpl->values.end()) return def;
  const auto* v = std::get_if<float>(&it->second);
  return v ? *v : def;
}

std::string Prefs::GetString(const std::string& key, const std::string& def) const {
  auto it = mImpl->values.find(key);
  if (it == mImpl->values.end()) return def;
  const auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : def;
}

void Prefs::SetInt(const std::string& key, int32_t v) {
  mImpl->values[key] = v;
  mImpl->Touch(key);
}

void Prefs::SetFloat(const std::string& key, float v) {
  mImpl->values[key] = v;
  mImpl->Touch(key);
}

void Prefs::SetString(const std::string& key, const std::string& v) {
  mImpl->values[key] = v;
  mImpl->Touch(key);
}

bool Prefs::HasKey(const std::string& key) const { return mImpl->values.count(key) > 0; }

Prefs::Kind Prefs::KindOf(const std::string& key) const {
  auto it = mImpl->values.find(key);
  if (it == mImpl->values.end()) return mImpl->unreadable.count(key) ? Kind::Unreadable : Kind::None;
  switch (it->second.index()) {
    case 0: return Kind::Int;
    case 1: return Kind::Float;
    default: return Kind::Text;
  }
}

void Prefs::DeleteKey(const std::string& key) {
  if (mImpl->values.erase(key) > 0) mImpl->Touch(key);
}

void Prefs::DeleteAll() {
  mImpl->values.clear();
  mImpl->unreadable.clear();
  mImpl->dirty.clear();
  mImpl->dirtyAll = true;
}

bool Prefs::Save() { return mImpl->Save(); }
bool Prefs::HasPendingChanges() const { return mImpl->Pending(); }
size_t Prefs::Count() const { return mImpl->values.size(); }
const std::string& Prefs::Path() const { return mImpl->path; }
bool Prefs::RecoveredFromCorruption() const { return mImpl->recovered; }
const std::string& Prefs::MovedAsidePath() const { return mImpl->movedAside; }
bool Prefs::IsPersistent() const { return mImpl->db != nullptr; }
bool Prefs::SavingFails() const { return !mImpl->memoryOnly && (mImpl->lastSaveFailed || !mImpl->db); }

}  // namespace platform
