#pragma once
// Key-value preferences in an SQLite database "prefs.db" in the persistent data folder:
// one table prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value) with kind 'int', 'float'
// or 'text', so a person can read and edit a player's state with the sqlite3 shell.
//
// Reads and writes go to an in-memory copy; Save() commits every change since the last save
// in one transaction. A process killed at any instant keeps everything up to the last Save().
// A corrupt or unreadable file is moved aside (kept as prefs.db.corrupt-<n>), logged, and a
// fresh database is used.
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
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Commits all changes. Returns false (and logs) when the disk write failed; the changes stay
  // pending and are tried again at the next Save().
  bool Save();

  const std::string& Path() const;
  // True when the file was unreadable at open and had to be replaced.
  bool RecoveredFromCorruption() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

}  // namespace platform
