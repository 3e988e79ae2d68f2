#pragma once
// Key-value preferences in an SQLite database "prefs.db" in the persistent data folder:
// one table prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value) with kind 'int', 'float'
// or 'text', so a person can read and edit a player's state with the sqlite3 shell.
//
// Reads and writes go to an in-memory copy; Save() commits every change since the last save
// in one transaction (WAL journal, synchronous=NORMAL: a killed process keeps every committed
// transaction). A process killed at any instant keeps everything up to the last Save(). The
// journal is folded back into the file by Checkpoint(), at moments the game chooses.
// Destroying the object saves what is still pending, like a normal quit.
//
// A file that can be read but not written (a full disk, a folder that cannot be written, a
// database locked by another process) is read all the same and played on; every Save() tries
// to open it for writing again, and the first that manages writes everything held. A file
// that exists but cannot be read at all is never written over in that run.
//
// A corrupt or unreadable file (not a database, a damaged one, a table of another shape, a
// directory in its place) is moved aside (kept as prefs.db.corrupt-<n>, never deleted), logged
// in one line, and a fresh database is used. Rows a person edited into a value that does not
// fit their kind are skipped (logged once) and left in the file.
//
// A value read as another kind than it was stored with returns the default: a key set with
// SetFloat reads as the default through GetInt.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class Prefs {
 public:
  // Opens (or creates) dir/prefs.db. An empty dir keeps everything in memory only.
  explicit Prefs(const std::string& dir);
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  int32_t GetInt(const std::string& key, int32_t def = 0) const;
  float GetFloat(const std::string& key, float def = 0) const;
  std::string GetString(const std::string& key, const std::string& def = "") const;
  void SetInt(const std::string& key, int32_t v);
  void SetFloat(const std::string& key, float v);
  void SetString(const std::string& key, const std::string& v);
  bool HasKey(const std::string& key) const;
  // What is stored under key: None when absent, Unreadable for a row of the file whose value
  // does not fit its kind (it reads as absent and is left in the file).
  enum class Kind { None, Int, Float, Text, Unreadable };
  Kind KindOf(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Commits all changes. Returns false (and logs) when the disk write failed; the changes stay
  // pending and are tried again at the next Save(). Memory-only prefs always succeed.
  bool Save();
  // Folds the committed journal back into the database file. Save() never does this in the
  // normal course (it can take milliseconds), so the game calls it at quiet moments: when the
  // start screen shows, when the window loses the focus, at quit. Returns false (logged) when
  // the database was busy; committed changes are safe either way.
  bool Checkpoint();
  // True while there are changes that no Save() has committed yet.
  bool HasPendingChanges() const;
  // Number of keys held.
  size_t Count() const;

  // Path of the database file ("" when memory-only).
  const std::string& Path() const;
  // True when the file was unreadable at open and had to be replaced.
  bool RecoveredFromCorruption() const;
  // Where the unreadable file was moved to ("" when nothing was moved).
  const std::string& MovedAsidePath() const;
  // True when a database file backs these prefs. False for memory-only prefs and when no
  // database could be opened at all (a folder that cannot be written); in that last case
  // everything still works in memory, but Save() reports false.
  bool IsPersistent() const;
  // True while what is held is not on disk and cannot be put there right now: a file-backed
  // prefs whose file cannot be written, or whose last Save() failed. Memory-only prefs never.
  bool SavingFails() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

}  // namespace platform
